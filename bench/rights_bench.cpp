// The cost of a right read when it is checked (every click that opens a
// screen, every save that checks its screen's right), on SQLite: one indexed read of
// UserMenuM among 200 users holding 20 rights each and 20 earlier versions
// of them. Printed and never asserted; the target is well under a
// millisecond, beside a click's own work.
#include "benchtables.h"

#include "common/clock.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/session.h"
#include "common/ui/rights.h"
#include "guard/registration.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

constexpr int Users = 200;
constexpr int RightsEach = 20;
constexpr int Versions = 20;

void fill()
{
    db::OpenScope r(db::D().R());
    bench::makeTables(*r);
    db::SaveTransaction tx(*r);
    for (int u = 0; u < Users; ++u)
        for (int v = 0; v <= Versions; ++v)
            for (int i = 0; i < RightsEach; ++i)
                r->execute(QStringLiteral("insert into UserMenuM values (?, 'USR', ?, ?, ?, ?, 'T', 'T', ?)"),
                           {v == Versions ? QStringLiteral("T") : QStringLiteral("F"), i, QStringLiteral("user%1").arg(u),
                            QStringLiteral("Right %1").arg(i), QStringLiteral("Right %1").arg(i), QDate(2026, 11, 2)});
    tx.commit();
}

// The check of a click: R closed, opened for the read and closed again.
void clickCheck(benchmark::State& state)
{
    for (auto _ : state)
        if (!ui::hasRight(QStringLiteral("Right 7")))
            state.SkipWithError("the right was not found");
}

// The check of a save, on its already open connection.
void saveCheck(benchmark::State& state)
{
    db::OpenScope r(db::D().R());
    for (auto _ : state)
        if (ui::hasRight(*r, QStringLiteral("Right 20")))
            state.SkipWithError("a right not granted was found");
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QTemporaryDir dir;
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    Clock::set(QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30)));
    Session::login(QStringLiteral("user117"), {QStringLiteral("Login")});
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db"))));
    fill();
    benchmark::RegisterBenchmark("Rights/ClickCheck/SQLite", clickCheck)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Rights/CheckOnOpenConnection/SQLite", saveCheck)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
