#include "messaging/shownrows.h"

#include "common/db/rows.h"
#include "common/runtime.h"

#include <algorithm>

namespace messaging {

namespace {

// The condition on every value of the row, with its values in `params`.
QString matching(const ShownRow& row, const QString& active, QVariantList& params)
{
    QString where = QStringLiteral("Active = ?");
    params << active;
    for (const auto& [column, value] : row.texts) {
        where += QStringLiteral(" and coalesce(trim(%1), '') = ?").arg(column);
        params << rt::trimBlanks(value);
    }
    where += QStringLiteral(" and coalesce(%1, 0) = ?").arg(row.numberColumn);
    params << row.number;
    // The day as a range: the column may hold a time of day as well.
    if (row.day.isValid()) {
        where += QStringLiteral(" and %1 >= ? and %1 < ?").arg(row.dayColumn);
        params << row.day << row.day.addDays(1);
    } else {
        where += QStringLiteral(" and %1 is null").arg(row.dayColumn);
    }
    return where;
}

}  // namespace

int countAsShown(db::Connection& c, const ShownRow& row, const QString& active)
{
    QVariantList params;
    const QString where = matching(row, active, params);
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from %1 where ").arg(row.table->name) + where, params);
    return rs.eof() ? 0 : int(rs.number(0));
}

int markAsShown(db::Connection& c, const ShownRow& row, const QString& mark, int count)
{
    QVariantList params;
    const QString where = matching(row, QStringLiteral("T"), params);
    const QList<db::Row> current = db::readRows(c, *row.table, where, params);
    const int marked = std::min(count, int(current.size()));
    if (marked <= 0)
        return 0;
    if (marked == int(current.size())) {
        QVariantList update{mark};
        update += params;
        c.execute(QStringLiteral("update %1 set Active = ? where ").arg(row.table->name) + where, update);
        return marked;
    }
    // Rows alike in every value, only some of them to be marked: no
    // statement can pick those, so all of them are written anew, the
    // marked ones first. Nothing is lost: each new row holds every value of
    // the one it replaces.
    c.execute(QStringLiteral("delete from %1 where ").arg(row.table->name) + where, params);
    for (int i = 0; i < int(current.size()); ++i) {
        db::Row again = current[i];
        again.set(QStringLiteral("Active"), i < marked ? mark : QStringLiteral("T"));
        db::insertRow(c, *row.table, again);
    }
    return marked;
}

}  // namespace messaging
