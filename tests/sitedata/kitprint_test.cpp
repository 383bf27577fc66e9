// Every document printed on the first day: the kit loaded into a fresh
// database, one document of each kind saved through its plain save function,
// and each report run through the public printing entry. The output file is
// compared with the golden file of the paper, which is the same on both
// engines.
#include "kitfixture.h"

#include "common/runtime.h"
#include "reports/engine/systemreport.h"
#include "reports/store/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kittest;

namespace {

bool updating() { return qEnvironmentVariableIsSet("CORVALENTA_UPDATE_SITE_DATA"); }

QString goldenPath(const QString& paper) { return QDir(QStringLiteral(GOLDEN_DIR)).filePath(paper + QStringLiteral(".prn")); }

class KitPrinting : public KitFixture {
protected:
    // Prints `report` for `key` as a document form does and compares the
    // output with the paper's golden file.
    void printsAsGolden(const QString& report, int key, const QString& paper)
    {
        SCOPED_TRACE(report.toStdString());
        ui::script::clearShown();
        ASSERT_EQ(reports::SystemReport1(report, rt::reportKeyText(key)), QStringLiteral("Complete"));
        // A query that fails shows its message; the kit's run none.
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();

        QFile f(reports::outputFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Plain text of 80 columns, every line ended by CR LF.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r'));
        QByteArray text = bytes;
        text.replace("\r\n", "\n");
        for (const QByteArray& line : text.split('\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();

        const QString golden = goldenPath(paper);
        if (updating() && engine() == tst::Engine::SQLite) {
            QDir().mkpath(QFileInfo(golden).path());
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text);
        }
        QFile g(golden);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8(g.readAll())) << golden.toStdString();
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
};

TEST_P(KitPrinting, EveryOutPatientAndCounterDocument)
{
    const int patient = registerPatient(QStringLiteral("ASHA MENON"), QStringLiteral("F"), QStringLiteral("02/03/1990"),
                                        QStringLiteral("5 Lake View Road"), QStringLiteral("RAVI MENON"));
    db::Connection& c = db::D().R();

    registration::OPVisit v;
    v.patient = patient;
    v.name = QStringLiteral("ASHA MENON");
    v.company = QStringLiteral("GENERAL");
    v.ward = QStringLiteral("OP");
    v.doctor = QStringLiteral("Dr Ravi Kumar");
    v.department = QStringLiteral("Medicine");
    v.ailment = QStringLiteral("Fever and cough");
    v.regFee = 50;
    v.consult = 200;
    v.ageText = QStringLiteral("36");
    v.userId = QStringLiteral("clerk1");
    int opReceipt = 0;
    {
        db::OpenScope r(c);
        opReceipt = registration::saveOPVisit(*r, v, Clock::now()).receiptNo;
    }

    // A cash bill whose automatic concession is negative: 100.75 rounds up to 101.
    billing::PharmacyBill ph;
    ph.patient = patient;
    ph.ipop = QStringLiteral("OUT Patient");
    ph.name = QStringLiteral("ASHA MENON");
    ph.age = 36;
    ph.sex = QStringLiteral("F");
    ph.doctor = QStringLiteral("Dr Ravi Kumar");
    ph.company = QStringLiteral("GENERAL");
    ph.userId = QStringLiteral("pharm1");
    ph.lines = {{1, QStringLiteral("Paracetamol 500 mg"), 10, 1.5, QStringLiteral("PC2291"), QStringLiteral("01/06/2027")},
                {2, QStringLiteral("Cough syrup 100 ml"), 1, 85.75, QStringLiteral("CS118"), QString()}};
    ph.concession = billing::automaticConcession(billing::pharmacyTotals(ph).total);
    int pharmacyReceipt = 0;
    {
        db::OpenScope r(c);
        pharmacyReceipt = billing::savePharmacyBill(*r, ph, Clock::now());
    }

    // Services and laboratory: 370.50 with a concession of 0.50, authorised.
    billing::ServiceBill sb;
    sb.patient = patient;
    sb.name = QStringLiteral("ASHA MENON");
    sb.ageText = QStringLiteral("36");
    sb.sex = QStringLiteral("F");
    sb.doctor = QStringLiteral("Dr Ravi Kumar");
    sb.company = QStringLiteral("GENERAL");
    sb.ward = QStringLiteral("OP");
    sb.authorised = QStringLiteral("Dr Admin");
    sb.userId = QStringLiteral("lab1");
    sb.lines = {{1, QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), QString(), 1, 250,
                 billing::lineAmount(1, 250), QStringLiteral("LAB")},
                {2, QStringLiteral("DRESSING"), QString(), QString(), 2, 60.25, billing::lineAmount(2, 60.25),
                 QStringLiteral("Service")}};
    sb.concession = 0.5;
    int serviceReceipt = 0;
    {
        db::OpenScope r(c);
        serviceReceipt = billing::saveServiceBill(*r, sb, Clock::now());
    }

    printsAsGolden(QStringLiteral("Reg Card"), patient, QStringLiteral("reg-card"));
    printsAsGolden(QStringLiteral("OP Receipt"), opReceipt, QStringLiteral("op-receipt"));
    printsAsGolden(QStringLiteral("Pharmacy Bill"), pharmacyReceipt, QStringLiteral("pharmacy-bill"));
    printsAsGolden(QStringLiteral("OP Lab Service"), serviceReceipt, QStringLiteral("op-lab-service"));
    printsAsGolden(QStringLiteral("LabService Bill"), serviceReceipt, QStringLiteral("labservice-bill"));
}

TEST_P(KitPrinting, EveryInPatientDocumentAndTheBillTypes)
{
    const QString name = QStringLiteral("KUMAR SWAMY");
    const int patient = registerPatient(name, QStringLiteral("M"), QStringLiteral("15/08/1968"),
                                        QStringLiteral("22 Temple Street"), QStringLiteral("LATHA SWAMY"));
    // Admitted on the 11th, moved to the special ward on the 12th.
    const Admitted a = admit(patient, name, QStringLiteral("11/12/2026"), QStringLiteral("10:30"));
    db::Connection& c = db::D().R();

    inpatient::WardIssue wi;
    wi.patient = patient;
    wi.episode = a.episode;
    wi.name = name;
    wi.company = QStringLiteral("GENERAL");
    wi.doctor = QStringLiteral("Dr Meera Iyer");
    wi.age = 58;
    wi.ward = QStringLiteral("GENERAL WARD");
    wi.userId = QStringLiteral("nurse1");
    wi.lines = {{1, QStringLiteral("Ceftriaxone 1 g"), 45.5, 4, QStringLiteral("CF22"), QStringLiteral("01/01/2028")},
                {2, QStringLiteral("Saline 500 ml"), 32, 2, QStringLiteral("SL5"), QString()}};
    int wardIssue = 0;
    {
        db::OpenScope r(c);
        wardIssue = inpatient::saveWardIssue(*r, wi, Clock::now()).receiptNo;
    }

    // A credit pharmacy bill of the admission: 310.40, concession 0.40.
    billing::PharmacyBill ph;
    ph.patient = patient;
    ph.episode = a.episode;
    ph.ipop = QStringLiteral("In Patient");
    ph.name = name;
    ph.age = 58;
    ph.sex = QStringLiteral("M");
    ph.doctor = QStringLiteral("Dr Meera Iyer");
    ph.company = QStringLiteral("GENERAL");
    ph.credit = true;
    ph.userId = QStringLiteral("pharm1");
    ph.lines = {{1, QStringLiteral("Salbutamol inhaler"), 1, 310.4, QStringLiteral("SB7"), QStringLiteral("01/03/2027")}};
    ph.concession = billing::automaticConcession(billing::pharmacyTotals(ph).total);
    {
        db::OpenScope r(c);
        billing::savePharmacyBill(*r, ph, Clock::now());
    }
    // A cash bill of the same admission, which the bills leave out.
    ph.credit = false;
    ph.lines = {{1, QStringLiteral("Vitamin C 500 mg"), 10, 2, QStringLiteral("VC1"), QString()}};
    ph.concession = 0;
    {
        db::OpenScope r(c);
        billing::savePharmacyBill(*r, ph, Clock::now());
    }

    billing::ServiceBill sb;
    sb.patient = patient;
    sb.episode = a.episode;
    sb.name = name;
    sb.ageText = QStringLiteral("58");
    sb.sex = QStringLiteral("M");
    sb.doctor = QStringLiteral("Dr Meera Iyer");
    sb.company = QStringLiteral("GENERAL");
    sb.ward = QStringLiteral("GENERAL WARD");
    sb.credit = true;
    sb.userId = QStringLiteral("lab1");
    sb.lines = {{1, QStringLiteral("XRAY CHEST"), QStringLiteral("X-Ray Chest PA View"), QString(), 1, 400,
                 billing::lineAmount(1, 400), QStringLiteral("Service")},
                {2, QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), QString(), 1, 250,
                 billing::lineAmount(1, 250), QStringLiteral("LAB")}};
    int serviceReceipt = 0;
    {
        db::OpenScope r(c);
        serviceReceipt = billing::saveServiceBill(*r, sb, Clock::now());
    }

