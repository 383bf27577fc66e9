// What an administrator's stored text may call on PostgreSQL, connected as
// the test cluster's superuser and as a plain role: of the functions that
// write outside the transaction or change the session, none (the WAL's
// logical messages, pg_trgm's set_limit, ...), nor the statistics of the
// users' tables; what every role may still call in the program's database
// is the allow list, and an extension made after the guard makes it weak
// until its statements are run again.
#include "pgguard_fixture.h"
#include "storedpaths_fixture.h"

#include "common/db/dataenv.h"
#include "guard/pgguard.h"
#include "guard/pgguardcalls.h"

#include <gtest/gtest.h>

namespace {

using tst::StoredPath;

class PgGuardCalls : public tst::PgGuardTest {
protected:
    // A statement on the test's database as its superuser, as an
    // administrator runs one; its first column.
    QStringList asSuperuser(const QString& sql)
    {
        db::Connection admin(QStringLiteral("admin"));
        admin.setDataSource(connectionString());
        db::OpenScope open(admin);
        return db::firstColumn(admin.execute(sql));
    }
    // The guard's statements once more, as `--guard-sql` prints them for
    // the workstations' role.
    void makeGuardAgain()
    {
        const QString caller = GetParam() == tst::As::PlainRole ? plain_->name()
                                                                : asSuperuser(QStringLiteral("select session_user")).value(0);
        db::Connection admin(QStringLiteral("admin"));
        admin.setDataSource(connectionString());
        db::OpenScope open(admin);
        for (const QString& statement : db::guard::setupStatements(caller, QStringLiteral("public"), tst::ProgramTables))
            db::guard::runSetupStatement(admin, statement);
        workstation().disconnect();  // a new physical connection learns the guard anew
    }
    QString run(StoredPath path, const QString& sql) { return tst::runStored(workstation(), path, sql); }
};

const StoredPath EveryPath[] = {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::Unchecked,
                                StoredPath::StatementLine, StoredPath::BedStatement};

// pg_trgm, which the program makes for its searches, brings set_limit, which
// every role may call: made after the guard, it makes the guard weak (stored
// texts are refused, and the message names it) until the guard's statements
// run again. Then every volatile function that every role may still call is
// on the allow list, and neither stored role may call any other, nor read
// the statistics of a table; the workstation's role calls them all.
TEST_P(PgGuardCalls, WhatEveryRoleMayStillCallIsTheAllowList)
{
    asSuperuser(QStringLiteral("create extension if not exists pg_trgm"));
    workstation().disconnect();
    {
        db::OpenScope w(workstation());
        const QString weak = db::guard::weakness(*w);
        EXPECT_TRUE(weak.contains(QStringLiteral("may call 1 function(s) that write outside the transaction, change "
                                                 "the session or read the statistics of the tables (set_limit(real))")))
            << weak.toStdString();
    }
    EXPECT_TRUE(run(StoredPath::Lookup, QStringLiteral("select 1")).startsWith(
        QStringLiteral("Stored queries and statements are not run on this database")));
    makeGuardAgain();
    {
        db::OpenScope w(workstation());
        EXPECT_EQ(db::guard::weakness(*w), QString());
    }
    QStringList allowed;
    for (const QString& f : db::guard::calls::allowedVolatile() + db::guard::calls::serversState())
        allowed << QLatin1Char('\'') + f + QLatin1Char('\'');
    const QString callable = QStringLiteral(
        "from pg_proc p where p.provolatile = 'v' and p.pronamespace <> 'corvalenta_guard'::regnamespace "
        "and p.prorettype not in ('trigger'::regtype, 'event_trigger'::regtype, 'language_handler'::regtype, "
        "'fdw_handler'::regtype, 'index_am_handler'::regtype, 'table_am_handler'::regtype, 'tsm_handler'::regtype) "
        "and not ('internal'::regtype::oid = any (p.proargtypes::oid[])) ");
    const QString offList = QStringLiteral(" and p.oid <> all (array(select to_regprocedure(t) from unnest(array[%1]) t "
                                           "where to_regprocedure(t) is not null)::oid[]) order by 1")
                                .arg(allowed.join(QStringLiteral(", ")));
    // Every role's, and each stored role's besides.
    EXPECT_EQ(asSuperuser(QStringLiteral("select p.oid::regprocedure::text ") + callable +
                          QStringLiteral("and has_function_privilege('public', p.oid, 'execute')") + offList),
              QStringList());
    for (const char* role : {"corvalenta_reader", "corvalenta_writer"})
        EXPECT_EQ(asSuperuser(QStringLiteral("select p.oid::regprocedure::text ") + callable +
                              QStringLiteral("and has_function_privilege('%1', p.oid, 'execute')").arg(QLatin1String(role)) +
                              offList),
                  QStringList())
            << role;
    // Of the statistics, only what the server says of its standbys.
    EXPECT_EQ(asSuperuser(QStringLiteral("select string_agg(p.proname, ', ' order by p.proname) from pg_proc p "
                                         "where p.proname like 'pg\\_stat\\_get\\_%' and "
                                         "(has_function_privilege('corvalenta_reader', p.oid, 'execute') or "
                                         "has_function_privilege('corvalenta_writer', p.oid, 'execute'))")),
              QStringList{QStringLiteral("pg_stat_get_wal_receiver, pg_stat_get_wal_senders")});
    // The workstation's own statements call them as before.
    db::OpenScope w(workstation());
    EXPECT_EQ(w->execute(QStringLiteral("select (not pg_is_in_recovery() and set_limit(0.3) > 0 "
                                        "and pg_stat_get_live_tuples('People'::regclass) >= 0)::int"))
                  .number(0),
              1);
}

// A fee query that would write half a gigabyte of logical messages into the
// server's WAL (which no rollback takes back), a statement line that would
// leave pg_trgm's threshold changed on the workstation's session, and a
// query of the statistics of the users' table: each is refused on every
// path, before any of it runs, and the session keeps its setting.
TEST_P(PgGuardCalls, NoStoredTextWritesTheWalChangesTheSessionOrReadsTheStatistics)
{
    asSuperuser(QStringLiteral("create extension if not exists pg_trgm"));
    makeGuardAgain();
    const struct {
        const char* text;
        const char* refused;
        bool query;  // a query: every path says why; a change: a query's path refuses it as such
    } cases[] = {
        {"select count(pg_logical_emit_message(false, 'x', repeat('x', 5000000))) from generate_series(1, 10)",
         "permission denied for function pg_logical_emit_message", true},
        {"select pg_logical_emit_message(true, 'x', '\\x00'::bytea)",
         "permission denied for function pg_logical_emit_message", true},
        {"update People set N = N where pg_logical_emit_message(false, 'x', 'y') is not null",
         "permission denied for function pg_logical_emit_message", false},
        {"select set_limit(0.05)", "permission denied for function set_limit", true},
        {"update People set N = N where set_limit(0.05) > 0", "permission denied for function set_limit", false},
        {"select n_live_tup from pg_stat_user_tables where relname = 'usermasterd'", "permission denied for function",
         true},
        {"select pg_relation_size('UserMasterD')", "permission denied for function pg_relation_size", true},
        {"select count(pg_advisory_unlock_all()) from People", "permission denied for function pg_advisory_unlock_all",
         true},
        // A read-only query takes no transaction id.
        {"select txid_current()", "permission denied for function txid_current", true},
        {"select pg_current_xact_id()::text", "permission denied for function pg_current_xact_id", true},
    };
    for (const auto& c : cases) {
        for (const StoredPath path : EveryPath) {
            const QString message = run(path, QString::fromLatin1(c.text));
            SCOPED_TRACE(std::string(c.text) + " on path " + std::to_string(int(path)) + ": " + message.toStdString());
            if (c.query || !tst::isQueryPath(path))
                EXPECT_TRUE(message.contains(QString::fromLatin1(c.refused)));
            else
                EXPECT_FALSE(message.isEmpty());
            db::OpenScope w(workstation());
            EXPECT_EQ(w->execute(QStringLiteral("select round(show_limit()::numeric, 2)")).number(0), 0.3);
        }
    }
}

// A table of a stored statement uses nothing of an extension (here
// pg_trgm's, as the program makes it): the extension could not be updated or
// dropped while it did.
TEST_P(PgGuardCalls, NoStoredTableUsesAnExtension)
{
    asSuperuser(QStringLiteral("create extension if not exists pg_trgm"));
    makeGuardAgain();
    EXPECT_EQ(run(StoredPath::StatementLine, QStringLiteral("create table TrgmWork (x text)")), QString());
    for (const char* text : {"create table TrgmDefault (x text default similarity('a', 'b')::text)",
                             "create index TrgmWorkX on TrgmWork using gin (x gin_trgm_ops)",
                             "alter table TrgmWork add column y real default word_similarity('a', 'b')"}) {
        const QString message = run(StoredPath::StatementLine, QString::fromLatin1(text));
        EXPECT_TRUE(message.contains(QStringLiteral("nor anything of an extension"))) << text << ": " << message.toStdString();
    }
    EXPECT_EQ(asSuperuser(QStringLiteral("select count(*) from pg_class where relname in ('trgmdefault', 'trgmworkx')")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(asSuperuser(QStringLiteral("select count(*) from pg_attribute where attrelid = 'trgmwork'::regclass "
                                         "and attname = 'y'")),
              QStringList{QStringLiteral("0")});
}

// An error of the text itself that names a schema, a function or a table
// that does not exist is the server's own word, not a missing guard; and so
// is one that names anything of the guard's schema, which no stored text
// may name.
TEST_P(PgGuardCalls, AnErrorOfTheTextItselfIsNotTakenForAMissingGuard)
{
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"select nosuch.f()", "does not exist"},
        {"select * from nosuch.t", "does not exist"},
        {"select corvalenta_guard.nosuch()", "permission denied for schema corvalenta_guard"},
    };
    for (const auto& c : cases) {
        const QString message = run(StoredPath::ReportQuery, QString::fromLatin1(c.text));
        EXPECT_FALSE(message.contains(QStringLiteral("--guard-sql"))) << c.text << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.said))) << c.text << ": " << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, PgGuardCalls, ::testing::Values(tst::As::Superuser, tst::As::PlainRole), tst::roleName);

}  // namespace
