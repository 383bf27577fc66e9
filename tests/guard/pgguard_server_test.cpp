// What an administrator's stored text may leave on the PostgreSQL server
// besides its rows, connected as the test cluster's superuser and as a
// plain role: no object under the name of one of the program's tables
// (Update would take it for the program's, or stop at it), nothing of the
// session (a custom setting, the random numbers' seed, a large object, a
// notification, a run of the session's prepared statements), and no more
// of the server's memory and no more rows than its bounds.
#include "pgguard_fixture.h"
#include "storedpaths_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/settings.h"
#include "guard/pgguard.h"
#include "guard/pgprotocol.h"
#include "guard/storedsql.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using tst::StoredPath;

class PgServerState : public tst::PgGuardTest {
protected:
    // The text's message on the path, or empty when it ran.
    QString run(StoredPath path, const QString& sql) { return tst::runStored(workstation(), path, sql); }

    QString value(const QString& sql)
    {
        db::OpenScope w(workstation());
        return w->execute(sql).text(0);
    }
};

const StoredPath EveryPath[] = {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::StatementLine,
                                StoredPath::BedStatement};

// Not an index, a sequence (an identity column's, or a serial column's
// renamed), a constraint's index nor anything renamed to it takes the name
// of a program's table, nor a type, view, sequence or trigger made as such;
// the same objects under names of their own are made. Each line runs as a
// report's statement line, the lines in order.
TEST_P(PgServerState, NoStoredStatementMakesAnObjectUnderAProgramTablesName)
{
    const struct {
        const char* text;
        const char* refusal;  // part of the message; null: it runs
    } cases[] = {
        {"create table Mine (a integer not null, b integer)", nullptr},
        {"create index LabReportM on Mine (a)", "may not make an index named labreportm: it is the name of one of "
                                                 "the program's tables"},
        {"create index LABREPORTM on Mine (b)", "may not make an index named labreportm"},
        {"create index MineA on Mine (a)", nullptr},
        {"alter table MineA rename to LabReportM", "may not make an index named labreportm"},
        {"alter table Mine add constraint LabReportM unique (a)", "may not make an index named labreportm"},
        {"alter table Mine add constraint MineB unique (b)", nullptr},
        {"alter table Mine rename constraint MineB to LabReportM", "may not make an index named labreportm"},
        {"create table Keyed (a integer constraint LabReportM primary key)", "may not make an index named labreportm"},
        {"create table Counted (a integer generated always as identity (sequence name LabReportM))",
         "may not make a sequence named labreportm"},
        {"alter table Mine alter column a add generated always as identity (sequence name labreportm)",
         "may not make a sequence named labreportm"},
        {"alter table Mine add column c serial", nullptr},
        {"alter table mine_c_seq rename to LabReportM", "may not make a sequence named labreportm"},
        {"create type LabReportM as (a integer)", "may not run CREATE TYPE"},
        {"create view LabReportM as select 1 as a", "may not run CREATE VIEW"},
        {"create sequence LabReportM", "may not run CREATE SEQUENCE"},
        {"create trigger LabReportM after insert on Mine execute function corvalenta_guard.refuse_command()",
         "may not run CREATE TRIGGER"},
        {"create table LabReportM (a integer)", "may not make a table named labreportm"},
    };
    for (const auto& c : cases) {
        const QString message = run(StoredPath::StatementLine, QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        if (c.refusal)
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.refusal))) << message.toStdString();
        else
            EXPECT_EQ(message.toStdString(), "");
    }
    // A bed-charge statement inside the bill's transaction likewise.
    EXPECT_TRUE(run(StoredPath::BedStatement, QStringLiteral("create index LabReportM on Mine (b)"))
                    .contains(QStringLiteral("may not make an index named labreportm")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from pg_class where lower(relname) = 'labreportm'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from pg_type where lower(typname) = 'labreportm'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select string_agg(relname, ' ' order by relname) from pg_class "
                                   "where relname in ('mine', 'minea', 'mineb', 'mine_c_seq')")),
              QStringLiteral("mine mine_c_seq minea mineb"));
}

