/*
 * Works out the figures of a service bill and stores it. saveServiceBill checks each line with
 * lineAmount, sums them through serviceTotals and checks the terms, and only then opens the
 * BillSave that supplies the receipt number. Under that number it posts the journal entry, writes
 * the header and the lines, and commits last. openStay is a separate read that gathers an admitted
 * patient's doctor, category, ward and admission for the form.
 */
#include "billing/serbill_data.h"

#include "billing/billsave.h"
#include "common/characters.h"
#include "common/db/namedrow.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "registration/admission.h"
#include "schema/tables.h"


namespace billing {

// The spelling "LAB" is compared in serviceTotals, where a different type counts as service; the
// two must change together.
QString lineType(masters::tariffs::Tariff t)
{
    return t == masters::tariffs::Tariff::Lab ? QStringLiteral("LAB") : QStringLiteral("Service");
}

// Joins two sources: the active episode row gives doctor, category and ward, and the open
// admission adds its numbers. Either may be missing, so hasEpisodeRow can be true while episode is
// empty.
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
    // Read second so that the admission's category and ward win over those of the episode row. The
    // doctor comes from the episode row alone.
    if (const std::optional<registration::OpenAdmission> a = registration::openAdmission(c, patient)) {
        s.episode = a->episode;
        s.stay = a->stay;
        s.company = a->company;
        s.ward = a->ward;
    }
    return s;
}

// A quantity of 3 at a rate of 12.50 gives 37.50. The product may be too large for Cents, which
// the save catches as an overflow.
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

// One of stay or episode is enough: a credit bill with stay 0 and episode 12 is charged to the
// admission, while a cash bill or an outside patient's is not.
bool chargesAdmission(const ServiceBill& bill)
{
    return bill.credit && !bill.outside && (bill.stay || bill.episode);
}

// The checks throw before a receipt number is taken, so a refused bill uses none. The number
// returned is the one stored on the header and the lines.
int saveServiceBill(db::Connection& c, const ServiceBill& bill, const QDateTime& at)
{
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (const ServiceLine& l : bill.lines) {
        // What is posted is the amount the bill shows; it must be what the
        // quantity and rate beside it make, or the bill says one thing and
        // charges another. A product too large to count agrees with nothing.
        bool agrees = false;
        // An overflow leaves agrees false, so that line is refused with the same message as a
        // plain mismatch.
        try {
            agrees = l.amount == lineAmount(l.qty, l.rate);
        } catch (const rt::OverflowError&) {
        }
        if (!agrees)
            throw ServiceBillRefused(lineAmountDisagrees(l.slno));
        amounts.push_back(l.amount);
        types.push_back(l.type);
    }
    // Only the sums are used from here. The concession is the one on the bill, not the rounding
    // that serviceTotals proposes, and the net is taken from it.
    const ServiceTotals t = serviceTotals(amounts, types);
    const ledger::Cents concession = bill.concession;
    checkBillTerms({.credit = bill.credit, .outside = bill.outside, .patient = bill.patient, .total = t.total,
                    .concession = concession});
    const ledger::Cents net = t.total - concession;
    // The name is cut to the header column's width once, and the journal entry carries the same
    // cut text, so both records agree.
    const QString name = schema::cutToColumn(bill.name, QStringLiteral("LabServiceM"), QStringLiteral("name"));
    const QString authorised =
        schema::cutToColumn(bill.authorised, QStringLiteral("LabServiceM"), QStringLiteral("fauthorised"));
    const QDate day = at.date();
    const QString time = rt::timeText(at.time());

    // Takes the tables about to be written and, for a credit bill on an admission, whom it
    // charges. The series is a reference obtained from this object, so save must outlive its use.
    BillSave save(c, {QStringLiteral("LabServiceM"), QStringLiteral("LabServD1")},
                  chargesAdmission(bill) ? std::optional(ChargedAdmission{bill.patient, bill.stay, bill.episode})
                                         : std::nullopt);
    const ledger::ReceiptSeries& series = save.series();
    const int receipt = series.receiptNo();
    ledger::JournalEntry entry;
    entry.patient = bill.patient;
    entry.name = name;
    entry.company = rt::trimBlanks(bill.company);
    entry.userId = bill.userId;
    // Set in the order lab, service, concession, net; the four are told apart by position.
    entry.amounts = {t.lab, t.service, concession, net};
    entry.postedAt = at;
    ledger::post(c, series, ledger::labscPostings(receipt, bill.credit, bill.ward, bill.authorised), entry,
                 ledger::LineNumbers::Own);

    db::insertRow(c, schema::table(QStringLiteral("LabServiceM")),
                  {{QStringLiteral("Active"), QStringLiteral("T")},
                   {QStringLiteral("Code"), QStringLiteral("LABSC")},
                   {QStringLiteral("ICode"), receipt},
                   {QStringLiteral("Receiptno"), receipt},
                   {QStringLiteral("Fout"), bill.outside ? 1 : 0},
                   {QStringLiteral("RFCode"), bill.patient},
                   {QStringLiteral("RDICode"), bill.episode},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("age"), rt::toInt32(rt::val(bill.ageText))},
                   {QStringLiteral("sex"), bill.sex},
                   {QStringLiteral("doctor"), bill.doctor},
                   {QStringLiteral("company"), bill.company},
                   {QStringLiteral("ward"), bill.ward},
                   {QStringLiteral("ftotal"), t.total.value()},
                   {QStringLiteral("fconcess"), concession.value()},
                   {QStringLiteral("fauthorised"), authorised},
                   {QStringLiteral("fnetamt"), net.value()},
                   {QStringLiteral("flabtotal"), t.lab.value()},
                   {QStringLiteral("fservicetotal"), t.service.value()},
                   {QStringLiteral("fcredit"), bill.credit ? 1 : 0},
                   {QStringLiteral("userid"), bill.userId},
                   {QStringLiteral("Dateup"), day},
                   {QStringLiteral("Timeup"), time}});
    const db::TableDef& lines = schema::table(QStringLiteral("LabServD1"));
    for (const ServiceLine& l : bill.lines) {
        if (l.amount == ledger::Cents())
            continue;
        db::insertRow(c, lines,
                      {{QStringLiteral("Active"), QStringLiteral("T")},
                       {QStringLiteral("Code"), l.type},
                       {QStringLiteral("ICode"), receipt},
                       {QStringLiteral("Receiptno"), receipt},
                       {QStringLiteral("slno"), l.slno},
                       {QStringLiteral("particular"), l.particular},
                       {QStringLiteral("PrintName"), l.printName},
                       {QStringLiteral("Doctor"), l.doctor},
                       {QStringLiteral("qty"), l.qty},
                       {QStringLiteral("rate"), l.rate},
                       {QStringLiteral("amount"), l.amount.value()},
                       {QStringLiteral("type"), l.type},
                       {QStringLiteral("userid"), bill.userId},
                       {QStringLiteral("dateup"), day},
                       {QStringLiteral("timeup"), time}});
    }
    // Comes after the last insert, so the journal, header and lines are complete when they are
    // committed.
    save.commit();
    return receipt;
}

}  // namespace billing
