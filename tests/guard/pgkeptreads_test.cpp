// What the PostgreSQL server keeps of the stored queries a workstation runs,
// connected as the test cluster's superuser and as a plain role: no stored
// text reaches the guard's own functions (which prepare, run and let go of
// statements), the server keeps the read of a text but never its plan, no
// more texts and no more bytes of them than the bounds, whatever run failed,
// and what was learnt of a text is learnt again when its tables change,
// whichever workstation changed them.
#include "pgguard_fixture.h"
#include "storedpaths_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "guard/pgprotocol.h"
#include "guard/pgstored.h"
#include "guard/storedsql.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using tst::StoredPath;

class KeptReads : public tst::PgGuardTest {
protected:
    void SetUp() override
    {
        tst::PgGuardTest::SetUp();
        if (IsSkipped())
            return;
        InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 120);
        InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 120);
    }

    // A statement's result on the workstation's connection, opened for it
    // unless the test holds it open.
    db::Recordset ask(const QString& sql, const QVariantList& params = {})
    {
        db::Connection& c = workstation();
        if (c.isOpen())
            return c.execute(sql, params);
        db::OpenScope w(c);
        return w->execute(sql, params);
    }
    // The reads the server keeps on the workstation's session whose text
    // holds `part` (every kept read for an empty one).
    long long keptHolding(const QString& part = {})
    {
        return ask(QStringLiteral("select count(*) from pg_prepared_statements "
                                  "where name ~ '^corvalenta_guard_r[0-9a-f]{40}$' and strpos(statement, ?) > 0"),
                   {part})
            .number(0);
    }
    // Every statement the session keeps, but the driver's own (which it
    // lets go of itself, a call of the program's that failed among them).
    QStringList statements()
    {
        return db::firstColumn(ask(QStringLiteral("select name || ' ' || prepare_time from pg_prepared_statements "
                                                  "where name !~ '^_PLAN' order by name")));
    }
    // The resident memory of the workstation's server process, in bytes;
    // -1 where the process cannot be read from here.
    long long serverResident()
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(ask(QStringLiteral("select pg_backend_pid()")).number(0)));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression rss(QStringLiteral("VmRSS:\\s*(\\d+)"));
        const QRegularExpressionMatch m = rss.match(QString::fromLatin1(status.readAll()));
        return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
    }
};

