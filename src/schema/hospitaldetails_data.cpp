#include "schema/hospitaldetails_data.h"

#include "common/clock.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace schema {

std::optional<HospitalIdentity> hospitalIdentity(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name, Add1, Add2, Email from HospitalM where Active = 'T'"));
    if (!rs.rowCount())
        return std::nullopt;
    return HospitalIdentity{rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3)};
}

std::optional<QString> hospitalName(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name from HospitalM where Active = 'T'"));
    if (!rs.rowCount() || rs.isNull(0))
        return std::nullopt;
    return rs.text(0);
}

void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h)
{
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("HospitalM"));
    rep.variant = db::Replace::MarkPInsertKeepP;
    rep.rows = {{QStringLiteral("T"), h.name, h.add1, h.add2, QStringLiteral("Phone"), h.email, QStringLiteral("ReportName"),
                 QStringLiteral("Reportadd1"), QStringLiteral("Reportadd2"), rt::timeText(Clock::time()), Clock::today(),
                 QStringLiteral("1"), 11}};
    db::SaveTransaction tx(c);
    db::replaceRows(c, rep);
    tx.commit();
}

}  // namespace schema
