/*
 * Turns a bill taken from the form into database rows, and answers two queries about a patient's
 * admission. The save works out the totals once and uses them for the terms check, the journal
 * entry and the header, so the three agree. The terms are checked before the BillSave is built,
 * the receipt number it supplies ties the rows together, and the commit comes only after the stock
 * issues.
 */
#include "billing/pharmacybilling_data.h"

#include "billing/billsave.h"
#include "billing/pharmacyrows.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "masters/stockitems.h"
#include "schema/tables.h"

namespace billing {

ledger::Cents pharmacyLineAmount(double qty, double rate)
{
    return ledger::Cents::of(qty * rate);
}

PharmacyTotals pharmacyTotals(const PharmacyBill& bill)
{
    PharmacyTotals t;
    for (const PharmacyLine& l : bill.lines)
        t.total += pharmacyLineAmount(l.qty, l.rate);
    t.concession = bill.concession;
    t.net = t.total - t.concession;
    return t;
}

bool chargesAdmission(const PharmacyBill& bill)
{
    // An outside bill is never charged to an admission, even with a stay or episode set; otherwise
    // any one of the three signs is enough on credit.
    return bill.credit && !bill.outside &&
           (bill.stay || bill.episode || bill.ipop == QLatin1String("In Patient"));
}

int savePharmacyBill(db::Connection& c, const PharmacyBill& bill, const QDateTime& at)
{
    const PharmacyTotals t = pharmacyTotals(bill);
    checkBillTerms({.credit = bill.credit, .outside = bill.outside, .patient = bill.patient, .total = t.total,
                    .concession = t.concession});

    BillSave save(c, {QStringLiteral("ItemsM")},
                  chargesAdmission(bill) ? std::optional(ChargedAdmission{bill.patient, bill.stay, bill.episode})
                                         : std::nullopt);
    const ledger::ReceiptSeries& series = save.series();
    const int receiptNo = series.receiptNo();

    ledger::JournalEntry entry;
    entry.patient = bill.patient;
    entry.name = bill.name;
    entry.company = bill.company;
    entry.userId = bill.userId;
    // The order here is concession, net, total, not the field order of PharmacyTotals.
    entry.amounts = {t.concession, t.net, t.total};
    entry.postedAt = at;
    const ledger::PostingSet& set = bill.credit ? ledger::pharmacyCreditPostings() : ledger::pharmacyCashPostings();
    ledger::postNumberedLines(c, series, set, entry);

    const PharmacyDocument doc{.fromStore = QStringLiteral("Pharmacy"), .receiptNo = receiptNo, .outside = bill.outside,
                               .ipop = bill.ipop, .patient = bill.patient, .episode = bill.episode, .name = bill.name,
                               .age = bill.age, .sex = bill.sex, .doctor = bill.doctor, .company = bill.company,
                               .total = t.total, .concession = t.concession, .net = t.net,
                               .authorised = bill.authorised, .userId = bill.userId, .at = at};
    db::insertRow(c, schema::table(QStringLiteral("PharmacyM")), pharmacyHeaderRow(doc));

    const db::TableDef& lines = schema::table(QStringLiteral("PharmacyD"));
    for (const PharmacyLine& l : bill.lines) {
        if (l.qty == 0)
            continue;
        const QDate expiry = rt::parseDate(l.expiry.trimmed());
        db::insertRow(c, lines,
                      pharmacyLineRow(doc, {.slno = l.slno, .item = l.itemName, .rate = l.rate, .qty = l.qty,
                                            .amount = pharmacyLineAmount(l.qty, l.rate), .batch = l.batch,
                                            .expiry = expiry.isValid() ? QVariant(expiry) : QVariant()}));
        // The sign is passed on, so a return of 2 adds -2.
        masters::items::addIssued(c, l.itemName, l.qty);
    }
    save.commit();
    return receiptNo;
}

std::optional<QString> openEpisodeDoctor(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Doctor from RegD where Active = 'T' and RFIcode = ? and Status = 'A' order by ICode"),
        {patient});
    // No open episode gives nullopt, distinct from an episode whose doctor is blank. With several,
    // the lowest ICode wins.
    if (rs.eof())
        return std::nullopt;
    return rt::trimBlanks(rs.textOr(0));
}

int latestAdmission(db::Connection& c, int patient)
{
    // max over no rows yields Null, which coalesce turns into 0.
    db::Recordset rs = c.execute(
        QStringLiteral("select coalesce(max(RDICode), 0) from IPPatientD where Active = 'T' and RFIcode = ?"), {patient});
    return rs.eof() ? 0 : rt::toInt32(rs.number(0));
}

}  // namespace billing
