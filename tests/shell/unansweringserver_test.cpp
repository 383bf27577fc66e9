// A PostgreSQL server that does not answer (its postmaster stopped, as a
// frozen machine stops it): `corvalenta --check` names it on the terminal
// within seconds, while it still waits, and gives up in words within the
// connection time-out. A server that is not running is said to the
// administrator at the terminal as what to look at, not as someone to tell.
#include "form1_fixture.h"
#include "support/pgcluster.h"
#include "support/schemadb.h"
#include "support/testdb.h"

#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/pair/servers.h"
#include "common/session.h"
#include "common/ui/application.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/startcheck.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// How soon the program says what it waits for, and when it gives up: the
// connection time-out.
constexpr int NoticeAfter = 3;
constexpr int ConnectionSeconds = 15;

class UnansweringServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
        if (::geteuid() != 0)
            GTEST_SKIP() << "the server is started as root for the postgres user";
        const std::optional<QStringList> out = tst::clusterScript({QStringLiteral("start")});
        ASSERT_TRUE(out && out->size() == 1) << "the server did not start";
        dir_ = out->at(0);
        QFile pidFile(dir_ + QStringLiteral("/data/postmaster.pid"));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        postmaster_ = pid_t(pidFile.readLine().trimmed().toInt());
        ASSERT_GT(postmaster_, 0);
        settings_ = home_.filePath(QStringLiteral("corvalenta.ini"));
        QFile f(settings_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[General]\nDataSourceName=\"Driver=PostgreSQL Unicode;Servername=%1;Port=5432;"
                               "Username=postgres;Database=postgres;\"\n")
                    .arg(dir_)
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    void TearDown() override
    {
        if (stopped_)
            ::kill(postmaster_, SIGCONT);
        if (!dir_.isEmpty())
            tst::clusterScript({QStringLiteral("stop"), dir_});
    }

    void startCheck(QProcess& p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings_);
        env.insert(QStringLiteral("HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PROGRAM), {QStringLiteral("--check")});
        p.waitForStarted();
    }
    QString server() const { return db::serverName(dir_, QStringLiteral("5432")); }

    QTemporaryDir home_;
    QString dir_, settings_;
    pid_t postmaster_ = 0;
    bool stopped_ = false;
};

TEST_F(UnansweringServer, ItIsNamedWithinSecondsAndGivenUpInWords)
{
    ASSERT_EQ(::kill(postmaster_, SIGSTOP), 0);
    stopped_ = true;
    QProcess p;
    QElapsedTimer since;
    since.start();
    startCheck(p);
    const QString waiting = QStringLiteral("Waiting for the database server %1: no connection yet after %2 seconds. The "
                                           "program gives up after %3 seconds.\n")
                                .arg(server())
                                .arg(NoticeAfter)
                                .arg(ConnectionSeconds);
    // Said on the terminal while the program still waits, well before it
    // gives up.
    QString err;
    const QDeadlineTimer notice(std::chrono::seconds(ConnectionSeconds / 2));
    while (!err.contains(waiting) && !notice.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        err += QString::fromLocal8Bit(p.readAllStandardError());
    }
    EXPECT_EQ(err, waiting);
    EXPECT_EQ(p.state(), QProcess::Running) << "it ended before it said what it waits for";
    // ... and given up within the connection time-out.
    ASSERT_TRUE(p.waitForFinished(int(ConnectionSeconds + 5) * 1000)) << "still waiting";
    EXPECT_LT(since.elapsed(), (ConnectionSeconds + 5) * 1000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), shell::NoDatabaseExit) << out.toStdString();
    EXPECT_TRUE(out.contains(shell::startwords::NotConnected)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("The database server %1 did not answer in time (a connection is given %2 "
                                            "seconds)")
                                 .arg(server())
                                 .arg(ConnectionSeconds)))
        << out.toStdString();
}

