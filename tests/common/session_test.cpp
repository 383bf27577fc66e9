// The physical connections under R and C: the SQLSTATE kept with every
// error, a lost connection let go so that the next operation connects
// afresh, and the settings every PostgreSQL session starts with.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"

using db::DbError;
using db::OpenScope;

namespace {

TEST(DbError, ConnectionStatesAreClass08AndTheServersShutdownStates)
{
    const struct {
        const char* state;
        bool lost;
    } cases[] = {{"08S01", true},  {"08001", true},  {"08006", true},  {"08003", true},  {"57P01", true},
                 {"57P02", true},  {"57P03", true},  {"57P04", false}, {"57014", false}, {"55P03", false},
                 {"40001", false}, {"42P01", false}, {"HY000", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(DbError::isConnectionState(QString::fromLatin1(c.state)), c.lost) << c.state;
        EXPECT_EQ(DbError(QStringLiteral("1"), QStringLiteral("x"), QString::fromLatin1(c.state)).connectionLost(), c.lost)
            << c.state;
    }
    DbError e(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("HY000"));
    e.setConnectionLost();
    EXPECT_TRUE(e.connectionLost());
}

class Sessions : public tst::DbTest {};

TEST_P(Sessions, ARefusedStatementKeepsItsSqlStateAndTheConnection)
{
    OpenScope r(R());
    try {
        r->execute(QStringLiteral("select * from NoSuchTable where x = ?"), {1});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState().size(), 5) << e.sqlState().toStdString();
        if (engine() == tst::Engine::PostgreSQL) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        }
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_FALSE(r->lost());
}

// The server ends the session under R or C (as a restart does): the
// operation that meets it fails with the database's message, and the next
// one connects afresh, its prepared statements made again.
TEST_P(Sessions, ALostConnectionIsLetGoAndTheNextOperationConnectsAfresh)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server to lose";
    for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
        SCOPED_TRACE(c->name().toStdString());
        const auto backend = [c] {
            OpenScope s(*c);
            return s->execute(QStringLiteral("select pg_backend_pid() where 1 = ?"), {1}).number(0);
        };
        const double before = backend();
        {
            db::Connection killer(QStringLiteral("R"));
            killer.setDataSource(connectionString());
            OpenScope k(killer);
            k->execute(QStringLiteral("select pg_terminate_backend(?)"), {int(before)});
        }
        try {
            OpenScope s(*c);
            s->execute(QStringLiteral("select pg_backend_pid() where 1 = ?"), {1});
            FAIL() << "ran on the ended session";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.sqlState().toStdString() << " " << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(c->isOpen());
        const double after = backend();
        EXPECT_NE(after, before);
        EXPECT_EQ(backend(), after) << "the new connection is kept again";
    }
}

TEST_P(Sessions, PostgreSqlSessionsWaitThirtySecondsForALockAndRunStatementsWithoutATimer)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite waits for a lock as its data source's Timeout says";
    {
        // Whatever the server's defaults.
        OpenScope r(R());
        const QString name = r->execute(QStringLiteral("select current_database()")).text(0);
        r->execute(QStringLiteral("alter database %1 set statement_timeout = '5s'").arg(name));
        r->execute(QStringLiteral("alter database %1 set lock_timeout = '2s'").arg(name));
    }
    db::D().R().disconnect();
    for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
        SCOPED_TRACE(c->name().toStdString());
        OpenScope s(*c);
        EXPECT_EQ(s->execute(QStringLiteral("show statement_timeout")).text(0), QStringLiteral("0"));
        EXPECT_EQ(s->execute(QStringLiteral("show lock_timeout")).text(0), QStringLiteral("30s"));
    }
}

TEST_ON_BOTH_ENGINES(Sessions);

}  // namespace
