// Many workstations saving pharmacy bills and out-patient receipts at the
// same moment, on both engines, and a workstation killed in the middle of
// a save: the receipt series stays unique and gap-free, every bill whole,
// and the issued quantities equal the quantities billed.
#include "mixedworkload_fixture.h"

#include "common/db/dataenv.h"
#include "registration/opreg_data.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <memory>

namespace {

registration::OPVisit workerVisit(int seed, int i)
{
    registration::OPVisit v;
    v.patient = 1002 + (seed + i) % 5;
    v.name = QStringLiteral("P%1").arg(v.patient);
    v.company = QStringLiteral("General");
    v.ward = QStringLiteral("OPD-A");
    v.doctor = QStringLiteral("Rao");
    v.regFee = ledger::Cents::of(10 + seed);
    v.consult = ledger::Cents::of(100.25);
    v.credit = i % 2 == 0;
    v.userId = QStringLiteral("clerk%1").arg(seed);
    return v;
}

// One workstation: every third document an out-patient receipt, the others
// pharmacy bills of three lines. Runs only as a child of the tests below.
TEST(PharmacyWorker, SavesBillsAndVisits)
{
    const QString cs = qEnvironmentVariable("CORVALENTA_PHA_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the reliability tests";
    const int count = qEnvironmentVariableIntValue("CORVALENTA_PHA_WORKER_COUNT");
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_PHA_WORKER_SEED");
    db::D().configure(cs);
    for (int i = 0; i < count; ++i) {
        db::OpenScope r(db::D().R());
        if ((seed + i) % 3 == 0)
            registration::saveOPVisit(*r, workerVisit(seed, i), QDateTime::currentDateTime());
        else
            billing::savePharmacyBill(*r, mixtest::pharmacyBill(seed, i), QDateTime::currentDateTime());
    }
    db::D().R().disconnect();
}

class PharmacyReliability : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        mixtest::seedPharmacyItems();
        phatest::item(mixtest::pharmacyItem(0), 1, QStringLiteral("B2"), QVariant(), 7);  // a second current row of item A
    }

    std::unique_ptr<QProcess> startWorker(int seed, int count)
    {
        return mixtest::startWorker(QStringLiteral("CORVALENTA_PHA_WORKER"),
                                    QStringLiteral("PharmacyWorker.SavesBillsAndVisits"), connectionString(), seed,
                                    count);
    }

    static double number(db::Connection& c, const QString& sql)
    {
        return c.execute(sql).number(0);
    }

    // What must hold whatever happened: whole bills, balanced receipts,
    // issues equal to what was billed. Returns the number of documents.
    int expectWholeDocuments()
    {
        db::OpenScope r(R());
        // Every receipt balances to the cent.
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Active = 'T' "
                                            "group by ReceiptNo having abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x")),
                  0);
        // A pharmacy receipt: three PHA lines, one header, three line rows.
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'PHA' "
                                            "group by ReceiptNo having count(*) <> 3) x")),
                  0);
        const double bills = number(*r, QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Code = 'PHA'"));
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from PharmacyM")), bills);
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from PharmacyM m where exists "
                                            "(select 1 from LedgerM l where l.Code = 'PHA' and l.ReceiptNo = m.ReceiptNo)")),
                  bills);
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from PharmacyD")), 3 * bills);
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from (select ReceiptNo from PharmacyD group by ReceiptNo "
                                            "having count(*) <> 3) x")),
                  0);
        // An out-patient receipt: four lines.
        EXPECT_EQ(number(*r, QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'OPREG' "
                                            "group by ReceiptNo having count(*) <> 4) x")),
                  0);
        // Each current row of an item rose by what was billed of it.
        db::Recordset rs = r->execute(QStringLiteral(
            "select i.Name, i.BatchNo, i.Issue, coalesce((select sum(qty) from PharmacyD d where d.itemname = i.Name), 0) "
            "from ItemsM i order by i.Name, i.BatchNo"));
        for (; !rs.eof(); rs.next()) {
            const double start = rs.textOr(1) == QLatin1String("B2") ? 7 : 100;
            EXPECT_NEAR(rs.number(2) - start, rs.number(3), 0.0001) << rs.textOr(0).toStdString();
        }
        // Receipt numbers: one per document, gap-free from 10002.
        rs = r->execute(QStringLiteral("select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) from LedgerM "
                                       "where Active = 'T'"));
        const int documents = int(rs.number(0));
        if (documents) {
            EXPECT_EQ(rs.number(1), 10002);
            EXPECT_EQ(rs.number(2), 10001 + documents);
        }
        return documents;
    }
};

TEST_P(PharmacyReliability, EightWorkstationsSavingAtOnceKeepTheSeriesAndTheStock)
{
    const int workers = 8, each = 30;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w)
        procs.push_back(startWorker(w, each));
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    EXPECT_EQ(expectWholeDocuments(), workers * each);
    db::OpenScope r(R());
    EXPECT_EQ(number(*r, QStringLiteral("select count(*) from PharmacyM")), 160);  // two in three documents
}

TEST_P(PharmacyReliability, AWorkstationKilledMidSaveLeavesNoHalfBill)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < 3; ++w)
        procs.push_back(startWorker(w, 100000));
    // Let them save for a while, then kill each without warning.
    QElapsedTimer t;
    t.start();
    for (auto& p : procs) {
        while (t.elapsed() < 60000) {
            QThread::msleep(50);
            db::OpenScope r(R());
            if (number(*r, QStringLiteral("select count(*) from PharmacyM")) >= 20 * (&p - &procs[0] + 1))
                break;
        }
        p->kill();  // SIGKILL
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    }
    EXPECT_GE(expectWholeDocuments(), 60);
}

TEST_ON_BOTH_ENGINES(PharmacyReliability);

}  // namespace
