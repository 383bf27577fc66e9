#pragma once

// The guard of stored texts in place in a program: the rules of sqliteguard
// on every SQLite connection, and on PostgreSQL what Update makes for
// stored texts (pgguard).

#include "common/db/connection.h"

#include <QStringList>

namespace db::guard {

// Tells the layers below what they need of the program's tables and of the
// guard, once at start, before the first connection: the order in which
// saves lock the tables (schema::registerTables); the driver's and the
// connection's hooks (db::GuardHooks), so that every SQLite connection comes
// under the rules of sqliteguard; the program's own tables and indexes and
// the search index's tables, which no stored statement may make, alter,
// index or write into (sqliteguard::setProgramTables, setProgramIndexes);
// and what Update does last (prepareForProgram, through
// schema::setAfterUpdate). Every program (its main, the tests' main, the
// helper programs, the benchmarks and the tools) calls it. A program that
// forgot it connects to no database, on SQLite as on PostgreSQL: its first
// connection is refused, naming this call.
void registerGuard();

// On PostgreSQL: what administrators' stored texts run under (prepare) for
// the program's own tables and indexes. What the server refuses is passed
// over; the messages come back. Runs on an open connection that holds no
// transaction.
QStringList prepareForProgram(Connection& c);

}  // namespace db::guard
