// Every document printed on the first day: the kit loaded into a fresh
// database, one document of each kind saved through its plain save function,
// and each report run through the public printing entry. The output file is
// compared with the golden file of the paper, which is the same on both
// engines.
#include "kit_fixture.h"

#include "billing/payments_data.h"
#include "common/runtime.h"
#include "reports/store/outputfile.h"
#include "reports/window/systemreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kittest;

namespace {

// Only the presence of the variable counts, not its value: setting it to 0, or to nothing,
// switches updating on just as 1 does.
bool updating() { return qEnvironmentVariableIsSet("CORVALENTA_UPDATE_SITE_DATA"); }

// GOLDEN_DIR has to expand to a string literal, because QStringLiteral accepts nothing else. The
// paper "reg-card" becomes reg-card.prn in that directory.
QString goldenPath(const QString& paper) { return QDir(QStringLiteral(GOLDEN_DIR)).filePath(paper + QStringLiteral(".prn")); }

// Parameterised by engine, so each TEST_P below runs once for each engine it is instantiated with.
// Both runs read the same golden file, so a paper must not carry anything that differs between
// engines, such as the order of unsorted rows.
class KitPrinting : public KitFixture {
protected:
    // Prints `report` for `key` as a document form does and compares the
    // output with the paper's golden file.
    void printsAsGolden(const QString& report, int key, const QString& paper)
    {
        // Adds the report's name to any failure below; the tests call this helper many times,
        // partly from loops, and the line number alone would not tell the papers apart.
        SCOPED_TRACE(report.toStdString());
        // Messages are collected across calls, so they are emptied first; otherwise one left by an
        // earlier save or report would be blamed on this one.
        ui::script::clearShown();
        // A fatal check leaves only this helper, not the test that called it, so the remaining
        // papers of that test are still printed and compared.
        ASSERT_EQ(reports::SystemReport1(report, rt::reportKeyText(key)), QStringLiteral("Complete"));
        // A query that fails shows its message; the kit's run none.
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();

        // The path is asked for without naming the report or the key, so the bytes are read here,
        // before another report is printed.
        QFile f(reports::outputFilePath());
        // Opened without the Text flag on purpose: with it Qt would turn CR LF into LF while
        // reading, and the checks of the line ends would have nothing to see.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Plain text of 80 columns, every line ended by CR LF.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // Equal counts mean that no LF stands without its CR, and the next line says the same of a
        // lone CR. For example "a\r\nb\n" has one pair but two LFs and fails here, although it
        // ends in a line feed.
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r'));
        // The raw bytes stay as they are; the golden files hold this copy, with plain LF line
        // ends.
        QByteArray text = bytes;
        text.replace("\r\n", "\n");
        // The limit is counted in bytes, so a character that takes two bytes in UTF-8 uses two of
        // the 80. The final line end yields one empty piece after it, which passes.
        for (const QByteArray& line : text.split('\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();

        // The paper's name is separate from the report's, so that one report can have several
        // golden files, such as "reg-card" and "long-reg-card" for Reg Card.
        const QString golden = goldenPath(paper);
        // Only the SQLite run rewrites the golden file. The other engine is still compared with
        // it, even while updating, so a difference between the engines cannot be written over.
        if (updating() && engine() == tst::Engine::SQLite) {
            // Opening a QFile for writing does not create missing directories, so the first update
            // in a new tree needs this.
            QDir().mkpath(QFileInfo(golden).path());
            // Declared inside this block so that its destructor flushes and closes the file before
            // it is opened for reading below.
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text);
        }
        // Also read after an update, when it gives back what was just written. Without an update a
        // paper that has no golden file stops here, with the path in the message.
        QFile g(golden);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
        // The golden file is read without translating line ends, so it has to be kept with LF; a
        // copy converted to CR LF would differ on every line.
        EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8(g.readAll())) << golden.toStdString();
        // Drops the forms that the report left loaded and lets pending events run, so that the
        // next report starts without them. This comes after the comparison, so a fatal failure
        // above skips it.
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
};

// All documents are saved first and printed afterwards. The number that each save returns is the
// key of its paper, while the registration card is printed by the patient's number.
TEST_P(KitPrinting, EveryOutPatientAndCounterDocument)
{
    // The number returned here ties the three documents below to the patient. Dates are passed as
    // text with the day first.
    const int patient = registerPatient(QStringLiteral("ASHA MENON"), QStringLiteral("F"), QStringLiteral("02/03/1990"),
                                        QStringLiteral("5 Lake View Road"), QStringLiteral("RAVI MENON"));
    // One connection serves the whole test, but each save gets an OpenScope in a block of its own,
    // so that scope has ended before the next save and before any report runs.
    db::Connection& c = db::D().R();

    registration::OPVisit v;
    v.patient = patient;
    v.name = QStringLiteral("ASHA MENON");
    v.company = QStringLiteral("GENERAL");
    v.ward = QStringLiteral("OP");
    v.doctor = QStringLiteral("Dr Ravi Kumar");
    v.department = QStringLiteral("Medicine");
    v.ailment = QStringLiteral("Fever and cough");
    v.regFee = ledger::Cents::of(50);
    v.consult = ledger::Cents::of(200);
    // The age is typed text on this document, while the pharmacy bill below takes a number;
    // neither is worked out here from the date of birth.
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
    // A line holds number, item, quantity, rate, batch and expiry: 10 x 1.50 = 15.00 and 1 x 85.75
    // give the 100.75. The second line has no expiry, so the paper is also printed with that
    // column empty.
    ph.lines = {{1, QStringLiteral("Paracetamol 500 mg"), 10, 1.5, QStringLiteral("PC2291"), QStringLiteral("01/06/2027")},
                {2, QStringLiteral("Cough syrup 100 ml"), 1, 85.75, QStringLiteral("CS118"), QString()}};
    // Has to follow the lines, since the total is taken from them. The concession is what is
    // subtracted to reach whole rupees: 100.75 - (-0.25) = 101.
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
    // The amount is stored in the line beside quantity and rate, so lineAmount must be given the
    // same two figures: 1 x 250 = 250.00 and 2 x 60.25 = 120.50. The second line has no long
    // description, and the two lines are of different kinds, LAB and Service.
    sb.lines = {{1, QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), QString(), 1, 250,
                 billing::lineAmount(1, 250), QStringLiteral("LAB")},
                {2, QStringLiteral("DRESSING"), QString(), QString(), 2, 60.25, billing::lineAmount(2, 60.25),
                 QStringLiteral("Service")}};
    // Set by hand, unlike the pharmacy bill's automatic concession; 370.50 less 0.50 leaves 370.
    sb.concession = ledger::Cents::of(0.5);
    int serviceReceipt = 0;
    {
        db::OpenScope r(c);
        serviceReceipt = billing::saveServiceBill(*r, sb, Clock::now());
    }

