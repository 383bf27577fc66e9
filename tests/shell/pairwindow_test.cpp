// The main window on a PostgreSQL primary and its standby named by their
// socket folders (Servername=PRIMARY,STANDBY;Port=5432, as the README's
// pair is), where nothing but the path tells the sockets of the two
// servers, and of two connections to one server, apart:
// - a login whose server stops answering (its backend stopped) is given up
//   within the connection time-out, in words; and a signal during such a
//   wait ends the program within seconds;
// - with the primary frozen and the standby answering, a signal during the
//   window's start ends the program within seconds, and nothing on the way
//   out waits for the frozen primary;
// - a lone standby's start shows no box of a failure: nothing is made or
//   prepared on a server that only reads, where every index stands;
// - the wait notice of a connection names the server it waits for, not
//   every server of the list.
#include "form1_fixture.h"
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/application.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/pgguard.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int NoticeAfter = 3;

std::mutex noticesMutex;
QStringList notices;
void noteNotice(const QString& line)
{
    std::lock_guard lock(noticesMutex);
    notices << line;
}

class WindowOnAPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        tst::createSchema();
        tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
                  {tst::digestOf(QStringLiteral("Su#pass1"))});
        db::D().R().disconnect();
        db::D().C().disconnect();
        registerForms();
        ui::script::begin();
    }
    void TearDown() override
    {
        for (const pid_t p : stopped_)
            ::kill(p, SIGCONT);
        ui::forms().unloadAll();
        Session::logout();
        ui::script::end();
        QCoreApplication::processEvents();
        pair_.stop();
    }

    // Stops `pid` as a frozen machine stops it; it goes on at the test's end.
    void freeze(pid_t pid)
    {
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        stopped_.push_back(pid);
    }
    static pid_t postmasterOf(const QString& dir)
    {
        QFile pidFile(dir + QStringLiteral("/data/postmaster.pid"));
        return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readLine().trimmed().toInt()) : 0;
    }
    // Sends `sig` to the program `after` from now, on a thread of its own.
    void signalAfter(std::chrono::milliseconds after, int sig = SIGTERM)
    {
        signaller_ = std::thread([this, after, sig] {
            std::this_thread::sleep_for(after);
            signalled_.start();
            ::kill(::getpid(), sig);
        });
    }
    // Runs the window's application from its start until the program
    // ends, or `limit` has passed (then it is ended, and false returned).
    bool runWindow(std::chrono::seconds limit, const std::function<void(shell::Form1*)>& once)
    {
        QTimer guard;
        guard.setSingleShot(true);
        bool ended = true;
        guard.callOnTimeout([&] {
            ended = false;
            for (const pid_t p : stopped_)
                ::kill(p, SIGCONT);
            ui::forms().unloadAll();
            QCoreApplication::exit(1);
        });
        guard.start(std::chrono::milliseconds(limit).count());
        if (once)
            QTimer::singleShot(0, qApp, [&] { once(ui::forms().access<shell::Form1>(QStringLiteral("Form1"))); });
        static_cast<ui::Application*>(qApp)->start(QStringLiteral("Form1"));
        took_ = signalled_.isValid() ? signalled_.elapsed() : -1;
        if (signaller_.joinable())
            signaller_.join();
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        return ended;
    }

    tst::StandbyPair pair_;
    std::vector<pid_t> stopped_;
    std::thread signaller_;
    QElapsedTimer signalled_;
    qint64 took_ = -1;  // from the signal to the program's end
};

TEST_F(WindowOnAPair, ALoginWhoseServerStopsAnsweringIsGivenUpWithinItsBound)
{
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(f, nullptr);
    f->show();
    pid_t backend = 0;
    {
        db::OpenScope r(db::D().R());
        backend = pid_t(r->execute(QStringLiteral("select pg_backend_pid()")).number(0));
    }
    freeze(backend);
    // Should the wait never end, the server answers again in a while, so
    // that the test ends and says so.
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::thread thaw([&] {
        std::unique_lock lock(mutex);
        if (!over.wait_for(lock, std::chrono::seconds(3 * db::ConnectionSeconds), [&] { return done; }))
            ::kill(backend, SIGCONT);
    });
    QElapsedTimer since;
    since.start();
    tst::typeLogin(f, QStringLiteral("su"), QStringLiteral("Su#pass1"));
    const qint64 took = since.elapsed();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    over.notify_all();
    thaw.join();
    // Given up at the connection time-out and the cancel's short grace.
    EXPECT_LT(took, (db::ConnectionSeconds + 5) * 1000);
    EXPECT_GE(took, db::ConnectionSeconds * 1000);
    EXPECT_TRUE(f->UserID->text().isEmpty());
}

