/*
 * Holds the process's one copy of the lists and answers questions on table and column names from
 * it. Until set() has run, the answers are the strict ones: nothing is readable or changeable, and
 * every table and column counts as numbered. The lists have no lock, so set() must be done before
 * other threads read them.
 */
#include "common/db/secrets.h"

#include <atomic>

namespace db::secrets {

namespace {

Lists told;
std::atomic<bool> isKnown{false};

}  // namespace

void set(const Lists& lists)
{
    told = lists;
    // Raised after the lists are filled, so whoever sees it true finds them whole.
    isKnown = true;
}

bool known() { return isKnown.load(); }

const QStringList& hiddenTables() { return told.hiddenTables; }
const Columns& hiddenColumns() { return told.hiddenColumns; }
const QStringList& unchangeableTables() { return told.unchangeableTables; }
const Columns& numberColumns() { return told.numberColumns; }

bool numbered(const QString& table)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    // No entry matched: a plain no once the lists are known, but yes before that.
    return !known();
}

bool numberColumn(const QString& table, const QString& column)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return !known();
}

bool readable(const QString& table, const QString& column)
{
    if (!known() || hiddenTables().contains(table, Qt::CaseInsensitive))
        return false;
    for (const auto& [t, c] : hiddenColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool changeable(const QString& table) { return known() && !unchangeableTables().contains(table, Qt::CaseInsensitive); }

}  // namespace db::secrets