    printsAsGolden(QStringLiteral("Reg Card"), patient, QStringLiteral("reg-card"));
    printsAsGolden(QStringLiteral("OP Receipt"), opReceipt, QStringLiteral("op-receipt"));
    printsAsGolden(QStringLiteral("Pharmacy Bill"), pharmacyReceipt, QStringLiteral("pharmacy-bill"));
    // This report and the next print the same saved bill in two layouts, so both take the same
    // receipt number.
    printsAsGolden(QStringLiteral("OP Lab Service"), serviceReceipt, QStringLiteral("op-lab-service"));
    printsAsGolden(QStringLiteral("LabService Bill"), serviceReceipt, QStringLiteral("labservice-bill"));
}

// One admission collects a document of each kind, then changes ward and has its bill processed;
// only then is anything printed. The documents carry the stay and episode numbers that admit
// returned, which is how the bills at the end find them.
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
    wi.stay = a.stay;
    wi.episode = a.episode;
    wi.name = name;
    wi.company = QStringLiteral("GENERAL");
    wi.doctor = QStringLiteral("Dr Meera Iyer");
    wi.age = 58;
    wi.ward = QStringLiteral("GENERAL WARD");
    wi.userId = QStringLiteral("nurse1");
    // Here the rate comes before the quantity, the reverse of a pharmacy line: 45.50 x 4 = 182.00
    // and 32 x 2 = 64.00. Swapping the two would leave the amounts right and the printed columns
    // wrong.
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
    ph.stay = a.stay;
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
    // This time the rounding goes down, to 310, so the concession is positive, the opposite case
    // to the out-patient bill.
    ph.concession = billing::automaticConcession(billing::pharmacyTotals(ph).total);
    {
        db::OpenScope r(c);
        // The receipt number is not kept, because this test does not print the bill on its own; it
        // matters here through the in-patient bills.
        billing::savePharmacyBill(*r, ph, Clock::now());
    }
    // A cash bill of the same admission, which the bills leave out.
    ph.credit = false;
    // The same object is used again, so patient, stay, episode and doctor remain those of the
    // admission. Only the credit flag, the lines and the concession differ: 10 x 2 = 20.00.
    ph.lines = {{1, QStringLiteral("Vitamin C 500 mg"), 10, 2, QStringLiteral("VC1"), QString()}};
    // Without this the 0.40 worked out for the credit bill would be carried over to this one.
    ph.concession = ledger::Cents();
    {
        db::OpenScope r(c);
        billing::savePharmacyBill(*r, ph, Clock::now());
    }

