// The figures of the kit's bills, on both engines: every quantity, rate and
// amount printed whole as stored, up to 99,999,999.99, with its total on
// one line; an amount worked out from a daily rate rounded once, where it is
// charged, so that the lines add up to the total and the balance to the
// cent, the same on both engines; and a balance however large the bill.
#include "kit_fixture.h"

#include "billing/payments_data.h"
#include "common/runtime.h"
#include "reports/store/outputfile.h"
#include "reports/window/systemreport.h"

#include <QFile>

using namespace kittest;

namespace {

class KitFigures : public KitFixture {
protected:
    // The lines of `report` printed for `key`, each with its blanks run
    // together as QString::simplified() leaves them; every line fits the
    // page and no query fails.
    QStringList printed(const QString& report, int key)
    {
        ui::script::clearShown();
        EXPECT_EQ(reports::SystemReport1(report, rt::reportKeyText(key)), QStringLiteral("Complete")) << report.toStdString();
        EXPECT_TRUE(ui::script::shown().isEmpty())
            << report.toStdString() << ": " << ui::script::shown().join(QLatin1Char('\n')).toStdString();
        ui::forms().unloadAll();
        QApplication::processEvents();
        QFile f(reports::outputFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
            EXPECT_LE(line.size(), 80) << report.toStdString() << ": " << line.toStdString();
            lines << line.simplified();
        }
        return lines;
    }

    // Every line of `wanted` is printed on `report`, in that order.
    void printsLines(const QString& report, int key, const QStringList& wanted)
    {
        SCOPED_TRACE(report.toStdString());
        const QStringList lines = printed(report, key);
        qsizetype at = 0;
        for (const QString& w : wanted) {
            const qsizetype found = lines.indexOf(w, at);
            EXPECT_GE(found, 0) << "not printed: \"" << w.toStdString() << "\"\n" << lines.join(QLatin1Char('\n')).toStdString();
            if (found >= 0)
                at = found + 1;
        }
    }

    static Admitted admitted(const QString& name, const QString& date, const QString& time, const QString& ward,
                             const QString& bed)
    {
        const int patient = registerPatient(name, QStringLiteral("F"), QStringLiteral("01/01/1980"),
                                            QStringLiteral("4 Beach Road"), QStringLiteral("KIN"));
        return admit(patient, name, date, time, {.ward = ward, .bed = bed});
    }

    static void bed(const QString& ward, const QString& no, double charges, double nursing)
    {
        tst::bed({.company = QStringLiteral("GENERAL"), .ward = ward, .bedNo = no, .charges = charges,
                  .nCharges = nursing, .userId = QStringLiteral("admin"), .dateUp = QDate(2026, 12, 1)});
    }

    static void addInPatientSections()
    {
        db::OpenScope r(db::D().R());
        for (const char* section : {"CASH", "IP Bill Settlement"})
            billing::addSection(*r, QString::fromLatin1(section), billing::ModeInPatient, QString(),
                                QStringLiteral("admin"), Clock::now());
    }

    static void paid(const Admitted& a, const QString& name, const QString& amount)
    {
        billing::Voucher v;
        v.mode = billing::ModeInPatient;
        v.date = QDate(2026, 12, 14);
        v.time = QStringLiteral("11:30");
        v.regno = QString::number(a.patient);
        v.loadedPatient = a.patient;
        v.refNo = QString::number(a.episode);
        v.name = name;
        v.narration = QStringLiteral("Being payment towards the in-patient bill");
        v.userId = QStringLiteral("cashier1");
        v.lines = {{QStringLiteral("CASH"), amount, QStringLiteral("0")},
                   {QStringLiteral("IP Bill Settlement"), QStringLiteral("0"), amount}};
        db::OpenScope r(db::D().R());
        ASSERT_GT(billing::saveVoucher(*r, v, Clock::now()), 0);
    }

