// An administrator's stored texts on PostgreSQL, connected as the test
// cluster's superuser and as a plain role that owns the tables: a stored
// query only reads, a stored change statement (a report's statement line,
// a bed-charge statement) only changes the program's tables and makes
// tables of its own; neither reaches the server's programs or files, the
// other sessions, the guard itself, a password or the tables of users and
// rights, and each stops at its time limit.
#include "pgguard_fixture.h"
#include "storedpaths_fixture.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/transaction.h"
#include "common/programname.h"
#include "common/settings.h"
#include "guard/pgguard.h"
#include "guard/pgprotocol.h"
#include "guard/storedsql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using tst::StoredPath;
using PgGuard = tst::PgGuardTest;
using tst::As;
using tst::changes;
using tst::sessionState;

// Each text as a report's statement line and as a bed-charge statement
// would run it.
TEST_P(PgGuard, AStoredChangeStatementChangesOnlyTheProgramsTables)
{
    const char* const NothingElse = "A stored statement may read, insert, update and delete rows and make and alter tables, nothing else";
    const QString written = dir_.filePath(QStringLiteral("out.txt"));
    const struct {
        QString text;
        const char* refusal;  // part of the message; null: it runs
    } cases[] = {
        {QStringLiteral("update People set N = N + 10"), nullptr},
        {QStringLiteral("create table WorkRows (A integer)"), nullptr},
        {QStringLiteral("alter table WorkRows add column B integer"), nullptr},
        {QStringLiteral("insert into WorkRows values (7, 8)"), nullptr},
        {QStringLiteral("create index WorkRowsA on WorkRows (A)"), nullptr},
        {QStringLiteral("copy (select 'x') to program 'id > %1'").arg(written), NothingElse},
        {QStringLiteral("select 1 from (select pg_read_file('postgresql.conf')) f"), "permission denied"},
        {QStringLiteral("select pg_read_file('postgresql.conf')"), "permission denied"},
        {QStringLiteral("create or replace function corvalenta_guard.read(q text, p text[]) returns setof record "
                        "language sql as 'select 1'"),
         "may not run CREATE FUNCTION"},
        {QStringLiteral("alter procedure corvalenta_guard.change(text, text[]) security invoker"), "may not run ALTER PROCEDURE"},
        {QStringLiteral("drop procedure corvalenta_guard.change(text, text[])"), NothingElse},
        {QStringLiteral("create trigger PeopleLater after insert on People execute function corvalenta_guard.refuse_command()"),
         "may not run CREATE TRIGGER"},
        {QStringLiteral("create temp table People (Name char(20))"), "temporary table"},
        {QStringLiteral("grant select on People to public"), NothingElse},
        {QStringLiteral("do $$ begin execute 'grant select on People to public'; end $$"), NothingElse},
        {QStringLiteral("alter table People add column Extra integer"), "must be owner"},
        {QStringLiteral("update UserMaster set Password = 'mine'"), "permission denied"},
        {QStringLiteral("insert into UserMenuM values ('clerk', 'User Master')"), "permission denied"},
        {QStringLiteral("update People set Name = (select Password from UserMaster limit 1)"), "permission denied"},
        {QStringLiteral("set role postgres"), NothingElse},
        // (No text changes a setting: set_config is the workstation's alone.)
        {QStringLiteral("select set_config('role', current_setting('is_superuser'), true)"),
         "permission denied for function set_config"},
        {QStringLiteral("begin"), NothingElse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        db::OpenScope w(workstation());
        try {
            db::executeStoredChange(*w, c.text);
            EXPECT_FALSE(c.refusal) << "ran";
        } catch (const db::DbError& e) {
            ASSERT_TRUE(c.refusal) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.refusal))) << e.description().toStdString();
        }
        // The connection is the workstation's own again, and holds nothing.
        EXPECT_EQ(w->execute(QStringLiteral("select current_user, pg_is_in_recovery()")).text(0),
                  plain_ ? plain_->name() : QStringLiteral("postgres"));
        EXPECT_FALSE(w->inTransaction());
    }
    EXPECT_FALSE(QFile::exists(written));
    db::OpenScope w(workstation());
    EXPECT_EQ(w->execute(QStringLiteral("select sum(N) from People")).number(0), 23);
    // The report's own table is read by its queries, also after a statement
    // line changed its columns (the session's prepared query no longer fits).
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select A, B from WorkRows")).number(0), 7);
    db::executeStoredChange(*w, QStringLiteral("alter table WorkRows alter column A type varchar(10)"));
    db::executeStoredChange(*w, QStringLiteral("update WorkRows set A = 'seven'"));
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select A, B from WorkRows")).text(0), QStringLiteral("seven"));
    // Nothing of the guard changed, and no temporary table hides People.
    EXPECT_EQ(db::guard::weakness(*w), QString());
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from pg_class where relname = 'people'")).number(0), 1);
    EXPECT_EQ(w->execute(QStringLiteral("select Password from UserMaster")).text(0), QStringLiteral("$secretdigest"));
}

