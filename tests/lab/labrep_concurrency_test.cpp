// Several workstations saving laboratory reports at once: every report gets
// its own number, with exactly one header and all of its result rows.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "lab/labrep_data.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

namespace {

// Four processes saving 25 reports of three rows each give 100 headers and 300 result rows. The
// workers and the checks run from the same executable, so both sides use these same numbers.
constexpr int Workers = 4;
constexpr int SavesEach = 25;
constexpr int ResultRows = 3;
// Set only for the child processes: it carries the data source and also marks the process as a
// worker. Without it, a plain run of the test program skips the worker test.
const char* const WorkerDb = "CORVALENTA_LAB_WORKER_DB";

// Receipt, patient number and name depend on the worker, so result rows filed under another
// worker's report number fail the join below. Worker 2 with i = 7 gives receipt 10002, patient
// 1002 and lab number 2-7.
lab::ReportEntry entry(int worker, int i)
{
    lab::ReportEntry e;
    e.receiptNo = QString::number(10000 + worker);
    e.rfCode = QString::number(1000 + worker);
    e.name = QStringLiteral("Worker %1").arg(worker);
    e.age = QStringLiteral("30");
    e.sex = QStringLiteral("M");
    e.labNo = QStringLiteral("%1-%2").arg(worker).arg(i);
    e.modIcode = QStringLiteral("0");
    for (int sl = 1; sl <= ResultRows; ++sl)
        e.rows.push_back({QString::number(sl), QStringLiteral("CBC"), QStringLiteral("T%1").arg(sl), QStringLiteral("v"), {}, {},
                          {}, QStringLiteral("T%1").arg(sl), {}, {}, QString::number(sl)});
    return e;
}

// One workstation: run by the test below as a process of its own.
TEST(LabReportWorker, SavesReports)
{
    const QString dataSource = qEnvironmentVariable(WorkerDb);
    if (dataSource.isEmpty())
        GTEST_SKIP() << "runs only as a worker of the concurrent-save test";
    db::D().configure(dataSource);
    tst::logIn(QStringLiteral("worker"), {});
    const int worker = qEnvironmentVariableIntValue("CORVALENTA_LAB_WORKER_NO");
    // The first save that throws ends this worker, and the parent sees it as a non-zero exit code.
    for (int i = 0; i < SavesEach; ++i)
        ASSERT_NO_THROW(lab::saveReport(entry(worker, i)));
    db::D().R().disconnect();
}

class ConcurrentReports : public tst::SchemaDbTest {};

TEST_P(ConcurrentReports, EverySaveTakesItsOwnNumber)
{
    db::D().R().disconnect();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= Workers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WorkerDb), connectionString());
        env.insert(QStringLiteral("CORVALENTA_LAB_WORKER_NO"), QString::number(w));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // start() does not wait, so the workers save side by side. Waiting inside this loop would
        // put their saves one after another.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LabReportWorker.SavesReports")});
        workers.push_back(std::move(p));
    }
    for (auto& p : workers) {
        // Up to four minutes for each worker. If one runs over, the test ends here and destroying
        // the QProcess objects kills those still running.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString out = QString::fromLocal8Bit(p->readAll());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        // A worker that skipped its test, or a filter that matched nothing, would also exit with
        // 0, so the output must show that one test passed.
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    }
    const int total = Workers * SavesEach;
    // The expected row is 100|100|1|100: as many different numbers as headers rules out
    // duplicates, and the range 1 to 100 then leaves no gap.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select count(*), count(distinct ICode), min(ICode), max(ICode) from LabReportM")),
              QStringList{QStringLiteral("%1|%1|1|%1").arg(total)});
    // Every number has its header's own result rows, all of them, and no other's.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select count(*) from (select d.ICode from LabReportD d join LabReportM m "
                                         "on m.ICode = d.ICode and m.Name = d.name and m.FRFICode = d.FRFICode "
                                         "and m.ReceiptNo = d.ReceiptNo group by d.ICode having count(*) = %1) x")
                              .arg(ResultRows)),
              QStringList{QString::number(total)});
    // The 100 groups of three above account for 300 rows, so a larger count means rows that belong
    // to no matching header.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from LabReportD")).toInt(), total * ResultRows);
    // Each worker's 25 lab numbers, each saved once.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(distinct LabNo) from LabReportM")).toInt(), total);
}

TEST_ON_BOTH_ENGINES(ConcurrentReports);

}  // namespace
