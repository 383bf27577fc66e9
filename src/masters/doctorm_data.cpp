#include "masters/doctorm_data.h"

#include "common/clock.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "schema/tables.h"

namespace masters {

std::optional<DoctorRecord> doctorRecord(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select * from DoctorM where Active = 'T' and Name = ?"), {name});
    if (!rs.rowCount())
        return std::nullopt;
    auto f = [&](int field) { return rs.textOr(field); };
    return DoctorRecord{f(3),  f(1),  f(4),  f(5),  f(6),  f(7),  f(8),  f(9), f(10),
                        f(11), f(12), f(13), f(14), f(15), f(16), f(17)};
}

bool saveDoctor(db::Connection& c, const DoctorRecord& d)
{
    const db::TableDef& table = schema::table(QStringLiteral("DoctorM"));
    const QVariantList row{QStringLiteral("T"), d.code,    1,         d.name,     d.add1,       d.add2, d.city,
                           d.pin,               d.phone,   d.email,   d.altAdd1,  d.altAdd2,    d.altCity,
                           d.altPin,            d.altPhone, d.doctorType, d.specialist, d.qual, Clock::today()};
    db::SaveTransaction tx(c, {table.name});
    db::Recordset used =
        c.execute(QStringLiteral("select count(*) from DoctorM where Code = ? and Name <> ?"), {d.code, d.name});
    if (used.number(0) > 0)
        return false;  // nothing written
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkMInsertTurnMToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {d.name};
    rep.rows = {row};
    db::replaceRows(c, rep);
    tx.commit();
    return true;
}

}  // namespace masters
