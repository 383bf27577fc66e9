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

// The largest row of a stored query, in the bytes of its values as text, that
// the server lets leave: read refuses a larger one as it is made (CV003),
// before any row leaves. The driver holds a value of that size up to four
// times over while it comes (its socket buffer, its result, its copy of it,
// the recordset's): a quarter of the workstation's bound.
constexpr long long LargestRow = 64LL << 20;

// A stored query whose last run returned at most this many rows (a fee
// query, a lookup) is small: read begins its result in memory, which saves
// the small a step, and the workstation sends it through the driver's
// prepared round trip. A larger result begins under 64 kB (see read) and
// comes through the driver's simple round trip, each the faster for its
// kind.
constexpr long long SmallRows = 1000;

// The most stored queries whose read and plan a session of the server keeps
// (read prepares each text it runs): a query's plan takes some tens of
// kilobytes of the server process, and a workstation runs a few texts over
// and over.
constexpr int PreparedTexts = 32;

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
// corvalenta_guard.ready and .done: the steps around the first piece of a
// stored query's rows (see read()).
QString ready();
QString done();
// The functions of the two event triggers: the commands a stored statement
// may run, and what it may make (no object under a name of `programTables`
// or `programIndexes`).
QString refuseCommand();
QString refuseTable(const QStringList& programTables, const QStringList& programIndexes);

}  // namespace db::guard::functions