    billing::ServiceBill sb;
    sb.patient = patient;
    sb.stay = a.stay;
    sb.episode = a.episode;
    sb.name = name;
    sb.ageText = QStringLiteral("58");
    sb.sex = QStringLiteral("M");
    sb.doctor = QStringLiteral("Dr Meera Iyer");
    sb.company = QStringLiteral("GENERAL");
    sb.ward = QStringLiteral("GENERAL WARD");
    sb.credit = true;
    sb.userId = QStringLiteral("lab1");
    // On credit and without a concession: 400 + 250 = 650.00. The receipt number is kept because
    // the laboratory report below refers to it.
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
    dv.stay = a.stay;
    dv.episode = a.episode;
    dv.name = name;
    dv.category = QStringLiteral("GENERAL");
    dv.ward = QStringLiteral("GENERAL WARD");
    dv.credit = true;
    dv.userId = QStringLiteral("clerk1");
    // Two doctors with different visit types, counts and rates, so that figures taken from the
    // wrong line would show on the paper.
    dv.lines = {{QStringLiteral("Dr Meera Iyer"), 3, QStringLiteral("First Visit"), 300, QStringLiteral("Physician"), 200},
                {QStringLiteral("Dr Arun Rao"), 1, QStringLiteral("Second Visit"), 500, QStringLiteral("Surgeon"), 350}};
    int visitBill = 0;
    {
        db::OpenScope r(c);
        visitBill = inpatient::saveDoctorVisit(*r, dv, Clock::now()).receiptNo;
    }

    lab::ReportEntry le;
    // The report names the service bill by its receipt number, so that bill has to be saved first.
    // The numbers are passed as text here, unlike the integer fields of the other documents.
    le.receiptNo = QString::number(serviceReceipt);
    le.rfCode = QString::number(patient);
    le.rdiCode = QString::number(a.episode);
    le.name = name;
    le.age = QStringLiteral("58");
    le.sex = QStringLiteral("M");
    le.refDoctor = QStringLiteral("Dr Meera Iyer");
    le.labNo = QStringLiteral("L-101");
    // Builds one result row of eleven texts whose meaning depends on position alone. The test's
    // name goes in twice, third and eighth; the group, the specimen, the empty tenth text and the
    // last are the same for all rows of this report.
    const auto result = [](const char* sl, const char* charge, const char* test, const char* value, const char* remark,
                           const char* normal) {
        return QStringList{QString::fromLatin1(sl),     QString::fromLatin1(charge), QString::fromLatin1(test),
                           QString::fromLatin1(value),  QString::fromLatin1(remark), QStringLiteral("1.Haematology"),
                           QStringLiteral("Blood"),     QString::fromLatin1(test),   QString::fromLatin1(normal),
                           QString(),                   QStringLiteral("1")};
    };
    // The rows cover a low value, a high value and one without a remark. The first two share a
    // charge and the third has another, so the paper has to handle a change of charge.
    le.rows = {result("1", "Complete Blood Count", "Haemoglobin", "11.2", "Low", "13-17 g/dl"),
               result("2", "Complete Blood Count", "Total WBC count", "14500", "High", "4000-11000 /cumm"),
               result("3", "Blood Sugar", "Fasting glucose", "96", "", "70-110 mg/dl")};
    // Takes no connection, unlike the other saves, hence no OpenScope around it.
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

