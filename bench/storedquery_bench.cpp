// What the guard of an administrator's stored texts costs, printed and never
// asserted: a fee lookup (one row by a bound number, as the out-patient
// visit's fee query runs), a one-row change (as a bed-charge statement or a
// report's statement line runs) and a report's query of 100,000 rows, each
// run plainly on the open connection and through the guard
// (db::executeStoredSelect, db::executeStoredChange, db::executeReadOnly),
// on the same connection and table, and the report's query besides through
// the ODBC C API; and the guarded and the plain lookup interleaved, each
// round both, with the machine's load averages at the start and the end.
// SQLite always; PostgreSQL when
// CORVALENTA_TEST_PG names a cluster (a connection string to its postgres
// database; the test cluster's superuser sets the guard up).
#include "common/db/connecting.h"
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "guard/pgguard.h"
#include "guard/registration.h"
#include "guard/storedsql.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

const char* const LookupSql = "select Amount, Name from BenchFees where ICode = ?";
const char* const ChangeSql = "update BenchFees set Amount = Amount + 1 where ICode = 42";
const char* const ReportSql = "select ICode, Amount, Name from BenchRows";
constexpr int ReportRows = 100000;

struct Target {
    std::string name;
    QString connection;
};

std::vector<Target> targets;

void fill(const QString& cs)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(cs);
    db::OpenScope open(c);
    c.execute(QStringLiteral("create table BenchFees (ICode integer, Amount float, Name char(40))"));
    c.beginTransaction();
    for (int i = 0; i < 1000; ++i)
        c.execute(QStringLiteral("insert into BenchFees values (?, ?, ?)"), {i, 50.0 + i, QStringLiteral("Fee %1").arg(i)});
    c.commit();
    c.execute(QStringLiteral("create index BenchFeesCode on BenchFees (ICode)"));
    c.execute(QStringLiteral("create table BenchRows (ICode integer, Amount float, Name char(40))"));
    c.execute(QStringLiteral("insert into BenchRows select ICode + 1000 * k, Amount, Name from BenchFees, "
                             "(with recursive n(k) as (select 0 union all select k + 1 from n where k < %1) "
                             "select k from n) s")
                  .arg(ReportRows / 1000 - 1));
    db::guard::prepare(c, {QStringLiteral("BenchFees"), QStringLiteral("BenchRows")});
}

// The same report's query through the ODBC C API, every value read into
// plain C++ values and nothing kept beyond its row: the baseline of what a
// query of that size costs on the driver.
void rawReport(benchmark::State& state, const Target& t)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const QByteArray cs = t.connection.toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.constData(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT)))
        state.SkipWithError("raw ODBC connection failed");
    for (auto _ : state) {
        SQLHSTMT s = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
        SQLExecDirect(s, (SQLCHAR*)ReportSql, SQL_NTS);
        int rows = 0;
        char name[64];
        int icode = 0;
        double amount = 0;
        SQLLEN ind = 0;
        while (SQL_SUCCEEDED(SQLFetch(s))) {
            SQLGetData(s, 1, SQL_C_SLONG, &icode, 0, &ind);
            SQLGetData(s, 2, SQL_C_DOUBLE, &amount, 0, &ind);
            SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind);
            benchmark::DoNotOptimize(icode + amount + name[0]);
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        if (rows != ReportRows)
            state.SkipWithError("the report's rows did not all come");
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void report(benchmark::State& state, const Target& t, bool guarded)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    db::OpenScope open(c);
    const QString sql = QString::fromLatin1(ReportSql);
    for (auto _ : state) {
        const db::Recordset rs = guarded ? db::executeReadOnly(c, sql, {}, db::TimeLimit::Report) : c.execute(sql);
        if (rs.rowCount() != ReportRows)
            state.SkipWithError("the report's rows did not all come");
    }
}

void lookup(benchmark::State& state, const Target& t, bool guarded)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    db::OpenScope open(c);
    const QString sql = QString::fromLatin1(LookupSql);
    int code = 0;
    for (auto _ : state) {
        const db::Recordset rs = guarded ? db::executeStoredSelect(c, sql, {code % 1000}) : c.execute(sql, {code % 1000});
        benchmark::DoNotOptimize(rs.number(0));
        ++code;
    }
}

