// A grouped report run over the report window's connection, on both engines:
// the same definition gives the same file.
#include "engine_fixture.h"

#include "common/db/dataenv.h"
#include "guard/pgguard.h"
#include "support/schemadb.h"
#include "support/traps.h"

#include <memory>

using namespace enginetest;

namespace {

// Takes the database engine as its parameter: the TEST_P bodies below each run once for SQLite and
// once for PostgreSQL, and engine() tells which one is in use.
class EngineDatabase : public tst::DbTest {};

// One run of a definition over the report window's connection C: the run
// state it leaves and the messages it shows.
struct ConnectionRun {
    // The engine writes into state, footer and spans while it runs, so this object has to outlive
    // the run; the tests read the results from it afterwards.
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    QStringList messages;
    bool outputWritten = false;
};

// Runs the report as the window does, through ConnectionSql on C, but collects messages instead of
// showing them. The result lives on the heap, so the references handed to the engine stay valid
// when the pointer is returned.
std::unique_ptr<ConnectionRun> runOverC(const reports::ReportDefinition& def, const QString& name, const QString& path)
{
    auto run = std::make_unique<ConnectionRun>();
    reports::EngineSinks sinks;
    // Captures the local run by reference, which holds because sinks is gone when the function
    // returns.
    sinks.message = [&](const QString& m) { run->messages << m; };
    reports::ConnectionSql sql(db::D().C());
    run->outputWritten = reports::RunReportEngine({.definition = def, .reportName = name, .outputPath = path,
                                                   .sql = sql, .state = run->state, .footer = run->footer,
                                                   .spans = run->spans, .sinks = sinks})
                             .outputWritten;
    return run;
}

// Takes one definition through header statement, grouped table, footer statements and a change
// statement. The expected lines are the same for both engines, so a difference between them fails
// on one side.
TEST_P(EngineDatabase, AGroupedReportGivesTheSameFileOnEveryEngine)
{
    {
        // The inner block ends R's scope before the report starts, so the rows are in place when
        // the run reads them through C.
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table RepSales (Grp char(10), Name varchar(20), Amt integer, Ward char(12))"));
        const QVariantList values[] = {{QStringLiteral("A"), QStringLiteral("Asha"), 10, QStringLiteral("Général")},
                                       {QStringLiteral("A"), QStringLiteral("Ravi"), 5, QVariant()},
                                       {QStringLiteral("B"), QStringLiteral("Suresh"), 7, QStringLiteral("ICU")}};
        for (const QVariantList& v : values)
            r->execute(QStringLiteral("insert into RepSales values (?, ?, ?, ?)"), v);
        // As the setup's Update does for the program's tables.
        db::guard::prepare(*r, {QStringLiteral("RepSales")});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.prn"));
    reports::ReportDefinition def;
    // PostgreSQL turns unquoted names into lower case, so the quoted aliases keep the headings
    // alike on both engines. Sorting by Grp keeps each group's rows together; a group met twice
    // would be closed and opened twice.
    def.Q1 = QStringLiteral("select Grp as \"Grp\", Name as \"Name\", Amt as \"Amt\", Ward as \"Ward\" from RepSales order by Grp, Name");
    setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("T")},
                     {QStringLiteral("Name")},
                     {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("0.00")},
                     {QStringLiteral("Ward")}});
    def.LMultiLine0 = {QStringLiteral("select 'Sales by group' as t from RepSales where Name = 'Asha'")};
    // The order counts: the select prints its rows and adds up Amt, display then shows the sum 10
    // + 5 + 7 = 22, and the update comes last so that it changes none of the figures printed.
    def.LMultiLine = {QStringLiteral("clear"), QStringLiteral("column 1"),
                      QStringLiteral("select Name as \"Name\", Amt as \"Amt\" from RepSales order by Name"),
                      QStringLiteral("display Sum"), QStringLiteral("update RepSales set Amt = 0 where Name = 'Ravi'")};
    def.LMultiLineTmp0 = def.LMultiLine0;
    def.LMultiLineTmp = def.LMultiLine;
    const auto run = runOverC(def, QStringLiteral("Sales"), path);
    EXPECT_TRUE(run->outputWritten);
    EXPECT_TRUE(run->messages.isEmpty()) << run->messages.join('|').toStdString();
    EXPECT_FALSE(db::D().C().isOpen()) << "closed at the end of the run";

    // The total begins after 17 characters as in the rows, takes Amt's width of 6, and 11 blanks
    // stand for the Ward column with the blank before it.
    auto total = [](const QString& t) { return QStringLiteral("Total") + QString(12, ' ') + pad(t, 6) + QString(11, ' '); };
    const QString heading = QStringLiteral("SL No Name       Amt    Ward      ");
    const QStringList expected = {
        {}, {}, {},
        QStringLiteral("Sales by group"),
        QStringLiteral("Grp A"),
        rule(), heading, rule(),
        QStringLiteral("    1 Asha       10.00  Général   "),
        QStringLiteral("    2 Ravi       5.00             "),
        rule(), QStringLiteral("( A )"), total(QStringLiteral("15.00")), rule(),
        QStringLiteral("Grp B"),
        rule(), heading, rule(),
        QStringLiteral("    3 Suresh     7.00   ICU       "),
        rule(), QStringLiteral("( B )"), total(QStringLiteral("7.00")),
        rule(), total(QStringLiteral("22.00")),
        rule(),
        QStringLiteral("Asha10"), QStringLiteral("Ravi5"), QStringLiteral("Suresh7"), QStringLiteral("Sum 22"),
    };
    const QStringList got = fileLines(path);
    // The list above ends with the footer statements' lines; the rest of the 72 belongs to the
    // closing footer and is covered by the size alone.
    ASSERT_EQ(got.size(), 72);
    EXPECT_EQ(got.mid(0, expected.size()), expected);
    // Two groups, each with a heading and a total, give the same number of spans as in the tests
    // without a database.
    EXPECT_EQ(run->state.SpanCount, 4);

    // R is opened again to read the table itself. Ravi's amount was 5 and the report still printed
    // 5.00, so a 0 here can only come from the update after the table.
    db::OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select Amt from RepSales where Name = 'Ravi'"));
    EXPECT_EQ(rs.number(0), 0.0) << "the footer's change statement ran";
}