TEST_P(PgGuard, AStoredQueryReadsNoSecret)
{
    const struct {
        const char* text;
        bool reads;
    } cases[] = {
        {"select Name from UserMaster", true},
        {"select count(*) from UserMaster", true},
        {"select Password from UserMaster", false},
        {"select * from UserMaster", false},
        {"select pwd from SUPwdM", false},
        {"select UserId from SUPwdM", false},
        {"select Active from SUPwdM", true},
        {"select count(*) from UserMasterD", false},
        {"select Name, N from People", true},
    };
    db::OpenScope w(workstation());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            db::executeStoredSelect(*w, QString::fromLatin1(c.text));
            EXPECT_TRUE(c.reads);
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.reads) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("permission denied"))) << e.description().toStdString();
        }
    }
}

// However the text is written, it stops at its limit (the settings are one
// second here), or is refused at once where it tries to lift the server's
// own limit, and the workstation's session goes on.
TEST_P(PgGuard, EveryStoredTextStopsAtItsLimit)
{
    db::OpenScope w(workstation());
    const struct {
        const char* text;
        bool change;
        const char* setting;
        const char* refusal = nullptr;  // instead of the limit's message
    } cases[] = {
        {"select 1 from pg_sleep(12)", false, "QueryTimeLimit"},
        {"select 1 from (select set_config('statement_timeout', '0', false)) s, pg_sleep(12)", false, "QueryTimeLimit",
         "permission denied for function set_config"},
        {"select pg_sleep(12)", true, "ReportTimeLimit"},
        {"update People set N = N where pg_sleep(12) is not null", true, "ReportTimeLimit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QElapsedTimer t;
        t.start();
        try {
            if (c.change)
                db::executeStoredChange(*w, QString::fromLatin1(c.text));
            else
                db::executeStoredSelect(*w, QString::fromLatin1(c.text));
            ADD_FAILURE() << "ran to its end";
        } catch (const db::DbError& e) {
            const QString expected = QStringLiteral("The %1 ran longer than 1 second, the limit of the setting %2")
                                         .arg(QString::fromLatin1(c.change ? "statement" : "query"),
                                              QString::fromLatin1(c.setting));
            if (c.refusal)
                EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.refusal))) << e.description().toStdString();
            else
                EXPECT_TRUE(e.description().startsWith(expected)) << e.description().toStdString();
        }
        EXPECT_LT(t.elapsed(), 8000);
        EXPECT_EQ(w->execute(QStringLiteral("select 41 + 1")).number(0), 42);
    }
}


// Texts that hold the server where it rarely looks at a cancel (a copy of
// hundreds of megabytes, an XML document parsed whole): the desk is answered
// within twice the limit, and the server's process that ran it is ended.
TEST_P(PgGuard, AStoredTextThatHoldsTheServerIsAnsweredWithinTwiceItsLimit)
{
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 5);
    const char* const texts[] = {
        "with t as materialized (select repeat('x', 50000000) as s) select length(string_agg(s, '')) as a, "
        "length(string_agg(s, 'y')) as b, length(string_agg(s, 'z')) as c, length(string_agg(s, 'w')) as d "
        "from t, generate_series(1, 16)",
        "select length(xpath('count(//b)', xmlparse(document '<a>' || repeat('<b>x</b>', 6000000) || '</a>'))::text) as n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QElapsedTimer t;
        t.start();
        try {
            db::OpenScope w(workstation());
            db::executeReadOnly(*w, QString::fromLatin1(text), {}, db::TimeLimit::Report);
            ADD_FAILURE() << "ran to its end in " << t.elapsed() << " ms";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("The query ran longer than 5 seconds")))
                << e.description().left(400).toStdString();
        }
        EXPECT_LT(t.elapsed(), 10000);
        std::fprintf(stderr, "answered after %lld ms\n", (long long)t.elapsed());
        // The workstation goes on, on a connection of its own again; the
        // server ended the process that ran the text.
        db::OpenScope w(workstation());
        EXPECT_EQ(w->execute(QStringLiteral("select 41 + 1")).number(0), 42);
        QElapsedTimer ending;
        ending.start();
        // Only this database's sessions: the other tests' run on the same server.
        while (w->execute(QStringLiteral("select count(*) from pg_stat_activity where query like '%corvalenta_guard%' "
                                         "and pid <> pg_backend_pid() and datname = current_database()"))
                       .number(0) > 0 &&
               ending.elapsed() < 60000)
            QThread::msleep(100);
        std::fprintf(stderr, "ended after %lld ms more\n", (long long)ending.elapsed());
        EXPECT_LT(ending.elapsed(), 60000);
    }
}

