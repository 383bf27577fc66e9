#pragma once

#include "common/db/connection.h"

namespace db {

// Whether an administrator's stored query is one SELECT statement: it
// begins with "select" and holds no ";" (outside quoted text) but an
// optional trailing one.
bool isSingleSelect(const QString& sql);

// Runs an administrator's stored SELECT as it is stored, but read-only, so
// that a stored text can never change data. Refuses anything but a single
// SELECT. Runs on an open connection that holds no transaction.
Recordset executeStoredSelect(Connection& c, const QString& sql);

// Whether a text is one statement: no ";" outside quoted text or quoted
// names but an optional trailing one (a ";" in a comment counts too).
bool isSingleStatement(const QString& sql);

// Runs one statement of an administrator's, as typed, so that it cannot
// change data: a query of any form (a common table expression or a leading
// comment included) gives its rows; a statement that would write fails
// with the database's error. Refuses a text of several statements. Runs on
// an open connection that holds no transaction.
Recordset executeReadOnly(Connection& c, const QString& sql);

// Runs an administrator's stored statement that changes rows (an update,
// insert or delete kept as site data) exactly as it is stored, with nothing
// bound or substituted; its result is not read. Blanks around it are cut
// off. Runs inside the caller's transaction when one is open, so that a
// list of such statements stands or falls together.
void executeStoredStatement(Connection& c, const QString& sql);

}  // namespace db
