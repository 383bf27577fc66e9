#pragma once

#include "common/db/connection.h"

#include <QVariantList>

namespace db {

// Whether an administrator's stored query is one query as `engine` reads
// it: past any blanks and comments it begins with SELECT, or with WITH
// (a common table expression), and it holds no ";" outside quoted text and
// comments but an optional last one. This is the check executeStoredSelect
// makes, so a screen that stores such a query checks with it too and the
// two cannot disagree; what keeps a query from writing is the engine's own
// guard (executeReadOnly).
bool isSingleQuery(const QString& sql, Engine engine);

// Runs an administrator's stored query as it is stored, with `params`
// bound to its "?" markers, but read-only (executeReadOnly), so that a
// stored text can never change data. Refuses a text that isSingleQuery
// refuses. Runs on an open connection that holds no transaction.
Recordset executeStoredSelect(Connection& c, const QString& sql, const QVariantList& params = {});

// Whether a text is one statement as `engine` reads it: no ";" outside
// quoted text, quoted names and comments but an optional last one.
bool isSingleStatement(const QString& sql, Engine engine);

// Runs one statement of an administrator's, as typed, with `params` bound
// to its "?" markers, where it cannot change data: a query of any form (a
// common table expression or a leading comment included) gives its rows; a
// statement that would write fails with the database's error, whatever the
// text holds. The text check above only refuses early and plainly; what
// holds is the engine's own:
// - PostgreSQL runs the text in a read-only transaction, after the server
//   itself has read it as exactly one read-only query (a text that the
//   driver splits, or that would end the transaction, never runs);
// - SQLite runs it with writing switched off (query_only), after SQLite's
//   own reader has found exactly one statement in it (its ODBC driver runs
//   every statement of a text that does not begin with a query, a later one
//   could switch writing on again).
// No transaction that the text opens outlives the call. Runs on an open
// connection that holds no transaction.
Recordset executeReadOnly(Connection& c, const QString& sql, const QVariantList& params = {});

// The engine's own guard of executeReadOnly, without the text check in
// front of it: whatever the text holds, it runs only as one statement that
// writes nothing, or not at all.
Recordset runReadOnly(Connection& c, const QString& sql, const QVariantList& params = {});

// After an administrator's text has run on a connection that holds no
// transaction of its caller's: rolls back any transaction the text left
// open ("begin", "savepoint"), so that it holds no lock and the next
// operation does not run inside it.
void endStrayTransaction(Connection& c);

// Runs an administrator's stored statement that changes rows (an update,
// insert or delete kept as site data) exactly as it is stored, with nothing
// bound or substituted; its result is not read. Blanks around it are cut
// off. Runs inside the caller's transaction when one is open, so that a
// list of such statements stands or falls together.
void executeStoredStatement(Connection& c, const QString& sql);

}  // namespace db
