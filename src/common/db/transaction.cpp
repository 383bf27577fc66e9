#include "common/db/transaction.h"

#include "common/db/dberror.h"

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
        done_ = true;
        DbError unknown(e.number(), commitOutcomeUnknown(c_.numbersTaken()) + QLatin1Char('\n') + e.description(),
                        e.sqlState());
        unknown.setConnectionLost();
        throw unknown;
    }
    done_ = true;
}

int nextNumber(Connection& c, const QString& table, const QString& column, const QString& where,
               const QVariantList& params)
{
    QString sql = QStringLiteral("select coalesce(max(%1), 0) from %2").arg(column, table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    Recordset rs = c.execute(sql, params);
    return int(std::lround(rs.number(0))) + 1;
}

}  // namespace db