    // Comes after the saves because they belong to the first stay, and before the bill is
    // processed because the days have to be divided between the two wards. The number of the new
    // stay is not needed: the receipt below is printed for the first one.
    transfer(a, name, QStringLiteral("SPECIAL WARD"), QStringLiteral("S1"), QStringLiteral("12/12/2026"),
             QStringLiteral("14:00"));
    // The bill is processed for a discharge on the 14th: 1 day in the general
    // ward and 2 in the special ward.
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));

    // The key differs from paper to paper: the receipt takes the stay, the prescriptions the
    // patient, the bills the episode, and the others the number their save returned. Passing the
    // wrong one would print another record or none.
    printsAsGolden(QStringLiteral("IP Receipt"), a.stay, QStringLiteral("ip-receipt"));
    printsAsGolden(QStringLiteral("Ward Item Issue"), wardIssue, QStringLiteral("ward-item-issue"));
    printsAsGolden(QStringLiteral("Doctor Visit"), visitBill, QStringLiteral("doctor-visit"));
    printsAsGolden(QStringLiteral("Lab Report"), labReport, QStringLiteral("lab-report"));
    printsAsGolden(QStringLiteral("DocModule"), patient, QStringLiteral("docmodule"));
    printsAsGolden(QStringLiteral("DocModuleAll"), patient, QStringLiteral("docmoduleall"));
    // All eleven bill layouts are printed from the same processed episode, "IP BILL1" against
    // ip-bill1.prn and so on.
    for (int n = 1; n <= 11; ++n)
        printsAsGolden(QStringLiteral("IP BILL%1").arg(n), a.episode, QStringLiteral("ip-bill%1").arg(n));
}

