#pragma once

#include "common/db/connection.h"

#include <optional>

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

// The trigram index on RegM's names as a search consults it for "the name
// contains `text`" (the LIKE pattern "%" + text + "%").
struct NameLookup {
    QString condition;   // a condition on RegM answered from the index
    QVariant value;      // its one bound value
    bool exact = false;  // it selects exactly the rows of the LIKE test; otherwise
                         // a few more, and the search tests the name itself too
    qint64 matches = 0;  // the rows it selects, counted or estimated, at most the cap asked for
};

// The lookup for a trimmed name text, with its rows counted up to `cap`.
// SQLite counts in its trigram table the rows that hold the text's rarest
// run of three or more characters between wildcards, and looks up that run;
// PostgreSQL takes its planner's estimate of the LIKE test that its trigram
// index answers. None when the text has no such run (the index cannot narrow
// it) or the index cannot be read.
std::optional<NameLookup> lookUpName(db::Connection& c, const QString& text, qint64 cap);

// Drops what holds a table's search index outside the table itself (the
// FTS5 table of RegM's names on SQLite), after the table was dropped.
void dropIndexTablesOf(db::Connection& c, const QString& table);

}  // namespace schema
