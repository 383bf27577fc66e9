// Stored texts on both engines as an administrator's query or statement
// runs them: read-only, one statement, no file, no code, no other session,
// and stopped at its time limit.
#include "support/peopletable.h"
#include "support/testdb.h"

#include "common/db/dberror.h"
#include "common/db/odbcexec.h"
#include "common/settings.h"
#include "guard/storedsql.h"
#include "support/storedguard.h"
#include "support/traps.h"

#include <QCoreApplication>

using db::DbError;
using db::OpenScope;
using tst::People;

namespace {

class StoredRuns : public tst::PeopleTest {};

TEST_P(StoredRuns, StoredSelectRunsReadOnly)
{
    insert(QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("kept"));
    OpenScope r(R());
    db::Recordset rs = db::executeStoredSelect(*r, QStringLiteral("select Name from People"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("kept"));
    EXPECT_THROW(db::executeStoredSelect(*r, QStringLiteral("delete from People")), DbError);
    // A common table expression is a query too.
    rs = db::executeStoredSelect(*r, QStringLiteral("with k as (select Name from People) select Name from k"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("kept"));
    // Values are bound.
    rs = db::executeStoredSelect(*r, QStringLiteral("select Name from People where Name = ? or Name = ?"),
                                 {QStringLiteral("x' or '1'='1"), QStringLiteral("kept")});
    ASSERT_EQ(rs.rowCount(), 1);
    // The connection writes again afterwards.
    r->execute(QStringLiteral("update People set Name = 'changed'"));
    EXPECT_EQ(r->execute(QStringLiteral("select Name from People")).text(0), QStringLiteral("changed"));
    if (engine() == tst::Engine::PostgreSQL) {
        // A select with a side effect is refused by the read-only transaction.
        r->execute(QStringLiteral("create sequence s1"));
        EXPECT_THROW(db::executeStoredSelect(*r, QStringLiteral("select nextval('s1')")), DbError);
    }
}

// What the engine itself holds to, whatever the text check lets through:
// the text runs as one statement that writes nothing, or not at all. On
// SQLite the driver runs every statement of a text that does not begin as
// a query, so a later statement could switch writing on again; on
// PostgreSQL the driver splits a text itself and sends it whole, so a
// "commit" could end the read-only transaction.
TEST_P(StoredRuns, NothingReadOnlyRunsWritesWhateverTheText)
{
    for (int i = 1; i <= 5; ++i)
        insert(QStringLiteral("T"), QStringLiteral("V"), i, QStringLiteral("visit %1").arg(i));
    const QString texts[] = {
        QStringLiteral("select $$'$$, 2; commit; delete from People; commit; --'"),
        QStringLiteral("select 1; commit; delete from People; commit"),
        QStringLiteral("with d as (delete from People returning *) select * from d"),
        // Hides its semicolons from a reader that does not know comments.
        QStringLiteral("begin /* ' */; pragma query_only = off; delete from People; commit /* ' */"),
        QStringLiteral("pragma query_only = off /* ' */; delete from People /* ' */"),
        QStringLiteral("delete from People"),
        QStringLiteral("select 1 as [a'b]; delete from People; select 1 as [c']"),
        QStringLiteral("select 1 /* /* */ ; delete from People; /* */ */"),
        QStringLiteral("commit"),
    };
    OpenScope r(R());
    for (const QString& text : texts) {
        for (const bool checked : {true, false}) {
            try {
                if (checked)
                    db::executeReadOnly(*r, text);
                else
                    db::runReadOnly(*r, text);
            } catch (const DbError&) {
                // Refused, or failed as it ran.
            }
            EXPECT_EQ(r->execute(QStringLiteral("select count(*) from People")).number(0), 5)
                << text.toStdString() << (checked ? " (checked)" : "");
        }
    }
    // Nothing of it stays: the connection writes, and another one sees it.
    r->execute(QStringLiteral("delete from People where ICode = 5"));
    EXPECT_EQ(elsewhere(QStringLiteral("select count(*) from People")).toInt(), 4);
}

// A text that opens a transaction ("begin", "savepoint") leaves none open:
// the connection's next write is committed, and another connection can
// write at once (on SQLite a transaction left open would hold its lock).
TEST_P(StoredRuns, ReadOnlyLeavesNoTransactionOpen)
{
    insert(QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("one"));
    for (const QString& text : {QStringLiteral("begin"), QStringLiteral("savepoint a"),
                                QStringLiteral("begin transaction")}) {
        {
            OpenScope r(R());
            try {
                db::executeReadOnly(*r, text);
            } catch (const DbError&) {
                // PostgreSQL refuses to run them as a query at all.
            }
            r->execute(QStringLiteral("select count(*) from People"));
            r->execute(QStringLiteral("update People set Name = ?"), {text});
        }
        EXPECT_EQ(elsewhere(QStringLiteral("select Name from People")).toString().trimmed(), text);
        db::Connection other(QStringLiteral("other"));
        other.setDataSource(connectionString());
        OpenScope o(other);
        o->execute(QStringLiteral("update People set Code = 'B'"));
    }
}

// What a stored text could do besides reading, on each engine, and what it
// can still do: read with the engine's own plain functions. SQLite: the
// ODBC driver's file functions, load_extension and fts3_tokenizer (native
// code), on any statement of any connection, and ATTACH and VACUUM INTO
// (new files) even where writing is allowed. PostgreSQL, connected as the
// test cluster's superuser: the reader role may not signal other sessions,
// read the server's files, make a replication slot or reload the
// configuration, and cannot take another role back from inside the text.
TEST_P(StoredRuns, AStoredTextReachesNoFileNoCodeAndNoOtherSession)
{
    insert(QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("kept"));
    tst::Traps traps;
    OpenScope r(R());
    const QString slot = QStringLiteral("corv_guard_%1").arg(QCoreApplication::applicationPid());
    QStringList texts;
    if (engine() == tst::Engine::SQLite) {
        texts = {QStringLiteral("select blob_export('written', '%1'), 0").arg(traps.exportPath()),
                 QStringLiteral("select 0, load_extension('%1')").arg(tst::Traps::library()),
                 QStringLiteral("select Name from People where blob_export(Name, '%1') is null").arg(traps.exportPath()),
                 QStringLiteral("select blob_import('/etc/passwd')"),
                 QStringLiteral("select fts3_tokenizer('simple')")};
    } else {
        texts = {QStringLiteral("select pg_read_file('/etc/passwd')"),
                 QStringLiteral("select pg_reload_conf()"),
                 QStringLiteral("select pg_create_physical_replication_slot('%1') is not null").arg(slot),
                 QStringLiteral("select count(pg_terminate_backend(pid)), 0 from pg_stat_activity "
                                "where pid <> pg_backend_pid() and datname = current_database()"),
                 // The role taken back before the call, or through a text run by the server.
                 QStringLiteral("select count(pg_terminate_backend(pid)), 0 from "
                                "(select set_config('role', 'none', true)) s, pg_stat_activity "
                                "where pid <> pg_backend_pid() and datname = current_database()"),
                 QStringLiteral("select set_config('session_authorization', 'postgres', true)"),
                 QStringLiteral("select query_to_xml('select set_config(''role'', ''none'', true), pg_reload_conf()', "
                                "true, false, '')")};
    }
    // Another workstation's session, which must outlive every text.
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(connectionString());
    OpenScope o(other);
    // It has spoken already, so that a statement meeting it ended fails
    // instead of running again on a new one.
    o->execute(QStringLiteral("select 1"));
    for (const QString& text : texts) {
        try {
            db::executeReadOnly(*r, text);
            ADD_FAILURE() << "ran: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_FALSE(e.description().isEmpty()) << text.toStdString();
        }
        EXPECT_EQ(o->execute(QStringLiteral("select count(*) from People")).number(0), 1) << text.toStdString();
    }
    EXPECT_FALSE(traps.wentOff());
    if (engine() == tst::Engine::PostgreSQL) {
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from pg_replication_slots where slot_name = ?"), {slot})
                      .number(0),
                  0);
        // Neither the role nor a time limit outlives the guard's transaction.
        EXPECT_EQ(r->execute(QStringLiteral("select current_user = session_user")).value(0).toBool(), true);
        EXPECT_EQ(r->execute(QStringLiteral("show statement_timeout")).text(0), QStringLiteral("0"));
    }

    // Reading goes on, with the engine's own functions.
    const QString reading = engine() == tst::Engine::SQLite
                                ? QStringLiteral("select upper(trim(Name)), length(trim(Name)), date('2026-12-14', '+1 day'), "
                                                 "count(*) over () from People where Name like 'k%'")
                                : QStringLiteral("select upper(trim(Name)), length(trim(Name)), date '2026-12-14' + 1, "
                                                 "count(*) over () from People where Name like 'k%'");
    const db::Recordset rs = db::executeReadOnly(*r, reading);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("KEPT"));
    EXPECT_EQ(rs.number(1), 4);
    EXPECT_EQ(rs.date(2), QDate(2026, 12, 15));

    if (engine() == tst::Engine::SQLite) {
        // No statement on the connection calls the driver's file functions,
        // and none makes a file, read-only or not.
        const QStringList anywhere{
            QStringLiteral("select blob_export('written', '%1')").arg(traps.exportPath()),
            QStringLiteral("attach '%1' as x").arg(traps.exportPath()),
            QStringLiteral("vacuum into '%1'").arg(traps.exportPath()),
            QStringLiteral("insert into People (Name) select load_extension('%1')").arg(tst::Traps::library())};
        for (const QString& text : anywhere) {
            EXPECT_THROW(db::executeStoredChange(*r, text), DbError) << text.toStdString();
            EXPECT_THROW(o->execute(text), DbError) << text.toStdString();
        }
        EXPECT_FALSE(traps.wentOff());
        EXPECT_EQ(o->execute(QStringLiteral("select count(*) from People")).number(0), 1);
    }
}

// A stored query runs within its time limit, a setting; the connection
// then runs without one, and nothing of the query stays.
TEST_P(StoredRuns, AStoredQueryIsStoppedAtItsTimeLimit)
{
    insert(QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("before"));
    const QString key = db::timeLimitKey(db::TimeLimit::Lookup);
    InstallSettings::setValue(key, 1);
    const QStringList texts = engine() == tst::Engine::SQLite
                                  ? QStringList{QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r) "
                                                               "select count(*), 0 from r")}
                                  : QStringList{QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r) "
                                                               "select count(*), 0 from r"),
                                                QStringLiteral("select 1, 0 from (select pg_sleep(1e9)) s")};
    OpenScope r(R());
    for (const QString& text : texts) {
        try {
            db::executeReadOnly(*r, text);
            ADD_FAILURE() << "ran to its end: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), db::errors::QueryTimeout);
            EXPECT_EQ(e.description(),
                      QStringLiteral("The query ran longer than 1 second, the limit of the setting QueryTimeLimit, "
                                     "and was stopped: ") + text);
        }
        // The connection writes at once, and another one sees it.
        r->execute(QStringLiteral("update People set ICode = ICode + 1"));
        EXPECT_EQ(elsewhere(QStringLiteral("select ICode from People")).toInt(), 2 + texts.indexOf(text));
    }
    InstallSettings::setValue(key, db::timeLimitDefault(db::TimeLimit::Lookup));
    if (engine() == tst::Engine::PostgreSQL) {
        EXPECT_EQ(r->execute(QStringLiteral("show statement_timeout")).text(0), QStringLiteral("0"));
        // No text takes a lock for the session (the advisory locks are the
        // workstation's alone): another workstation that runs the same text
        // is not kept waiting.
        const QString locking = QStringLiteral("select pg_try_advisory_lock(4242), 0");
        try {
            db::executeReadOnly(*r, locking);
            ADD_FAILURE() << "took the lock";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("permission denied for function pg_try_advisory_lock")))
                << e.description().toStdString();
        }
        db::Connection other(QStringLiteral("other"));
        other.setDataSource(connectionString());
        OpenScope o(other);
        EXPECT_EQ(o->execute(QStringLiteral("select pg_try_advisory_lock(4242)")).value(0).toBool(), true);
        o->execute(QStringLiteral("select pg_advisory_unlock_all()"));
    }
}

TEST_ON_BOTH_ENGINES(StoredRuns);

}  // namespace
