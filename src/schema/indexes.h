#pragma once

#include "common/db/connection.h"

#include <optional>

namespace schema {

// Makes the indexes that the patient search, the patient load, the receipt
// series and the rate masters need, when they are missing: B-tree indexes
// on the patient, episode and journal numbers and on the tariffs' current
// names, and a trigram index on the patient's name, phone and address so
// that "name contains" and the like do not read the whole register
// (SQLite: an FTS5 trigram table per column kept in step with RegM by
// triggers; PostgreSQL: a pg_trgm GIN index per column). Each statement
// runs on its own, outside any transaction, to its end however long a
// standby makes it wait (db::WholeWork); what the engine refuses (no
// pg_trgm, say) is returned, one line a statement with the database's
// words, and the search then still works, only slower. Running it again
// changes nothing. Runs on an open connection whose tables exist.
QStringList ensureIndexes(db::Connection& c);

// The indexes (and on SQLite the trigram tables and their triggers) that
// ensureIndexes makes and the database lacks, by name.
QStringList missingIndexes(db::Connection& c);

// What the start says when ensureIndexes could not make every index; empty
// when it could.
QString indexFailureNotice(const QStringList& failures);

// The columns of RegM that a trigram index serves: Name, phone and Add1.
const QStringList& trigramColumns();

// A trigram index on one of RegM's trigramColumns() as a search consults it
// for "the column contains `text`" (the LIKE pattern "%" + text + "%").
struct TextLookup {
    QString column;      // the column indexed
    QString condition;   // a condition on RegM answered from the index
    QVariant value;      // its one bound value
    bool exact = false;  // it selects exactly the rows of the search's LIKE test; otherwise
                         // a few more, and the search tests the column itself too
    qint64 matches = 0;  // the rows it selects, counted or estimated, at most the cap asked for
};

// The lookup for a trimmed text in a column, with its rows counted up to
// `cap`. SQLite counts in the column's trigram table the rows that hold the
// text's rarest run of three or more characters between wildcards, and
// looks up that run; PostgreSQL takes its planner's estimate of the LIKE
// test that its trigram index answers. None when the text has no such run
// (the index cannot narrow it), the index cannot be read, or the column
// has no trigram index.
std::optional<TextLookup> lookUpText(db::Connection& c, const QString& column, const QString& text, qint64 cap);

// The tables that hold the search indexes on SQLite (the FTS5 tables and
// the tables FTS5 keeps beside each).
QStringList sqliteIndexTables();
// The FTS5 tables themselves, which only the program's triggers write.
QStringList sqliteSearchTables();

// The names of every index ensureIndexes makes, on either engine (and on
// SQLite of the triggers that keep the search index in step): no stored
// statement may make a table or another object under one of them.
QStringList programIndexNames();

// Drops what holds a table's search index outside the table itself (the
// FTS5 tables of RegM's columns on SQLite), after the table was dropped.
void dropIndexTablesOf(db::Connection& c, const QString& table);

}  // namespace schema
