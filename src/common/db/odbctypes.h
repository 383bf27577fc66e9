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

// Whether the result column's declared type is char(n) or character(n),
// as a driver that describes such a column as varchar (SQLite's) still
// names it.
bool declaredFixedChar(SQLHSTMT stmt, SQLUSMALLINT column);

}  // namespace db::odbc