// The two engines print the same rows the same: a char(n) value written
// with a blank after it is the value without it (PostgreSQL pads both), so
// it joins its group and runs into the next field of a header row alike,
// and a date that an expression gives back (max) prints as the date it is.
TEST_P(EngineDatabase, FixedWidthTextAndTheDateOfAnExpressionPrintAlike)
{
    {
        db::OpenScope r(R());
        // PostgreSQL has no type named datetime, while SQLite accepts that name as a declared
        // type; hence the one word that differs.
        r->execute(QStringLiteral("create table RepVisits (Ward char(10), Name varchar(20), Amt integer, Seen %1)")
                       .arg(engine() == tst::Engine::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("datetime")));
        // The first Ward is written with a blank and the second without, and both must fall into
        // one group. Suresh's date is the oldest but begins with the highest day, so a maximum
        // taken over day-first text would choose the wrong row.
        const QVariantList values[] = {
            {QStringLiteral("A "), QStringLiteral("Asha"), 10, QDateTime(QDate(2026, 1, 4), QTime(9, 0))},
            {QStringLiteral("A"), QStringLiteral("Ravi"), 5, QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30))},
            {QStringLiteral("B"), QStringLiteral("Suresh"), 7, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))}};
        for (const QVariantList& v : values)
            r->execute(QStringLiteral("insert into RepVisits values (?, ?, ?, ?)"), v);
        db::guard::prepare(*r, {QStringLiteral("RepVisits")});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.prn"));
    reports::ReportDefinition def;
    def.Q1 = QStringLiteral("select Ward as \"Ward\", Name as \"Name\", Amt as \"Amt\" from RepVisits order by Name");
    setColumns(def, {{QStringLiteral("Ward"), QStringLiteral("T")},
                     {QStringLiteral("Name")},
                     {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("0.00")}});
    // The result of max() has no declared column type in SQLite, so the date must be recognised
    // without one. The second statement prints two fields side by side, and blanks left over from
    // char(10) would show between A and Asha.
    def.LMultiLine0 = {QStringLiteral("select 'Last seen ' as t, max(Seen) as s from RepVisits"),
                       QStringLiteral("select Ward, Name from RepVisits where Name = 'Asha'")};
    def.LMultiLineTmp0 = def.LMultiLine0;
    const auto run = runOverC(def, QStringLiteral("Visits"), path);
    EXPECT_TRUE(run->outputWritten);
    EXPECT_TRUE(run->messages.isEmpty()) << run->messages.join('|').toStdString();

    // Amt is the last column here, so the line ends after its 6 characters, at 23 in all.
    auto total = [](const QString& t) { return QStringLiteral("Total") + QString(12, ' ') + pad(t, 6); };
    const QString heading = QStringLiteral("SL No Name       Amt   ");
    const QStringList expected = {
        {}, {}, {},
        QStringLiteral("Last seen 05/01/2026 10:20:30"),
        QStringLiteral("AAsha"),
        QStringLiteral("Ward A"),
        rule(), heading, rule(),
        QStringLiteral("    1 Asha       10.00 "),
        QStringLiteral("    2 Ravi       5.00  "),
        rule(), QStringLiteral("( A )"), total(QStringLiteral("15.00")), rule(),
        QStringLiteral("Ward B"),
        rule(), heading, rule(),
        QStringLiteral("    3 Suresh     7.00  "),
        rule(), QStringLiteral("( B )"), total(QStringLiteral("7.00")),
        rule(), total(QStringLiteral("22.00")),
        rule(),
    };
    const QStringList got = fileLines(path);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(got.mid(0, expected.size()), expected) << got.join('\n').toStdString();
}