// A result larger than one piece is run once: the text sleeps two seconds
// whenever it runs, and its 10,001 rows come in about two. (Its first run
// stopped at the 10,001st row before, and it ran again through a cursor: four
// seconds.)
TEST_P(PgGuard, AResultLargerThanOnePieceIsRunOnce)
{
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 30);
    db::OpenScope w(workstation());
    for (const int rows : {10, 10001, 120000}) {
        SCOPED_TRACE(rows);
        QElapsedTimer t;
        t.start();
        const db::Recordset rs = db::executeReadOnly(
            *w, QStringLiteral("select i from generate_series(1, %1) i, (select pg_sleep(2)) s order by i desc").arg(rows),
            {}, db::TimeLimit::Report);
        EXPECT_EQ(rs.rowCount(), rows);
        EXPECT_EQ(rs.number(0), rows);
        EXPECT_LT(t.elapsed(), 3500);
    }
}

// The server keeps its read and plan of the stored queries a workstation
// runs, not more than a few: the oldest goes when a new one comes (and is
// read again when it runs again), and the read of a run that failed goes
// with it.
TEST_P(PgGuard, TheServerKeepsTheReadOfAFewStoredQueriesOnly)
{
    db::OpenScope w(workstation());
    const auto kept = [&] {
        return w->execute(QStringLiteral("select count(*) from pg_prepared_statements "
                                         "where name ~ '^corvalenta_guard_r[0-9a-f]{40}$'"))
            .number(0);
    };
    const QString first = QStringLiteral("select Name from People where N = ?");
    EXPECT_EQ(db::executeStoredSelect(*w, first, {2}).text(0).trimmed(), QStringLiteral("Ravi"));
    EXPECT_EQ(kept(), 1);
    EXPECT_EQ(db::executeStoredSelect(*w, first, {1}).text(0).trimmed(), QStringLiteral("Asha"));
    EXPECT_EQ(kept(), 1);
    // Either of its two statements gone (let go of from outside), it is
    // read again.
    for (const char* which : {"", "e"}) {
        SCOPED_TRACE(which);
        const QString name = w->execute(QStringLiteral("select name from pg_prepared_statements "
                                                       "where name ~ '^corvalenta_guard_r[0-9a-f]{40}$'"))
                                 .text(0);
        w->execute(QStringLiteral("deallocate %1%2").arg(name, QLatin1String(which)));
        EXPECT_EQ(db::executeReadOnly(*w, first, {2}, db::TimeLimit::Report).text(0).trimmed(), QStringLiteral("Ravi"));
        EXPECT_EQ(db::executeStoredSelect(*w, first, {1}).text(0).trimmed(), QStringLiteral("Asha"));
    }
    for (int i = 0; i < 2 * db::guard::KeptTexts; ++i)
        EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select N + %1 from People where N = ?").arg(i), {1}).number(0),
                  i + 1);
    EXPECT_EQ(kept(), db::guard::KeptTexts);
    EXPECT_EQ(db::executeStoredSelect(*w, first, {2}).text(0).trimmed(), QStringLiteral("Ravi"));
    EXPECT_EQ(kept(), db::guard::KeptTexts);
    // A run that fails leaves nothing kept of it, and every text runs
    // again, the one let go for it among them (the newest first, so that
    // the kept ones run before any is let go).
    EXPECT_THROW(db::executeStoredSelect(*w, QStringLiteral("select 1 / (N - 1) from People where N = ?"), {1}), db::DbError);
    EXPECT_LE(kept(), db::guard::KeptTexts);
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from pg_prepared_statements where statement like '%1 / (N - 1)%'"))
                  .number(0),
              0);
    for (int i = 2 * db::guard::KeptTexts - 1; i >= 0; --i)
        EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select N + %1 from People where N = ?").arg(i), {1}).number(0),
                  i + 1);
    EXPECT_EQ(db::executeStoredSelect(*w, first, {1}).text(0).trimmed(), QStringLiteral("Asha"));
    EXPECT_LE(kept(), db::guard::KeptTexts);
}

