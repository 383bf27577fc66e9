#include "schema/config.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"

namespace schema {

namespace {

// A key is found without blanks around it on either engine, as System
// Settings shows it: "REGPRN " stored by an earlier save is REGPRN.
db::Recordset lookup(const char* column, const QString& key)
{
    db::OpenScope r(db::D().R());
    return r->execute(
        QStringLiteral("select %1 from SystemC where Active = 'T' and trim(SCKey) = ?").arg(QLatin1String(column)),
        {rt::trimBlanks(key)});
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
