/*
 * Reads the current row of HospitalM, picked by Active = 'T', and saves a new identity by way of
 * the shown-row save in common/db. Every write here goes through storeIdentity, which hands over
 * the row the caller saw, the row wanted now and a callback for the remaining columns. Its callers
 * differ in where the seen row comes from, the screen or a fresh read, and in whether the save has
 * a transaction of its own.
 */
#include "schema/hospitaldetails_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace schema {

std::optional<HospitalIdentity> hospitalIdentity(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name, Add1, Add2, Email from HospitalM where Active = 'T'"));
    if (!rs.rowCount())
        return std::nullopt;
    // The column numbers follow the order of the select list above, so the two have to change
    // together.
    return HospitalIdentity{rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3)};
}

std::optional<QString> hospitalName(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name from HospitalM where Active = 'T'"));
    // A current row whose name is null gives nothing here, while hospitalIdentity still returns
    // that row.
    if (!rs.rowCount() || rs.isNull(0))
        return std::nullopt;
    return rs.text(0);
}

namespace {

db::Row identityRow(const HospitalIdentity& h)
{
    return {{QStringLiteral("Name"), h.name}, {QStringLiteral("Add1"), h.add1}, {QStringLiteral("Add2"), h.add2},
            {QStringLiteral("Email"), h.email}};
}

}  // namespace

void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h)
{
    // Read as the screen reads it, and written over whole, in one save.
    std::optional<HospitalIdentity> now;
    {
        // The inner block ends this transaction before the save below begins its own; only the row
        // read is carried over.
        db::SaveTransaction look(c, {QStringLiteral("HospitalM")});
        now = hospitalIdentity(c);
    }
    saveHospitalIdentity(c, h, now);
}

namespace {

// The one save of the identity: in a transaction of its own, or in the
// caller's (`own` false).
void storeIdentity(db::Connection& c, const HospitalIdentity& h, const std::optional<HospitalIdentity>& shown, bool own)
{
    db::ShownSave save;
    save.table = &schema::table(QStringLiteral("HospitalM"));
    save.variant = db::Replace::MarkPInsertKeepP;
    // The hospital has one identity: its current row.
    save.rules.compared = {QStringLiteral("Name"), QStringLiteral("Add1"), QStringLiteral("Add2"), QStringLiteral("Email")};
    save.rules.captions = {{QStringLiteral("name"), QStringLiteral("the name")},
                           {QStringLiteral("add1"), QStringLiteral("the first address line")},
                           {QStringLiteral("add2"), QStringLiteral("the second address line")},
                           {QStringLiteral("email"), QStringLiteral("the e-mail address")}};
    // Stored first elsewhere, or gone: the name says which.
    save.rules.nameOf = [](const db::Row&) { return QStringLiteral("the name"); };
    save.rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    save.what = QStringLiteral("the hospital's details");
    save.reload = QStringLiteral("close Hospital Details and open it again");
    if (shown)
        save.shown << db::ShownRow{identityRow(*shown)};
    // The number ties the edited row to its entry in save.shown: 0 is the single row added above,
    // and -1 says that there was none to start from.
    save.edited = {db::EditedRow{identityRow(h), shown ? 0 : -1}};
    // The details another desk applied, where this desk changed nothing,
    // stay as that desk wrote them.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (!m.mine)
            return;
        // These columns have no field in HospitalIdentity. Active = 'T' is what lets the reads
        // above find the row again; ReportPhone takes the time of the save and dt its day.
        row.set(QStringLiteral("Active"), QStringLiteral("T"))
            .set(QStringLiteral("Phone"), QStringLiteral("Phone"))
            .set(QStringLiteral("ReportName"), QStringLiteral("ReportName"))
            .set(QStringLiteral("ReportAdd1"), QStringLiteral("Reportadd1"))
            .set(QStringLiteral("ReportAdd2"), QStringLiteral("Reportadd2"))
            .set(QStringLiteral("ReportPhone"), rt::timeText(Clock::time()))
            .set(QStringLiteral("dt"), Clock::today())
            .set(QStringLiteral("Security"), QStringLiteral("1"))
            .set(QStringLiteral("CRC"), 11);
    };
    if (own)
        db::saveAsShown(c, save);
    else
        db::writeAsShown(c, save);
}

}  // namespace

void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h, const std::optional<HospitalIdentity>& shown)
{
    storeIdentity(c, h, shown, true);
}

void writeHospitalIdentity(db::Connection& c, const HospitalIdentity& h)
{
    // Read inside the caller's transaction, the present row stands in for the one a screen would
    // have shown.
    storeIdentity(c, h, hospitalIdentity(c), false);
}

}  // namespace schema