    inpatient::DoctorVisitBill dv;
    dv.patient = patient;
    dv.episode = a.episode;
    dv.name = name;
    dv.category = QStringLiteral("GENERAL");
    dv.ward = QStringLiteral("GENERAL WARD");
    dv.credit = true;
    dv.userId = QStringLiteral("clerk1");
    dv.lines = {{QStringLiteral("Dr Meera Iyer"), 3, QStringLiteral("First Visit"), 300, QStringLiteral("Physician"), 200},
                {QStringLiteral("Dr Arun Rao"), 1, QStringLiteral("Second Visit"), 500, QStringLiteral("Surgeon"), 350}};
    int visitBill = 0;
    {
        db::OpenScope r(c);
        visitBill = inpatient::saveDoctorVisit(*r, dv, Clock::now()).receiptNo;
    }

    lab::ReportEntry le;
    le.receiptNo = QString::number(serviceReceipt);
    le.rfCode = QString::number(patient);
    le.rdiCode = QString::number(a.episode);
    le.name = name;
    le.age = QStringLiteral("58");
    le.sex = QStringLiteral("M");
    le.refDoctor = QStringLiteral("Dr Meera Iyer");
    le.labNo = QStringLiteral("L-101");
    const auto result = [](const char* sl, const char* charge, const char* test, const char* value, const char* remark,
                           const char* normal) {
        return QStringList{QString::fromLatin1(sl),     QString::fromLatin1(charge), QString::fromLatin1(test),
                           QString::fromLatin1(value),  QString::fromLatin1(remark), QStringLiteral("1.Haematology"),
                           QStringLiteral("Blood"),     QString::fromLatin1(test),   QString::fromLatin1(normal),
                           QString(),                   QStringLiteral("1")};
    };
    le.rows = {result("1", "Complete Blood Count", "Haemoglobin", "11.2", "Low", "13-17 g/dl"),
               result("2", "Complete Blood Count", "Total WBC count", "14500", "High", "4000-11000 /cumm"),
               result("3", "Blood Sugar", "Fasting glucose", "96", "", "70-110 mg/dl")};
    const int labReport = lab::saveReport(le);

