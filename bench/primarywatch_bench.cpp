// What the watch over a primary and its standby costs, printed and never
// asserted: one save (a transaction that locks its table, takes the next
// number and inserts a row, as a receipt's save does) on a data source that
// names the primary alone, and on one that names the primary and its
// standby (where the watch stands); and the same save on a connection made
// afresh for it, which waits for the watch's look at every server. Needs a
// PostgreSQL pair of its own: runs as root, when CORVALENTA_TEST_PG is set,
// with scripts/pg-test-cluster.sh beside the build folder.
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "guard/registration.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QString script() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../../scripts/pg-test-cluster.sh"); }

QString source(const QStringList& folders)
{
    return QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;Database=postgres;")
        .arg(folders.join(QLatin1Char(',')));
}

void saveOnce(db::Connection& c)
{
    db::OpenScope open(c);
    db::SaveTransaction tx(c, {QStringLiteral("BenchSaves")});
    const int n = db::nextNumber(c, QStringLiteral("BenchSaves"), QStringLiteral("n"));
    c.execute(QStringLiteral("insert into BenchSaves values (?)"), {n});
    tx.commit();
}

void save(benchmark::State& state, QString dataSource, bool afresh)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(dataSource);
    saveOnce(c);  // connected, and the watch has looked
    for (auto _ : state) {
        if (afresh)
            c.disconnect();
        saveOnce(c);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    if (qEnvironmentVariable("CORVALENTA_TEST_PG").isEmpty() || geteuid() != 0) {
        std::fprintf(stderr, "needs CORVALENTA_TEST_PG and root, to start a primary and its standby\n");
        return 0;
    }
    QProcess p;
    p.start(script(), {QStringLiteral("pair")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "the pair did not start: %s\n", p.readAllStandardError().constData());
        return 1;
    }
    const QStringList folders = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    {
        db::Connection c(QStringLiteral("R"));
        c.setDataSource(source({folders.first()}));
        db::OpenScope open(c);
        c.execute(QStringLiteral("create table BenchSaves (n integer)"));
        c.execute(QStringLiteral("create index BenchSavesN on BenchSaves (n)"));
    }
    const QString one = source({folders.first()}), two = source(folders);
    benchmark::RegisterBenchmark("Save/PrimaryAlone", save, one, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Save/PrimaryAndStandby", save, two, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOnANewConnection/PrimaryAlone", save, one, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOnANewConnection/PrimaryAndStandby", save, two, true)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const QString& f : folders)
        QProcess::execute(script(), {QStringLiteral("stop"), f});
    return 0;
}