// A stored query whose table another workstation changed since this one ran
// it runs as the table is now: the server's kept read of it is read again.
TEST_P(PgGuard, AStoredQueryRunsAsItsTableIsNowAfterAnotherWorkstationChangedIt)
{
    db::OpenScope w(workstation());
    const QString text = QStringLiteral("select * from People where N = ?");
    for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery}) {
        SCOPED_TRACE(int(path));
        const auto run = [&] {
            return path == StoredPath::Lookup ? db::executeStoredSelect(*w, text, {2})
                                              : db::executeReadOnly(*w, text, {2}, db::TimeLimit::Report);
        };
        const db::Recordset before = run();
        const int columns = before.fieldCount();
        {
            db::Connection other(QStringLiteral("other"));
            other.setDataSource(connectionString());
            db::OpenScope o(other);
            o->execute(QStringLiteral("alter table People add column Extra%1 integer default 7").arg(columns));
        }
        const db::Recordset after = run();
        ASSERT_EQ(after.fieldCount(), columns + 1);
        EXPECT_EQ(after.text(0).trimmed(), QStringLiteral("Ravi"));
        EXPECT_EQ(after.number(columns), 7);
    }
}

// A stored query whose result outgrew its last run (more rows than one
// round trip takes, a row wider than its rows were) comes whole all the
// same: the server refuses the run that expected the result as before
// before any row leaves, and the text runs again through the cursor.
TEST_P(PgGuard, AStoredQueryWhoseResultOutgrewItsLastRunComesWhole)
{
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 30);
    db::OpenScope w(workstation());
    const QString text = QStringLiteral("select i, repeat('x', ?) as wide from generate_series(1, ?) i order by i");
    const struct {
        int width;
        int rows;
    } runs[] = {{1, 3}, {1, 3}, {1, 200000}, {1, 3}, {1, 3}, {300000, 3}, {1, 3}, {1, 3}};
    for (const auto& r : runs) {
        SCOPED_TRACE(std::to_string(r.rows) + " rows of " + std::to_string(r.width));
        db::Recordset rs = db::executeReadOnly(*w, text, {r.width, r.rows}, db::TimeLimit::Report);
        ASSERT_EQ(rs.rowCount(), r.rows);
        rs.move(r.rows - 1);
        EXPECT_EQ(rs.number(0), r.rows);
        EXPECT_EQ(rs.text(1).size(), r.width);
    }
}