// A report's queries run where they can only read, and its change
// statements, which write by design, can still neither write a file nor
// load code: each such statement fails with its message and the run goes
// on; the plain change statement runs.
TEST_P(EngineDatabase, AReportWritesNoFileAndLoadsNoCode)
{
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table RepSales (Name varchar(20), Amt integer)"));
        r->execute(QStringLiteral("insert into RepSales values ('Asha', 10)"));
        db::guard::prepare(*r, {QStringLiteral("RepSales")});
    }
    tst::Traps traps;
    // The two engines offer different functions for reaching files and code, so the statements
    // differ by engine while the outcome asked for is the same.
    const bool sqlite = engine() == tst::Engine::SQLite;
    const QString exported = traps.exportPath();
    reports::ReportDefinition def;
    def.Q1 = sqlite ? QStringLiteral("select Name, blob_export(Name, '%1') from RepSales").arg(exported)
                    : QStringLiteral("select Name, pg_read_file('/etc/passwd') from RepSales");
    setColumns(def, {{QStringLiteral("Name")}, {QStringLiteral("Secret")}});
    // Header statements run before Q1, so their messages come first. On SQLite both fail; on
    // PostgreSQL the second is an ordinary update that matches no row and gives no message.
    def.LMultiLine0 = {sqlite ? QStringLiteral("SELECT 'loaded', load_extension('%1')").arg(tst::Traps::library())
                              : QStringLiteral("SELECT 'reloaded', pg_reload_conf()"),
                       sqlite ? QStringLiteral("update RepSales set Name = blob_export(Name, '%1')").arg(exported)
                              : QStringLiteral("update RepSales set Name = 'Changed' where Name = 'Nobody'")};
    // The first statement fails on SQLite and inserts nothing on PostgreSQL. The plain update
    // after it must run in either case, which shows that a failed statement does not stop those
    // that follow.
    def.LMultiLine = {sqlite ? QStringLiteral("insert into RepSales select load_extension('%1'), 1").arg(tst::Traps::library())
                             : QStringLiteral("insert into RepSales select 'Footer', 1 where false"),
                      QStringLiteral("update RepSales set Amt = 20")};
    def.LMultiLineTmp0 = def.LMultiLine0;
    def.LMultiLineTmp = def.LMultiLine;
    QTemporaryDir dir;
    const auto run = runOverC(def, QStringLiteral("Trapped"), dir.filePath(QStringLiteral("t.prn")));
    EXPECT_TRUE(run->outputWritten);
    const QStringList& messages = run->messages;
    // SQLite reports four failures: two header statements, Q1 and the footer's insert. PostgreSQL
    // reports two: the first header statement and Q1. The ASSERT protects the indexes used below.
    ASSERT_EQ(messages.size(), sqlite ? 4 : 2) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Err :"))) << messages[0].toStdString();
    if (sqlite) {
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Err :"))) << messages[1].toStdString();
        EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Detected Error 1002: "))) << messages[2].toStdString();
        EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Multiline Statements Not Executed "))) << messages[3].toStdString();
    } else {
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Detected Error 1002: "))) << messages[1].toStdString();
    }
    EXPECT_FALSE(traps.wentOff());
    // One row proves three things: Name was not changed, the insert added nothing, and Amt went
    // from 10 to 20 by the plain update.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select trim(Name), Amt from RepSales")), QStringList{"Asha|20"});
}

// Supplies the engines to the TEST_P bodies above, which would not run without it.
TEST_ON_BOTH_ENGINES(EngineDatabase);

}  // namespace
