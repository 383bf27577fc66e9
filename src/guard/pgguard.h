#pragma once

// What an administrator's stored texts run as on PostgreSQL (see
// db::executeReadOnly and db::executeStoredChange), so that whoever may store
// such a text reaches the program's tables through it and nothing else.
//
// - A stored query runs as the role corvalenta_reader, which may only read
//   the program's tables (but no password, master password or failure
//   count: db::secrets), inside the function corvalenta_guard.read, which
//   that role owns and which runs as its owner (SECURITY DEFINER): inside
//   such a function PostgreSQL refuses to change the role, so the text
//   cannot take the connecting role back; the function makes the
//   transaction read-only before the text runs.
// - A report's statement line and a bed-charge statement run as the role
//   corvalenta_writer, which may read and change the program's tables
//   (but not those of users, rights and passwords) and make and alter tables
//   of its own beside them, inside corvalenta_guard.change, which it owns.
// - Each text runs as exactly one statement, as the server itself reads it
//   (corvalenta_guard.command): a query, a change of rows, or the making or
//   altering of a table or index; never a second statement behind the first,
//   and no command that acts on the session (PREPARE, EXECUTE, DEALLOCATE,
//   DO, SET, LISTEN, ...; nor CREATE TABLE ... AS EXECUTE). Nothing of a
//   text outlives it on the workstation's connection: neither role may
//   change a setting of the session or the transaction (a custom one
//   included), take an advisory lock, send a notification or see the
//   session's prepared statements (set_config, pg_notify and the advisory
//   locks are the connecting role's alone); the random numbers are seeded
//   anew from the server's strong source before and after each text; a
//   query's block is undone after its rows are returned; a change statement
//   that leaves a large object is refused.
// - While a text runs, each sort and hash of its plan keeps at most 16 MB
//   in memory (the rest goes to a temporary file), an index it makes takes
//   at most 64 MB, and its temporary files at most 1 GB of the server's
//   disk, whatever the server's settings; a query makes at most one row
//   more than ReadRows and returns at most ReadRows. Its errors leave the
//   server cut to a few thousand characters, their SQLSTATE kept, and no
//   notice of it is sent. (PostgreSQL bounds a single value, an aggregate's
//   array or text say, only at its own 1 GB, and a session's memory not at
//   all: the time limit bounds the rest, and the server's process ends soon
//   after the workstation lets go of a text past it.)
// - The stored roles call no function that writes outside the transaction
//   or changes the session (pg_logical_emit_message, set_limit of pg_trgm,
//   set_config, pg_notify, the advisory locks ...), and read no statistics
//   of the tables: they may call every function that PostgreSQL marks
//   immutable or stable but the statistics' (pg_stat_get_*) and the
//   session's prepared statements and cursors, and of the volatile ones only
//   those of an allow list (random numbers, the clock, a wait, sequences of
//   their own, large objects, the XML of a query). Every other function is
//   taken from PUBLIC (and from them) and given to the connecting role, in
//   the program's database: the server's own and those of any extension
//   there (see pgguardcalls.h). A function that a later extension brings
//   makes the guard weak until the statements are run again.
// - An event trigger refuses to both roles every command but making and
//   altering tables and indexes (no function, trigger, type, grant, drop,
//   nor anything of the guard), any temporary table (one could hide a table
//   of the program for the rest of the connection's life), any object under
//   the name of one of the program's tables or indexes (table, view, index,
//   sequence, type), made or renamed, and any object of theirs that uses a
//   table or type of the program's (a column of a program table's row type,
//   a default or check that names it), which would keep the program from
//   changing or dropping that table.
// - The connecting role is a member of neither role and does not own the
//   schema corvalenta_guard: it may only call the two functions. So neither
//   it nor a stored text can change the guard. The functions look names up
//   in the program's schema only (and pg_catalog, always first), whatever
//   search_path the caller has, by their own setting (which PostgreSQL
//   sets back when they end: no text can change it).
//
// Roles belong to the whole cluster; the schema, its functions and the
// event trigger to one database. Making them takes a superuser: a program
// connected as one makes them at the setup's Update and at start; for a
// plain connecting role, as the README recommends, a server administrator
// runs setupStatements() once as a superuser (`corvalenta --guard-sql`).
// The grants on the program's tables are made by the tables' owner at every
// Update and start.
//
// Every time limit is the client's (db::interrupt::Deadline): the text
// cannot lift it.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace db::guard {

QString readerRole();
QString writerRole();

// The statements that make the guard in the connected database, run by a
// superuser: the two roles (when missing), the schema, its functions and
// event triggers, the connecting role `caller` taken out of both roles and
// allowed to call the functions (and alone among the roles of the database
// but superusers to call the functions the stored roles may not: see
// pgguardcalls.h), and the default grants for the tables the writer makes in
// `schema`, the program's schema, the only one whose tables a stored text
// names without its schema. No stored statement may make a table or any
// other object under a name of `programTables` or `programIndexes`. The same
// list serves the program connected as a superuser and `corvalenta --guard-sql`.
QStringList setupStatements(const QString& caller, const QString& schema, const QStringList& programTables,
                            const QStringList& programIndexes = {});

// Runs one of setupStatements() on `c`, an open connection outside a
// transaction. Two databases of one server set up at once change the same
// rows of the server's own shared tables (the two roles, the grant on
// temp_file_limit), and the server refuses the later change ("tuple
// concurrently updated") instead of waiting for the first: such a statement
// is run again, a few times, before its failure is thrown.
void runSetupStatement(Connection& c, const QString& statement);

// Makes what stored texts need in the connected database, as far as the
// connecting role may: the guard itself when it is a superuser (for the
// program's tables `tables`), and, as the owner of the program's tables,
// the grants on every table it owns in the current schema (a report's work
// tables of earlier versions among them): the writer inserts no row into a
// table that holds a number the program continues and changes no such
// number (secrets::numberColumns). Each step runs on its own, outside any
// transaction; what the server refuses is passed over and returned.
// Does nothing on other engines. Runs on an open connection that holds no
// transaction.
QStringList prepare(Connection& c, const QStringList& tables, const QStringList& indexes = {});

// What keeps the guard from holding on this connection, as one message
// that says what to run; empty when it holds (always on other engines).
QString weakness(Connection& c);

// How an administrator runs the statements of `--guard-sql` in `database`
// of the data source's first server, as a command line: on that server
// itself as the postgres user (over its socket, on the data source's port),
// or from elsewhere with the superuser's password.
QString setupCommand(const QString& dataSource, const QString& database);

// Whether the connection's role is a PostgreSQL superuser (false on other
// engines).
bool connectedAsSuperuser(Connection& c);

// The role the connection logs in as (PostgreSQL), for messages.
QString connectedRole(Connection& c);

// The warning shown at start when the program is connected as a superuser.
QString superuserWarning(const QString& role);

}  // namespace db::guard
