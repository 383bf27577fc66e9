// What the guard of an administrator's stored texts costs, printed and never
// asserted: a fee lookup (one row by a bound number, as the out-patient
// visit's fee query runs) and a one-row change (as a bed-charge statement
// or a report's statement line runs), each run plainly on the open
// connection and through the guard (db::executeStoredSelect,
// db::executeStoredChange), on the same connection and table. SQLite
// always; PostgreSQL when CORVALENTA_TEST_PG names a cluster (a connection
// string to its postgres database; the test cluster's superuser sets the
// guard up).
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "guard/pgguard.h"
#include "guard/registration.h"
#include "guard/storedsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

const char* const LookupSql = "select Amount, Name from BenchFees where ICode = ?";
const char* const ChangeSql = "update BenchFees set Amount = Amount + 1 where ICode = 42";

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
    db::guard::prepare(c, {QStringLiteral("BenchFees")});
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
            if (!r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-14s %-11s %12s %12s %8s\n", "case", "engine", "guarded us", "plain us", "x");
        for (const auto& [name, guarded] : times_) {
            const auto slash = name.find("/Guarded/");
            if (slash == std::string::npos)
                continue;
            const std::string caseName = name.substr(0, slash), engine = name.substr(slash + 9);
            const auto plain = times_.find(caseName + "/Plain/" + engine);
            if (plain != times_.end())
                std::printf("%-14s %-11s %12.1f %12.1f %8.2f\n", caseName.c_str(), engine.c_str(), guarded,
                            plain->second, guarded / plain->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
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
        benchmark::RegisterBenchmark(("OneRowChange/Plain" + e).c_str(), change, t, false)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OneRowChange/Guarded" + e).c_str(), change, t, true)->Unit(benchmark::kMicrosecond);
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
