/*
 * Finds a table's columns and declared meanings by name, ignoring letter case, with linear
 * searches in which the first match wins.
 */
#include "common/db/tabledef.h"

#include "common/db/dberror.h"

namespace db {

int TableDef::columnIndex(const QString& col) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (sameColumnName(columns[i].name, col))
            return int(i);
    return -1;
}

const ColumnDef& TableDef::column(const QString& col) const
{
    const int i = columnIndex(col);
    // The -1 of an unknown name must be caught before the cast to size_t, which would turn it into
    // a huge index.
    if (i < 0)
        throw DbError(errors::BadArgument, QStringLiteral("Table %1 has no column %2").arg(name, col));
    return columns[size_t(i)];
}

const ValueMeaning* TableDef::meaningOf(const QString& col) const
{
    for (const ValueMeaning& m : meanings)
        for (const QString& c : m.columns)
            if (sameColumnName(c, col))
                return &m;
    return nullptr;
}

QString columnSql(const QString& name)
{
    return sameColumnName(name, u"Group") ? QStringLiteral("\"%1\"").arg(name) : name;
}

}  // namespace db
