// The physical connections under R and C: the SQLSTATE kept with every
// error, a lost connection connected afresh (within the operation when
// nothing of it can have written, else by the next one), and the settings
// every PostgreSQL session starts with.
#include "support/schemadb.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"

#include <functional>

using db::DbError;
using db::OpenScope;

namespace {

// Class 08 counts as a whole, but of 57P only 01, 02 and 03 do: 57P04 (the database was dropped)
// is in the table as not lost, so matching on "57P" alone would fail here.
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
    // The table above shows that HY000 by itself is no lost connection, so the answer here can
    // only come from the mark set on the error afterwards.
    DbError e(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("HY000"));
    e.setConnectionLost();
    EXPECT_TRUE(e.connectionLost());
}

class Sessions : public tst::DbTest {};

TEST_P(Sessions, ARefusedStatementKeepsItsSqlStateAndTheConnection)
{
    // The scope stands outside the try, so r is still held when lost() is asked at the end.
    OpenScope r(R());
    try {
        r->execute(QStringLiteral("select * from NoSuchTable where x = ?"), {1});
        FAIL() << "no error";
    } catch (const DbError& e) {
        // Any SQLSTATE has five characters, so both engines must deliver one; which one is checked
        // for PostgreSQL only, where 42P01 is an undefined table.
        EXPECT_EQ(e.sqlState().size(), 5) << e.sqlState().toStdString();
        if (engine() == tst::Engine::PostgreSQL) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        }
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_FALSE(r->lost());
}

// The server ends the session under R or C (as a restart does) while the
// workstation stands idle: the driver learns it only when it next speaks.
// An operation whose first statement meets the ended session, before
// anything of it could have written, runs on a fresh connection as if
// nothing had happened; one that has written already fails with the
// database's message, writes nothing twice, and the next operation
// connects afresh, its prepared statements made again.
TEST_P(Sessions, ALostConnectionIsConnectedAfreshWhereNothingOfTheOperationCouldHaveWritten)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server to lose";
    {
        // Both connections and all cases share this one table; each case empties it first.
        OpenScope r(R());
        r->execute(QStringLiteral("create table corv_lost (n integer)"));
    }
    using End = std::function<void()>;
    // Where a case calls end() among its statements is what it tests: statements before the call
    // reach the old session, the next one after it meets the loss.
    const struct {
        const char* operation;
        std::function<void(db::Connection&, const End&)> run;
        bool succeeds;
        QStringList rows;  // what the table holds afterwards
        const char* said = "";  // how a failure begins, when it says whether anything was saved
    } cases[] = {
        {"a read", [](db::Connection& c, const End& end) {
             end();
             c.execute(QStringLiteral("select count(*) from corv_lost where n > ?"), {0});
         }, true, {}},
        {"a select of fixed text, after a comment", [](db::Connection& c, const End& end) {
             end();
             // No parameter here, unlike the read above, and the first word stands in capitals
             // behind a block comment and a line comment.
             c.execute(QStringLiteral("/* kept */ -- fixed\n  SELECT 1"));
         }, true, {}},
        {"a save's transaction", [](db::Connection& c, const End& end) {
             end();
             db::SaveTransaction t(c, {QStringLiteral("corv_lost")});
             // The number is fetched before the insert is sent, being its argument. The table is
             // empty, so it is 1, the row expected afterwards.
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {db::nextNumber(c, QStringLiteral("corv_lost"), QStringLiteral("n"))});
             t.commit();
         }, true, {"1"}},
        {"a save that reads before its transaction", [](db::Connection& c, const End& end) {
             // This read went through on the old session, yet the save still succeeds: a read
             // before the transaction does not bar a fresh connection at its start. Outside a
             // transaction the same read does bar it, as the cases below show.
             c.execute(QStringLiteral("select count(*) from corv_lost"));
             end();
             db::SaveTransaction t(c, {QStringLiteral("corv_lost")});
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {db::nextNumber(c, QStringLiteral("corv_lost"), QStringLiteral("n"))});
             t.commit();
         }, true, {"1"}},
        {"a write outside a transaction", [](db::Connection& c, const End& end) {
             end();
             // The insert is the operation's first statement and never reached the ended session,
             // so it runs afresh and leaves exactly one 7.
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {7});
         }, true, {"7"}},
        {"a write outside a transaction after a read", [](db::Connection& c, const End& end) {
             c.execute(QStringLiteral("select count(*) from corv_lost"));
             end();
             // The same insert as in the case before; only the read ahead of it turns success into
             // failure, and no row may appear.
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {7});
         }, false, {}},
        {"a read after a write", [](db::Connection& c, const End& end) {
             // Outside a transaction this row is committed at once, so it outlives the session:
             // one 7 stays, though the operation fails at its next statement.
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {7});
             end();
             c.execute(QStringLiteral("select count(*) from corv_lost"));
         }, false, {"7"}},
        {"a read's second statement", [](db::Connection& c, const End& end) {
             c.execute(QStringLiteral("select count(*) from corv_lost"));
             end();
             c.execute(QStringLiteral("select count(*) from corv_lost where n > ?"), {0});
         }, false, {}},
        // The driver sends its own savepoint before each statement of a
        // transaction: the loss meets that first, in the driver's words.
        {"a transaction's statement after a write", [](db::Connection& c, const End& end) {
             db::SaveTransaction t(c, {QStringLiteral("corv_lost")});
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {db::nextNumber(c, QStringLiteral("corv_lost"), QStringLiteral("n"))});
             end();
             // The first insert was never committed, so the server drops it with the session. That
             // is why the message can say for certain that nothing was saved.
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {2});
             t.commit();
         }, false, {}, "The connection to the database was lost during the save, before it was committed: nothing of it was saved."},
        {"a transaction's read after a write", [](db::Connection& c, const End& end) {
             db::SaveTransaction t(c, {QStringLiteral("corv_lost")});
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {db::nextNumber(c, QStringLiteral("corv_lost"), QStringLiteral("n"))});
             end();
             // Even a read may not move to a fresh connection here: it would count without the row
             // this transaction has inserted, and the commit would then save nothing.
             c.execute(QStringLiteral("select count(*) from corv_lost"));
             t.commit();
         }, false, {}, "The connection to the database was lost during the save, before it was committed: nothing of it was saved."},
        {"a commit", [](db::Connection& c, const End& end) {
             db::SaveTransaction t(c, {QStringLiteral("corv_lost")});
             c.execute(QStringLiteral("insert into corv_lost values (?)"), {db::nextNumber(c, QStringLiteral("corv_lost"), QStringLiteral("n"))});
             end();
             // A client that loses the connection during a commit cannot tell whether the server
             // carried it out, so the message leaves it open. The test knows more: the session
             // ended before the commit was sent, so the table is empty.
             t.commit();
         }, false, {}, "The connection to the database was lost while the save was being committed: it is not known whether it was saved."},
    };
    for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(c->name().toStdString() + ": " + k.operation);
            // Names the server process behind c. The condition is true for the 1 passed in; it
            // gives the query a parameter, and the same text runs again on the new session after
            // the loss.
            const auto backend = [c] {
                OpenScope s(*c);
                return s->execute(QStringLiteral("select pg_backend_pid() where 1 = ?"), {1}).number(0);
            };
            tst::exec(QStringLiteral("delete from corv_lost"));
            // Asked before the case runs, so that there is a live session to end and its process
            // number is known.
            const double before = backend();
            // Ends the session from a connection of its own, so the terminating statement does not
            // run in the session it kills.
            const End end = [&] {
                db::Connection killer(QStringLiteral("R"));
                killer.setDataSource(connectionString());
                OpenScope k(killer);
                k->execute(QStringLiteral("select pg_terminate_backend(?)"), {int(before)});
            };
            try {
                // One scope spans the whole case, which makes its statements a single operation.
                // It is closed before the handler below runs, so the checks after the try find no
                // scope left open.
                OpenScope s(*c);
                k.run(*c, end);
                EXPECT_TRUE(k.succeeds) << "went through after its connection was lost";
            } catch (const DbError& e) {
                EXPECT_FALSE(k.succeeds) << e.description().toStdString();
                EXPECT_TRUE(e.connectionLost()) << e.sqlState().toStdString() << " " << e.description().toStdString();
                EXPECT_FALSE(e.description().isEmpty());
                EXPECT_TRUE(e.description().startsWith(QLatin1String(k.said))) << e.description().toStdString();
            }
            // This tells of the scopes, not of the server session: that one outlives them, as the
            // last check shows by finding the same process in two scopes.
            EXPECT_FALSE(c->isOpen());
            EXPECT_EQ(tst::rowsOf(QStringLiteral("select n from corv_lost order by n")), k.rows);
            const double after = backend();
            EXPECT_NE(after, before);
            EXPECT_EQ(backend(), after) << "the new connection is kept again";
        }
    }
}

