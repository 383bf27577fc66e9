// A database run as a PostgreSQL primary with a synchronous standby, both
// named in one data source: workstations saving mixed documents follow the
// standby's promotion without a restart, and no save reported as saved is
// lost; a workstation that finds only the standby refuses saves, naming it,
// until it is promoted; reports may read from the standby while the
// primary takes the saves.
#include "mixedworkload_fixture.h"
#include "support/pgcluster.h"
#include "support/printed.h"

#include "billing/pharmacybilling.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/pair/primarywatch.h"
#include "common/pair/servers.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "registration/opreg_data.h"
#include "reports/engine/engine_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using tst::clusterScript;
using tst::rowsOf;

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

registration::OPVisit workerVisit(int seed, int i)
{
    registration::OPVisit v;
    v.patient = 1002 + (seed + i) % 5;
    v.name = QStringLiteral("P%1").arg(v.patient);
    v.company = QStringLiteral("General");
    v.ward = QStringLiteral("OPD-A");
    v.doctor = QStringLiteral("Dr. Menon");
    v.regFee = ledger::Cents::of(10 + seed);
    v.consult = ledger::Cents::of(100.25);
    v.credit = i % 2 == 0;
    v.userId = QStringLiteral("clerk%1").arg(seed);
    return v;
}

// One workstation of the failover test: every third document an
// out-patient receipt, the others pharmacy bills, until the stop file
// appears (or two minutes pass). Each outcome is one line of its output
// file: the time, then "saved" and the receipt, "unknown" (the commit's
// outcome) or "failed" with the message. Runs only as a child of the test.
TEST(FailoverWorker, SavesUntilTold)
{
    const QString cs = qEnvironmentVariable("CORVALENTA_FAILOVER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the failover test";
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_FAILOVER_SEED");
    QFile out(qEnvironmentVariable("CORVALENTA_FAILOVER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::Append | QIODevice::Text));
    const QString stop = qEnvironmentVariable("CORVALENTA_FAILOVER_STOP");
    db::D().configure(cs);
    const qint64 until = nowMs() + 120000;
    for (int i = 0; !QFile::exists(stop) && nowMs() < until; ++i) {
        QString line;
        try {
            db::OpenScope r(db::D().R());
            const int receipt =
                (seed + i) % 3 == 0
                    ? registration::saveOPVisit(*r, workerVisit(seed, i), QDateTime::currentDateTime()).receiptNo
                    : billing::savePharmacyBill(*r, mixtest::pharmacyBill(seed, i), QDateTime::currentDateTime());
            line = QStringLiteral("saved %1").arg(receipt);
        } catch (const db::DbError& e) {
            const QString text = QString(e.description()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            line = (text.contains(QLatin1String("it is not known whether it was saved")) ? QStringLiteral("unknown ")
                                                                                           : QStringLiteral("failed ")) +
                   text;
        }
        out.write(QStringLiteral("%1 %2\n").arg(nowMs()).arg(line).toUtf8());
        out.flush();
        if (line.startsWith(QLatin1String("failed")) || line.startsWith(QLatin1String("unknown")))
            QThread::msleep(50);
    }
    db::D().R().disconnect();
}

// What a workstation's output file says.
struct WorkerLog {
    QList<QPair<qint64, int>> saved;  // when, and the receipt
    QStringList failures;
    int unknown = 0;
};

WorkerLog readLog(const QString& path)
{
    WorkerLog log;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return log;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() < 3)
            continue;
        if (words[1] == QLatin1String("saved"))
            log.saved.append({words[0].toLongLong(), words[2].toInt()});
        else if (words[1] == QLatin1String("unknown"))
            ++log.unknown;
        else
            log.failures << words.mid(2).join(QLatin1Char(' '));
    }
    return log;
}

// A primary with its synchronous standby, both of the test's own, and the
// program's connections on a data source that names the two in that order.
class Failover : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        primary_ = pair_.primary;
        standby_ = pair_.standby;
        dataSource_ = pair_.dataSource();
        Clock::set(tst::fixedNow());
        ui::script::begin();
        tst::createSchema();
        phatest::workedExample();
        mixtest::seedPharmacyItems();
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
        ui::forgetPlaces();
        ui::script::end();
        Clock::reset();
        Session::logout();
        InstallSettings::setValue(QStringLiteral("ReportServer"), QString());
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString());
        pair_.stop();
    }

    void script(const QStringList& args) { ASSERT_TRUE(clusterScript(args)) << args.join(' ').toStdString(); }
    // The primary lost as a machine is lost: no clean shutdown.
    void losePrimary() { script({QStringLiteral("halt"), primary_, QStringLiteral("immediate")}); }
    void promote() { script({QStringLiteral("promote"), standby_}); }

    static int savePharmacyBill()
    {
        db::OpenScope r(db::D().R());
        return billing::savePharmacyBill(*r, phatest::workedBill(false), phatest::savedAt());
    }

    static QString serverOf(const QString& dir) { return tst::StandbyPair::serverOf(dir); }

    tst::StandbyPair pair_;
    QString primary_, standby_, dataSource_;
};