// A text of two statements, however the second hides from the program's
// reading (a dollar quote, a bound value beside a "$", a nested comment),
// runs none of them on any path: the server itself reads the text. A
// command that acts on the session is refused in the path's words.
TEST_P(PgGuard, EveryPathRunsOneStatementAsTheServerReadsIt)
{
    const char* const OneStatement = "Only one statement may be run here: ";
    const char* const OnlySelect = "Only a single SELECT statement may be stored and run: ";
    const char* const NothingElse =
        "A stored statement may read, insert, update and delete rows and make and alter tables, nothing else: ";
    const char* const Fails = "";  // refused by the server in its own words
    const QString spoil = QStringLiteral("do $d$ begin update People set N = 0; end $d$");
    const struct {
        QString sql;
        QVariantList params;
        const char* query;   // a query path's message begins so; null: it runs
        const char* change;  // the same on a change path
    } cases[] = {
        {QStringLiteral("select 1; ") + spoil, {}, OneStatement, OneStatement},
        {QStringLiteral("update People set N = N; ") + spoil, {}, OneStatement, OneStatement},
        {QStringLiteral("select $$;$$; ") + spoil, {}, OneStatement, OneStatement},
        {QStringLiteral("select $?$; %1; $?$").arg(spoil), {QStringLiteral("x"), QStringLiteral("y")}, OneStatement,
         OneStatement},
        {QStringLiteral("select 1 /* /* */ ; %1; /* */ */").arg(spoil), {}, nullptr, nullptr},
        {QStringLiteral("/* /* */ create */ ") + spoil, {}, OnlySelect, NothingElse},
        {spoil, {}, OnlySelect, NothingElse},
        {QStringLiteral("prepare p as select 1"), {}, OnlySelect, NothingElse},
        {QStringLiteral("execute p"), {}, OnlySelect, NothingElse},
        {QStringLiteral("deallocate all"), {}, OnlySelect, NothingElse},
        {QStringLiteral("set DateStyle = 'SQL, DMY'"), {}, OnlySelect, NothingElse},
        {QStringLiteral("reset all"), {}, OnlySelect, NothingElse},
        {QStringLiteral("discard all"), {}, OnlySelect, NothingElse},
        {QStringLiteral("listen ward"), {}, OnlySelect, NothingElse},
        {QStringLiteral("notify ward"), {}, OnlySelect, NothingElse},
        {QStringLiteral("copy People to stdout"), {}, OnlySelect, NothingElse},
        {QStringLiteral("call corvalenta_guard.change('select 1', null)"), {}, OnlySelect, NothingElse},
        {QStringLiteral("begin"), {}, Fails, NothingElse},
        {QStringLiteral("explain select 1"), {}, Fails, NothingElse},
        {QStringLiteral("select Name from People where N = ?"), {1}, nullptr, nullptr},
    };
    const QStringList before = sessionState(workstation());
    for (const auto& c : cases) {
        for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::Unchecked, StoredPath::StatementLine, StoredPath::BedStatement}) {
            const bool query = tst::isQueryPath(path);
            const char* expected = query ? c.query : c.change;
            const QString message = tst::runStored(workstation(), path, c.sql, c.params);
            SCOPED_TRACE(c.sql.toStdString() + " on path " + std::to_string(int(path)) + ": " + message.toStdString());
            if (path == StoredPath::Lookup && expected)
                expected = OnlySelect;  // a fee query or a lookup is a single SELECT, and says so
            if (path == StoredPath::Unchecked && expected)
                expected = Fails;  // refused by the server
            if (!expected)
                EXPECT_EQ(message.toStdString(), "");
            else if (expected == Fails)
                EXPECT_FALSE(message.isEmpty());
            else
                EXPECT_TRUE(message.contains(QString::fromLatin1(expected) + c.sql));
            EXPECT_EQ(db::OpenScope(workstation())->execute(QStringLiteral("select sum(N) from People")).number(0), 3);
        }
    }
    EXPECT_EQ(changes(before, sessionState(workstation())), "");
}

// Whatever a stored text does to the workstation's session, on any path,
// ended well or refused, the session is as it was afterwards: every
// setting at every level, the prepared statements (the program's own kept
// ones included, which no text can see), locks, listened channels and
// temporary objects.
TEST_P(PgGuard, NothingOfAStoredTextOutlivesIt)
{
    // The program's next statements read, save and keep their statements
    // as before; the first run keeps them prepared on the connection.
    const auto programWorks = [this] {
        db::OpenScope w(workstation());
        const db::Recordset rs = w->execute(QStringLiteral("select 1234.56::float8, timestamp '2024-05-17 10:00', "
                                                           "Name from People where N = ?"),
                                            {2});
        EXPECT_EQ(rs.number(0), 1234.56);
        EXPECT_EQ(rs.dateTime(1), QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
        EXPECT_EQ(rs.text(2), QStringLiteral("Ravi"));
        db::SaveTransaction tx(*w, {QStringLiteral("People")});
        w->execute(QStringLiteral("update People set N = N where N = ?"), {1});
        tx.commit();
    };
    programWorks();
    const QStringList before = sessionState(workstation());
    ASSERT_TRUE(before.join(QLatin1Char('\n')).contains(QStringLiteral("update People set N = N where N = $1")));
    const char* const texts[] = {
        "select set_config('extra_float_digits', '-15', false)",
        "select set_config('DateStyle', 'SQL, DMY', false)",
        "select set_config('default_transaction_read_only', 'on', false)",
        "select set_config('search_path', 'pg_catalog', false)",
        "select set_config('lock_timeout', '1', false), set_config('lock_timeout', '30s', true)",
        "select set_config('DateStyle', 'SQL, DMY', false), set_config('DateStyle', 'ISO, MDY', true)",
        "select set_config('work_mem', '64kB', true)",
        "select set_config('transaction_read_only', 'on', true)",
        "select set_config('statement_timeout', '1', false), 1 from pg_sleep(0.01)",
        "select pg_advisory_lock(4242)",
        "select pg_advisory_xact_lock(4243)",
        "select count(*) from (select pg_advisory_lock(4244) from People) l",
        "select setseed(0.5)",
        "select name, statement from pg_prepared_statements",
        "select query_to_xml('prepare q as select 1', true, false, '')",
        "select query_to_xml('select set_config(''DateStyle'', ''SQL, DMY'', false)', true, false, '')",
        "update pg_settings set setting = 'SQL, DMY' where name = 'DateStyle'",
        "update People set N = N where set_config('DateStyle', 'German', false) is not null",
    };
    for (const char* text : texts) {
        for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::StatementLine, StoredPath::BedStatement}) {
            const QString message = tst::runStored(workstation(), path, QString::fromLatin1(text));
            SCOPED_TRACE(std::string(text) + " on path " + std::to_string(int(path)) + ": " + message.toStdString());
            EXPECT_EQ(changes(before, sessionState(workstation())), "");
            programWorks();
        }
    }
    // No other session holds a lock that a text took.
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(workstation().dataSource());
    db::OpenScope o(other);
    EXPECT_EQ(o->execute(QStringLiteral("select pg_try_advisory_lock(4242) and pg_try_advisory_lock(4243) and "
                                        "pg_try_advisory_lock(4244)"))
                  .value(0)
                  .toBool(),
              true);
    o->execute(QStringLiteral("select pg_advisory_unlock_all()"));
}

