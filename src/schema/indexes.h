#pragma once

#include "common/db/connection.h"

namespace schema {

// Makes the indexes that the patient search, the patient load and the
// receipt series need, when they are missing: B-tree indexes on the patient,
// episode and journal numbers, and a trigram index on the patient's name so
// that "name contains" does not read the whole register (SQLite: an FTS5
// trigram table kept in step with RegM by triggers; PostgreSQL: a pg_trgm
// GIN index). Each statement runs on its own, outside any transaction; one
// the engine refuses (no pg_trgm, say) is passed over, and the search then
// still works, only slower. Running it again changes nothing. Runs on an
// open connection whose tables exist.
void ensureIndexes(db::Connection& c);

// Drops what holds a table's search index outside the table itself (the
// FTS5 table of RegM's names on SQLite), after the table was dropped.
void dropIndexTablesOf(db::Connection& c, const QString& table);

}  // namespace schema