// A workstation of its own, saving into the file w<seed> of `dir` until the
// file "stop" appears there.
std::unique_ptr<QProcess> startWorker(const QString& dataSource, const QTemporaryDir& dir, int seed)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALENTA_FAILOVER_DB"), dataSource);
    env.insert(QStringLiteral("CORVALENTA_FAILOVER_SEED"), QString::number(seed));
    env.insert(QStringLiteral("CORVALENTA_FAILOVER_OUT"), dir.filePath(QStringLiteral("w%1").arg(seed)));
    env.insert(QStringLiteral("CORVALENTA_FAILOVER_STOP"), dir.filePath(QStringLiteral("stop")));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FailoverWorker.SavesUntilTold")});
    return p;
}

TEST_F(Failover, FourWorkstationsFollowThePromotionAndLoseNoSavedDocument)
{
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    const int workers = 4;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w)
        procs.push_back(startWorker(dataSource_, dir, w));
    const auto logs = [&] {
        std::vector<WorkerLog> out;
        for (int w = 0; w < workers; ++w)
            out.push_back(readLog(dir.filePath(QStringLiteral("w%1").arg(w))));
        return out;
    };
    // Each returns true once every workstation has saved after `since`.
    const auto allSavedAfter = [&](qint64 since) {
        for (const WorkerLog& log : logs())
            if (std::none_of(log.saved.begin(), log.saved.end(), [&](const auto& s) { return s.first > since; }))
                return false;
        return true;
    };

    // Every workstation saves on the primary, and goes on saving while it is lost.
    const qint64 started = nowMs();
    while (!allSavedAfter(0) && nowMs() - started < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(allSavedAfter(0)) << "the workstations did not save on the primary";
    QThread::msleep(300);
    losePrimary();
    QThread::msleep(1000);
    promote();
    const qint64 promoted = nowMs();
    while (!allSavedAfter(promoted) && nowMs() - promoted < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(allSavedAfter(promoted)) << "a workstation did not save within 10 s of the promotion";
    QThread::msleep(500);

    QFile(stop).open(QIODevice::WriteOnly);
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    // Whatever each workstation reported as saved is on the new primary,
    // whole; the series has no gap and no receipt twice.
    db::OpenScope r(db::D().R());
    QSet<int> stored;
    for (db::Recordset rs = r->execute(QStringLiteral("select distinct ReceiptNo from LedgerM where Active = 'T'"));
         !rs.eof(); rs.next())
        stored.insert(int(rs.number(0)));
    int saved = 0, savedAfter = 0;
    QSet<int> reported;
    for (const WorkerLog& log : logs()) {
        for (const auto& [when, receipt] : log.saved) {
            EXPECT_TRUE(stored.contains(receipt)) << "receipt " << receipt << " reported saved is lost";
            EXPECT_FALSE(reported.contains(receipt)) << "receipt " << receipt << " reported twice";
            reported.insert(receipt);
            ++saved;
            savedAfter += when > promoted;
        }
        // A failure is the lost connection (in whatever words the driver
        // finds for it) or the standby's refusal; never two saves meeting
        // on one number.
        for (const QString& failure : log.failures)
            EXPECT_FALSE(failure.contains(QLatin1String("duplicate")) || failure.contains(QLatin1String("violates")))
                << failure.toStdString();
    }
    // This workstation's own connection, kept from before, found the new
    // primary at its first statement.
    EXPECT_EQ(r->server(), serverOf(standby_));
    EXPECT_FALSE(r->onStandby());
    EXPECT_GT(saved, 2 * workers);
    EXPECT_GE(savedAfter, workers);
    db::Recordset rs = r->execute(QStringLiteral(
        "select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) from LedgerM where Active = 'T'"));
    EXPECT_EQ(rs.number(1), 10002);
    EXPECT_EQ(rs.number(2), 10001 + rs.number(0)) << "a gap in the receipt series";
    // No half document: a pharmacy receipt is three journal lines, a header
    // and three line rows; an out-patient receipt four journal lines.
    const auto number = [&](const char* sql) { return r->execute(QString::fromLatin1(sql)).number(0); };
    EXPECT_EQ(number("select count(*) from (select ReceiptNo from LedgerM where Code = 'PHA' "
                     "group by ReceiptNo having count(*) <> 3 or abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"),
              0);
    const double bills = number("select count(distinct ReceiptNo) from LedgerM where Code = 'PHA'");
    EXPECT_EQ(number("select count(*) from PharmacyM"), bills);
    EXPECT_EQ(number("select count(*) from PharmacyD"), 3 * bills);
    EXPECT_EQ(number("select count(*) from (select ReceiptNo from LedgerM where Code = 'OPREG' "
                     "group by ReceiptNo having count(*) <> 4) x"),
              0);
}

// Started while the primary is down, the workstation reaches only the
// standby: it reads there, refuses the clerk's save with a message that
// names the standby, and saves once the standby is promoted.
TEST_F(Failover, AWorkstationOnTheStandbyRefusesSavesUntilItIsPromoted)
{
    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Pharmacy Billing")});
    losePrimary();
    db::D().R().disconnect();

    tst::PrintedDocuments printed;
    billing::PharmacyBilling* f = phatest::keyInOrsBill();
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao")) << "read from the standby";

    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1) << ui::script::shown().join('|').toStdString();
    EXPECT_TRUE(ui::script::last().contains(db::standbyRefusal(serverOf(standby_)))) << ui::script::last().toStdString();
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_TRUE(f->BSave->isEnabled());
    {
        db::OpenScope r(db::D().R());
        EXPECT_TRUE(r->onStandby());
        EXPECT_EQ(r->server(), serverOf(standby_));
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from PharmacyM")).number(0), 0);
    }

    // Promoted, the standby takes the same save at the next press, as the
    // first receipt of the series.
    promote();
    f->BSave->click();
    for (const QString& shown : ui::script::shown().mid(1))
        EXPECT_FALSE(shown.contains(QLatin1String("ERROR"))) << shown.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo from PharmacyM")), QStringList{"10002"});
    db::OpenScope r(db::D().R());
    EXPECT_FALSE(r->onStandby());
}

