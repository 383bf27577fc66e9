#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What no administrator's stored text (a fee query, a report's query or
// statement list, a bed-charge statement) may read or change, on either
// engine: the schema names it (schema::storedTextSecrets), and both
// engines' guards read it here (sqliteguard's authorizer and the grants of
// pgguard). The program's own statements are not bound by this, nor are the
// scripts an administrator loads in the report designer, which run as the
// program's own.
namespace db::secrets {

using Columns = std::vector<std::pair<QString, QString>>;  // (table, column)

struct Lists {
    // Tables of which a stored text may read no column.
    QStringList hiddenTables;
    // Columns that a stored text may not read; the table's other columns
    // stay readable.
    Columns hiddenColumns;
    // Tables that a stored text may not insert into, update or delete from.
    // Every table with a hidden column is among them: a column that may not
    // be read may not be written either.
    QStringList unchangeableTables;
    // The numbers the program continues from the highest in use: a stored
    // text may insert no row into such a table and update no such column,
    // so that no stored statement can move a series.
    Columns numberColumns;
};

// Tells the guards the lists, once at start (schema::registerTables),
// before the first stored text runs. Until then no stored text may read or
// change anything, and the grants of pgguard are not made.
void set(const Lists& lists);
bool known();

const QStringList& hiddenTables();
const Columns& hiddenColumns();
const QStringList& unchangeableTables();
const Columns& numberColumns();

// Whether a stored text may read the column; names compare ignoring case.
bool readable(const QString& table, const QString& column);
// Whether a stored text may change rows of the table.
bool changeable(const QString& table);
// Whether the table holds one of numberColumns(), and whether the column is one.
bool numbered(const QString& table);
bool numberColumn(const QString& table, const QString& column);

}  // namespace db::secrets
