#include "schema/hospitaldetails_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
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

namespace {

void writeIdentity(db::Connection& c, const HospitalIdentity& h)
{
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("HospitalM"));
    rep.variant = db::Replace::MarkPInsertKeepP;
    rep.rows = {{QStringLiteral("T"), h.name, h.add1, h.add2, QStringLiteral("Phone"), h.email, QStringLiteral("ReportName"),
                 QStringLiteral("Reportadd1"), QStringLiteral("Reportadd2"), rt::timeText(Clock::time()), Clock::today(),
                 QStringLiteral("1"), 11}};
    db::replaceRows(c, rep);
}

db::Shown shownValues(const HospitalIdentity& h)
{
    return {{QStringLiteral("the name"), h.name},
            {QStringLiteral("the first address line"), h.add1},
            {QStringLiteral("the second address line"), h.add2},
            {QStringLiteral("the e-mail address"), h.email}};
}

}  // namespace

void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h)
{
    db::SaveTransaction tx(c, {QStringLiteral("HospitalM")});
    writeIdentity(c, h);
    tx.commit();
}

void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h, const std::optional<HospitalIdentity>& shown)
{
    db::SaveTransaction tx(c, {QStringLiteral("HospitalM")});
    const QString what = QStringLiteral("the hospital's details");
    const QString reload = QStringLiteral("close Hospital Details and open it again");
    const std::optional<HospitalIdentity> now = hospitalIdentity(c);
    // Stored first elsewhere, or gone: the name says which.
    if (shown.has_value() != now.has_value())
        throw db::ChangedElsewhere(what,
                                   {db::changeText(QStringLiteral("the name"), shown ? shown->name : QString(),
                                                   now ? now->name : QString())},
                                   reload);
    if (shown)
        db::requireAsShown(what, shownValues(*shown), shownValues(*now), reload);
    writeIdentity(c, h);
    tx.commit();
}

}  // namespace schema