    // Whom a bill is for: an out-patient, or an admission (`stay`) that it
    // is charged to on credit.
    struct Billed {
        int patient = 0;
        QString name;
        const Admitted* stay = nullptr;
    };
    template <typename Bill>
    static void billTo(Bill& b, const Billed& to)
    {
        b.patient = to.patient;
        b.name = to.name;
        if (to.stay) {
            b.stay = to.stay->stay;
            b.episode = to.stay->episode;
            b.credit = true;
        }
    }

    // A pharmacy bill of `lines` with its automatic concession; its number.
    static int pharmacyBill(const Billed& to, std::vector<billing::PharmacyLine> lines)
    {
        billing::PharmacyBill b;
        billTo(b, to);
        b.ipop = to.stay ? QStringLiteral("In Patient") : QStringLiteral("OUT Patient");
        b.company = QStringLiteral("GENERAL");
        b.userId = QStringLiteral("pharm1");
        b.lines = std::move(lines);
        b.concession = billing::automaticConcession(billing::pharmacyTotals(b).total);
        db::OpenScope r(db::D().R());
        return billing::savePharmacyBill(*r, b, Clock::now());
    }

    // A line of a services bill: `qty` at `rate`, of the type given.
    static billing::ServiceLine service(int no, const QString& name, double qty, double rate, const QString& type)
    {
        return {no, name, QString(), QString(), qty, rate, billing::lineAmount(qty, rate), type};
    }

    // A services bill of `lines` in `ward`; its number.
    static int serviceBill(const Billed& to, const QString& ward, std::vector<billing::ServiceLine> lines)
    {
        billing::ServiceBill b;
        billTo(b, to);
        b.company = QStringLiteral("GENERAL");
        b.ward = ward;
        b.userId = QStringLiteral("lab1");
        b.lines = std::move(lines);
        db::OpenScope r(db::D().R());
        return billing::saveServiceBill(*r, b, Clock::now());
    }
};

// A daily rate keeps the number typed (100.125); each stay's charge is
// rounded once to the cent, halves away from zero, and every total and
// balance adds those cents: one day at 100.125 with 10.00 of nursing is
// 110.13 on every paper of the admission, and three such days in three beds
// are 300.39, not the 300.38 of the unrounded sum.
TEST_P(KitFigures, AStayAtADailyRateOfThreeDecimalsAddsUpToTheCent)
{
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("R1"), 100.125, 10);
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("R2"), 100.125, 0);
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("R3"), 100.125, 0);
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("R4"), 100.125, 0);
    const Admitted one = admitted(QStringLiteral("ONE DAY"), QStringLiteral("13/12/2026"), QStringLiteral("08:00"),
                                  QStringLiteral("GENERAL WARD"), QStringLiteral("R1"));
    processBill(one, QDate(2026, 12, 14), QTime(8, 0));
    const Admitted three = admitted(QStringLiteral("THREE BEDS"), QStringLiteral("11/12/2026"), QStringLiteral("08:00"),
                                    QStringLiteral("GENERAL WARD"), QStringLiteral("R2"));
    transfer(three, QStringLiteral("THREE BEDS"), QStringLiteral("GENERAL WARD"), QStringLiteral("R3"),
             QStringLiteral("12/12/2026"), QStringLiteral("08:00"));
    transfer(three, QStringLiteral("THREE BEDS"), QStringLiteral("GENERAL WARD"), QStringLiteral("R4"),
             QStringLiteral("13/12/2026"), QStringLiteral("08:00"));
    processBill(three, QDate(2026, 12, 14), QTime(8, 0));

    const QString bedLine = QStringLiteral("%1 Bed %2, GENERAL WARD %3/12/2026 1 100.125 100.13");
    printsLines(QStringLiteral("IP BILL1"), one.episode,
                {bedLine.arg(1).arg(QStringLiteral("R1")).arg(13), QStringLiteral("2 Nursing, GENERAL WARD 13/12/2026 1 10.00 10.00"),
                 QStringLiteral("Total 110.13"),
                 QStringLiteral("Paid in cash against the admission 0.00"), QStringLiteral("Balance due 110.13")});
    printsLines(QStringLiteral("IP BILL2"), one.episode,
                {QStringLiteral("1 Bed charges 100.13"), QStringLiteral("2 Nursing charges 10.00"),
                 QStringLiteral("Total 110.13"), QStringLiteral("Balance due 110.13")});
    printsLines(QStringLiteral("IP BILL3"), one.episode,
                {QStringLiteral("1 Bed R1, GENERAL WARD 13/12/2026 14/12/2026 1 100.125 100.13"), QStringLiteral("Total 110.13")});
    printsLines(QStringLiteral("IP BILL8"), one.episode,
                {QStringLiteral("No payment is recorded: the charges of 110.13 are due.")});
    printsLines(QStringLiteral("IP BILL9"), one.episode, {QStringLiteral("Total 110.13"), QStringLiteral("Balance due 110.13")});
    printsLines(QStringLiteral("IP BILL10"), one.episode,
                {QStringLiteral("Total 110.13 0.00"), QStringLiteral("Balance due 110.13")});

    printsLines(QStringLiteral("IP BILL1"), three.episode,
                {bedLine.arg(1).arg(QStringLiteral("R2")).arg(11), bedLine.arg(3).arg(QStringLiteral("R3")).arg(12),
                 bedLine.arg(5).arg(QStringLiteral("R4")).arg(13), QStringLiteral("Total 300.39"),
                 QStringLiteral("Balance due 300.39")});
    printsLines(QStringLiteral("IP BILL2"), three.episode,
                {QStringLiteral("1 Bed charges 300.39"), QStringLiteral("Total 300.39"), QStringLiteral("Balance due 300.39")});
    printsLines(QStringLiteral("IP BILL3"), three.episode, {QStringLiteral("Total 300.39")});
    printsLines(QStringLiteral("IP BILL8"), three.episode,
                {QStringLiteral("No payment is recorded: the charges of 300.39 are due.")});
    printsLines(QStringLiteral("IP BILL10"), three.episode,
                {QStringLiteral("Total 300.39 0.00"), QStringLiteral("Balance due 300.39")});
}

