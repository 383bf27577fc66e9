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
// that the stored queries' run would refuse (db::isSingleQuery on this
// database's engine), a text too long for its column or a
// number too large refuses the save with its message (lines counted from
// 1); empty when saved.
QString saveSettingLines(db::Connection& c, const std::vector<SettingLine>& lines);

}  // namespace schema
