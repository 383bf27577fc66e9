/*
 * Answers the guards' questions by searching the schema's lists, ignoring case. The lists name
 * exceptions, so a table or column found in none of them is readable, changeable and not numbered.
 */
#include "guard/secrets.h"

namespace db::secrets {

const QStringList& hiddenTables() { return schema::storedTextSecrets().hiddenTables; }
const Columns& hiddenColumns() { return schema::storedTextSecrets().hiddenColumns; }
const QStringList& unchangeableTables() { return schema::storedTextSecrets().unchangeableTables; }
const Columns& numberColumns() { return schema::storedTextSecrets().numberColumns; }

bool numbered(const QString& table)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool numberColumn(const QString& table, const QString& column)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A table in hiddenTables() hides every column, whatever hiddenColumns() says; otherwise only a
// pair matching in both table and column is refused, so the same column name in another table
// stays readable.
bool readable(const QString& table, const QString& column)
{
    if (hiddenTables().contains(table, Qt::CaseInsensitive))
        return false;
    for (const auto& [t, c] : hiddenColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// Asks unchangeableTables() alone: being hidden from reading does not by itself make a table
// unchangeable here.
bool changeable(const QString& table) { return !unchangeableTables().contains(table, Qt::CaseInsensitive); }

}  // namespace db::secrets
