#include "billing/serbill_data.h"

#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "schema/tables.h"


namespace billing {

namespace {

// A text cut to the width of its column.
QString fit(const QString& s, int width)
{
    return s.left(width);
}

}  // namespace

QString lineType(masters::tariffs::Tariff t)
{
    return t == masters::tariffs::Tariff::Lab ? QStringLiteral("LAB") : QStringLiteral("Service");
}

OpenStay openStay(db::Connection& c, int patient)
{
    OpenStay s;
    db::Recordset rs = c.execute(
        QStringLiteral("select Doctor, Company, Ward from RegD where Active = 'T' and RFIcode = ? and Status = 'A'"),
        {patient});
    if (!rs.eof()) {
        s.hasEpisodeRow = true;
        s.doctor = rt::trimBlanks(rs.textOr(0));
        s.company = rt::trimBlanks(rs.textOr(1));
        s.ward = rt::trimBlanks(rs.textOr(2));
    }
    rs = c.execute(QStringLiteral("select RDICode, Company, Ward from IPPatientD where Active = 'T' and "
                                  "Status = 'ADMITTED' and RFIcode = ?"),
                   {patient});
    if (!rs.eof()) {
        s.episode = rt::toInt32(rs.number(0));
        s.company = rt::trimBlanks(rs.textOr(1));
        s.ward = rt::trimBlanks(rs.textOr(2));
    }
    return s;
}

ledger::Cents lineAmount(double qty, double rate)
{
    return ledger::Cents::of(qty * rate);
}

ServiceTotals serviceTotals(const std::vector<ledger::Cents>& amounts, const std::vector<QString>& types)
{
    ServiceTotals t;
    for (size_t i = 0; i < amounts.size(); ++i)
        (i < types.size() && types[i] == QLatin1String("LAB") ? t.lab : t.service) += amounts[i];
    t.total = t.lab + t.service;
    t.net = t.total.wholeHalfEven();
    t.concession = t.total - t.net;
    return t;
}

int saveServiceBill(db::Connection& c, const ServiceBill& bill, const QDateTime& at)
{
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (const ServiceLine& l : bill.lines) {
        amounts.push_back(l.amount);
        types.push_back(l.type);
    }
    const ServiceTotals t = serviceTotals(amounts, types);
    const ledger::Cents concession = bill.concession;
    const ledger::Cents net = t.total - concession;
    const QString name = fit(bill.name, 40);
    const QString authorised = fit(bill.authorised, 40);
    const QDate day = at.date();
    const QString time = rt::timeText(at.time());

    db::SaveTransaction tx(c, {ledger::ReceiptSeries::table(), QStringLiteral("LabServiceM"), QStringLiteral("LabServD1")});
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    const int receipt = series.receiptNo();
    ledger::JournalEntry entry;
    entry.patient = bill.patient;
    entry.name = name;
    entry.company = bill.company.trimmed();
    entry.userId = bill.userId;
    entry.amounts = {t.lab, t.service, concession, net};
    entry.postedAt = at;
    ledger::post(c, series, ledger::labscPostings(receipt, bill.credit, bill.ward, bill.authorised), entry,
                 ledger::LineNumbers::Own);

    db::insertRow(c, schema::table(QStringLiteral("LabServiceM")),
                  {QStringLiteral("T"), QStringLiteral("LABSC"), receipt, receipt, bill.outside ? 1 : 0, bill.patient,
                   bill.episode, name, rt::toInt32(rt::val(bill.ageText)), bill.sex, bill.doctor, bill.company,
                   bill.ward, t.total.value(), concession.value(), authorised, net.value(), t.lab.value(),
                   t.service.value(), bill.credit ? 1 : 0, bill.userId, day, time});
    const db::TableDef& lines = schema::table(QStringLiteral("LabServD1"));
    for (const ServiceLine& l : bill.lines) {
        if (l.amount == ledger::Cents())
            continue;
        db::insertRow(c, lines,
                      {QStringLiteral("T"), l.type, receipt, receipt, l.slno, l.particular, l.printName, l.doctor, l.qty,
                       l.rate, l.amount.value(), l.type, bill.userId, day, time});
    }
    tx.commit();
    return receipt;
}

}  // namespace billing