// A stored text that names a function of the guard (the one that runs
// stored queries, the one that describes them, the workstation's steps
// around its cursor and its measure of what the server keeps) is refused
// by the server on every path, and leaves no statement on the session: not
// the many a query of texts calling the guard would prepare, nor the loss of
// the read the program keeps for its own query.
TEST_P(KeptReads, NoStoredTextReachesTheGuardsOwnFunctions)
{
    const QString kept = QStringLiteral("select Name from People where N = ?");
    {
        db::OpenScope w(workstation());
        EXPECT_EQ(db::executeStoredSelect(*w, kept, {2}).text(0).trimmed(), QStringLiteral("Ravi"));
    }
    ASSERT_EQ(keptHolding(QStringLiteral("People where N")), 1);
    const QStringList before = statements();
    const QString name = QStringLiteral("'corvalenta_guard_r' || repeat('0', 40)");
    const struct {
        StoredPath path;
        QString text;
    } cases[] = {
        {StoredPath::Lookup,
         QStringLiteral("select count(*) as n from generate_series(1, 6) g, lateral (select 1 from corvalenta_guard.read("
                        "'select length(x) as a from (select repeat(''z'', 1048576 + ' || g || ') as x offset 0) s', "
                        "null, 'f', 128, null, true, %1 || g, true) as t(c1 integer)) x")
             .arg(name)},
        {StoredPath::ReportQuery,
         QStringLiteral("select count(*) as n from generate_series(1, 33) g, lateral (select 1 from corvalenta_guard.read("
                        "'select ' || g || ' as a', null, 'f', 128, null, true, 'corvalenta_guard_r' || "
                        "lpad(g::text, 40, '0'), true) as t(c1 integer)) x")},
        {StoredPath::Unchecked, QStringLiteral("select * from corvalenta_guard.describe('select 1', 'select 1', 0)")},
        {StoredPath::Lookup, QStringLiteral("select corvalenta_guard.kept(null, 0, array[%1])").arg(name)},
        {StoredPath::ReportQuery, QStringLiteral("select corvalenta_guard.ready('corvalenta_stored', 1, 1, 1)")},
        {StoredPath::Lookup, QStringLiteral("select corvalenta_guard.done('corvalenta_stored')")},
        {StoredPath::StatementLine,
         QStringLiteral("insert into People select 'x', c1 from corvalenta_guard.read('select 1 as a', null, 'f', 128, "
                        "null, true, %1, true) as t(c1 integer)")
             .arg(name)},
        {StoredPath::BedStatement,
         QStringLiteral("update People set N = (select corvalenta_guard.kept(null, 0, array[%1]))").arg(name)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(tst::runStored(workstation(), c.path, c.text).contains(
            QLatin1String("permission denied for schema corvalenta_guard")));
    }
    EXPECT_EQ(tst::changes(before, statements()), "");
    // The program's own read is still the one it kept.
    db::OpenScope w(workstation());
    EXPECT_EQ(db::executeStoredSelect(*w, kept, {1}).text(0).trimmed(), QStringLiteral("Asha"));
    EXPECT_EQ(tst::changes(before, statements()), "");
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from People")).number(0), 2);
}

// Role by role: the roles of stored texts may name nothing of the guard's
// schema and call none of its functions, though they own those that run a
// text as them; no record of what the server keeps stands where a text could
// read it.
TEST_P(KeptReads, TheRolesOfStoredTextsMayCallNoneOfTheGuardsFunctions)
{
    db::OpenScope w(workstation());
    const db::Recordset rights = w->execute(QStringLiteral(
        "select r.rolname || ' ' || p.proname || ' '"
        "       || has_schema_privilege(r.oid, n.oid, 'usage') || ' ' || has_function_privilege(r.oid, p.oid, 'execute')"
        "  from pg_roles r, pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where r.rolname in ('corvalenta_reader', 'corvalenta_writer') and n.nspname = 'corvalenta_guard'"
        "   and p.prorettype <> 'event_trigger'::regtype"
        " order by 1"));
    QStringList seen;
    for (int i = 0; i < rights.rowCount(); ++i)
        seen << rights.rows()[i][0].toString();
    const QStringList expected{
        QStringLiteral("corvalenta_reader change false false"), QStringLiteral("corvalenta_reader describe false false"),
        QStringLiteral("corvalenta_reader done false false"),   QStringLiteral("corvalenta_reader kept false false"),
        QStringLiteral("corvalenta_reader read false false"),   QStringLiteral("corvalenta_reader ready false false"),
        QStringLiteral("corvalenta_writer change false false"), QStringLiteral("corvalenta_writer describe false false"),
        QStringLiteral("corvalenta_writer done false false"),   QStringLiteral("corvalenta_writer kept false false"),
        QStringLiteral("corvalenta_writer read false false"),   QStringLiteral("corvalenta_writer ready false false")};
    EXPECT_EQ(seen, expected);
    db::executeStoredSelect(*w, QStringLiteral("select Name from People where N = ?"), {1});
    EXPECT_TRUE(db::executeStoredSelect(*w, QStringLiteral("select current_setting('corvalenta_guard.prepared', true) as s"))
                    .value(0)
                    .isNull());
}

// A text whose plan folds a gigabyte into a constant answers, and the
// server's process of the workstation holds no more than a little of it
// afterwards: the plan is made for the run and let go, with or without
// values. (The plan of a text of no values was kept for the session
// before, the gigabyte with it.)
TEST_P(KeptReads, APlanThatFoldsAGigabyteIsNotKept)
{
    const struct {
        const char* text;
        QVariantList values;
    } cases[] = {
        {"select length(x) as n from (select repeat('a', 1048576000) as x offset 0) s", {}},
        {"select length(x) as n from (select repeat('a', 1048576000) as x offset 0) s where ? > 0", {1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.text);
        const long long before = serverResident();
        if (before < 0)
            GTEST_SKIP() << "the server's process cannot be read here";
        {
            db::OpenScope w(workstation());
            EXPECT_EQ(db::executeStoredSelect(*w, QString::fromLatin1(c.text), c.values).number(0), 1048576000);
        }
        QThread::sleep(5);
        const long long held = serverResident() - before;
        std::cout << c.text << ": the server's process holds " << held / (1 << 20) << " MB more 5 s after\n";
        EXPECT_LT(held, 32LL << 20) << held / (1 << 20) << " MB";
        EXPECT_EQ(keptHolding(QStringLiteral("repeat('a', 1048576000)")), (long long)i + 1);
    }
}

// Runs that the workstation's bound refuses once the server has read their
// texts (the server measures the rows of a result and finds it too large
// for the workstation), and a run stopped at its time limit, leave no read
// of theirs on the session, nor the memory it would hold.
TEST_P(KeptReads, RefusedRunsLeaveNothingOfTheirTexts)
{
    const long long before = serverResident();
    for (int i = 0; i < 3; ++i) {
        const QString text = QStringLiteral("select repeat('x', %1) from generate_series(1, 300)").arg(900000 + i);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(tst::runStored(workstation(), StoredPath::ReportQuery, text).contains(QLatin1String("more than")));
        EXPECT_EQ(keptHolding(QStringLiteral("repeat('x', %1)").arg(900000 + i)), 0);
    }
    // Nor does a run stopped at its time limit.
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 1);
    EXPECT_TRUE(tst::runStored(workstation(), StoredPath::Lookup, QStringLiteral("select 1 as n from pg_sleep(5)"))
                    .contains(QLatin1String("QueryTimeLimit")));
    EXPECT_EQ(keptHolding(), 0);
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 120);
    if (before >= 0) {
        EXPECT_LT(serverResident() - before, 32LL << 20);
    }
    // The connection goes on, and keeps a text it runs.
    db::OpenScope w(workstation());
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select 7 as n")).number(0), 7);
    EXPECT_EQ(keptHolding(), 1);
}

