// The report engine against plain fprintf. A report of 100,000 rows served
// from memory (default page format, serial column, a "T" group column in
// groups of 50, three plain columns of which one is totalled, "Windows"
// ticked) is run up to the closed output file; a baseline writes the same
// lines with fprintf (the data rows by one format string with widths, the
// other lines ready-made). The program first checks that both files are
// byte-identical. Also timed, with no target: the same run over ODBC from a
// SQLite table.
#include "common/db/connecting.h"
#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "guard/registration.h"
#include "reports/engine/reportengine.h"
#include "reports/store/reportdefinition.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Rows = 100000;
constexpr int GroupSize = 50;

// Set by main before the benchmarks run, because a registered function receives nothing but its
// State.
QString outputA, outputB, sqliteConnection;
// One text serves as the statement run on SQLite and as the key under which MemorySql holds its
// rows. The order by keeps each group's rows together, as the engine and the baseline both need.
const QString Query = QStringLiteral("select Grp, Name, Code, Amount from BenchSales order by Code");

// Rows 0 to 49 give G00001, rows 50 to 99 give G00002, and the last row, 99,999, gives G02000.
QString groupOf(int i) { return QStringLiteral("G%1").arg(i / GroupSize + 1, 5, 10, QLatin1Char('0')); }
QString nameOf(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }
// Amounts run from 0 to 249.75 in quarters, which a double holds exactly, so the sums are exact
// and two decimals print them without rounding.
double amountOf(int i) { return (i % 1000) * 0.25; }

