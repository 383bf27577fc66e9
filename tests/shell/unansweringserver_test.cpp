// A PostgreSQL server that does not answer (its postmaster stopped, as a
// frozen machine stops it): `corvalenta --check` names it on the terminal
// within seconds, while it still waits, and gives up in words within the
// connection time-out. A server that is not running is said to the
// administrator at the terminal as what to look at, not as someone to tell.
#include "support/pgcluster.h"
#include "support/testdb.h"

#include "common/pair/servers.h"
#include "shell/startcheck.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
