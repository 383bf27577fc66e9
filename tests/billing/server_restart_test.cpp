// A workstation across a restart of its PostgreSQL server, and the saves
// that meet a lost connection or a lock: a workstation left idle saves,
// reports and searches at the first try afterwards, the save in flight
// fails with its message, leaves nothing half-written and takes no number,
// the receipt series keeps no gap, and a commit whose outcome is unknown
// says so and names the receipt to look up.
#include "pharmacybilling_fixture.h"
#include "support/pgcluster.h"
#include "support/printed.h"

#include "billing/pharmacybilling.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "ledger/receiptseries.h"
#include "registration/psearch_data.h"
#include "reports/engine/engine_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include <unistd.h>

using tst::clusterScript;
using tst::exec;
using tst::rowsOf;

namespace {

int savePharmacyBill()
{
    db::OpenScope r(db::D().R());
    return billing::savePharmacyBill(*r, phatest::workedBill(false), phatest::savedAt());
}

// The patients named like "Anita", looked up on R as the search does.
QStringList searchAnita()
{
    registration::PatientFilter f;
    f.byRange = false;
    f.byName = true;
    f.name = QStringLiteral("Anita");
    db::OpenScope r(db::D().R());
    QStringList names;
    for (const registration::FoundPatient& p : registration::searchPatients(*r, f, tst::fixedNow().date()).patients)
        names << p.icode + QLatin1Char(' ') + p.name;
    return names;
}

// A report over the bills, run on the report writer's connection C: the
// messages of the run and the receipt numbers in its file.
struct ReportRun {
    QStringList messages;
    QStringList receipts;
};

ReportRun runBillReport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.prn"));
    reports::ReportDefinition def;
    def.Q1 = QStringLiteral("select ReceiptNo as \"Receipt\", Name as \"Name\" from PharmacyM order by ReceiptNo");
    enginetest::setColumns(def, {{QStringLiteral("Receipt")}, {QStringLiteral("Name")}});
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    reports::EngineSinks sinks;
    ReportRun run;
    sinks.message = [&](const QString& m) { run.messages << m; };
    reports::ConnectionSql sql(db::D().C());
    reports::RunReportEngine({.definition = def, .reportName = QStringLiteral("Bills"), .outputPath = path,
                              .sql = sql, .state = state, .footer = footer, .spans = spans, .sinks = sinks});
    EXPECT_FALSE(db::D().C().isOpen()) << "closed at the end of the run";
    for (const QString& line : enginetest::fileLines(path)) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words[1].startsWith(QLatin1String("1000")))
            run.receipts << words[1];
    }
    return run;
}

// What must hold whatever failed: every bill whole (three journal lines,
// one header, two line rows) and the receipts gap-free from 10002.
void expectWholeBills(int count)
{
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, count(*) from LedgerM where Code = 'PHA' group by ReceiptNo "
                                    "having count(*) <> 3")),
              QStringList{});
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, count(*) from PharmacyD group by ReceiptNo having count(*) <> 2")),
              QStringList{});
    QStringList receipts;
    for (int n = 0; n < count; ++n)
        receipts << QString::number(10002 + n);
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo from PharmacyM order by ReceiptNo")), receipts);
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ReceiptNo from LedgerM where Code = 'PHA' order by ReceiptNo")),
              receipts);
}

// How the server goes away: restarted fast (sessions told to end) or
// immediately (no clean shutdown), or halted for a while and started again.
enum class Outage { RestartFast, RestartImmediate, HaltAndResume };

const char* nameOf(Outage o)
{
    switch (o) {
    case Outage::RestartFast:
        return "RestartFast";
    case Outage::RestartImmediate:
        return "RestartImmediate";
    case Outage::HaltAndResume:
        break;
    }
    return "HaltAndResume";
}

void PrintTo(Outage o, std::ostream* os) { *os << nameOf(o); }

