#pragma once

// Which tables the statements of the process changed (made, altered,
// dropped), so that what was learnt of a text over them (a kept prepared
// statement, a stored query's description) is let go, and nothing learnt
// of a text over other tables. Every connection of the process counts.

#include "common/db/dialect.h"

#include <QSet>
#include <QString>

namespace db::odbc {

// The names a text mentions, in lower case: its words and its quoted names
// (more than its tables, which is what a match needs).
QSet<QString> namesIn(const QString& text, Engine engine);

// Notes that `statement` changes the schema: the tables it names as those
// it makes, alters, renames or drops, or every table where its words do
// not say which (a function, a type, a schema, several statements).
void noteSchemaChange(const QString& statement, Engine engine);

// A number that grows with every change noted.
int schemaGeneration();

// What changed since `generation` (an earlier schemaGeneration()), which is
// then set to now: every table (`all`), or those named.
struct SchemaChanges {
    bool all = false;
    QSet<QString> tables;
    bool none() const { return !all && tables.isEmpty(); }
    // Whether what was learnt of a text naming `names` must go.
    bool touch(const QSet<QString>& names) const { return all || names.intersects(tables); }
};
SchemaChanges schemaChangesSince(int& generation);

}  // namespace db::odbc