// The counter's papers with figures of every size they hold: a quantity of
// three decimals, a rate and an amount in the millions, and totals close to
// a hundred million, each printed whole on its line.
TEST_P(KitFigures, TheCountersPapersPrintEveryFigureWhole)
{
    const int patient = registerPatient(QStringLiteral("ASHA MENON"), QStringLiteral("F"), QStringLiteral("02/03/1990"),
                                        QStringLiteral("5 Lake View Road"), QStringLiteral("RAVI MENON"));
    const Billed asha{patient, QStringLiteral("ASHA MENON")};
    const int pharmacy = pharmacyBill(asha, {{1, QStringLiteral("Insulin pen"), 12.345, 2, QStringLiteral("IP1"), QString()},
                                             {2, QStringLiteral("Ventilator"), 1, 1234567.89, QStringLiteral("V1"), QString()},
                                             {3, QStringLiteral("Oxygen"), 1000.5, 97000, QStringLiteral("O2"), QString()}});
    printsLines(QStringLiteral("Pharmacy Bill"), pharmacy,
                {QStringLiteral("1 Insulin pen IP1 12.345 2.00 24.69"), QStringLiteral("2 Ventilator V1 1 1234567.89 1234567.89"),
                 QStringLiteral("3 Oxygen O2 1000.5 97000.00 97048500.00"), QStringLiteral("Total 98283092.58"),
                 QStringLiteral("Round off +0.42"), QStringLiteral("Net Amount 98283093.00")});

    const int services = serviceBill(asha, QStringLiteral("OP"),
                                     {service(1, QStringLiteral("CBC"), 12.345, 2, QStringLiteral("LAB")),
                                      service(2, QStringLiteral("SURGERY"), 1, 1234567.89, QStringLiteral("Service")),
                                      service(3, QStringLiteral("ICU"), 1000.5, 97000, QStringLiteral("Service"))});
    for (const char* report : {"OP Lab Service", "LabService Bill"})
        printsLines(QString::fromLatin1(report), services,
                    {QStringLiteral("1 CBC Lab 12.345 2.00 24.69"), QStringLiteral("2 SURGERY Service 1 1234567.89 1234567.89"),
                     QStringLiteral("3 ICU Service 1000.5 97000.00 97048500.00"), QStringLiteral("Total 98283092.58"),
                     QStringLiteral("Laboratory 24.69"), QStringLiteral("Services 98283067.89"),
                     QStringLiteral("Net Amount 98283092.58")});
}

