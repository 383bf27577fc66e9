#pragma once

// The configuration lines of SystemC as "System Settings"
// (schema/settingsform.h) lists and saves them. Each runs on an open
// connection; a database failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>

#include <array>
#include <vector>

namespace schema {

// The current lines in their order (icode): key, type, numeric value,
// text and query, as texts.
std::vector<std::array<QString, 5>> settingLines(db::Connection& c);

// One line as the grid holds it: its number and the five texts.
struct SettingLine {
    QString number, key, type, numeric, text, query;
};

// The "System Settings" screen's save of the lines it showed: `shown` as
// settingLines read them when the screen loaded (the grid showed them and a
// blank line below), `lines` the grid as it stands, its numbers aside: each
// stored line's Icode is its position. Every line is checked before
// anything is written: a query that the stored queries' run would refuse
// (db::sql::isSingleQuery on this database's engine), a text too long for
// its column or a number too large refuses the save with its message (lines
// counted from 1). The lines are written as db::saveAsShown decides: the
// lines stored now with only this user's own changes laid over them (a line
// told apart by its key and, where a key stands on several lines, by its
// values), so a line that another workstation changed and this user did not
// keeps that workstation's values, a line added there meanwhile is kept,
// after the grid's lines, and a line both changed, each otherwise, refuses
// the save (db::ChangedElsewhere). Empty when saved; the stored rows stay
// as history.
QString saveSettingLines(db::Connection& c, const std::vector<std::array<QString, 5>>& shown,
                         const std::vector<SettingLine>& lines);

}  // namespace schema
