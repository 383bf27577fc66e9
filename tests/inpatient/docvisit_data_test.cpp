// The doctors' visits save without a window, on both engines: Dr Rao's two
// first visits on credit and in cash, amounts in cents, refusals that write
// nothing, a statement failing in mid-save, a discharge under way while a
// bill is saved, and workstations saving bills and ward medicine issues at
// once.
#include "docvisit_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "inpatient/admitted.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/wardmed_data.h"
#include "masters/lookups.h"
#include "registration/admission.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>
#include <memory>

using docvisittest::raoFirstVisits;
using tst::rowsOf;
using tst::scalar;

namespace {

class DocVisitSave : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        docvisittest::site();
    }

    inpatient::DoctorVisitSaved save(const inpatient::DoctorVisitBill& b)
    {
        db::OpenScope r(R());
        return inpatient::saveDoctorVisit(*r, b, tst::fixedNow());
    }
    static int count(const char* sql) { return scalar(QString::fromLatin1(sql)).toInt(); }
    static int billRows()
    {
        return count("select count(*) from LedgerM where Code = 'DOCVISIT'") + count("select count(*) from DoctorVisitM") +
               count("select count(*) from DoctorVisitD");
    }
};

TEST_P(DocVisitSave, TwoFirstVisitsOnCreditAndInCash)
{
    const inpatient::DoctorVisitSaved s = save(docvisittest::bill(1002, 1, true, {raoFirstVisits(2)}));
    EXPECT_EQ(s.receiptNo, 10002);
    EXPECT_DOUBLE_EQ(s.total.value(), 300);
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, "
                                    "'[' || Narration, DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, "
                                    "TimeUp from LedgerM where Code = 'DOCVISIT' order by Icode")),
              (QStringList{"T|DOCVISIT|1|1002|Dr|P1002|Sundary Debtors|DocVisit|[Being Amt received for Doctor Visit|"
                           "300|0|10002|GENERAL|R|clerk1|14/12/2026|09:15:30",
                           "T|DOCVISIT|3|1002|Cr|P1002|DOCVISIT|DocVisit|[ Being Amt received for Doctor Visit|0|300|"
                           "10002|GENERAL|R|clerk1|14/12/2026|09:15:30"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, ReceiptNo, RFICode, RDICode, Name, Category, Ward, "
                                    "TotalAmount, Credit, userid, Dateup, TimeUp from DoctorVisitM")),
              QStringList{"T|INS|10002|10002|1002|1|P1002|GENERAL|Ward A|300|1|clerk1|14/12/2026|09:15:30"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, ReceiptNo, RFICode, Slno, Doctor, NoVisits, VisitType, "
                                    "Rate, Amount, DoctorType, DocShare, DocAmount, userid, Dateup, TimeUp "
                                    "from DoctorVisitD")),
              QStringList{"T|INS|10002|10002|1002|1|Dr Rao|2|First Visit|150|300|Consultant|50|100|clerk1|14/12/2026|"
                          "09:15:30"});

    const inpatient::DoctorVisitSaved cash = save(docvisittest::bill(1005, 2, false, {raoFirstVisits(1)}));
    EXPECT_EQ(cash.receiptNo, 10003);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, RFCode, DrCr, GLedger, '[' || Narration, DrAmount, CrAmount "
                                    "from LedgerM where ReceiptNo = 10003 order by Icode")),
              (QStringList{"2|1005|Dr|CASH|[ Being Amt received for Doctor Visit|150|0",
                           "3|1005|Cr|DOCVISIT|[ Being Amt received for Doctor Visit|0|150"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select RDICode, TotalAmount, Credit from DoctorVisitM where ReceiptNo = 10003")),
              QStringList{"2|150|0"});
}