// A custom setting that did not exist before, and the random numbers' seed
// (hidden from pg_settings), by any path: neither outlives the text, in
// the text's words or through set_config.
TEST_P(PgServerState, NoSettingNorSeedOfAStoredTextOutlivesIt)
{
    // The random number that follows setseed(0.5), in a session of its own.
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(workstation().dataSource());
    QString seeded;
    {
        db::OpenScope o(other);
        o->execute(QStringLiteral("select setseed(0.5)"));
        seeded = o->execute(QStringLiteral("select random()::text")).text(0);
    }
    const char* const texts[] = {
        "select set_config('corvalenta.user', 'su', false)",
        "select set_config('corvalenta.user', 'su', true)",
        "update People set N = N where set_config('corvalenta.user', 'su', false) is not null",
        "select setseed(0.5)",
        "select set_config('seed', '0.5', false)",
        "update People set N = N where setseed(0.5) is not null",
    };
    for (const char* text : texts) {
        for (const StoredPath path : EveryPath) {
            const QString message = run(path, QString::fromLatin1(text));
            SCOPED_TRACE(std::string(text) + " on path " + std::to_string(int(path)) + ": " + message.toStdString());
            db::OpenScope w(workstation());
            EXPECT_TRUE(w->execute(QStringLiteral("select current_setting('corvalenta.user', true)")).value(0).isNull());
            EXPECT_NE(w->execute(QStringLiteral("select random()::text")).text(0), seeded);
        }
    }
}

// No stored text leaves a large object or sends a notification: pg_notify
// is refused on every path; a change statement that makes a large object
// is refused and undone (a query's is undone with its block).
TEST_P(PgServerState, NoStoredTextLeavesALargeObjectOrANotification)
{
    const char* const Notify = "permission denied for function pg_notify";
    const char* const LargeObject = "A stored statement may not make a large object: ";
    const struct {
        const char* text;
        const char* query;   // the message on a query's path; null: it may run
        const char* change;  // the same on a change statement's path
    } cases[] = {
        {"select lo_from_bytea(0, 'kept')", nullptr, LargeObject},
        {"select lo_create(0)", nullptr, LargeObject},
        {"update People set N = N where lo_from_bytea(0, 'kept') is not null", nullptr, LargeObject},
        {"select pg_notify('ward', 'su')", Notify, Notify},
        {"update People set N = N where pg_notify('ward', 'su') is null", nullptr, Notify},
    };
    for (const auto& c : cases) {
        for (const StoredPath path : EveryPath) {
            const QString message = run(path, QString::fromLatin1(c.text));
            SCOPED_TRACE(std::string(c.text) + " on path " + std::to_string(int(path)) + ": " + message.toStdString());
            if (const char* refusal = tst::isQueryPath(path) ? c.query : c.change) {
                EXPECT_TRUE(message.contains(QString::fromLatin1(refusal)));
            }
            EXPECT_EQ(value(QStringLiteral("select count(*) from pg_largeobject_metadata")), QStringLiteral("0"));
        }
    }
}