TEST_F(UnansweringServer, AServerNotRunningIsSaidAsWhatToLookAt)
{
    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), dir_}));
    QProcess p;
    startCheck(p);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), shell::NoDatabaseExit) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The database server %1 is not running, so it took no connection")
                                  .arg(server())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("if it goes on, look at the server and its log."))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("administrator"), Qt::CaseInsensitive)) << said.toStdString();
}

// The window started on a server that does not answer, and stopped by a
// signal while it waits (Ctrl-C, or kill of run.sh): once the start's wait
// has given up, the start goes no further, and the program ends without
// waiting for the server again on its way out; what the unload would show
// in a box goes to the terminal.
TEST_F(UnansweringServer, ASignalDuringTheStartsWaitEndsWithoutASecondWait)
{
    ASSERT_EQ(::kill(postmaster_, SIGSTOP), 0);
    stopped_ = true;
    db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;"
                                     "Database=postgres;")
                          .arg(dir_));
    registerForms();
    ui::script::begin();
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::seconds(NoticeAfter + 1));
        ::kill(::getpid(), SIGTERM);
    });
    QTimer guard;
    guard.setSingleShot(true);
    bool ended = true;
    guard.callOnTimeout([&] {
        ended = false;
        ui::forms().unloadAll();
        QCoreApplication::exit(1);
    });
    guard.start(3 * ConnectionSeconds * 1000);
    QElapsedTimer since;
    since.start();
    testing::internal::CaptureStderr();
    const int code = static_cast<ui::Application*>(qApp)->start(QStringLiteral("Form1"));
    const QString terminal = QString::fromStdString(testing::internal::GetCapturedStderr());
    const qint64 took = since.elapsed();
    signaller.join();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0);
    // The start's one wait, given up within the connection time-out, and no other.
    EXPECT_LT(took, (ConnectionSeconds + 5) * 1000);
    EXPECT_TRUE(terminal.contains(QStringLiteral("Database Not Available : TERMINATING"))) << terminal.toStdString();
    EXPECT_EQ(ui::script::shown(), QStringList()) << "a box was shown";
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
    ui::script::end();
    QCoreApplication::processEvents();
    db::D().R().disconnect();
    db::D().configure();
}

// The main window's poll of the quick messages (every 5 seconds, nobody's
// click) on a server that stops answering after the login: its wait is
// said on the terminal after 3 seconds, and so is its giving up.
TEST_F(UnansweringServer, TheMessagePollSaysWhenItGaveUp)
{
    db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;"
                                     "Database=postgres;")
                          .arg(dir_));
    tst::createSchema();
    tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(QStringLiteral("Su#pass1"))});
    registerForms();
    ui::script::begin();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(f, nullptr);
    f->show();
    tst::typeLogin(f, QStringLiteral("su"), QStringLiteral("Su#pass1"));
    ASSERT_EQ(f->UserID->text(), QStringLiteral("su"));
    pid_t backend = 0;
    {
        db::OpenScope r(db::D().R());
        backend = pid_t(r->execute(QStringLiteral("select pg_backend_pid()")).number(0));
    }
    ASSERT_GT(backend, 0);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    // As the program says what it waits for: on its terminal.
    db::setWaitNotice([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    testing::internal::CaptureStderr();
    // The next poll, its wait, and a little over its limit.
    QTest::qWait((5 + ConnectionSeconds + 3) * 1000);
    const QString terminal = QString::fromStdString(testing::internal::GetCapturedStderr());
    db::setWaitNotice(nullptr);
    ::kill(backend, SIGCONT);
    EXPECT_TRUE(terminal.contains(QStringLiteral("no answer yet after %1 seconds to what a window asked of it")
                                      .arg(NoticeAfter)))
        << terminal.toStdString();
    EXPECT_TRUE(terminal.contains(QStringLiteral("The quick messages were not read, and are asked for again in 5 "
                                                 "seconds: The database server %1 did not answer within %2 seconds")
                                      .arg(server())
                                      .arg(ConnectionSeconds)))
        << terminal.toStdString();
    ui::forms().unloadAll();
    Session::logout();
    ui::script::end();
    QCoreApplication::processEvents();
    db::D().R().disconnect();
    db::D().configure();
}

}  // namespace
