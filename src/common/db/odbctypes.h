#pragma once

// How the fetcher keeps and reads a column of each ODBC SQL type.

#include "common/db/columns.h"

#include <sql.h>

namespace db::odbc {

// The type Qt's driver gives a column of an ODBC SQL type.
detail::Kind kindOf(SQLSMALLINT sqlType, bool isSigned);

// The C type a value of that kind is fetched as: text as UTF-8 where the
// driver hands it over so (`utf8`), as UTF-16 otherwise.
SQLSMALLINT cTypeOf(detail::Kind kind, bool utf8);

// The SQL type of result column `column` that the driver described as
// `type`: where the driver describes a char(n) column as varchar
// (`charAsVarchar`, SQLite's), its declared type still names it, and it is
// told as char; any other is `type`.
SQLSMALLINT describedType(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, bool charAsVarchar);

}  // namespace db::odbc