// The guarded and the plain lookup one after the other on one connection,
// their order swapped at every round, each timed apart: on a machine whose
// speed drifts (a shared host, other work) both meet the same drift, so
// their ratio holds where two runs minutes apart would not.
void lookupPair(benchmark::State& state, const Target& t)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    db::OpenScope open(c);
    const QString sql = QString::fromLatin1(LookupSql);
    using Clock = std::chrono::steady_clock;
    Clock::duration guarded{}, plain{};
    long long rounds = 0;
    for (auto _ : state) {
        const int code = int(rounds % 1000);
        const auto runGuarded = [&] {
            const auto at = Clock::now();
            benchmark::DoNotOptimize(db::executeStoredSelect(c, sql, {code}).number(0));
            guarded += Clock::now() - at;
        };
        const auto runPlain = [&] {
            const auto at = Clock::now();
            benchmark::DoNotOptimize(c.execute(sql, {code}).number(0));
            plain += Clock::now() - at;
        };
        if (rounds % 2 == 0) {
            runGuarded();
            runPlain();
        } else {
            runPlain();
            runGuarded();
        }
        ++rounds;
    }
    if (rounds == 0)
        return;
    const auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / double(rounds); };
    state.counters["guarded_us"] = us(guarded);
    state.counters["plain_us"] = us(plain);
    state.counters["ratio"] = us(guarded) / us(plain);
}

// The machine's load averages (1, 5 and 15 minutes), as /proc/loadavg says.
std::string loadAverages()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2).toStdString();
}

void change(benchmark::State& state, const Target& t, bool guarded)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    db::OpenScope open(c);
    const QString sql = QString::fromLatin1(ChangeSql);
    for (auto _ : state) {
        if (guarded)
            db::executeStoredChange(c, sql);
        else
            c.execute(sql);
    }
}

// Each guarded case beside its plain one.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) {
                times_[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
                if (const auto ratio = r.counters.find("ratio"); ratio != r.counters.end())
                    pairs_[r.benchmark_name()] = {r.counters.at("guarded_us"), r.counters.at("plain_us"), ratio->second};
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nThe machine's load averages: %s at the start, %s at the end.\n", start_.c_str(),
                    loadAverages().c_str());
        for (const auto& [name, p] : pairs_)
            std::printf("%s: guarded %.1f us, plain %.1f us, x %.2f (interleaved)\n", name.c_str(), p.guarded, p.plain,
                        p.ratio);
        std::printf("\n%-14s %-11s %12s %12s %8s\n", "case", "engine", "guarded us", "baseline us", "x");
        for (const auto& [name, guarded] : times_) {
            const auto slash = name.find("/Guarded/");
            if (slash == std::string::npos)
                continue;
            const std::string caseName = name.substr(0, slash), engine = name.substr(slash + 9);
            for (const char* baseline : {"Plain", "RawODBC"}) {
                const auto base = times_.find(caseName + "/" + baseline + "/" + engine);
                if (base != times_.end())
                    std::printf("%-14s %-11s %12.1f %12.1f %8.2f%s\n", caseName.c_str(), engine.c_str(), guarded,
                                base->second, guarded / base->second,
                                std::string(baseline) == "Plain" ? "" : "   (against the ODBC C API)");
            }
        }
    }

private:
    struct Pair {
        double guarded, plain, ratio;
    };
    std::map<std::string, double> times_;
    std::map<std::string, Pair> pairs_;
    std::string start_ = loadAverages();
};

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    QTemporaryDir dir;
    targets.push_back({"SQLite", QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db")))});
    const QString pg = qEnvironmentVariable("CORVALENTA_TEST_PG");
    QString pgDb;
    if (!pg.isEmpty()) {
        pgDb = QStringLiteral("corv_bench_%1").arg(QCoreApplication::applicationPid());
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("admin"));
            admin.setDatabaseName(pg);
            if (admin.open())
                QSqlQuery(admin).exec(QStringLiteral("create database ") + pgDb);
        }
        QString cs = pg;
        cs.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=") + pgDb, Qt::CaseInsensitive);
        targets.push_back({"PostgreSQL", cs});
    }
    for (const Target& t : targets) {
        fill(t.connection);
        const std::string e = "/" + t.name;
        benchmark::RegisterBenchmark(("FeeLookup/Plain" + e).c_str(), lookup, t, false)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FeeLookup/Guarded" + e).c_str(), lookup, t, true)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FeeLookup/Interleaved" + e).c_str(), lookupPair, t)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OneRowChange/Plain" + e).c_str(), change, t, false)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OneRowChange/Guarded" + e).c_str(), change, t, true)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Report100k/Plain" + e).c_str(), report, t, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Report100k/Guarded" + e).c_str(), report, t, true)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Report100k/RawODBC" + e).c_str(), rawReport, t)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!pgDb.isEmpty()) {
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists %1 with (force)").arg(pgDb));
    }
    return 0;
}
