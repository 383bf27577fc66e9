// A server that stops answering after the login (its machine frozen): a
// statement the windows' thread runs is said on the terminal after a few
// seconds, naming the server, and given up in words at the connection
// time-out, so that no window waits in silence, nor for ever; the click
// that asked is refused in those words, not as a right the user lacks.
#include "support/pgcluster.h"
#include "support/testdb.h"

#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/pair/servers.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>

#include <unistd.h>

namespace {

std::mutex saidMutex;
QStringList said;

void record(const QString& line)
{
    std::lock_guard lock(saidMutex);
    said << line;
}

QStringList saidSoFar()
{
    std::lock_guard lock(saidMutex);
    return said;
}

class FrozenAfterLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
        if (::geteuid() != 0)
            GTEST_SKIP() << "the server is started as root for the postgres user";
        // A server of the test's own: the one the other tests share must
        // not be frozen under them.
        const std::optional<QStringList> out = tst::clusterScript({QStringLiteral("start")});
        ASSERT_TRUE(out && out->size() == 1) << "the server did not start";
        dir_ = out->at(0);
        db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;"
                                         "Database=postgres;")
                              .arg(dir_));
        db::setWaitNotice(record);
    }
    void TearDown() override
    {
        db::setWaitNotice(nullptr);
        if (backend_ > 0)
            ::kill(backend_, SIGCONT);
        db::D().R().disconnect();
        if (!dir_.isEmpty())
            tst::clusterScript({QStringLiteral("stop"), dir_});
    }

    // The server process of the forms' connection stops answering, as on
    // a machine that froze: the connection stays, nothing comes back.
    void freeze(db::Connection& r)
    {
        backend_ = pid_t(r.execute(QStringLiteral("select pg_backend_pid()")).number(0));
        ASSERT_GT(backend_, 0);
        ASSERT_EQ(::kill(backend_, SIGSTOP), 0);
    }
    QString server() const { return db::serverName(dir_, QStringLiteral("5432")); }
    QString givenUp() const
    {
        return QStringLiteral("The database server %1 did not answer within %2 seconds, so the program stopped "
                              "waiting for it. Nothing of this was done, and nothing was saved.")
            .arg(server())
            .arg(db::ConnectionSeconds);
    }
    QString notice() const
    {
        return QStringLiteral("Waiting for the database server %1: no answer yet after 3 seconds to what a window "
                              "asked of it. The windows take no input meanwhile; the program gives up after %2 "
                              "seconds.")
            .arg(server())
            .arg(db::ConnectionSeconds);
    }

    QString dir_;
    pid_t backend_ = 0;
};

TEST_F(FrozenAfterLogin, AStatementIsSaidAfterSecondsAndGivenUpInWords)
{
    db::Connection& r = db::D().R();
    QElapsedTimer since;
    {
        db::OpenScope open(r);
        freeze(r);
        since.start();
        try {
            r.execute(QStringLiteral("select count(*) from pg_class"));
            ADD_FAILURE() << "the frozen server answered";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().startsWith(givenUp())) << e.description().toStdString();
        }
    }
    // Given up at the connection time-out, and a short grace for the
    // server to take the cancel.
    EXPECT_GE(since.elapsed(), db::ConnectionSeconds * 1000);
    EXPECT_LT(since.elapsed(), (db::ConnectionSeconds + 4) * 1000);
    EXPECT_EQ(saidSoFar(), QStringList{notice()});
    // Once the server answers again, the next click works.
    ::kill(backend_, SIGCONT);
    backend_ = 0;
    db::OpenScope next(r);
    EXPECT_EQ(r.execute(QStringLiteral("select 1")).number(0), 1);
}

TEST_F(FrozenAfterLogin, ARightThatCannotBeAskedIsRefusedInTheServersWords)
{
    Session::login(QStringLiteral("su"), {});
    db::Connection& r = db::D().R();
    db::OpenScope open(r);
    freeze(r);
    ui::script::begin();
    EXPECT_FALSE(ui::rightAssigned(QStringLiteral("Mail Box")));
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::shown()[0].startsWith(givenUp())) << ui::script::last().toStdString();
    ui::script::end();
}

}  // namespace