// A report over the bills on the report connection C.
QStringList billReport(QStringList* messages)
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
    sinks.message = [&](const QString& m) { *messages << m; };
    reports::ConnectionSql sql(db::D().C());
    reports::RunReportEngine({.definition = def, .reportName = QStringLiteral("Bills"), .outputPath = path,
                              .sql = sql, .state = state, .footer = footer, .spans = spans, .sinks = sinks});
    QStringList receipts;
    for (const QString& line : enginetest::fileLines(path)) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words[1].startsWith(QLatin1String("100")))
            receipts << words[1];
    }
    return receipts;
}

// With ReportServer=prefer-standby, C reads on the standby while R saves on
// the primary; a report's change statement is refused there with its message.
TEST_F(Failover, ReportsReadOnTheStandbyWhileSavesGoToThePrimary)
{
    InstallSettings::setValue(QStringLiteral("ReportServer"), QStringLiteral("prefer-standby"));
    db::D().configure(dataSource_);
    ASSERT_EQ(savePharmacyBill(), 10002);

    std::string failure;
    std::thread saver([&] {
        try {
            db::Connection c(QStringLiteral("R"));
            c.setDataSource(dataSource_);
            for (int i = 0; i < 5; ++i) {
                db::OpenScope o(c);
                billing::savePharmacyBill(*o, phatest::workedBill(false), phatest::savedAt());
            }
        } catch (const db::DbError& e) {
            failure = e.description().toStdString();
        }
    });
    QStringList messages;
    const QStringList during = billReport(&messages);
    saver.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(messages, QStringList{});
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during.first(), QStringLiteral("10002"));
    {
        db::OpenScope c(db::D().C());
        EXPECT_TRUE(c->onStandby());
        EXPECT_EQ(c->server(), serverOf(standby_));
        db::OpenScope r(db::D().R());
        EXPECT_FALSE(r->onStandby());
        EXPECT_EQ(r->server(), serverOf(primary_));
    }
    // Each save was applied on the standby before it was reported saved:
    // the next report shows all six.
    EXPECT_EQ(billReport(&messages),
              (QStringList{"10002", "10003", "10004", "10005", "10006", "10007"}));

    reports::ConnectionSql sql(db::D().C());
    sql.open();
    try {
        sql.execute(QStringLiteral("update PharmacyM set Name = 'changed'"));
        ADD_FAILURE() << "a change statement ran on the standby";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.description(), db::reportStandbyRefusal(serverOf(standby_)));
    }
    sql.close();
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) from PharmacyM where Name = 'changed'")), QStringList{"0"});
}

