/*
 * Runs a save as one transaction that takes its table locks before anything else, and works out
 * the next numbers of a series. A caller constructs the SaveTransaction, asks nextNumber while the
 * locks stand, writes its rows and calls commit; leaving the scope earlier rolls the work back. A
 * commit cut off by a lost connection and a series without room both reach the caller as a
 * DbError.
 */
#include "common/db/transaction.h"

#include "common/db/dberror.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// What the clerk is told when a save's outcome is unknown.
QString commitOutcomeUnknown(const QStringList& numbersTaken)
{
    const QString lost = QStringLiteral("The connection to the database was lost while the save was being committed: "
                                        "it is not known whether it was saved.");
    if (numbersTaken.isEmpty())
        return lost + QStringLiteral(" Check whether it was saved before saving again.");
    return lost + QStringLiteral(" Look up %1 before saving again.").arg(numbersTaken.join(QStringLiteral(", ")));
}

}  // namespace

SaveTransaction::SaveTransaction(Connection& c, const QStringList& lockTables) : c_(c)
{
    c_.beginTransaction();
    try {
        for (const QString& stmt : c_.dialect().lockStatements(lockTables))
            c_.execute(stmt);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the transaction begun above has to
        // be ended here.
        c_.rollback();
        throw;
    }
}

SaveTransaction::~SaveTransaction()
{
    if (!done_ && c_.inTransaction())
        c_.rollback();
}

void SaveTransaction::commit()
{
    try {
        c_.commit();
    } catch (const DbError& e) {
        // The commit may have reached the server before the connection
        // went: the save may stand or not, and saving it again blindly could
        // post a document twice.
        if (!e.connectionLost())
            throw;
        // Set before the throw so that the destructor attempts no rollback of a save whose outcome
        // is open. After any other error done_ stays false, and the destructor rolls back what is
        // still open.
        done_ = true;
        DbError unknown(e.number(), commitOutcomeUnknown(c_.numbersTaken()) + QLatin1Char('\n') + e.description(),
                        e.sqlState());
        unknown.setConnectionLost();
        throw unknown;
    }
    done_ = true;
}

DbError seriesAtItsEnd(const QString& what, double highest, int count)
{
    // The runtime's own number for an overflow, as the receipts say it.
    const QString article =
        QStringLiteral("aeiou").contains(what.left(1), Qt::CaseInsensitive) ? QStringLiteral("an") : QStringLiteral("a");
    if (count <= 1 || highest >= double(HighestNumber))
        return DbError(QStringLiteral("6"),
                       QStringLiteral("The %1 numbers have reached %2, the highest %3 %1 can have: no %1 can be saved. "
                                      "Ask the administrator.")
                           .arg(what, QString::number(qint64(std::max(highest, double(HighestNumber)))), article));
    return DbError(QStringLiteral("6"),
                   QStringLiteral("The %1 numbers have reached %2: %3 more do not fit below %4, the highest %5 %1 can "
                                  "have, so nothing was saved. Ask the administrator.")
                       .arg(what, QString::number(qint64(highest)), QString::number(count),
                            QString::number(HighestNumber), article));
}

int nextNumber(Connection& c, const Series& series, int count)
{
    QString sql = QStringLiteral("select coalesce(max(%1), 0) from %2").arg(series.column, series.table);
    if (!series.where.isEmpty())
        sql += QStringLiteral(" where ") + series.where;
    Recordset rs = c.execute(sql, series.params);
    // Compared before any sum: one past the highest would wrap round.
    const double highest = std::floor(rs.number(0));
    // The limit is computed in 64 bits. For a count of 3 it is 2147483644: from there 2147483645
    // to 2147483647 still fit, while a highest number of 2147483645 is refused.
    if (highest > double(HighestNumber - std::max(count, 1)))
        throw seriesAtItsEnd(series.what, highest, count);
    // The lower bound, -2147483649, keeps the result at -2147483648 or above, the least a 32-bit
    // int holds.
    return int(qint64(std::max(highest, -double(HighestNumber) - 2)) + 1);
}

int nextNumber(Connection& c, const QString& table, const QString& column, const QString& where,
               const QVariantList& params)
{
    return nextNumber(c, Series{table, column, QStringLiteral("%1.%2").arg(table, column), where, params});
}

}  // namespace db