// The longest names the tables hold, on every paper that names them: a
// patient, a ward, a bed, an item, a batch, a service, a test, a doctor, a
// department and a visit type of 40 characters (a bed number of 10), and a
// prescription of several medicines, with line breaks, a blank line, words
// longer than any line (one with hyphens, one without) and pieces that end
// on a blank and inside a word. Each name is printed whole, broken only at
// its blanks and hyphens or, for a word longer than its column, on as many
// lines as it needs.
TEST_P(KitPrinting, LongNamesArePrintedWhole)
{
    const QString name = QStringLiteral("VENKATA SUBRAMANIAN RAMACHANDRA MURTHY K");
    const QString doctor = QStringLiteral("Dr Farhan Qureshi Siddiqui Venkataramana");
    const QString department = QStringLiteral("Obstetrics, Gynaecology and Fetal Health");
    const QString item = QStringLiteral("Amoxicillin Potassium Clavulanate 625 mg");
    const QString batch = QStringLiteral("AMX-CLV-625-2026-11-BATCH-042-MFG-PLANT2");
    const QString service = QStringLiteral("Ultrasound of Abdomen and Pelvis Doppler");
    const QString visit = QStringLiteral("Emergency Visit after Hours on a Holiday");
    const QString test = QStringLiteral("Thyroid Stimulating Hormone Ultrasensitv");
    // Guards the test data itself: a name shortened by an edit would no longer reach the limit,
    // and the papers could pass without being tested at it. That is also why one test name is cut
    // short in its last word.
    for (const QString& s : {name, doctor, department, item, batch, service, visit, test, LongestWard})
        ASSERT_EQ(s.size(), 40) << s.toStdString();

    // The callback fills the registration fields that have no parameter of their own, here the
    // rest of the address, the occupation and the address of the next of kin.
    const int patient = registerPatient(name, QStringLiteral("M"), QStringLiteral("15/08/1968"),
                                        QStringLiteral("Flat 12, Sri Venkateswara Residency Main"),
                                        QStringLiteral("LATHA"), [](registration::RegistrationValues& v) {
                                            v.add2 = QStringLiteral("Road, Opposite the Anna Nagar Tower Park");
                                            v.city = QStringLiteral("Chennai Metropolitan");
                                            v.occupation = QStringLiteral("Senior Accountant, Indian Overseas Bank.");
                                            v.kinAdd1 = QStringLiteral("Flat 12, Sri Venkateswara Residency Main");
                                            v.kinAdd2 = QStringLiteral("Road, Opposite the Anna Nagar Tower Park");
                                        });
    // Options that are not named keep the fixture's defaults. Designated initialisers must follow
    // the order in which the members are declared, so a new one cannot be put just anywhere.
    const Admitted a = admit(patient, name, QStringLiteral("11/12/2026"), QStringLiteral("10:30"),
                             {.ward = MaternityWard, .bed = QStringLiteral("M12"), .doctor = doctor,
                              .department = department});
    db::Connection& c = db::D().R();

    inpatient::WardIssue wi;
    wi.patient = patient;
    wi.stay = a.stay;
    wi.episode = a.episode;
    wi.name = name;
    wi.company = QStringLiteral("GENERAL");
    wi.doctor = doctor;
    wi.age = 58;
    wi.ward = MaternityWard;
    wi.userId = QStringLiteral("nurse1");
    // A row that has to wrap is followed by a short one, which shows whether the next row starts
    // correctly below the wrapped lines.
    wi.lines = {{1, item, 24.5, 2, batch, QStringLiteral("01/01/2028")},
                {2, QStringLiteral("Saline 500 ml"), 32, 1, QStringLiteral("SL5"), QString()}};
    int wardIssue = 0;
    {
        db::OpenScope r(c);
        wardIssue = inpatient::saveWardIssue(*r, wi, Clock::now()).receiptNo;
    }

    // A credit bill whose total, 210.75, is rounded up to 211.
    billing::PharmacyBill ph;
    ph.patient = patient;
    ph.stay = a.stay;
    ph.episode = a.episode;
    ph.ipop = QStringLiteral("In Patient");
    ph.name = name;
    ph.age = 58;
    ph.sex = QStringLiteral("M");
    ph.doctor = doctor;
    ph.company = QStringLiteral("GENERAL");
    ph.credit = true;
    ph.userId = QStringLiteral("pharm1");
    ph.lines = {{1, item, 3, 70.25, batch, QStringLiteral("01/03/2027")}};
    ph.concession = billing::automaticConcession(billing::pharmacyTotals(ph).total);
    // Pins the arithmetic before anything is printed: 3 x 70.25 = 210.75, and 210.75 - (-0.25) =
    // 211. A change in the rounding rule is then reported here and not only as a difference in the
    // golden file.
    ASSERT_DOUBLE_EQ(ph.concession.value(), -0.25);
    int pharmacyBill = 0;
    {
        db::OpenScope r(c);
        pharmacyBill = billing::savePharmacyBill(*r, ph, Clock::now());
    }

    billing::ServiceBill sb;
    sb.patient = patient;
    sb.stay = a.stay;
    sb.episode = a.episode;
    sb.name = name;
    sb.ageText = QStringLiteral("58");
    sb.sex = QStringLiteral("M");
    sb.doctor = doctor;
    sb.company = QStringLiteral("GENERAL");
    sb.ward = MaternityWard;
    sb.credit = true;
    sb.userId = QStringLiteral("lab1");
    // The long text stands in a different place in each line: the first has a short name and a
    // 40-character description, the second a 40-character name and no description.
    sb.lines = {{1, QStringLiteral("USG ABD PELVIS DOPPLER"), service, QString(), 1, 1850,
                 billing::lineAmount(1, 1850), QStringLiteral("Service")},
                {2, test, QString(), QString(), 1, 450, billing::lineAmount(1, 450), QStringLiteral("LAB")}};
    int serviceBill = 0;
    {
        db::OpenScope r(c);
        serviceBill = billing::saveServiceBill(*r, sb, Clock::now());
    }

    inpatient::DoctorVisitBill dv;
    dv.patient = patient;
    dv.stay = a.stay;
    dv.episode = a.episode;
    dv.name = name;
    dv.category = QStringLiteral("GENERAL");
    dv.ward = MaternityWard;
    dv.credit = true;
    dv.userId = QStringLiteral("clerk1");
    dv.lines = {{doctor, 2, visit, 1500, QStringLiteral("Consultant"), 1000}};
    int visitBill = 0;
    {
        db::OpenScope r(c);
        visitBill = inpatient::saveDoctorVisit(*r, dv, Clock::now()).receiptNo;
    }

    lab::ReportEntry le;
    le.receiptNo = QString::number(serviceBill);
    le.rfCode = QString::number(patient);
    le.rdiCode = QString::number(a.episode);
    le.name = name;
    le.age = QStringLiteral("58");
    le.sex = QStringLiteral("M");
    le.refDoctor = doctor;
    // This number and the value, remark and normal range in the row below are 40 characters long
    // as well. The length check at the top does not include them, so count again when changing
    // one.
    le.labNo = QStringLiteral("L-2026-12-0042-MATERNITY-WARD-NIGHT-DESK");
    // The same eleven positions as in the rows of the previous test, written out because the group
    // and the specimen differ.
    le.rows = {{QStringLiteral("1"), test, test, QStringLiteral("2.5 microinternational units per mL (IU)"),
                QStringLiteral("Within the reference range for pregnancy"), QStringLiteral("1.Biochemistry"),
                QStringLiteral("Serum"), test, QStringLiteral("0.4 to 4.0 in the first trimester, mIU/L"),
                QString(), QStringLiteral("1")}};
    const int labReport = lab::saveReport(le);

    doctor::PrescriptionSave ps;
    ps.patient = patient;
    ps.name = name;
    ps.user = QStringLiteral("Dr Farhan Qureshi");
    ps.at = Clock::now();
    ps.text = QStringLiteral(
        "Tab Metformin 500 mg twice daily after breakfast and dinner for three months\nTab Amlodipine 5 mg in the "
        "morning\n\nSyr Paracetamol-Caffeine-Chlorpheniramine-Phenylephrine-Ascorbic-Acid-Combination 10 ml at night "
        "for five days\nDiet chart: https://citygeneral.example/patients/diabetes/dietchartforthefirstthreemonthsoftreatment\n"
        "Review after two weeks with fasting and post-prandial blood sugar reports");
    // Four pieces: the first ends with a blank, the second inside a word.
    ASSERT_EQ(doctor::chunksOf(ps.text).size(), 4);
    // Reading the first piece relies on the size check above, which ends the test if it fails. The
    // blank at its end matters: if it were lost when the pieces are joined, the words on either
    // side would print as one.
    ASSERT_TRUE(doctor::chunksOf(ps.text).at(0).endsWith(QLatin1Char(' ')));
    {
        db::OpenScope r(c);
        doctor::savePrescription(*r, ps);
    }

    // The number of the new stay is kept this time, because the long ward name and the
    // ten-character bed belong to it and not to a.stay.
    const int stay = transfer(a, name, LongestWard, QStringLiteral("SP-101-A12"), QStringLiteral("12/12/2026"),
                              QStringLiteral("14:00"));
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));

    printsAsGolden(QStringLiteral("Reg Card"), patient, QStringLiteral("long-reg-card"));
    printsAsGolden(QStringLiteral("Pharmacy Bill"), pharmacyBill, QStringLiteral("long-pharmacy-bill"));
    printsAsGolden(QStringLiteral("Ward Item Issue"), wardIssue, QStringLiteral("long-ward-item-issue"));
    printsAsGolden(QStringLiteral("OP Lab Service"), serviceBill, QStringLiteral("long-op-lab-service"));
    printsAsGolden(QStringLiteral("Doctor Visit"), visitBill, QStringLiteral("long-doctor-visit"));
    // Printed for the stay after the transfer, whereas the short-name test prints the receipt of
    // the first stay.
    printsAsGolden(QStringLiteral("IP Receipt"), stay, QStringLiteral("long-ip-receipt"));
    printsAsGolden(QStringLiteral("Lab Report"), labReport, QStringLiteral("long-lab-report"));
    printsAsGolden(QStringLiteral("DocModule"), patient, QStringLiteral("long-docmodule"));
    printsAsGolden(QStringLiteral("DocModuleAll"), patient, QStringLiteral("long-docmoduleall"));
    // Layouts 2 and 9 are left out here; the short-name test prints them.
    for (int n : {1, 3, 4, 5, 6, 7, 8, 10, 11})
        printsAsGolden(QStringLiteral("IP BILL%1").arg(n), a.episode, QStringLiteral("long-ip-bill%1").arg(n));
}