// A cluster of the test's own, which it restarts as an administrator would;
// the program's connections point at its postgres database.
class ServerRestart : public ::testing::TestWithParam<Outage> {
protected:
    void SetUp() override
    {
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
        if (geteuid() != 0)
            GTEST_SKIP() << "a cluster of the test's own is started as root for the postgres user";
        const std::optional<QStringList> dir = clusterScript({QStringLiteral("start")});
        ASSERT_TRUE(dir && dir->size() == 1) << "the test cluster did not start";
        dir_ = dir->first();
        db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;"
                                         "Database=postgres;")
                              .arg(dir_));
        tst::createSchema();
        phatest::workedExample();
    }
    void TearDown() override
    {
        db::D().R().disconnect();
        db::D().C().disconnect();
        if (!dir_.isEmpty())
            clusterScript({QStringLiteral("stop"), dir_});
    }

    // The server goes and comes back as the test's parameter says.
    void outage()
    {
        if (GetParam() == Outage::HaltAndResume) {
            script(QStringLiteral("halt"));
            script(QStringLiteral("resume"));
        } else {
            script(QStringLiteral("restart"), GetParam() == Outage::RestartFast ? QStringLiteral("fast")
                                                                                 : QStringLiteral("immediate"));
        }
    }

    void script(const QString& command, const QString& mode = {})
    {
        QStringList args{command, dir_};
        if (!mode.isEmpty())
            args << mode;
        ASSERT_TRUE(clusterScript(args)) << command.toStdString() << " failed";
    }

    QString dir_;
};

TEST_P(ServerRestart, AnIdleWorkstationSavesReportsAndSearchesAtTheFirstTry)
{
    // R and C each keep a physical connection from before the outage, and
    // the workstation stands idle while it lasts.
    ASSERT_EQ(savePharmacyBill(), 10002);
    ASSERT_EQ(runBillReport().receipts, QStringList{"10002"});
    ASSERT_EQ(searchAnita(), QStringList{"1002 Anita Rao"});
    outage();

    // The first operation on each connection meets the dead session before
    // anything of it has reached the server: it runs again on a new one.
    EXPECT_EQ(savePharmacyBill(), 10003);
    EXPECT_EQ(searchAnita(), QStringList{"1002 Anita Rao"});
    const ReportRun report = runBillReport();
    EXPECT_EQ(report.messages, QStringList{});
    EXPECT_EQ(report.receipts, (QStringList{"10002", "10003"}));
    expectWholeBills(2);

    // While the server is down, a save fails with the database's message,
    // and the one after it is back works.
    if (GetParam() == Outage::HaltAndResume) {
        script(QStringLiteral("halt"));
        try {
            savePharmacyBill();
            ADD_FAILURE() << "saved with no server";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.sqlState().toStdString() << " " << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(db::D().R().isOpen());
        EXPECT_FALSE(runBillReport().messages.isEmpty());
        script(QStringLiteral("resume"));
        EXPECT_EQ(savePharmacyBill(), 10004);
        expectWholeBills(3);
    }
}

// Another workstation's save is in flight when the server goes: it has
// taken its number and written, and the server ends it before its commit.
// It fails with the database's message and is not run again; nothing of it
// stays, and the next save takes the number it had taken.
TEST_P(ServerRestart, ASaveInFlightFailsCleanlyAndTakesNoNumber)
{
    ASSERT_EQ(savePharmacyBill(), 10002);
    // The bill's header waits on the server as it is written.
    tst::exec(QStringLiteral("create function corv_slow() returns trigger language plpgsql as "
                             "'begin perform pg_sleep(120); return new; end'"));
    tst::exec(QStringLiteral("create trigger corv_slow before insert on PharmacyM for each row "
                             "execute function corv_slow()"));

    std::atomic<bool> done{false};
    std::string failure;
    bool lost = false;
    int saved = 0;
    std::thread other([&] {
        try {
            db::Connection c(QStringLiteral("other"));
            c.setDataSource(db::D().dataSource());
            db::OpenScope o(c);
            saved = billing::savePharmacyBill(*o, phatest::workedBill(false), phatest::savedAt());
        } catch (const db::DbError& e) {
            failure = e.description().toStdString();
            lost = e.connectionLost();
        }
        done = true;
    });
    // Until the save waits inside its insert.
    while (!done && tst::scalar(QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'PgSleep' "
                                                "and datname = current_database()"))
                            .toInt() == 0)
        std::this_thread::yield();
    outage();
    other.join();
    EXPECT_EQ(saved, 0) << "saved across the outage";
    EXPECT_TRUE(lost) << failure;
    EXPECT_FALSE(failure.empty());

    expectWholeBills(1);
    tst::exec(QStringLiteral("drop trigger corv_slow on PharmacyM"));
    EXPECT_EQ(savePharmacyBill(), 10003);
    expectWholeBills(2);
}

