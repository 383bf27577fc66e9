#include "common/db/transaction.h"

#include <cmath>

namespace db {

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
    c_.commit();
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
