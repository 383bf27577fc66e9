/*
 * Checks and saves vouchers of debit and credit lines, and lists and adds the sections those lines
 * are booked to. Cell texts become whole cents before they are summed or posted, so the check and
 * the saved figures agree. Saving runs the check first, then in one transaction takes a receipt
 * number and writes each line that has a section to both LedgerM and PaymentD.
 */
#include "billing/voucher.h"

#include "billing/journal.h"
#include "billing/receiptseries.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <stdexcept>

namespace billing {

const QString ModeAll = QStringLiteral("ALL");
const QString ModeInPatient = QStringLiteral("In Patient");
const QString ModeOutPatient = QStringLiteral("Out Patient");

long long cellCents(const QString& text)
{
    // The two-decimal text rounds halves away from zero, as every receipt does.
    return wholeCents(rt::val(text));
}

QString centsText(long long cents)
{
    return rt::plainNumber(double(cents) / 100);
}

VoucherCheck checkVoucher(const std::vector<VoucherLine>& lines)
{
    // Sums stay in integer cents, so 0.10 and 0.20 make exactly 30 and the two sides compare
    // without a tolerance. The unnamed entries are zero-based positions in lines.
    VoucherCheck out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const long long dr = cellCents(lines[i].debit);
        const long long cr = cellCents(lines[i].credit);
        out.debits += dr;
        out.credits += cr;
        // A negative amount without a section would count in the tally and
        // never reach the journal, so any amount needs its section.
        if ((dr != 0 || cr != 0) && lines[i].section.isEmpty())
            out.unnamed.push_back(int(i));
    }
    return out;
}

// Returns the receipt number, or 0 with no number taken and nothing written when no line names a
// section. The checks throw before the transaction opens.
int saveVoucher(db::Connection& c, const Voucher& v, const QDateTime& at)
{
    if (!checkVoucher(v.lines).ok())
        throw std::invalid_argument("the voucher does not balance or a line has no section");
    if (!v.date.isValid())
        throw std::invalid_argument("the voucher has no date");
    bool any = false;
    for (const VoucherLine& l : v.lines)
        any = any || !l.section.isEmpty();
    if (!any)
        return 0;

    const int regno = rt::toInt32(rt::val(v.regno));
    const int refNo = rt::toInt32(rt::val(v.refNo));
    const QDate today = at.date();
    const QString now = rt::timeText(at.time());
    const QString narration = v.narration.trimmed();
    const db::TableDef& ledger = schema::table(QStringLiteral("LedgerM"));
    const db::TableDef& payments = schema::table(QStringLiteral("PaymentD"));

    db::SaveTransaction tx(c, {ReceiptSeries::table(), QStringLiteral("PaymentD")});
    const ReceiptSeries series = ReceiptSeries::take(c);
    // Every row of the voucher, in both tables, carries this one line number. The addition is done
    // in double so that it cannot overflow an int before toInt32 converts it.
    const int line = rt::toInt32(double(series.lastLine()) + 2);
    for (const VoucherLine& l : v.lines) {
        if (l.section.isEmpty())
            continue;
        const long long drCents = cellCents(l.debit);
        const long long crCents = cellCents(l.credit);
        const double dr = double(drCents) / 100;
        const double cr = double(crCents) / 100;
        // Only a credit above zero marks the row "Cr": a line with both amounts is "Cr", one with
        // neither is "Dr" and is still written.
        db::insertRow(c, ledger,
                      {QStringLiteral("T"), QStringLiteral("SPECIAL"), line, regno,
                       crCents > 0 ? QStringLiteral("Cr") : QStringLiteral("Dr"), v.name, v.mode, l.section.trimmed(),
                       narration, dr, cr, series.receiptNo(), QString(), QStringLiteral("R"), v.userId, today, now});
        // Here the section and narration go in untrimmed, unlike the ledger row, and the voucher's
        // own date and time stand beside the save's stamp.
        db::insertRow(c, payments,
                      {QStringLiteral("T"), QStringLiteral("Special"), line, v.date, v.time, v.mode,
                       series.receiptNo(), regno, refNo, v.invoiceNo, v.name, v.add1, v.add2, v.city, v.pin,
                       l.section, dr, cr, v.narration, v.userId, today, now});
    }
    tx.commit();
    return series.receiptNo();
}

QStringList sectionsOfType(db::Connection& c, const QString& type)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select Name from SectionM where Active = 'T' and Type = ? order by Name"), {type});
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rs.textOr(0);
    return out;
}

SectionAdded addSection(db::Connection& c, const QString& name, const QString& type, const QString& remarks,
                        const QString& userId, const QDateTime& at)
{
    db::SaveTransaction tx(c, {QStringLiteral("SectionM")});
    db::Recordset rs =
        c.execute(QStringLiteral("select count(*) from SectionM where Name = ? and Type = ?"), {name, type});
    // The count ignores Active, so an inactive section also blocks its name, while the same name
    // under another type is accepted.
    if (rs.number(0) > 0)
        return SectionAdded::Exists;
    db::insertRow(c, schema::table(QStringLiteral("SectionM")),
                  {QStringLiteral("T"), QStringLiteral("INS"), 1, name, type, remarks, userId, at.date(),
                   rt::timeText(at.time())});
    tx.commit();
    return SectionAdded::Added;
}

}  // namespace billing