TEST_P(Sessions, PostgreSqlSessionsWaitThirtySecondsForALockAndRunStatementsWithoutATimer)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite waits for a lock as its data source's Timeout says";
    {
        // Whatever the server's defaults.
        OpenScope r(R());
        // The name goes into the text below because ALTER DATABASE takes no parameter for it.
        const QString name = r->execute(QStringLiteral("select current_database()")).text(0);
        // Both defaults differ from what is expected below (5s against 0, 2s against 30s), so the
        // expected values can only come from what the session sets for itself.
        r->execute(QStringLiteral("alter database %1 set statement_timeout = '5s'").arg(name));
        r->execute(QStringLiteral("alter database %1 set lock_timeout = '2s'").arg(name));
    }
    // A database's settings reach only sessions begun after the change, so R has to give up the
    // one it used above.
    db::D().R().disconnect();
    for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
        SCOPED_TRACE(c->name().toStdString());
        OpenScope s(*c);
        // Zero means no limit on a statement's time.
        EXPECT_EQ(s->execute(QStringLiteral("show statement_timeout")).text(0), QStringLiteral("0"));
        EXPECT_EQ(s->execute(QStringLiteral("show lock_timeout")).text(0), QStringLiteral("30s"));
        // With this mode the server plans a prepared statement for the actual parameter values at
        // each run instead of settling on one generic plan.
        EXPECT_EQ(s->execute(QStringLiteral("show plan_cache_mode")).text(0), QStringLiteral("force_custom_plan"));
    }
}

// Runs every Sessions test once per engine; those about server sessions skip themselves on SQLite.
TEST_ON_BOTH_ENGINES(Sessions);

}  // namespace