TEST_P(DocVisitSave, AmountsAreRecomputedInCentsAndEveryLineIsWritten)
{
    std::vector<inpatient::DoctorVisitLine> lines{
        {QStringLiteral("Dr Rao"), 3, QStringLiteral("First Visit"), 33.333, QStringLiteral("Consultant"), 0.125},
        {QStringLiteral("Dr Iyer"), 0, QStringLiteral("First Visit"), 500, QStringLiteral("Surgeon"), 300},
        {QStringLiteral("Dr Bose"), 1.5, QString(), 0.01, QString(), 0},
        {QStringLiteral("Dr Rao"), 1, QStringLiteral("Second Visit"), 0.105, QStringLiteral("Consultant"), 0},
    };
    const inpatient::DoctorVisitSaved s = save(docvisittest::bill(1002, 1, true, lines));
    // 100.00 + 0 + 0.02 + 0.11: each line in cents, the total their sum.
    EXPECT_DOUBLE_EQ(s.total.value(), 100.13);
    EXPECT_EQ(rowsOf(QStringLiteral("select Slno, Doctor, NoVisits, VisitType, Amount, DocAmount from DoctorVisitD "
                                    "order by Slno")),
              (QStringList{"1|Dr Rao|3|First Visit|100|0.38", "2|Dr Iyer|0|First Visit|0|0", "3|Dr Bose|1.5||0.02|0",
                           "4|Dr Rao|1|Second Visit|0.11|0"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select sum(DrAmount), sum(CrAmount) from LedgerM where ReceiptNo = 10002")),
              QStringList{"100.13|100.13"});
    EXPECT_EQ(rowsOf(QStringLiteral("select TotalAmount from DoctorVisitM")), QStringList{"100.13"});
}

TEST_P(DocVisitSave, RefusalsAndFailuresLeaveNoRowOfTheBill)
{
    struct Refusal {
        inpatient::DoctorVisitBill bill;
        QString message;
    };
    const QString moved = registration::admissionChangedMessage();
    const Refusal refusals[] = {
        {docvisittest::bill(0, 0, true, {raoFirstVisits(2)}), "Press Enter in the patient number to load the patient"},
        {docvisittest::bill(1002, 1, true, {}), "No Doctor Visit to Save"},
        {docvisittest::bill(1003, 0, true, {raoFirstVisits(2)}), moved},  // never admitted
        {docvisittest::bill(1002, 2, true, {raoFirstVisits(2)}), moved},  // not his current episode
    };
    for (const Refusal& r : refusals) {
        try {
            save(r.bill);
            ADD_FAILURE() << r.message.toStdString();
        } catch (const inpatient::DoctorVisitRefused& e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    EXPECT_EQ(billRows(), 0);

    // A text too long for its column is refused by the save's own check,
    // before the database sees any statement of the bill.
    inpatient::DoctorVisitBill longName = docvisittest::bill(1002, 1, true, {raoFirstVisits(2)});
    longName.lines.push_back(raoFirstVisits(1));
    longName.lines.back().doctor = QString(41, QLatin1Char('d'));
    try {
        save(longName);
        ADD_FAILURE() << "a 41-character doctor was saved";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("Doctor can hold at most 40")))
            << e.what();
    }
    EXPECT_EQ(billRows(), 0);

    // A statement failing after the first journal line takes the whole bill back.
    docvisittest::refuseDocVisitCreditLine(engine() == tst::Engine::PostgreSQL);
    EXPECT_THROW(save(docvisittest::bill(1002, 1, true, {raoFirstVisits(2)})), db::DbError);
    EXPECT_EQ(billRows(), 0);
    tst::exec(QStringLiteral("drop trigger refuse_docvisit") +
              (engine() == tst::Engine::PostgreSQL ? QStringLiteral(" on LedgerM") : QString()));
    // The receipt number was not taken.
    EXPECT_EQ(save(docvisittest::bill(1002, 1, true, {raoFirstVisits(2)})).receiptNo, 10002);
    EXPECT_EQ(billRows(), 4);
}

// A bill charges visits made: a negative number of visits, fee or share
// would take money back from the patient and the doctor, and is refused
// whole, before a receipt number is taken.
TEST_P(DocVisitSave, ANegativeNumberOfVisitsRateOrShareIsRefused)
{
    struct Case {
        double visits, rate, share;
        const char* message;  // empty: saved
    } const cases[] = {
        {2, 150, 50, ""},
        {0, 150, 50, ""},
        {-2, 150, 50, "No. Visits of line 2 cannot be negative. Nothing was saved."},
        {2, -150, 50, "Rate of line 2 cannot be negative. Nothing was saved."},
        {2, 150, -50, "Doc Share of line 2 cannot be negative. Nothing was saved."},
        {-1, -150, -50, "No. Visits of line 2 cannot be negative. Nothing was saved."},
    };
    int receipt = 10001;
    for (const Case& c : cases) {
        inpatient::DoctorVisitLine l = raoFirstVisits(c.visits);
        l.rate = c.rate;
        l.share = c.share;
        const QString expected = QString::fromLatin1(c.message);
        try {
            const int saved = save(docvisittest::bill(1002, 1, true, {raoFirstVisits(1), l})).receiptNo;
            EXPECT_EQ(saved, ++receipt);
            EXPECT_TRUE(expected.isEmpty()) << c.message;
        } catch (const inpatient::DoctorVisitRefused& e) {
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt(), receipt) << c.message;
        EXPECT_EQ(count("select count(*) from DoctorVisitM"), receipt - 10001) << c.message;
    }
    EXPECT_EQ(count("select count(*) from DoctorVisitD where NoVisits < 0 or Rate < 0 or DocShare < 0"), 0);
}

TEST_P(DocVisitSave, LookupsOfTheScreen)
{
    db::OpenScope r(R());
    EXPECT_EQ(masters::doctorNames(*r, db::Listed::AsReturned), (QStringList{"Dr Bose", "Dr Iyer", "Dr Rao"}));
    EXPECT_EQ(masters::visitTypeNames(*r, db::Listed::AsReturned),
              (QStringList{"Emergency Visit", "First Visit", "Night Visit", "OT Visit", "Second Visit"}));
    EXPECT_EQ(inpatient::doctorTypeOf(*r, QStringLiteral("Dr Rao")).value_or(QString()), "Consultant");
    EXPECT_FALSE(inpatient::doctorTypeOf(*r, QStringLiteral("Dr Gone")));  // not current
    EXPECT_FALSE(inpatient::doctorTypeOf(*r, QStringLiteral("Dr O'Brien")));
    const auto fee = inpatient::visitFee(*r, QStringLiteral("Consultant"), QStringLiteral("GENERAL"),
                                         QStringLiteral("Ward A"), QStringLiteral("Second Visit"));
    ASSERT_TRUE(fee);
    EXPECT_DOUBLE_EQ(fee->rate, 37.5);
    EXPECT_DOUBLE_EQ(fee->share, 12.5);
    EXPECT_FALSE(inpatient::visitFee(*r, QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"),
                                     QStringLiteral("Night Visit")));  // its only row is not current
    EXPECT_FALSE(inpatient::visitFee(*r, QStringLiteral("Consultant"), QStringLiteral("GENERAL"),
                                     QStringLiteral("St. Mary's"), QStringLiteral("First Visit")));
}

// What one workstation saves: a doctors' visits bill or a ward medicine issue
// by turns, for the two admitted patients.
inpatient::WardIssue workerIssue(int seed, int i)
{
    inpatient::WardIssue w;
    w.patient = (seed + i) % 2 ? 1002 : 1005;
    w.stay = docvisittest::stayOf(w.patient);
    w.episode = w.patient == 1002 ? 1 : 2;
    w.name = QStringLiteral("P%1").arg(w.patient);
    w.company = QStringLiteral("GENERAL");
    w.doctor = QStringLiteral("Dr Iyer");
    w.age = 46;
    w.ward = QStringLiteral("Ward A");
    w.userId = QStringLiteral("nurse%1").arg(seed);
    w.lines = {{1, QStringLiteral("Paracetamol"), 2.5, double(i % 3 + 1), QStringLiteral("B1"), QString()},
               {2, QStringLiteral("Saline"), 45.35, 1, QStringLiteral("S7"), QString()}};
    return w;
}

inpatient::DoctorVisitBill workerBill(int seed, int i)
{
    const int patient = (seed + i) % 2 ? 1005 : 1002;
    inpatient::DoctorVisitBill b =
        docvisittest::bill(patient, patient == 1002 ? 1 : 2, i % 2 == 0,
                           {raoFirstVisits(i % 4 + 1),
                            {QStringLiteral("Dr Iyer"), 0.5 * (seed % 3 + 1), QStringLiteral("First Visit"), 33.35,
                             QStringLiteral("Surgeon"), 12.125}});
    b.userId = QStringLiteral("clerk%1").arg(seed);
    return b;
}

// One workstation. Runs only as a child of the reliability test below. A
// failing workstation's bills are refused by the database after their
// first journal line; each such save must throw. A ward's workstation
// processes the in-patient bills of the two patients meanwhile (its save
// locks the stays as a discharge does), which must never deadlock with
// the bills.
TEST(DocVisitWorker, SavesBillsAndWardIssues)
{
    const QString cs = qEnvironmentVariable("CORVALENTA_DOCV_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the reliability test";
    const int count = qEnvironmentVariableIntValue("CORVALENTA_DOCV_WORKER_COUNT");
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_DOCV_WORKER_SEED");
    const bool failing = qEnvironmentVariableIsSet("CORVALENTA_DOCV_WORKER_FAILING");
    const bool ward = qEnvironmentVariableIsSet("CORVALENTA_DOCV_WORKER_WARD");
    db::D().configure(cs);
    for (int i = 0; i < count; ++i) {
        db::OpenScope r(db::D().R());
        if (ward) {
            const int patient = i % 2 ? 1005 : 1002;
            // Stamped at the tests' fixed moment, after the admissions and not
            // ahead of the save, whatever the workstation's clock says.
            const inpatient::DischargeMoment at{tst::fixedNow().date(), tst::fixedNow().time()};
            EXPECT_EQ(inpatient::stampDischarge(*r, patient, patient == 1002 ? 1 : 2, at, tst::fixedNow()).outcome,
                      inpatient::DischargeOutcome::Done);
        } else if (failing) {
            inpatient::DoctorVisitBill b = workerBill(seed, i);
            b.userId = QStringLiteral("failing");
            EXPECT_THROW(inpatient::saveDoctorVisit(*r, b, QDateTime::currentDateTime()), db::DbError);
        } else if ((seed + i) % 3 == 0) {
            inpatient::saveWardIssue(*r, workerIssue(seed, i), QDateTime::currentDateTime());
        } else {
            inpatient::saveDoctorVisit(*r, workerBill(seed, i), QDateTime::currentDateTime());
        }
    }
    db::D().R().disconnect();
}

TEST_P(DocVisitSave, WorkstationsSavingBillsAndWardIssuesTakeDistinctReceipts)
{
    iptest::item(QStringLiteral("Paracetamol"), 2.5, QStringLiteral("B1"), QDate(2027, 3, 31));
    iptest::item(QStringLiteral("Saline"), 45.35, QStringLiteral("S7"), QDate(2027, 6, 30));
    docvisittest::refuseDocVisitCreditLine(engine() == tst::Engine::PostgreSQL, QStringLiteral("failing"));
    const int workers = 6, each = 15;
    db::D().R().disconnect();
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w <= workers + 1; ++w) {  // then one that fails every save, and the ward's
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVALENTA_DOCV_WORKER_DB"), connectionString());
        env.insert(QStringLiteral("CORVALENTA_DOCV_WORKER_COUNT"), QString::number(each));
        env.insert(QStringLiteral("CORVALENTA_DOCV_WORKER_SEED"), QString::number(w));
        if (w == workers)
            env.insert(QStringLiteral("CORVALENTA_DOCV_WORKER_FAILING"), QStringLiteral("1"));
        if (w == workers + 1)
            env.insert(QStringLiteral("CORVALENTA_DOCV_WORKER_WARD"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DocVisitWorker.SavesBillsAndWardIssues")});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    int bills = 0, issues = 0;
    for (int w = 0; w < workers; ++w)
        for (int i = 0; i < each; ++i)
            ++((w + i) % 3 == 0 ? issues : bills);
    const int n = workers * each;

    // One receipt per document, gap-free from 10002, each balanced to the cent.
    EXPECT_EQ(rowsOf(QStringLiteral("select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) from LedgerM "
                                    "where Code in ('DOCVISIT', 'WMed')")),
              QStringList{QStringLiteral("%1|10002|%2").arg(n).arg(10001 + n)});
    EXPECT_EQ(count("select count(*) from (select ReceiptNo from LedgerM where Code in ('DOCVISIT', 'WMed') "
                    "group by ReceiptNo having count(*) <> 2 or count(distinct Code) <> 1 or "
                    "abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"),
              0);
    // Each bill whole: two journal lines, its header with their total, two lines.
    EXPECT_EQ(count("select count(distinct ReceiptNo) from LedgerM where Code = 'DOCVISIT'"), bills);
    EXPECT_EQ(count("select count(*) from DoctorVisitM"), bills);
    EXPECT_EQ(count("select count(*) from DoctorVisitM m where exists (select 1 from LedgerM l where l.Code = "
                    "'DOCVISIT' and l.ReceiptNo = m.ReceiptNo and l.DrCr = 'Dr' and abs(l.DrAmount - m.TotalAmount) < "
                    "0.001)"),
              bills);
    EXPECT_EQ(count("select count(*) from (select ReceiptNo from DoctorVisitD group by ReceiptNo having count(*) <> 2) x"),
              0);
    EXPECT_EQ(count("select count(*) from DoctorVisitD"), 2 * bills);
    EXPECT_EQ(count("select count(*) from PharmacyM"), issues);
    EXPECT_EQ(count("select count(distinct ReceiptNo) from LedgerM where Code = 'WMed'"), issues);
    // The failing workstation's bills left no row behind.
    EXPECT_EQ(count("select count(*) from LedgerM where UserID = 'failing'") +
                  count("select count(*) from DoctorVisitM where userid = 'failing'") +
                  count("select count(*) from DoctorVisitD where userid = 'failing'"),
              0);
}

// A workstation saving Dr Rao's two first visits for 1002. Runs only as a
// child of the test below; says when it starts the save and how it ended.
TEST(DocVisitWorker, SavesOneBillWhileADischargeIsUnderWay)
{
    const QString cs = qEnvironmentVariable("CORVALENTA_DOCV_DISCHARGE_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the discharge test";
    db::D().configure(cs);
    QString outcome;
    {
        db::OpenScope r(db::D().R());
        std::cout << "saving" << std::endl;
        try {
            const inpatient::DoctorVisitSaved s = inpatient::saveDoctorVisit(
                *r, docvisittest::bill(1002, 1, true, {raoFirstVisits(2)}), QDateTime::currentDateTime());
            outcome = QStringLiteral("saved %1").arg(s.receiptNo);
        } catch (const inpatient::DoctorVisitRefused& e) {
            outcome = QStringLiteral("refused ") + e.message();
        } catch (const std::exception& e) {
            outcome = QStringLiteral("failed ") + QString::fromUtf8(e.what());
        }
    }
    std::cout << "outcome: " << outcome.toStdString() << std::endl;
    db::D().R().disconnect();
}

// A bill saved while another workstation is discharging its patient (the
// discharge's tables locked, the stay closed, not yet committed) waits for
// the discharge and is then refused: no bill for a patient who has left.
TEST_P(DocVisitSave, BillSavedWhileItsPatientIsBeingDischargedWaitsAndIsRefused)
{
    db::Connection discharge(QStringLiteral("Discharge"));
    discharge.setDataSource(connectionString());
    discharge.open();
    auto tx = std::make_unique<db::SaveTransaction>(discharge, inpatient::inpatientLockTables());
    discharge.execute(QStringLiteral("update IPPatientD set Status = 'DISCHARGE' where Active = 'T' and RFIcode = 1002"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALENTA_DOCV_DISCHARGE_DB"), connectionString());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=DocVisitWorker.SavesOneBillWhileADischargeIsUnderWay")});
    QByteArray out;
    QDeadlineTimer deadline(60000);
    while (!out.contains("saving\n") && p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        out += p.readAll();
    }
    ASSERT_TRUE(out.contains("saving\n")) << out.toStdString();
    if (engine() == tst::Engine::PostgreSQL) {
        // Until the save waits for a lock, or has ended without waiting.
        const QString waiting = QStringLiteral("select count(*) from pg_locks where not granted");
        while (p.state() != QProcess::NotRunning && discharge.execute(waiting).number(0) == 0 &&
               !deadline.hasExpired())
            p.waitForFinished(20);
    } else {
        p.waitForFinished(300);  // SQLite: its write lock waits for the discharge's whatever the save locks
    }
    tx->commit();
    tx.reset();
    discharge.close();
    if (p.state() != QProcess::NotRunning) {
        ASSERT_TRUE(p.waitForFinished(60000));
    }
    out += p.readAll();
    EXPECT_TRUE(out.contains("outcome: refused " + registration::admissionChangedMessage().toUtf8()))
        << out.toStdString();
    EXPECT_EQ(billRows(), 0);
}

TEST_ON_BOTH_ENGINES(DocVisitSave);

}  // namespace
