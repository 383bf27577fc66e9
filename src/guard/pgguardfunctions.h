#pragma once

// The SQL of the guard's functions and event triggers on PostgreSQL, as
// setupStatements() makes them (see pgguard.h for what each keeps a stored
// text to).

#include <QString>
#include <QStringList>

namespace db::guard {

// The most rows a stored query returns from the server: the function that
// runs it (read) refuses a larger result (SQLSTATE CV002) before any of it
// leaves the server. The same bound as the workstation's own on a recordset.
constexpr int ReadRows = 1000000;

}  // namespace db::guard

namespace db::guard::functions {

// Written into every function of the guard: weakness() finds a guard made
// by an earlier version of the program by its lack.
extern const QString Made;

// A name or a text as PostgreSQL reads it back, quoted.
QString quotedName(const QString& name);
QString literal(const QString& text);

// corvalenta_guard.command: which command a text is, as the server reads it.
QString command();
// corvalenta_guard.describe, .read and .change, looking names up in `schema`.
QString describe(const QString& schema);
QString read(const QString& schema);
QString change(const QString& schema);
// The functions of the two event triggers: the commands a stored statement
// may run, and what it may make (no object under a name of `programTables`
// or `programIndexes`).
QString refuseCommand();
QString refuseTable(const QStringList& programTables, const QStringList& programIndexes);

}  // namespace db::guard::functions