db::Recordset memoryRows()
{
    std::vector<QVariantList> data;
    data.reserve(Rows);
    for (int i = 0; i < Rows; ++i)
        data.push_back({groupOf(i), nameOf(i), i, amountOf(i)});
    // The names and their order match the columns selected by Query.
    return db::Recordset({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Amount")},
                         std::move(data));
}

reports::ReportDefinition definition()
{
    reports::ReportDefinition def;
    def.Q1 = Query;
    def.FWindows = 1;
    def.f1 = {QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Amount")};
    def.LGroup = {QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")};
    def.LTotal = {QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("Y")};
    def.LWidth = QStringList(4, QStringLiteral("10"));
    def.LSpace = QStringList(4, QStringLiteral("1"));
    def.LFormat = {QString(), QString(), QString(), QStringLiteral("0.00")};
    return def;
}

// The definition, state, footer and spans are made afresh on each call, so no run starts from what
// an earlier one left; only the source of rows is shared between runs.
bool runEngine(reports::ReportSql& sql, const QString& path)
{
    reports::ReportDefinition def = definition();
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    return reports::RunReportEngine({.definition = def, .reportName = QStringLiteral("Sales"), .outputPath = path,
                                     .sql = sql, .state = state, .footer = footer, .spans = spans, .sinks = {}})
        .outputWritten;
}

// The baseline: the same page geometry (72 lines, 3 blank lines at the top,
// the break after line 67, L5 and four blank lines at the foot).
class Baseline {
public:
    explicit Baseline(std::FILE* f) : f_(f) {}

    void run()
    {
        const std::string rule(79, '_');
        const char* heading = "SL No Name       Code       Amount    ";
        // Points into a local string, so header and footer can use it only while run is active.
        rule_ = rule.c_str();
        heading_ = heading;
        suppress_ = true;  // a group column keeps the heading out of the page header
        double groupTotal = 0, grandTotal = 0;
        char line[128];
        std::string previous;
        for (int i = 0; i < Rows; ++i) {
            // The baseline makes its strings inside the timed run, whereas the engine's memory
            // rows are ready before timing starts.
            const std::string group = groupOf(i).toStdString();
            const std::string name = nameOf(i).toStdString();
            const double amount = amountOf(i);
            bool restart = false, changed = false;
            if (group != previous) {
                // The first row has no earlier group to close.
                if (!previous.empty()) {
                    paged(rule_);
                    std::snprintf(line, sizeof line, "( %s )", previous.c_str());
                    paged(line);
                    total(groupTotal);
                    // The closing total is printed before this row is added, so the new group must
                    // start from this row's amount. At row 50 the printed total is 306.25 and the
                    // new sum starts at 12.50.
                    restart = true;
                    paged(rule_);
                }
                std::snprintf(line, sizeof line, "Grp %s", group.c_str());
                paged(line);
                // Raised only after the Grp line is out: from the second group on, a page break
                // caused by that line still prints the headings on the new page, while a break
                // caused by the heading lines below does not.
                suppress_ = true;
                changed = true;
                previous = group;
            }
            groupTotal = restart ? amount : groupTotal + amount;
            grandTotal += amount;
            if (changed && suppress_) {
                paged(rule_);
                paged(heading_);
                paged(rule_);
                suppress_ = false;
            }
            if (pageLine_ == 1)
                header();
            std::fprintf(f_, "%5d %-10s %-10d %-10.2f\r\n", i + 1, name.c_str(), i, amount);
            // The row bypasses raw, so it must be counted here and tested for a break itself.
            ++pageLine_;
            breakTest();
        }
        // No change of group follows the last row, so its group is closed here, ahead of the grand
        // total.
        paged(rule_);  // L4
        std::snprintf(line, sizeof line, "( %s )", previous.c_str());
        paged(line);
        total(groupTotal);
        paged(rule_);  // L5
        total(grandTotal);
        paged(rule_);  // L6
        footer();
    }

private:
    void raw(const char* s)
    {
        std::fputs(s, f_);
        std::fputs("\r\n", f_);
        ++pageLine_;
    }
    // Uses raw, not paged, since paged itself calls header at the top of a page.
    void header()
    {
        raw("");
        raw("");
        raw("");
        if (!suppress_) {
            raw(rule_);
            raw(heading_);
            raw(rule_);
        }
    }
    void footer()
    {
        while (pageLine_ <= 67)
            raw("");
        raw(rule_);
        while (pageLine_ <= 72)
            raw("");
        pageLine_ = 1;
    }
    // The next page's header is written at once, so a line that follows a break finds its page
    // already begun.
    void breakTest()
    {
        if (pageLine_ >= 68) {
            footer();
            header();
        }
    }
    void paged(const char* s)
    {
        if (pageLine_ == 1)
            header();
        raw(s);
        breakTest();
    }
    void total(double t)
    {
        char line[128];
        // 5 + 22 + 1 characters put the sum at the same offset as the Amount column, after 5 + 1 +
        // 10 + 1 + 10 + 1 in a data row. The width is a minimum: the grand total, 12487500.00,
        // takes 11 characters and is not cut.
        std::snprintf(line, sizeof line, "Total%22s %-10.2f", "", t);
        paged(line);
    }

    std::FILE* f_;
    const char* rule_ = nullptr;
    const char* heading_ = nullptr;
    bool suppress_ = false;
    // The number, from 1, of the next line to be written on the page.
    int pageLine_ = 1;
};

bool runBaseline(const QString& path)
{
    // Binary mode keeps the CR LF pairs as written on every platform.
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    Baseline(f).run();
    // Closing flushes the buffer, so a late write error shows here, and the flush is part of the
    // measured time.
    return std::fclose(f) == 0;
}

// A file that can't be opened reads as empty, so callers first make sure that the writing
// succeeded.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void engineFromMemory(benchmark::State& state)
{
    reports::MemorySql sql;
    // The rows are built once, outside the timed loop.
    sql.answer(Query, memoryRows());
    for (auto _ : state) {
        if (!runEngine(sql, outputA))
            state.SkipWithError("output not written");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void baselineFprintf(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runBaseline(outputB))
            state.SkipWithError("output not written");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void engineOverOdbc(benchmark::State& state)
{
    // The connection object outlives the loop, so its construction is not timed. The table must
    // already have been filled by fillSqlite.
    db::Connection c(QStringLiteral("C"));
    c.setDataSource(sqliteConnection);
    reports::ConnectionSql sql(c);
    for (auto _ : state) {
        if (!runEngine(sql, outputA))
            state.SkipWithError("output not written");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void fillSqlite()
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(sqliteConnection);
    c.open();
    c.execute(QStringLiteral("create table BenchSales (Grp char(10), Name varchar(20), Code integer, Amount float)"));
    // One transaction for all the inserts; otherwise SQLite would commit each of the 100,000 rows
    // separately.
    db::SaveTransaction tx(c);
    for (int i = 0; i < Rows; ++i)
        c.execute(QStringLiteral("insert into BenchSales values (?, ?, ?, ?)"), {groupOf(i), nameOf(i), i, amountOf(i)});
    tx.commit();
    c.close();
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    QTemporaryDir dir;
    outputA = dir.filePath(QStringLiteral("engine.prn"));
    outputB = dir.filePath(QStringLiteral("baseline.prn"));
    sqliteConnection = QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db")));

    // Both programs must write the same bytes before their times mean anything.
    {
        reports::MemorySql sql;
        sql.answer(Query, memoryRows());
        if (!runEngine(sql, outputA) || !runBaseline(outputB)) {
            std::fprintf(stderr, "could not write the output files\n");
            return 1;
        }
        const QByteArray a = contents(outputA), b = contents(outputB);
        if (a != b) {
            // Finds the first differing byte, or the shorter length if one file is the beginning
            // of the other. The excerpts start up to 200 bytes earlier: a difference at 1000 shows
            // bytes 800 to 1099.
            qsizetype at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            std::fprintf(stderr, "engine and baseline differ at byte %lld (sizes %lld and %lld):\n%s\n---\n%s\n",
                         qint64(at), qint64(a.size()), qint64(b.size()), a.mid(qMax<qsizetype>(0, at - 200), 300).constData(),
                         b.mid(qMax<qsizetype>(0, at - 200), 300).constData());
            return 1;
        }
        std::printf("engine and baseline files are byte-identical (%lld bytes)\n", qint64(a.size()));
    }
    fillSqlite();
    {
        db::Connection c(QStringLiteral("C"));
        c.setDataSource(sqliteConnection);
        reports::ConnectionSql sql(c);
        // The baseline file from the first check is still in place, so all three ways of producing
        // the report are held to the same bytes.
        if (!runEngine(sql, outputA) || contents(outputA) != contents(outputB)) {
            std::fprintf(stderr, "the run over ODBC differs from the run from memory\n");
            return 1;
        }
    }

    benchmark::RegisterBenchmark("ReportEngine/FromMemory", engineFromMemory)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Baseline/Fprintf", baselineFprintf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReportEngine/OverOdbcSqlite", engineOverOdbc)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
