/*
 * Refuses a save when the stored version of a document is no longer the one its screen opened.
 * currentVersion turns the current rows into texts, and requireWholeVersion compares such a list
 * with the opened one.
 */
#include "common/db/wholeversion.h"

#include "common/db/connection.h"
#include "common/db/namedrow.h"
#include "common/db/shownsave.h"

namespace db {

void requireWholeVersion(Connection& c, const WholeVersion& v)
{
    const QStringList now = v.now ? v.now(c) : QStringList();
    // The lists must agree in their rows and in their order; with currentOnly, one current row is
    // enough.
    if (v.currentOnly ? !now.isEmpty() : now == v.opened)
        return;
    // A document that cannot tell its versions apart in words (two saves
    // in one second) says only that it changed.
    const QStringList changes = v.changes ? v.changes(now)
                                : now.isEmpty() ? QStringList{QStringLiteral("it has no current version now")}
                                                : QStringList{QStringLiteral("it was saved again since")};
    throw ChangedElsewhere(v.what, changes, v.reload);
}

QStringList currentVersion(Connection& c, const TableDef& table, const QString& where, const QVariantList& params,
                           const QString& order)
{
    // The parentheses keep an "or" inside where from letting in rows that are not active.
    QString select = where.isEmpty() ? QStringLiteral("Active = 'T'") : QStringLiteral("Active = 'T' and (%1)").arg(where);
    if (!order.isEmpty())
        select += QStringLiteral(" order by ") + order;
    QStringList out;
    for (const Row& row : readRows(c, table, select, params)) {
        QStringList cells;
        for (const ColumnDef& col : table.columns) {
            const QVariant value = row.value(col.name);
            // A null gets a mark of its own, so that it differs from an empty text.
            cells << (value.isNull() ? QStringLiteral("<null>") : cellText(value));
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace db