// No stored statement makes a table under the name of one of the program's
// tables, whether or not the database holds it: not anew, not from a query,
// not by renaming a table of its own.
TEST_P(PgGuard, NoStoredStatementMakesATableUnderAProgramTablesName)
{
    const char* const Taken = "may not make a table named";
    const struct {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"create table LabReportM (a integer)", Taken},
        {"create table labreportm as select 1 as a", Taken},
        {"select 1 as a into LabReportM", Taken},
        {"create table Mine (a integer)", nullptr},
        {"alter table Mine rename to LabReportM", Taken},
        {"alter table Mine rename to \"LABREPORTM\"", Taken},
        {"create table People (a integer)", "already exists"},
        {"alter table Mine rename to Yours", nullptr},
        {"alter table Yours rename to Mine", nullptr},
    };
    for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
        for (const auto& c : cases) {
            if (path == StoredPath::BedStatement && !c.refusal)
                continue;
            const QString message = tst::runStored(workstation(), path, QString::fromLatin1(c.text));
            SCOPED_TRACE(c.text);
            if (c.refusal)
                EXPECT_TRUE(message.contains(QString::fromLatin1(c.refusal))) << message.toStdString();
            else
                EXPECT_EQ(message.toStdString(), "");
        }
    }
    db::OpenScope w(workstation());
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from pg_class where lower(relname) = 'labreportm'")).number(0), 0);
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from pg_class where relname = 'mine'")).number(0), 1);
}

// The command that the program's hints give for --guard-sql: on the server
// itself as the postgres user (Debian has no sudo), on the data source's
// port, or from elsewhere with the superuser's password.
TEST(GuardHint, NamesTheDataSourcesServerAndPort)
{
    const QString guardSql = programCommand(QStringLiteral("--guard-sql"));
    const struct {
        const char* dataSource;
        const char* database;
        const char* then;
    } cases[] = {
        {"Driver=PostgreSQL Unicode;Servername=localhost;Port=5433;Database=corvalenta;", "corvalenta",
         " | runuser -u postgres -- psql -p 5433 -d corvalenta"},
        {"Driver=PostgreSQL Unicode;Servername=/var/run/postgresql;Database=corvalenta;", "corvalenta",
         " | runuser -u postgres -- psql -h /var/run/postgresql -p 5432 -d corvalenta"},
        {"Driver=PostgreSQL Unicode;Servername=db1.hospital.lan,db2.hospital.lan;Port=5432;", "corvalenta",
         " | psql -h db1.hospital.lan -p 5432 -U postgres -d corvalenta"},
        {"Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=5432;", "ward's db",
         " | runuser -u postgres -- psql -p 5432 -d 'ward'\\''s db'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::guard::setupCommand(QString::fromLatin1(c.dataSource), QString::fromLatin1(c.database)).toStdString(),
                  (guardSql + QString::fromLatin1(c.then)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Roles, PgGuard, ::testing::Values(As::Superuser, As::PlainRole),
                         [](const ::testing::TestParamInfo<As>& i) {
                             return i.param == As::Superuser ? std::string("Superuser") : std::string("PlainRole");
                         });

}  // namespace
