#include "schema/config.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"

namespace schema {

namespace {

db::Recordset lookup(const char* column, const QString& key)
{
    db::OpenScope r(db::D().R());
    return r->execute(QStringLiteral("select %1 from SystemC where Active = 'T' and SCKey = ?").arg(QLatin1String(column)),
                      {key});
}

}  // namespace

QString RSystemString(const QString& key)
{
    const db::Recordset rs = lookup("SCString", key);
    return rs.rowCount() ? rs.textOr(0) : QString();
}

int16_t RSystemNumeric(const QString& key)
{
    const db::Recordset rs = lookup("SCNumeric", key);
    return rs.rowCount() && !rs.isNull(0) ? rt::toInt16(rs.number(0)) : int16_t(0);
}

QString RSystemQuery(const QString& key)
{
    const db::Recordset rs = lookup("SCQuery", key);
    return rs.rowCount() ? rs.textOr(0) : QString();
}

}  // namespace schema