// The receipts a server holds, read there alone (a standby or not).
QList<int> receiptsOn(const QString& folder)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(db::primary::probeString(
        QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;Database=postgres;").arg(folder),
        {folder, QStringLiteral("5432")}));
    db::OpenScope o(c);
    QList<int> out;
    for (db::Recordset rs = o->execute(QStringLiteral("select distinct ReceiptNo from LedgerM order by 1")); !rs.eof(); rs.next())
        out << int(rs.number(0));
    return out;
}

// After a promotion the old primary is started again as a primary, the
// mistake the set-up warns of, while workstations save: every workstation,
// those started before and those started after, refuses every save with a
// message that names both servers, until the administrator stops the old
// one; then they save on the promoted server again. No receipt number is
// taken on both.
TEST_F(Failover, TwoWritableServersRefuseEverySaveUntilTheOldPrimaryIsStopped)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < 4; ++w)
        procs.push_back(startWorker(dataSource_, dir, w));
    const auto logs = [&] {
        std::vector<WorkerLog> out;
        for (int w : {0, 1, 2, 3, 10, 11})
            out.push_back(readLog(dir.filePath(QStringLiteral("w%1").arg(w))));
        return out;
    };
    const auto allSavedAfter = [&](qint64 since, size_t count) {
        const std::vector<WorkerLog> all = logs();
        for (size_t i = 0; i < count; ++i)
            if (std::none_of(all[i].saved.begin(), all[i].saved.end(), [&](const auto& s) { return s.first > since; }))
                return false;
        return true;
    };
    const auto waitUntil = [](const std::function<bool()>& done, int ms) {
        for (const qint64 start = nowMs(); !done() && nowMs() - start < ms;)
            QThread::msleep(50);
        return done();
    };
    ASSERT_TRUE(waitUntil([&] { return allSavedAfter(0, 4); }, 60000)) << "the workstations did not save on the primary";
    losePrimary();
    promote();
    const qint64 promoted = nowMs();
    ASSERT_TRUE(waitUntil([&] { return allSavedAfter(promoted, 4); }, 20000)) << "no save on the promoted server";

    // The old primary comes back as a primary, first in every workstation's list.
    script({QStringLiteral("resume"), primary_});
    const QList<int> onOldPrimary = receiptsOn(primary_);
    for (int w : {10, 11})
        procs.push_back(startWorker(dataSource_, dir, w));
    // The workstations already running see it at their watch's next look.
    QThread::msleep(1000 * (db::primary::LookInterval.count() + db::primary::ProbeSeconds));
    const qint64 refusing = nowMs();
    QThread::msleep(3000);
    for (const WorkerLog& log : logs()) {
        for (const auto& [when, receipt] : log.saved)
            EXPECT_LT(when, refusing) << "receipt " << receipt << " saved while two servers accept saves";
        EXPECT_TRUE(std::any_of(log.failures.begin(), log.failures.end(), [](const QString& failure) {
            return failure.contains(QLatin1String("Two database servers accept saves"));
        })) << "a workstation did not refuse";
    }
    {
        db::Connection late(QStringLiteral("R"));
        late.setDataSource(dataSource_);
        db::OpenScope o(late);
        EXPECT_EQ(late.server(), serverOf(primary_)) << "a workstation started now reaches the old primary first";
        const QString why = late.writeRefusal();
        EXPECT_TRUE(why.contains(serverOf(primary_)) && why.contains(serverOf(standby_))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("stop %1").arg(serverOf(primary_)))) << "names the one to stop: " << why.toStdString();
    }
    EXPECT_EQ(receiptsOn(primary_), onOldPrimary) << "the old primary took a number";

    // The administrator stops the old primary: saves go on, on the promoted server.
    script({QStringLiteral("halt"), primary_, QStringLiteral("fast")});
    const qint64 stopped = nowMs();
    EXPECT_TRUE(waitUntil([&] { return allSavedAfter(stopped, 6); }, 30000)) << "a workstation did not save again: " << [&] {
        QStringList last;
        for (int w : {0, 1, 2, 3, 10, 11}) {
            QFile f(dir.filePath(QStringLiteral("w%1").arg(w)));
            f.open(QIODevice::ReadOnly);
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            last << QStringLiteral("w%1 (halted at %2): ").arg(w).arg(stopped) + lines.mid(std::max<qsizetype>(0, lines.size() - 2)).join(QStringLiteral(" | ")).left(300);
        }
        return last.join(QStringLiteral("\n")).toStdString();
    }();
    QFile(dir.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QSet<int> reported;
    for (const WorkerLog& log : logs())
        for (const auto& [when, receipt] : log.saved) {
            EXPECT_FALSE(reported.contains(receipt)) << "receipt " << receipt << " reported twice";
            reported.insert(receipt);
        }
    const QList<int> onPromoted = receiptsOn(standby_);
    for (int receipt : reported)
        EXPECT_TRUE(onPromoted.contains(receipt)) << "receipt " << receipt << " reported saved is not on the promoted server";
}