// The server keeps the reads of the texts used last: a text used again
// between others stays kept however many others come, and never more than
// the bound are kept.
TEST_P(KeptReads, ATextUsedAgainStaysKept)
{
    db::OpenScope w(workstation());
    const QString often = QStringLiteral("select Name from People where N = ?");
    const auto preparedAt = [&] {
        return w->execute(QStringLiteral("select prepare_time::text from pg_prepared_statements "
                                         "where name ~ '^corvalenta_guard_r[0-9a-f]{40}$' "
                                         "and strpos(statement, 'select Name from People') > 0"))
            .textOr(0);
    };
    EXPECT_EQ(db::executeStoredSelect(*w, often, {1}).text(0).trimmed(), QStringLiteral("Asha"));
    const QString first = preparedAt();
    ASSERT_FALSE(first.isEmpty());
    for (int i = 0; i < 2 * db::guard::KeptTexts; ++i) {
        EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select N + %1 from People where N = ?").arg(i), {1}).number(0),
                  i + 1);
        EXPECT_EQ(db::executeStoredSelect(*w, often, {2}).text(0).trimmed(), QStringLiteral("Ravi"));
    }
    EXPECT_EQ(preparedAt(), first);
    EXPECT_EQ(keptHolding(), db::guard::KeptTexts);
}

// A text whose read takes more of the server's memory than a kept read may
// is let go as soon as it has run, and not kept at its next run either;
// its answers are whole.
TEST_P(KeptReads, AReadTooLargeToKeepIsLetGo)
{
    QStringList terms;
    for (int i = 0; i < 4000; ++i)
        terms << QStringLiteral("N");
    const QString text = QStringLiteral("select %1 as total from People where N = ?").arg(terms.join(QLatin1Char('+')));
    db::OpenScope w(workstation());
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(db::executeStoredSelect(*w, text, {2}).number(0), 8000);
        EXPECT_EQ(keptHolding(QStringLiteral("N+N+N")), 0);
    }
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select N from People where N = ?"), {2}).number(0), 2);
    EXPECT_EQ(keptHolding(), 1);
}

// Another workstation changes the type of a column that a stored query
// compares with a value: the query runs on as the column is now, on the
// lookup's path and on the report's, at the first run after the change and
// at every later one. (It failed before on every run, "operator does not
// exist: text = integer", until the program started again.)
TEST_P(KeptReads, AColumnTypeChangedByAnotherWorkstationIsReadAsItIsNow)
{
    const QString text = QStringLiteral("select Name from People where N = ?");
    for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery}) {
        SCOPED_TRACE(int(path));
        const auto run = [&](const QVariant& value) {
            db::OpenScope w(workstation());
            return path == StoredPath::Lookup ? db::executeStoredSelect(*w, text, {value})
                                              : db::executeReadOnly(*w, text, {value}, db::TimeLimit::Report);
        };
        EXPECT_EQ(run(2).text(0).trimmed(), QStringLiteral("Ravi"));
        const bool toText = path == StoredPath::Lookup;
        {
            db::Connection other(QStringLiteral("other"));
            other.setDataSource(connectionString());
            db::OpenScope o(other);
            o->execute(toText ? QStringLiteral("alter table People alter column N type text using N::text")
                              : QStringLiteral("alter table People alter column N type integer using N::integer"));
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(run(QStringLiteral("2")).text(0).trimmed(), QStringLiteral("Ravi"));
    }
}

// What the workstation learnt of a stored query goes when its own table
// changes, and stays when another table does: a change of an unrelated
// table costs a fee query no extra round trip.
TEST_P(KeptReads, ASchemaChangeLetsGoOnlyOfTheTextsOverItsTable)
{
    db::OpenScope w(workstation());
    const QString text = QStringLiteral("select Name from People where N = ?");
    const auto described = [&] {
        const int before = db::pgstored::descriptionsMade();
        EXPECT_EQ(db::executeStoredSelect(*w, text, {2}).text(0).trimmed(), QStringLiteral("Ravi"));
        return db::pgstored::descriptionsMade() - before;
    };
    EXPECT_EQ(described(), 1);
    EXPECT_EQ(described(), 0);
    w->execute(QStringLiteral("create table Unrelated (A integer)"));
    w->execute(QStringLiteral("alter table Unrelated add column B integer"));
    w->execute(QStringLiteral("drop table Unrelated"));
    EXPECT_EQ(described(), 0);
    w->execute(QStringLiteral("alter table People add column Extra integer"));
    EXPECT_EQ(described(), 1);
    EXPECT_EQ(described(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roles, KeptReads, ::testing::Values(tst::As::Superuser, tst::As::PlainRole), tst::roleName);

}  // namespace
