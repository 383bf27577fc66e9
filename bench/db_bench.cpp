// Database-layer timings, printed and never asserted: one open-select-close
// operation (with the physical connection pooled and without), and fetching
// 100,000 rows whole. SQLite always; PostgreSQL when CORVALENTA_TEST_PG names
// a cluster (a connection string to its postgres database).
#include "common/db/connection.h"
#include "common/db/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int FetchRows = 100000;

struct Target {
    std::string name;
    QString connection;
};

std::vector<Target> targets;

void fill(const QString& cs)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(cs);
    c.open();
    c.execute(QStringLiteral("create table BenchRows (Active char(1), Code char(10), ICode integer, Name char(40), Amount float)"));
    db::SaveTransaction tx(c);
    for (int i = 0; i < FetchRows; ++i)
        c.execute(QStringLiteral("insert into BenchRows values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("T"), QStringLiteral("B"), i, QStringLiteral("Patient %1").arg(i), i * 1.25});
    tx.commit();
    c.close();
}

void openSelectClose(benchmark::State& state, const Target& t, bool pooled)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    c.setPooling(pooled);
    for (auto _ : state) {
        c.open();
        db::Recordset rs = c.execute(QStringLiteral("select Name from BenchRows where ICode = ?"), {42});
        benchmark::DoNotOptimize(rs.rowCount());
        c.close();
    }
}

void fetchAll(benchmark::State& state, const Target& t)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    for (auto _ : state) {
        c.open();
        db::Recordset rs = c.execute(QStringLiteral("select Active, Code, ICode, Name, Amount from BenchRows"));
        if (rs.rowCount() != FetchRows)
            state.SkipWithError("wrong row count");
        c.close();
    }
    state.SetItemsProcessed(state.iterations() * FetchRows);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
        benchmark::RegisterBenchmark(("OpenSelectClose/pooled/" + t.name).c_str(), openSelectClose, t, true);
        benchmark::RegisterBenchmark(("OpenSelectClose/unpooled/" + t.name).c_str(), openSelectClose, t, false);
        benchmark::RegisterBenchmark(("Fetch100000Rows/" + t.name).c_str(), fetchAll, t)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!pgDb.isEmpty()) {
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists %1 with (force)").arg(pgDb));
    }
    return 0;
}