INSTANTIATE_TEST_SUITE_P(Outages, ServerRestart,
                         ::testing::Values(Outage::RestartFast, Outage::RestartImmediate, Outage::HaltAndResume),
                         [](const ::testing::TestParamInfo<Outage>& info) { return std::string(nameOf(info.param)); });

// A connection lost while the commit runs: the server may or may not have
// committed, so the save is reported as unknown, with its receipt number.
// A trigger deferred to the commit ends the session then.
class CommitLost : public tst::DbTestBase {
protected:
    void SetUp() override
    {
        startDatabase(tst::Engine::PostgreSQL);
        if (IsSkipped())
            return;
        tst::createSchema();
        phatest::workedExample();
        exec(QStringLiteral("create function corv_end_session() returns trigger language plpgsql as "
                            "'begin perform pg_terminate_backend(pg_backend_pid()); return null; end'"));
        exec(QStringLiteral("create constraint trigger corv_end_at_commit after insert on PharmacyM "
                            "deferrable initially deferred for each row execute function corv_end_session()"));
    }
    void TearDown() override
    {
        Session::logout();
        tst::DbTestBase::TearDown();
    }
    static void letCommitsThrough() { exec(QStringLiteral("drop trigger corv_end_at_commit on PharmacyM")); }
};

TEST_F(CommitLost, TheSaveSaysItsOutcomeIsUnknownAndNamesItsReceipt)
{
    try {
        savePharmacyBill();
        FAIL() << "the commit went through";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost());
        EXPECT_TRUE(e.description().startsWith(
            QStringLiteral("The connection to the database was lost while the save was being committed: it is not "
                           "known whether it was saved. Look up Receipt No 10002 before saving again.\n")))
            << e.description().toStdString();
    }
    EXPECT_FALSE(db::D().R().isOpen());
    // Here the server rolled it back; the clerk looks, finds nothing, saves again.
    letCommitsThrough();
    expectWholeBills(0);
    EXPECT_EQ(savePharmacyBill(), 10002);
    expectWholeBills(1);
}

TEST_F(CommitLost, TheFormShowsTheUnknownOutcomeAndKeepsTheBill)
{
    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Pharmacy Billing")});
    tst::PrintedDocuments printed;
    billing::PharmacyBilling* f = phatest::keyInOrsBill();

    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1) << ui::script::shown().join('|').toStdString();
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: ")));
    EXPECT_TRUE(ui::script::last().contains(
        QStringLiteral("\nThe connection to the database was lost while the save was being committed: it is not known "
                       "whether it was saved. Look up Receipt No 10002 before saving again.\n")))
        << ui::script::last().toStdString();
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
}

// A save that waits for a lock another workstation holds gives up with the
// database's message once the lock wait passes (PostgreSQL's lock_timeout,
// the SQLite data source's Timeout; shortened here for the test), and the
// next save works.
class LockWait : public phatest::WorkedExampleTest {};

TEST_P(LockWait, ASaveBehindAnotherWorkstationsLockFailsWithItsMessage)
{
    // Another workstation, in the middle of a save of its own.
    db::Connection other(QStringLiteral("R"));
    other.setDataSource(connectionString());
    {
        db::OpenScope o(other);
        db::SaveTransaction holding(other, {ledger::ReceiptSeries::table()});

        if (engine() == tst::Engine::PostgreSQL)
            exec(QStringLiteral("set lock_timeout = '1s'"));
        else
            db::D().configure(QString(connectionString()).replace(QStringLiteral("Timeout=30000"),
                                                                  QStringLiteral("Timeout=1000")));
        QElapsedTimer waited;
        waited.start();
        try {
            savePharmacyBill();
            FAIL() << "saved behind the lock";
        } catch (const db::DbError& e) {
            EXPECT_GE(waited.elapsed(), 900);
            EXPECT_FALSE(e.connectionLost());
            EXPECT_TRUE(e.description().contains(engine() == tst::Engine::PostgreSQL ? QStringLiteral("lock timeout")
                                                                                       : QStringLiteral("locked")))
                << e.description().toStdString();
        }
    }
    expectWholeBills(0);
    EXPECT_EQ(savePharmacyBill(), 10002);
    expectWholeBills(1);
}

TEST_ON_BOTH_ENGINES(LockWait);

}  // namespace