// Payments against an admission are journal vouchers in the mode "In
// Patient" that name the admission and take cash in. One admission is paid
// in full, in two vouchers; the other in part, with some of it paid back.
// The certificate, the bill and the statement of account say so.
TEST_P(KitPrinting, SettledAndUnsettledAdmissions)
{
    db::Connection& c = db::D().R();
    {
        db::OpenScope r(c);
        // The voucher lines below refer to these two sections by name and use the same mode, so
        // the sections are added before any voucher is saved.
        for (const char* section : {"CASH", "IP Bill Settlement"})
            billing::addSection(*r, QString::fromLatin1(section), billing::ModeInPatient, QString(),
                                QStringLiteral("admin"), Clock::now());
    }
    // The amounts are text, as they would be typed. Money received is passed as in, money paid
    // back as out, with "0" for the other side.
    const auto voucher = [&](const Admitted& a, const QString& name, const char* in, const char* out) {
        billing::Voucher v;
        v.mode = billing::ModeInPatient;
        v.date = QDate(2026, 12, 14);
        v.time = QStringLiteral("11:30");
        v.regno = QString::number(a.patient);
        v.loadedPatient = a.patient;  // looked up on the form
        // The payment is tied to the episode, not to the stay.
        v.refNo = QString::number(a.episode);
        v.name = name;
        v.narration = QStringLiteral("Being payment towards the in-patient bill");
        v.userId = QStringLiteral("cashier1");
        // The second line swaps the two amounts, so the voucher balances: a payment of 1000 is
        // 1000 in for CASH and 1000 out for the settlement.
        v.lines = {{QStringLiteral("CASH"), QString::fromLatin1(in), QString::fromLatin1(out)},
                   {QStringLiteral("IP Bill Settlement"), QString::fromLatin1(out), QString::fromLatin1(in)}};
        db::OpenScope r(c);
        // A fatal check is allowed here because the lambda returns nothing. It leaves the lambda
        // only, and the test goes on.
        ASSERT_GT(billing::saveVoucher(*r, v, Clock::now()), 0);
    };
    // Adds a single service of quantity 1, so the rate is also the amount that the bill grows by.
    // It is on credit because cash bills are left out of the in-patient bills.
    const auto servicesOnCredit = [&](const Admitted& a, const QString& name, double rate) {
        billing::ServiceBill sb;
        sb.patient = a.patient;
        sb.stay = a.stay;
        sb.episode = a.episode;
        sb.name = name;
        sb.ageText = QStringLiteral("40");
        sb.sex = QStringLiteral("F");
        sb.doctor = QStringLiteral("Dr Meera Iyer");
        sb.company = QStringLiteral("GENERAL");
        sb.ward = QStringLiteral("GENERAL WARD");
        sb.credit = true;
        sb.userId = QStringLiteral("lab1");
        sb.lines = {{1, QStringLiteral("XRAY CHEST"), QStringLiteral("X-Ray Chest PA View"), QString(), 1, rate,
                     billing::lineAmount(1, rate), QStringLiteral("Service")}};
        db::OpenScope r(c);
        billing::saveServiceBill(*r, sb, Clock::now());
    };

    // Paid: 2 days at 500 + 100, and 400 of services: 1600, paid as 1000 and 600.
    const QString paidName = QStringLiteral("LAKSHMI NARAYAN");
    const int paidPatient = registerPatient(paidName, QStringLiteral("F"), QStringLiteral("01/01/1986"),
                                            QStringLiteral("4 Beach Road"), QStringLiteral("NARAYAN"));
    const Admitted paid = admit(paidPatient, paidName, QStringLiteral("12/12/2026"), QStringLiteral("08:00"));
    servicesOnCredit(paid, paidName, 400);
    // The bill is processed before the payments are entered, for both admissions: 2 x 600 + 400 =
    // 1600, which the two vouchers then cover exactly.
    processBill(paid, QDate(2026, 12, 14), QTime(10, 0));
    voucher(paid, paidName, "1000", "0");
    voucher(paid, paidName, "600", "0");

    // Not paid: 2 days at 500 + 100 and 250 of services: 1450, of which 1000
    // paid and 150 paid back.
    const QString dueName = QStringLiteral("MEENA SUNDAR");
    const int duePatient = registerPatient(dueName, QStringLiteral("F"), QStringLiteral("05/05/1984"),
                                           QStringLiteral("9 Hill Street"), QStringLiteral("SUNDAR"));
    // This patient gets a bed of her own, since the first admission already took the fixture's
    // default one.
    const Admitted due = admit(duePatient, dueName, QStringLiteral("12/12/2026"), QStringLiteral("09:00"),
                               {.bed = QStringLiteral("G2")});
    servicesOnCredit(due, dueName, 250);
    processBill(due, QDate(2026, 12, 14), QTime(10, 0));
    voucher(due, dueName, "1000", "0");
    // Paying back lowers what has been received: 1000 - 150 = 850, so 1450 - 850 = 600 is still
    // due.
    voucher(due, dueName, "0", "150");

    // Both admissions are in the database while each is printed, so a report that added up the
    // vouchers of all episodes would not match either golden file.
    for (int n : {1, 8, 10}) {
        printsAsGolden(QStringLiteral("IP BILL%1").arg(n), paid.episode, QStringLiteral("settled-ip-bill%1").arg(n));
        printsAsGolden(QStringLiteral("IP BILL%1").arg(n), due.episode, QStringLiteral("unsettled-ip-bill%1").arg(n));
    }
}