    doctor::PrescriptionSave ps;
    ps.patient = patient;
    ps.name = name;
    ps.user = QStringLiteral("Dr Meera Iyer");
    ps.at = Clock::now();
    ps.text = QStringLiteral(
        "Tab Azithromycin 500 mg once daily for 5 days\nSyrup Ascoril 10 ml three times a day after food for "
        "one week\nReview after one week with a chest X-ray");
    {
        db::OpenScope r(c);
        doctor::savePrescription(*r, ps);
    }

    transfer(a, name, QStringLiteral("SPECIAL WARD"), QStringLiteral("S1"), QStringLiteral("12/12/2026"),
             QStringLiteral("14:00"));
    // The bill is processed for a discharge on the 14th: 1 day in the general
    // ward and 2 in the special ward.
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));

    printsAsGolden(QStringLiteral("IP Receipt"), a.stay, QStringLiteral("ip-receipt"));
    printsAsGolden(QStringLiteral("Ward Item Issue"), wardIssue, QStringLiteral("ward-item-issue"));
    printsAsGolden(QStringLiteral("Doctor Visit"), visitBill, QStringLiteral("doctor-visit"));
    printsAsGolden(QStringLiteral("Lab Report"), labReport, QStringLiteral("lab-report"));
    printsAsGolden(QStringLiteral("DocModule"), patient, QStringLiteral("docmodule"));
    printsAsGolden(QStringLiteral("DocModuleAll"), patient, QStringLiteral("docmoduleall"));
    for (int n = 1; n <= 11; ++n)
        printsAsGolden(QStringLiteral("IP BILL%1").arg(n), a.episode, QStringLiteral("ip-bill%1").arg(n));
}

// Without bed-charge statements nothing counts the days of a stay: the
// bills say so where the bed charges would stand.
TEST_P(KitPrinting, BillsSayWhenBedChargesAreNotSetUp)
{
    const QString name = QStringLiteral("KUMAR SWAMY");
    const int patient = registerPatient(name, QStringLiteral("M"), QStringLiteral("15/08/1968"),
                                        QStringLiteral("22 Temple Street"), QStringLiteral("LATHA SWAMY"));
    const Admitted a = admit(patient, name, QStringLiteral("11/12/2026"), QStringLiteral("10:30"));
    const QString NotSetUp = QStringLiteral("*** Bed charges are not set up: no BED CALCULATE statement is stored ***");
    const auto printed = [&](const QString& report) {
        ui::script::clearShown();
        EXPECT_EQ(reports::SystemReport1(report, rt::reportKeyText(a.episode)), QStringLiteral("Complete"));
        ui::forms().unloadAll();
        QApplication::processEvents();
        QFile f(reports::outputFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));
    for (const char* bill : {"IP BILL1", "IP BILL2", "IP BILL3", "IP BILL9"})
        EXPECT_FALSE(printed(QString::fromLatin1(bill)).contains(NotSetUp)) << bill;

    tst::exec(QStringLiteral("update QueryM set Active = 'F' where Name = 'BED CALCULATE'"));
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));
    for (const char* bill : {"IP BILL1", "IP BILL2", "IP BILL3", "IP BILL9"})
        EXPECT_TRUE(printed(QString::fromLatin1(bill)).contains(NotSetUp)) << bill;
}

TEST_ON_BOTH_ENGINES(KitPrinting);

}  // namespace
