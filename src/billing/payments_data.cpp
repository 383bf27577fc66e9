#include "billing/payments_data.h"

#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <stdexcept>

namespace billing {

QStringList admissionNumbers(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select distinct RDIcode from IPPatientD "
                                                "where Active = 'T' and RFIcode = ? order by RDIcode desc"),
                                 {patient});
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rt::plainNumber(rs.number(0));
    return out;
}

std::optional<QString> admissionStatus(db::Connection& c, int patient, int episode)
{
    db::Recordset rs = c.execute(QStringLiteral("select Status from IPPatientD where Active = 'T' and "
                                                "RFIcode = ? and RDIcode = ? order by Status"),
                                 {patient, episode});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

const QString ModeAll = QStringLiteral("ALL");
const QString ModeInPatient = QStringLiteral("In Patient");
const QString ModeOutPatient = QStringLiteral("Out Patient");

QString centsText(ledger::Cents amount)
{
    return rt::plainNumber(amount.value());
}

VoucherCheck checkVoucher(const std::vector<VoucherLine>& lines)
{
    VoucherCheck out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ledger::Cents dr = ledger::Cents::ofText(lines[i].debit);
        const ledger::Cents cr = ledger::Cents::ofText(lines[i].credit);
        out.debits += dr;
        out.credits += cr;
        // A negative amount without a section would count in the tally and
        // never reach the journal, so any amount needs its section.
        if ((dr != ledger::Cents() || cr != ledger::Cents()) && lines[i].section.isEmpty())
            out.unnamed.push_back(int(i));
    }
    return out;
}

int saveVoucher(db::Connection& c, const Voucher& v, const QDateTime& at)
{
    if (!checkVoucher(v.lines).ok())
        throw std::invalid_argument("the voucher does not balance or a line has no section");
    if (!v.date.isValid())
        throw std::invalid_argument("the voucher has no date");
    if (!registration::patientNumberOrNone(v.regno))
        throw std::invalid_argument("the patient box holds no patient number");
    // Only the lines that name a section are posted, each keeping both cells.
    std::vector<ledger::VoucherLeg> legs;
    for (const VoucherLine& l : v.lines)
        if (!l.section.isEmpty())
            legs.push_back({l.section, ledger::Cents::ofText(l.debit), ledger::Cents::ofText(l.credit)});
    if (legs.empty())
        return 0;

    const int regno = *registration::patientNumberOrNone(v.regno);
    const int refNo = rt::toInt32(rt::val(v.refNo));
    const QDate today = at.date();
    const QString now = rt::timeText(at.time());
    ledger::JournalEntry entry;
    entry.patient = regno;
    entry.name = v.name;
    entry.userId = v.userId;
    entry.amounts = ledger::voucherAmounts(legs);
    entry.postedAt = at;

    db::SaveTransaction tx(c, {ledger::ReceiptSeries::table(), QStringLiteral("PaymentD")});
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    const ledger::PostingSet set = ledger::voucherPostings(v.mode, v.narration.trimmed(), legs);
    ledger::post(c, series, set, entry);
    // The voucher's own rows share the journal lines' number.
    const int line = series.lineAfter(set.lines.front().offset);
    const db::TableDef& payments = schema::table(QStringLiteral("PaymentD"));
    for (const ledger::VoucherLeg& l : legs)
        db::insertRow(c, payments,
                      {QStringLiteral("T"), QStringLiteral("Special"), line, v.date, v.time, v.mode,
                       series.receiptNo(), regno, refNo, v.invoiceNo, v.name, v.add1, v.add2, v.city, v.pin,
                       l.section, l.debit.value(), l.credit.value(), v.narration, v.userId,
                       today, now});
    tx.commit();
    return series.receiptNo();
}

QStringList sectionsOfType(db::Connection& c, const QString& type)
{
    return db::firstColumn(
        c.execute(QStringLiteral("select Name from SectionM where Active = 'T' and Type = ? order by Name"), {type}));
}

SectionAdded addSection(db::Connection& c, const QString& name, const QString& type, const QString& remarks,
                        const QString& userId, const QDateTime& at)
{
    db::SaveTransaction tx(c, {QStringLiteral("SectionM")});
    db::Recordset rs =
        c.execute(QStringLiteral("select count(*) from SectionM where Name = ? and Type = ?"), {name, type});
    if (rs.number(0) > 0)
        return SectionAdded::Exists;
    db::insertRow(c, schema::table(QStringLiteral("SectionM")),
                  {QStringLiteral("T"), QStringLiteral("INS"), 1, name, type, remarks, userId, at.date(),
                   rt::timeText(at.time())});
    tx.commit();
    return SectionAdded::Added;
}

}  // namespace billing
