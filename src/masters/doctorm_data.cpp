#include "masters/doctorm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "schema/tables.h"

namespace masters {

namespace {

// A doctor's values as the master shows them, named by their boxes.
db::Shown shownOf(const DoctorRecord& d)
{
    return {{QStringLiteral("Code"), d.code},
            {QStringLiteral("Address"), d.add1},
            {QStringLiteral("Address (second line)"), d.add2},
            {QStringLiteral("City"), d.city},
            {QStringLiteral("Pin"), d.pin},
            {QStringLiteral("Phone"), d.phone},
            {QStringLiteral("Email"), d.email},
            {QStringLiteral("Qualification"), d.qual},
            {QStringLiteral("Department"), d.specialist},
            {QStringLiteral("Doctor Type"), d.doctorType},
            {QStringLiteral("Alternate Address"), d.altAdd1},
            {QStringLiteral("Alternate Address (second line)"), d.altAdd2},
            {QStringLiteral("Alternate City"), d.altCity},
            {QStringLiteral("Alternate Pin"), d.altPin},
            {QStringLiteral("Alternate Phone"), d.altPhone}};
}

// Refuses the save when the doctor's row is no longer as the master showed
// it: changed, removed, or made by another workstation after the master
// found none.
void requireAsShown(db::Connection& c, const ShownDoctor& shown)
{
    const QString what = QStringLiteral("the doctor %1").arg(shown.name);
    const QString reload = QStringLiteral("press Enter in the Name box to load the doctor again");
    const std::optional<DoctorRecord> now = doctorRecord(c, shown.name);
    if (now.has_value() != shown.record.has_value()) {
        const QString before = shown.record ? shown.name : QString(), after = now ? shown.name : QString();
        throw db::ChangedElsewhere(what, {db::changeText(QStringLiteral("the doctor"), before, after)}, reload);
    }
    if (now)
        db::requireAsShown(what, shownOf(*shown.record), shownOf(*now), reload);
}

}  // namespace

std::optional<DoctorRecord> doctorRecord(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select * from DoctorM where Active = 'T' and Name = ?"), {name});
    if (!rs.rowCount())
        return std::nullopt;
    auto f = [&](int field) { return rs.textOr(field); };
    return DoctorRecord{f(3),  f(1),  f(4),  f(5),  f(6),  f(7),  f(8),  f(9), f(10),
                        f(11), f(12), f(13), f(14), f(15), f(16), f(17)};
}

bool saveDoctor(db::Connection& c, const DoctorRecord& d, const ShownDoctor* shown)
{
    const db::TableDef& table = schema::table(QStringLiteral("DoctorM"));
    const QVariantList row{QStringLiteral("T"), d.code,    1,         d.name,     d.add1,       d.add2, d.city,
                           d.pin,               d.phone,   d.email,   d.altAdd1,  d.altAdd2,    d.altCity,
                           d.altPin,            d.altPhone, d.doctorType, d.specialist, d.qual, Clock::today()};
    db::SaveTransaction tx(c, {table.name});
    if (shown)
        requireAsShown(c, *shown);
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
