#pragma once

// The texts that pass between the program and an ODBC driver outside the
// values: a statement's own text, the names of a result's columns, and the
// driver's messages.
//
// The SQLite driver has no wide (UTF-16) calls of its own. Given a
// statement through a wide call, the driver manager narrows it for the
// driver, and where the whole text does not convert (any character of two
// UTF-16 units, an emoji or a letter of plane 2, makes it fail) it keeps
// the low byte of each unit: "Care 👨‍👩 desk" reached the database as
// "Care =h\r=i desk", and a unit whose low byte is 0 ended the statement
// inside a literal. A name or a message comes back through the manager
// one byte a unit the other way. The driver takes and gives all of them as
// UTF-8 through its narrow calls, which the manager passes on untouched,
// so that is how they go to it and are read from it. The PostgreSQL
// driver has wide calls and keeps every character through them.

#include <QString>

#include <sql.h>

namespace db::odbc {

// Prepares, or runs at once, the statement `sql` on `stmt`: as UTF-8
// through the narrow call where `utf8`, as UTF-16 through the wide one
// otherwise.
SQLRETURN prepareStatement(SQLHSTMT stmt, const QString& sql, bool utf8);
SQLRETURN executeDirect(SQLHSTMT stmt, const QString& sql, bool utf8);

// SQLDescribeCol of column `i`, its name read as the driver gives it.
SQLRETURN describeColumn(SQLHSTMT stmt, SQLUSMALLINT i, bool utf8, QString& name, SQLSMALLINT& sqlType,
                         SQLULEN& size, SQLSMALLINT& scale, SQLSMALLINT& nullable);

// A driver's message as the driver manager hands it over in UTF-16
// (`units` of them). Where `utf8`, a message that the manager widened a
// byte to a unit (every unit below 256, together the bytes of UTF-8 text
// with some beyond ASCII) is read as the UTF-8 the driver wrote; any
// other comes as it is.
QString driverMessage(const char16_t* units, qsizetype count, bool utf8);

}  // namespace db::odbc
