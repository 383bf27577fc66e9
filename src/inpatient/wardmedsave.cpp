/*
 * Builds the rows of a ward issue and saves them together. Input checks and amounts come first;
 * inside the transaction the patient's current stay is confirmed and a receipt number taken, which
 * the two ledger rows, the pharmacy header and its lines all carry. Each inserted row also shares
 * the date and time taken from now.
 */
#include "inpatient/wardmedsave.h"

#include "billing/journal.h"
#include "billing/receiptseries.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "masters/items.h"
#include "schema/tables.h"

#include <cmath>

namespace inpatient {

QString wardIssueCode()
{
    return QStringLiteral("WMed");
}

int wardMedicinePrintSwitch(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select CRC from HospitalM where Name = ?"),
                                 {QStringLiteral("Ward Medicine")});
    if (!rs.rowCount() || rs.isNull(0))
        return 0;
    // Half-even rounding takes 0.5 to 0 and 1.5 to 2; only a result of 1 turns printing on.
    return int(rt::roundHalfEven(rs.number(0)));
}

WardIssueSaved saveWardIssue(db::Connection& c, const WardIssue& issue, const QDateTime& now)
{
    if (issue.patient <= 0)
        throw WardIssueRefused(QStringLiteral("Press Enter in the patient number to load the patient"));
    if (issue.ward.trimmed().isEmpty())
        throw WardIssueRefused(QStringLiteral("Select the Ward Name"));

    // Amounts are computed here, in whole cents, never taken from the screen.
    struct Line {
        // Points into issue.lines, which outlives this vector, so the line's texts aren't copied.
        const WardIssueLine* in;
        double amount;
        QVariant expiry;
    };
    std::vector<Line> lines;
    long long totalCents = 0;
    for (const WardIssueLine& l : issue.lines) {
        // Zero rows are dropped, negative ones kept: a return of 2 at 5.00 counts as -10.00.
        if (l.qty == 0)
            continue;
        const double amount = billing::toCents(l.qty * l.rate);
        // llround is needed since the product can fall just short of a whole number: 0.29 * 100
        // gives 28.999..., which a plain cast would cut to 28. Adding whole cents keeps such drift
        // out of the total.
        totalCents += std::llround(amount * 100);
        const QDate expiry = rt::parseDate(l.expiryText);
        lines.push_back({&l, amount, expiry.isValid() ? QVariant(expiry) : QVariant()});
    }
    if (lines.empty())
        throw WardIssueRefused(QStringLiteral("No Item to Issue"));
    const double total = double(totalCents) / 100.0;

    const QDate today = now.date();
    const QString time = rt::timeText(now.time());
    const QString code = wardIssueCode();

    // Opened only now, so that the refusals above hold no locks.
    db::SaveTransaction tx(c, {billing::ReceiptSeries::table(), QStringLiteral("ItemsM")});
    if (!currentStay(c, issue.patient))
        throw WardIssueRefused(QStringLiteral("Patient Not Admitted"));
    const billing::ReceiptSeries series = billing::ReceiptSeries::take(c);
    const int receipt = series.receiptNo();
    const db::TableDef& ledger = schema::table(QStringLiteral("LedgerM"));
    // The debit to the patient. Values go in by position, so their order must match the table's
    // definition.
    db::insertRow(c, ledger,
                  {QStringLiteral("T"), code, 2, issue.patient, QStringLiteral("Dr"), issue.name,
                   QStringLiteral("Sundary Debtors"), QStringLiteral("Pharmacy"),
                   QStringLiteral(" Being Amt received for Pharmacy Sale"), total, 0.0, receipt, issue.company,
                   QStringLiteral("R"), issue.userId, today, time});
    // The matching credit to the issuing ward: same receipt and total, with the two amount columns
    // swapped, so the pair balances.
    db::insertRow(c, ledger,
                  {QStringLiteral("T"), code, 5, issue.patient, QStringLiteral("Cr"), issue.name, QStringLiteral("WARD"),
                   issue.ward, QStringLiteral(" Being Amt debited for Ward Issue"), 0.0, total, receipt,
                   issue.company, QStringLiteral("R"), issue.userId, today, time});
    db::insertRow(c, schema::table(QStringLiteral("PharmacyM")),
                  {QStringLiteral("T"), time, 1, issue.ward, receipt, 0, QStringLiteral("OT Med"), issue.patient,
                   issue.episode, issue.name, issue.age, QStringLiteral("X"), issue.doctor, issue.company, total, 0.0,
                   QStringLiteral("OT Med"), total, issue.userId, today});
    const db::TableDef& pharmacyD = schema::table(QStringLiteral("PharmacyD"));
    for (const Line& l : lines) {
        db::insertRow(c, pharmacyD,
                      {QStringLiteral("T"), time, 1, receipt, issue.patient, l.in->slno, l.in->item, l.in->rate,
                       l.in->qty, l.amount, l.in->batch, l.expiry, issue.userId, today});
        masters::items::addIssued(c, l.in->item, l.in->qty);
    }
    WardIssueSaved saved;
    saved.receiptNo = receipt;
    saved.total = total;
    // Asked before the commit, so an error here still undoes the whole issue.
    saved.print = wardMedicinePrintSwitch(c) == 1;
    tx.commit();
    return saved;
}

}  // namespace inpatient