// A statement the workstation's session keeps prepared (the program's own)
// is run by no stored text: CREATE TABLE ... AS EXECUTE is refused, however
// the word is written, and makes no table.
TEST_P(PgServerState, NoStoredStatementRunsAPreparedStatementOfTheSession)
{
    {
        db::OpenScope w(workstation());
        w->execute(QStringLiteral("select Name from People where N = ?"), {2});
    }
    const QString name = value(QStringLiteral("select name from pg_prepared_statements "
                                              "where statement = 'select Name from People where N = $1'"));
    ASSERT_FALSE(name.isEmpty());
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const QString texts[] = {
        QStringLiteral("create table Leak as execute %1(2)").arg(quoted),
        QStringLiteral("create table Leak as /* the program's */ EXECUTE %1(2) with data").arg(quoted),
        QStringLiteral("create table if not exists Leak (Name) as execute %1(2)").arg(quoted),
    };
    for (const QString& text : texts) {
        for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
            const QString message = run(path, text);
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(message.contains(QStringLiteral("A stored statement may not run EXECUTE"))) << message.toStdString();
        }
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from pg_class where relname = 'leak'")), QStringLiteral("0"));
    // A table made from a query still is.
    EXPECT_EQ(run(StoredPath::StatementLine, QStringLiteral("create table Kept as select Name from People where N = 2")),
              QString());
    db::OpenScope w(workstation());
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select trim(Name) from Kept")).text(0), QStringLiteral("Ravi"));
}

// The peak of a process's resident memory, in kB (Linux); -1 where it
// cannot be read (a server on another machine or of another user).
long long peakKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+)"));
    const QRegularExpressionMatch m = peak.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// However much memory the workstation's session lets its statements take
// (a server configured generously, say), a stored text runs with the
// guard's own: each sort or hash at most 16 MB before it writes to a
// temporary file, an index built in at most 64 MB. The session's own
// settings are its own again afterwards.
TEST_P(PgServerState, AStoredTextTakesNoMoreOfTheServersMemoryThanItsBounds)
{
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 120);
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 120);
    db::OpenScope w(workstation());
    w->execute(QStringLiteral("set work_mem = '1GB'"));
    w->execute(QStringLiteral("set hash_mem_multiplier = 8"));
    w->execute(QStringLiteral("set maintenance_work_mem = '1GB'"));
    const QString settings = QStringLiteral("current_setting('work_mem') as w, current_setting('hash_mem_multiplier') as h, "
                                            "current_setting('maintenance_work_mem') as m");
    const db::Recordset read = db::executeStoredSelect(*w, QStringLiteral("select ") + settings);
    EXPECT_EQ(read.text(0) + ' ' + read.text(1) + ' ' + read.text(2), QStringLiteral("16MB 1 64MB"));
    db::executeStoredChange(*w, QStringLiteral("create table Bounds as select ") + settings);
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select concat_ws(' ', w, h, m) from Bounds")).text(0),
              QStringLiteral("16MB 1 64MB"));
    EXPECT_EQ(w->execute(QStringLiteral("select ") + settings).text(0), QStringLiteral("1GB"));

    // A sort of three million numbers, which the session's own setting
    // would keep in some 300 MB of the server's memory.
    const auto pid = qint64(w->execute(QStringLiteral("select pg_backend_pid()")).number(0));
    const long long before = peakKilobytes(pid);
    if (before < 0)
        GTEST_SKIP() << "the server's process cannot be read here";
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select count(*) from (select g from generate_series(1, 3000000) g "
                                                         "order by g desc) s"))
                  .number(0),
              3000000);
    EXPECT_LT(peakKilobytes(pid) - before, 150 * 1024);
}

// A query's result of more rows than the program takes from one is
// refused on the server, in the words of the workstation's own bound.
TEST_P(PgServerState, AStoredQueryReturnsNoMoreRowsThanTheBound)
{
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 120);
    db::OpenScope w(workstation());
    const QString text = QStringLiteral("select g from generate_series(1, %1) g").arg(db::guard::ReadRows + 1);
    try {
        db::executeStoredSelect(*w, text);
        ADD_FAILURE() << "returned its rows";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The stored query returned more than 1000000 rows, the most the "
                                                  "program takes from one, and was stopped: ") + text);
    }
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select count(*) from generate_series(1, %1) g")
                                              .arg(db::guard::ReadRows + 1))
                  .number(0),
              db::guard::ReadRows + 1);
}

INSTANTIATE_TEST_SUITE_P(Roles, PgServerState, ::testing::Values(tst::As::Superuser, tst::As::PlainRole), tst::roleName);

}  // namespace
