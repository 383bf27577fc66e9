#include "billing/serbill_data.h"

#include "billing/billsave.h"
#include "common/db/rows.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "registration/admission.h"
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
    if (const std::optional<registration::OpenAdmission> a = registration::openAdmission(c, patient)) {
        s.episode = a->episode;
        s.stay = a->stay;
        s.company = a->company;
        s.ward = a->ward;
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

QString lineAmountDisagrees(int slno)
{
    return QStringLiteral("The Amount of line %1 is not its Qty x Rate. Nothing was saved: type its quantity again.")
        .arg(slno);
}

bool chargesAdmission(const ServiceBill& bill)
{
    return bill.credit && !bill.outside && (bill.stay || bill.episode);
}

int saveServiceBill(db::Connection& c, const ServiceBill& bill, const QDateTime& at)
{
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (const ServiceLine& l : bill.lines) {
        // What is posted is the amount the bill shows; it must be what the
        // quantity and rate beside it make, or the bill says one thing and
        // charges another. A product too large to count agrees with nothing.
        bool agrees = false;
        try {
            agrees = l.amount == lineAmount(l.qty, l.rate);
        } catch (const rt::OverflowError&) {
        }
        if (!agrees)
            throw ServiceBillRefused(lineAmountDisagrees(l.slno));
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

    BillSave save(c, {QStringLiteral("LabServiceM"), QStringLiteral("LabServD1")},
                  chargesAdmission(bill) ? std::optional(ChargedAdmission{bill.patient, bill.stay, bill.episode})
                                         : std::nullopt);
    const ledger::ReceiptSeries& series = save.series();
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
    save.commit();
    return receipt;
}

}  // namespace billing
