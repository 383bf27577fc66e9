#pragma once

// The SQL of the guard's functions and event triggers on PostgreSQL, as
// setupStatements() makes them (see pgguard.h for what each keeps a stored
// text to, and pgprotocol.h for what the workstation and these functions
// say to each other).

#include <QString>
#include <QStringList>

namespace db::guard::functions {

// Written into every function of the guard: weakness() finds a guard made
// by an earlier version of the program by its lack.
extern const QString Made;

// corvalenta_guard.describe, .read and .change, looking names up in `schema`
// (pgguardfunctions.cpp, pgguardread.cpp).
QString describe(const QString& schema);
QString read(const QString& schema);
QString change(const QString& schema);
// corvalenta_guard.ready and .done: the steps around the first piece of a
// stored query's rows (see read()).
QString ready();
QString done();
// corvalenta_guard.kept: the workstation's measure of a kept read, and its
// letting go of those it no longer keeps.
QString kept();
// The functions of the two event triggers: the commands a stored statement
// may run, and what it may make (no object under a name of `programTables`
// or `programIndexes`).
QString refuseCommand();
QString refuseTable(const QStringList& programTables, const QStringList& programIndexes);

}  // namespace db::guard::functions
