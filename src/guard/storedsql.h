#pragma once

#include "common/db/connection.h"
#include "guard/storedbounds.h"

#include <QVariantList>

namespace db {

// Why the program refuses `sql` as a stored text of that use before the
// engine sees it; empty when it goes on to the engine. Refused: more than
// one statement as `engine` reads it ("Only one statement may be run here:
// ..."), and a command that acts on the workstation's session rather than
// on rows (sql::Kind::Session: PREPARE, EXECUTE, DEALLOCATE, DO, CALL, SET,
// RESET, DISCARD, SHOW, LISTEN, UNLISTEN, NOTIFY, COPY, LOAD and the
// cursor's commands), in the words of the use ("Only a single
// SELECT statement may be stored and run: ...", "A stored statement may
// read, insert, update and delete rows and make and alter tables, nothing
// else: ..."), and on SQLite a text that holds a "{" where code stands,
// which the ODBC driver would rewrite as an escape before it runs ("A
// stored query may not hold the character { outside a quoted text ...").
// Every stored path asks here first; what holds whatever the text looks
// like is the engine's own reading behind it, which refuses a second
// statement with the same words.
QString storedTextRefusal(const QString& sql, Engine engine, StoredUse use);

// Runs an administrator's stored query as it is stored, with `params`
// bound to its "?" markers, but read-only (executeReadOnly), so that a
// stored text can never change data. Refuses a text that
// sql::isSingleQuery (common/db/sqltext) refuses. Runs on an open connection that holds no transaction.
Recordset executeStoredSelect(Connection& c, const QString& sql, const QVariantList& params = {},
                              TimeLimit limit = TimeLimit::Lookup);

// Runs one statement of an administrator's, as typed, with `params` bound
// to its "?" markers, where it can only read the database: a query of any
// form (a common table expression or a leading comment included) gives its
// rows; a statement that would write, touch a file, load code or reach
// another session fails with the database's error, whatever the text holds;
// a query still running when its time limit has passed is stopped with a
// message that names it and the setting. The text check above only refuses
// early and plainly; what holds is the engine's own:
// - PostgreSQL runs the text in a read-only transaction that has taken on
//   the reader role (db::guard: a role that may only read the program's
//   tables), inside a function of that role, so that the text cannot take
//   another role back; the server itself reads it as exactly one query
//   before any of it runs, and whatever it did to the session is undone
//   once its rows are returned. The time limit is the workstation's own: it
//   cancels the statement, and lets go of the connection a grace later when
//   the server has not given it up (interrupt::Deadline). The server runs
//   the text once, making at most one row more than StoredResultRows, and
//   its errors come cut to a few thousand characters. When the guard is
//   missing or not sound, nothing runs and the message says what to run.
// - SQLite runs it with writing switched off (query_only) and under the
//   rules of sqliteguard: it is refused when SQLite prepares it unless it
//   only reads and calls only SQLite's own plain functions (the ODBC
//   driver's file functions and load_extension are refused); it is stopped
//   at its limit and leaves no lock behind. SQLite itself must first read
//   exactly one statement in it (its ODBC driver runs every statement of a
//   text that does not begin with a query), on exactly the text the driver
//   runs (sql::forDriver): a text that holds a "{" where code stands, which
//   the driver rewrites, is refused, and so is one that SQLite cannot read,
//   before any of it runs.
// A query whose result grows past StoredResultRows or StoredResultBytes,
// or (on SQLite) makes SQLite's memory grow past its bound, is stopped with
// storedSizeRefusal's words, and the memory it held goes back to the
// system at once. Its time limit bounds the wait for its rows too: a result
// still coming in when the limit has passed is stopped there.
// No transaction that the text opens outlives the call. Runs on an open
// connection that holds no transaction.
Recordset executeReadOnly(Connection& c, const QString& sql, const QVariantList& params = {},
                          TimeLimit limit = TimeLimit::Lookup);

// After an administrator's text has run on a connection that holds no
// transaction of its caller's: rolls back any transaction the text left
// open ("begin", "savepoint"), so that it holds no lock and the next
// operation does not run inside it.
void endStrayTransaction(Connection& c);

// Runs an administrator's stored statement that changes rows (a line of a
// report's statement lists, a "BED CALCULATE" statement) as it is stored,
// with `params` bound to its "?" markers; its result is not read. Blanks
// around it are cut off. Runs inside the caller's transaction when one is
// open, so that a list of such statements stands or falls together. It may
// read and change the program's tables and make and alter tables of its
// own beside them, and nothing else (db::secrets: no password, no user or
// right; no table, nor on SQLite an index, under a name of the program's
// tables), it is one statement as the engine itself reads it (on SQLite as
// for executeReadOnly), it leaves no setting or lock of its own on the
// connection, and it stops at its time limit. On SQLite it runs inside a
// savepoint of its own, so that whatever stops it leaves none of it done.
void executeStoredChange(Connection& c, const QString& sql, const QVariantList& params = {},
                         TimeLimit limit = TimeLimit::Report);

}  // namespace db