// The synchronous standby is lost: a save waits StandbyWaitLimit for its
// confirmation, is kept on the primary, and the clerk is told so once; the
// form counts it saved, so pressing Save again makes no second bill.
TEST_F(Failover, ASaveNoStandbyConfirmsIsKeptAndSaysSo)
{
    InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QStringLiteral("2"));
    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Pharmacy Billing")});
    script({QStringLiteral("halt"), standby_, QStringLiteral("immediate")});

    tst::PrintedDocuments printed;
    billing::PharmacyBilling* f = phatest::keyInOrsBill();

    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1) << ui::script::shown().join('|').toStdString();
    const QString said = ui::script::last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The save (Receipt No 10002) is stored")) && said.contains(serverOf(primary_)) &&
                said.contains(QLatin1String("no standby confirmed it within 2 seconds")) &&
                said.contains(QLatin1String("Do not save it again")))
        << said.toStdString();
    EXPECT_FALSE(f->BSave->isEnabled()) << "saved: one press, one receipt";
    EXPECT_EQ(printed.calls().size(), 1);
    f->BSave->click();
    EXPECT_EQ(ui::script::shown().size(), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo from PharmacyM")), QStringList{"10002"});

    // Back, the standby catches up and confirms again: no more waiting.
    script({QStringLiteral("resume"), standby_});
    for (const qint64 start = nowMs(); !receiptsOn(standby_).contains(10002) && nowMs() - start < 20000;)
        QThread::msleep(100);
    EXPECT_TRUE(receiptsOn(standby_).contains(10002));
}

}  // namespace