// Without bed-charge statements nothing counts the days of a stay: the
// bills say so where the bed charges would stand.
TEST_P(KitPrinting, BillsSayWhenBedChargesAreNotSetUp)
{
    const QString name = QStringLiteral("KUMAR SWAMY");
    const int patient = registerPatient(name, QStringLiteral("M"), QStringLiteral("15/08/1968"),
                                        QStringLiteral("22 Temple Street"), QStringLiteral("LATHA SWAMY"));
    const Admitted a = admit(patient, name, QStringLiteral("11/12/2026"), QStringLiteral("10:30"));
    // Searched for as one unbroken string, so the reports must print it on a single line; at 72
    // characters it fits within the 80 columns.
    const QString NotSetUp = QStringLiteral("*** Bed charges are not set up: no BED CALCULATE statement is stored ***");
    // Returns the printed text so that it can be searched, without a golden file. It uses EXPECT
    // because a fatal check cannot stand in a lambda that returns a value. If the output file
    // cannot be opened, the result is an empty string.
    const auto printed = [&](const QString& report) {
        ui::script::clearShown();
        EXPECT_EQ(reports::SystemReport1(report, rt::reportKeyText(a.episode)), QStringLiteral("Complete"));
        ui::forms().unloadAll();
        QApplication::processEvents();
        QFile f(reports::outputFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // First pass, with the statement still active: the message must be absent, which shows that
    // its appearance in the second pass is due to the update below.
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));
    for (const char* bill : {"IP BILL1", "IP BILL2", "IP BILL3", "IP BILL9"})
        EXPECT_FALSE(printed(QString::fromLatin1(bill)).contains(NotSetUp)) << bill;

    // The row stays in the table and is only made inactive, which is enough for the bills to treat
    // the statement as not stored.
    tst::exec(QStringLiteral("update QueryM set Active = 'F' where Name = 'BED CALCULATE'"));
    // Processed again for the same date and time, so that the inactive statement is the only
    // difference between the two passes.
    processBill(a, QDate(2026, 12, 14), QTime(11, 0));
    for (const char* bill : {"IP BILL1", "IP BILL2", "IP BILL3", "IP BILL9"})
        EXPECT_TRUE(printed(QString::fromLatin1(bill)).contains(NotSetUp)) << bill;
}

// A TEST_P suite has no runs until it is instantiated, so this line is what makes the tests above
// run. A test added to the suite needs no entry of its own.
TEST_ON_BOTH_ENGINES(KitPrinting);

}  // namespace
