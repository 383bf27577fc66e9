/*
 * Writes a ward issue as one transaction. saveWardIssue first refuses incomplete input and
 * computes the amounts, then locks the tables, checks the stay again, takes a receipt number, and
 * under it writes the journal lines, the pharmacy header and lines and the issued stock. A throw
 * before the commit leaves none of it.
 */
#include "inpatient/wardmed_data.h"

#include "billing/pharmacyrows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "masters/stockitems.h"
#include "registration/admission.h"
#include "schema/tables.h"

namespace inpatient {

int wardMedicinePrintSwitch(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select CRC from HospitalM where Name = ?"),
                                 {QStringLiteral("Ward Medicine")});
    if (!rs.rowCount() || rs.isNull(0))
        return 0;
    // Rounded because saveWardIssue prints only on exactly 1; a stored 1.2 counts as 1.
    return int(rt::roundHalfEven(rs.number(0)));
}

WardIssueSaved saveWardIssue(db::Connection& c, const WardIssue& issue, const QDateTime& now)
{
    if (issue.patient <= 0)
        throw WardIssueRefused(QStringLiteral("Press Enter in the patient number to load the patient"));
    if (issue.ward.trimmed().isEmpty())
        throw WardIssueRefused(QStringLiteral("Select the Ward Name"));

    // Amounts are computed here, never taken from the screen.
    std::vector<billing::PharmacyDocumentLine> lines;
    ledger::Cents total;
    for (const WardIssueLine& l : issue.lines) {
        // Only zero is skipped: a negative quantity stays in as a return, and -2 at 5.00 lowers
        // the total by 10.00.
        if (l.qty == 0)
            continue;
        // Rounded line by line, so the total equals the sum of the saved lines: three amounts of
        // 0.333 make 0.99, not 1.00.
        const ledger::Cents amount = ledger::Cents::of(l.qty * l.rate);
        total += amount;
        const QDate expiry = rt::parseDate(l.expiryText);
        // An expiry that can't be read as a date goes in as an empty value and doesn't stop the
        // issue.
        lines.push_back({.slno = l.slno, .item = l.item, .rate = l.rate, .qty = l.qty, .amount = amount,
                         .batch = l.batch, .expiry = expiry.isValid() ? QVariant(expiry) : QVariant()});
    }
    if (lines.empty())
        throw WardIssueRefused(QStringLiteral("No Item to Issue"));

    ledger::JournalEntry entry;
    entry.patient = issue.patient;
    entry.name = issue.name;
    entry.company = issue.company;
    entry.userId = issue.userId;
    entry.amounts = {total};
    entry.postedAt = now;

    // The stays locked too: no discharge or transfer of the patient commits
    // between the check and the issue's commit.
    db::SaveTransaction tx(c, {ledger::ReceiptSeries::table(), QStringLiteral("ItemsM"), registration::admissionsTable()});
    // Charged to the stay the ward loaded, and only while it is still open.
    if (!registration::stillAdmitted(c, issue.patient, issue.stay))
        throw WardIssueRefused(registration::admissionChangedMessage());
    // Taken after the stay check, so a refused issue uses up no number.
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    const int receipt = series.receiptNo();
    ledger::postNumberedLines(c, series, ledger::wardIssuePostings(issue.ward), entry);
    // No concession is given, so net equals total.
    const billing::PharmacyDocument doc{.fromStore = issue.ward, .receiptNo = receipt, .outside = false,
                                        .ipop = QStringLiteral("OT Med"), .patient = issue.patient,
                                        .episode = issue.episode, .name = issue.name, .age = issue.age,
                                        .sex = QStringLiteral("X"), .doctor = issue.doctor, .company = issue.company,
                                        .total = total, .concession = ledger::Cents(), .net = total,
                                        .authorised = QStringLiteral("OT Med"), .userId = issue.userId, .at = now};
    db::insertRow(c, schema::table(QStringLiteral("PharmacyM")), billing::pharmacyHeaderRow(doc));
    const db::TableDef& pharmacyD = schema::table(QStringLiteral("PharmacyD"));
    for (const billing::PharmacyDocumentLine& l : lines) {
        db::insertRow(c, pharmacyD, billing::pharmacyLineRow(doc, l));
        masters::items::addIssued(c, l.item, l.qty);
    }
    WardIssueSaved saved;
    saved.receiptNo = receipt;
    saved.total = total;
    // Read before the commit, so that a failure here undoes the issue instead of reporting an
    // error for one already recorded.
    saved.print = wardMedicinePrintSwitch(c) == 1;
    tx.commit();
    return saved;
}

}  // namespace inpatient
