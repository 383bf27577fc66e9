#pragma once

// The pieces of SQL that the guard's functions on PostgreSQL share
// (pgguardfunctions.cpp, pgguardread.cpp): how a function pins its name
// lookups, bounds a text's run and its errors, seeds the random numbers
// around it, and checks that the server reads a text as one statement.

#include <QString>

namespace db::guard::functions::parts {

// The name under which describe and change prepare a stored text for the
// one run of it.
extern const QString Prepared;
// The statement that prepares the text `q` under that name.
QString preparing();
// Sets `said` to the server's reason for not opening a cursor on
// `preparation` (see pgguardsql.cpp); NotReadAsOne tests it.
QString readingAsOne(const QString& preparation);
extern const QString NotReadAsOne;
// Lets go of the statement prepared under Prepared, wherever the run stopped.
QString letGo();
// Seeding the session's random numbers before and after a text.
extern const QString SeedVariables;
extern const QString SeedBefore;
extern const QString SeedAfter;
// The bounds of a text's run, as a function's SET clauses.
extern const QString SortMemory;
extern const QString RunBounds;
// The bounded errors of a function: its variables and its handler, which
// runs `first` before raising the error again.
extern const QString ErrorVariables;
QString boundedErrors(const QString& first = QString());
// The program's schema, then pg_temp: the search_path of the functions.
QString pinnedPath(const QString& schema);
// Raises NotOneStatement for the text `q`.
QString notOneStatement();

}  // namespace db::guard::functions::parts