TEST_F(WindowOnAPair, ASignalDuringALoginsWaitEndsTheProgramWithinSeconds)
{
    const bool ended = runWindow(std::chrono::seconds(3 * db::ConnectionSeconds), [this](shell::Form1* f) {
        pid_t backend = 0;
        {
            db::OpenScope r(db::D().R());
            backend = pid_t(r->execute(QStringLiteral("select pg_backend_pid()")).number(0));
        }
        freeze(backend);
        signalAfter(std::chrono::seconds(NoticeAfter + 1));
        tst::typeLogin(f, QStringLiteral("su"), QStringLiteral("Su#pass1"));
    });
    EXPECT_TRUE(ended);
    ASSERT_GE(took_, 0);
    EXPECT_LT(took_, 5000);
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
}

TEST_F(WindowOnAPair, ASignalDuringTheStartOnAFrozenPrimaryEndsItWithinSeconds)
{
    freeze(postmasterOf(pair_.primary));
    signalAfter(std::chrono::seconds(NoticeAfter + 1));
    testing::internal::CaptureStderr();
    const bool ended = runWindow(std::chrono::seconds(4 * db::ConnectionSeconds), nullptr);
    const QString terminal = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(ended);
    ASSERT_GE(took_, 0);
    EXPECT_LT(took_, 5000) << terminal.toStdString();
    // What the way out would have written is said in one line, unwritten.
    EXPECT_EQ(terminal.count(QStringLiteral("TERMINATING")), 1) << terminal.toStdString();
    EXPECT_EQ(ui::script::shown(), QStringList()) << "a box was shown";
}

TEST_F(WindowOnAPair, ALoneStandbysStartShowsNoFailure)
{
    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), pair_.primary, QStringLiteral("immediate")}));
    // The window's load runs its start as it is first reached.
    ui::script::clearShown();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(f, nullptr);
    f->show();
    QCoreApplication::processEvents();
    // Only what is true: the test's pair is reached as its superuser.
    EXPECT_EQ(ui::script::shown().join(QLatin1Char('\n')).toStdString(),
              db::guard::superuserWarning(QStringLiteral("postgres")).toStdString());
    EXPECT_TRUE(db::D().R().onStandby());
}

// libpq tries the listed servers in turn: with the first one frozen, the
// notice names that one, whose answer is awaited, and not the other.
TEST_F(WindowOnAPair, TheWaitNoticeNamesTheServerWaitedFor)
{
    freeze(postmasterOf(pair_.standby));
    db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1,%2;Port=5432;Username=postgres;"
                                     "Database=postgres;")
                          .arg(pair_.standby, pair_.primary));
    notices.clear();
    db::setWaitNotice(noteNotice);
    try {
        db::OpenScope r(db::D().R());
    } catch (const db::DbError&) {
    }
    db::setWaitNotice(nullptr);
    std::lock_guard lock(noticesMutex);
    EXPECT_EQ(notices.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Waiting for the database server %1: no connection yet after %2 seconds. The program "
                             "gives up after %3 seconds.")
                  .arg(tst::StandbyPair::serverOf(pair_.standby))
                  .arg(NoticeAfter)
                  .arg(db::ConnectionSeconds)
                  .toStdString());
}

// With the standby frozen the primary answers at once: the connection is
// made, and the pair's look at the standby that follows (bounded on its
// own) is said as no wait for a connection.
TEST_F(WindowOnAPair, AFrozenStandbyIsNoWaitForTheConnection)
{
    freeze(postmasterOf(pair_.standby));
    notices.clear();
    db::setWaitNotice(noteNotice);
    {
        db::OpenScope r(db::D().R());
        EXPECT_FALSE(r->onStandby());
    }
    db::setWaitNotice(nullptr);
    std::lock_guard lock(noticesMutex);
    EXPECT_EQ(notices.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