// An admission's papers with the same figures: a bed in the millions a day,
// a nursing rate of three decimals, credit bills of millions, and a bill of
// over 25 million, whose balance each paper still prints (PostgreSQL once
// counted its cents in 32 bits), with a refund sentence that fits the paper.
TEST_P(KitFigures, AnAdmissionsPapersPrintEveryFigureWholeAndItsBalance)
{
    bed(QStringLiteral("SPECIAL WARD"), QStringLiteral("V1"), 1234567.89, 100.125);
    const QString name = QStringLiteral("KUMAR SWAMY");
    const Admitted a = admitted(name, QStringLiteral("11/12/2026"), QStringLiteral("10:30"), QStringLiteral("SPECIAL WARD"),
                                QStringLiteral("V1"));
    db::Connection& c = db::D().R();
    const Billed kumar{a.patient, name, &a};
    const int pharmacy = pharmacyBill(kumar, {{1, QStringLiteral("Insulin pen"), 12.345, 2, QStringLiteral("IP1"), QString()},
                                              {2, QStringLiteral("Ventilator"), 1, 1234567.89, QStringLiteral("V1"), QString()}});

    inpatient::WardIssue wi;
    wi.patient = a.patient;
    wi.stay = a.stay;
    wi.episode = a.episode;
    wi.name = name;
    wi.company = QStringLiteral("GENERAL");
    wi.ward = QStringLiteral("SPECIAL WARD");
    wi.userId = QStringLiteral("nurse1");
    wi.lines = {{1, QStringLiteral("Saline"), 2, 12.345, QStringLiteral("S1"), QString()},  // rate, then quantity
                {2, QStringLiteral("Pump"), 1234567.89, 1, QStringLiteral("P1"), QString()}};
    int wardIssue = 0;
    {
        db::OpenScope r(c);
        wardIssue = inpatient::saveWardIssue(*r, wi, Clock::now()).receiptNo;
    }

    const int services = serviceBill(kumar, QStringLiteral("SPECIAL WARD"),
                                     {service(1, QStringLiteral("SURGERY"), 1, 20000000, QStringLiteral("Service"))});

    inpatient::DoctorVisitBill dv;
    billTo(dv, kumar);
    dv.category = QStringLiteral("GENERAL");
    dv.ward = QStringLiteral("SPECIAL WARD");
    dv.userId = QStringLiteral("clerk1");
    dv.lines = {{QStringLiteral("Dr Meera Iyer"), 12.5, QStringLiteral("First Visit"), 1234567.89, QStringLiteral("Physician"), 1000}};
    int visitBill = 0;
    {
        db::OpenScope r(c);
        visitBill = inpatient::saveDoctorVisit(*r, dv, Clock::now()).receiptNo;
    }
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));

    // 3 days at 1234567.89 and 100.125, the ward issue, the pharmacy bill
    // rounded up to a whole amount, the services and 12.5 visits at 1234567.89.
    const QStringList bill1 = {
        QStringLiteral("1 Bed V1, SPECIAL WARD 11/12/2026 3 1234567.89 3703703.67"),
        QStringLiteral("2 Nursing, SPECIAL WARD 11/12/2026 3 100.125 300.38"), QStringLiteral("Total 3704004.05"),
        QStringLiteral("1 Pharmacy bill %1 14/12/2026 1234593.00").arg(pharmacy),
        QStringLiteral("2 Ward issue %1 14/12/2026 1234592.58").arg(wardIssue), QStringLiteral("Total 2469185.58"),
        QStringLiteral("1 Services bill %1 14/12/2026 20000000.00").arg(services), QStringLiteral("Total 20000000.00"),
        QStringLiteral("1 Visits bill %1 14/12/2026 15432098.63").arg(visitBill), QStringLiteral("Total 15432098.63"),
        QStringLiteral("Total 41605288.26"), QStringLiteral("Balance due 41605288.26")};
    printsLines(QStringLiteral("IP BILL1"), a.episode, bill1);
    printsLines(QStringLiteral("IP BILL9"), a.episode, bill1);
    printsLines(QStringLiteral("IP BILL2"), a.episode,
                {QStringLiteral("1 Bed charges 3703703.67"), QStringLiteral("2 Nursing charges 300.38"),
                 QStringLiteral("4 Pharmacy and ward medicines 2469185.58"), QStringLiteral("5 Services and laboratory 20000000.00"),
                 QStringLiteral("6 Doctors visits 15432098.63"), QStringLiteral("Total 41605288.26"),
                 QStringLiteral("Balance due 41605288.26")});
    printsLines(QStringLiteral("IP BILL3"), a.episode,
                {QStringLiteral("1 Bed V1, SPECIAL WARD 11/12/2026 14/12/2026 3 1234567.89 3703703.67"),
                 QStringLiteral("2 Nursing, SPECIAL 11/12/2026 14/12/2026 3 100.125 300.38"), QStringLiteral("WARD"),
                 QStringLiteral("Total 3704004.05")});
    printsLines(QStringLiteral("IP BILL4"), a.episode,
                {QStringLiteral("1 %1 14/12/2026 Insulin pen 12.345 2.00 24.69").arg(pharmacy),
                 QStringLiteral("2 %1 14/12/2026 Ventilator 1 1234567.89 1234567.89").arg(pharmacy),
                 QStringLiteral("3 %1 14/12/2026 Round off 0.42").arg(pharmacy),
                 QStringLiteral("4 %1 14/12/2026 Saline 12.345 2.00 24.69").arg(wardIssue),
                 QStringLiteral("5 %1 14/12/2026 Pump 1 1234567.89 1234567.89").arg(wardIssue),
                 QStringLiteral("Total 2469185.58")});
    printsLines(QStringLiteral("IP BILL5"), a.episode,
                {QStringLiteral("1 %1 14/12/2026 SURGERY 1 20000000.00 20000000.00").arg(services),
                 QStringLiteral("Total 20000000.00")});
    printsLines(QStringLiteral("IP BILL6"), a.episode,
                {QStringLiteral("1 %1 14/12/2026 Dr Meera Iyer, 12.5 1234567.89 15432098.63").arg(visitBill),
                 QStringLiteral("First Visit"), QStringLiteral("Total 15432098.63")});
    printsLines(QStringLiteral("IP BILL8"), a.episode,
                {QStringLiteral("No payment is recorded: the charges of 41605288.26 are due.")});
    printsLines(QStringLiteral("IP BILL10"), a.episode,
                {QStringLiteral("Total 41605288.26 0.00"), QStringLiteral("Balance due 41605288.26")});
    printsLines(QStringLiteral("Ward Item Issue"), wardIssue,
                {QStringLiteral("1 Saline S1 12.345 2.00 24.69"), QStringLiteral("2 Pump P1 1 1234567.89 1234567.89"),
                 QStringLiteral("Total 1234592.58")});
    printsLines(QStringLiteral("Doctor Visit"), visitBill,
                {QStringLiteral("1 Dr Meera Iyer First Visit 12.5 1234567.89 15432098.63"), QStringLiteral("Total 15432098.63")});

    // Paid beyond the charges: the refund takes a line of its own.
    addInPatientSections();
    paid(a, name, QStringLiteral("41605388.26"));
    printsLines(QStringLiteral("IP BILL8"), a.episode,
                {QStringLiteral("The charges of the admission, 41605288.26, are paid;"),
                 QStringLiteral("100.00 paid beyond them is to be refunded.")});
    printsLines(QStringLiteral("IP BILL1"), a.episode,
                {QStringLiteral("Paid in cash against the admission 41605388.26"),
                 QStringLiteral("Paid beyond the charges: to refund 100.00")});
}

TEST_ON_BOTH_ENGINES(KitFigures);

}  // namespace
