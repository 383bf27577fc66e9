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
// Replaces the stored configuration with `lines`, keeping the rows there
// are as history. Every line is checked before anything is written: a query
// that the stored queries' run would refuse (db::sql::isSingleQuery on this
// database's engine), a text too long for its column or a
// number too large refuses the save with its message (lines counted from
// 1); empty when saved.
QString saveSettingLines(db::Connection& c, const std::vector<SettingLine>& lines);

// The "System Settings" screen's save of the lines it showed: `shown` as
// settingLines read them when the screen loaded, `lines` the grid as it
// stands. The configuration is a list by key (the second line of a key, as
// the queries of one key stand in order, is a key of its own): the lines
// stored now are written with only this user's own changes laid over them,
// so a line that another workstation changed and this user did not keeps
// that workstation's values, and a line added there meanwhile is kept,
// after the grid's lines. A line that both changed, each otherwise, refuses
// the save with db::ChangedElsewhere before anything is written. The lines
// are checked and refused as above; each stored line's Icode is its
// position.
QString saveSettingLines(db::Connection& c, const std::vector<std::array<QString, 5>>& shown,
                         const std::vector<SettingLine>& lines);

}  // namespace schema
