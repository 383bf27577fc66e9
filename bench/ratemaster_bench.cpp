// Rate master timings on SQLite with 200 services across 25 (category, ward)
// pairs, printed and never asserted: building the all-names matrix, saving
// it with every rate cell changed (the rebuild that follows included), and
// saving it unchanged, and a full save after 50 earlier full saves (each
// leaves the rows it replaced as history). Targets: build 2 s, full save
// 10 s, unchanged save 2 s, the 51st full save no slower than the first.
#include "benchtables.h"

#include "common/clock.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "masters/ratemaster.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Names = 200;
constexpr int Categories = 5;
constexpr int WardsPerCategory = 5;

void fill()
{
    db::OpenScope r(db::D().R());
    bench::makeTables(*r);
    db::SaveTransaction tx(*r);
    // The right every save reads.
    r->execute(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'bench', 'Services Master', 'Services Master', "
                              "'T', 'T', ?)"),
               {QDate(2026, 11, 2)});
    for (int c = 0; c < Categories; ++c)
        for (int w = 0; w < WardsPerCategory; ++w)
            r->execute(QStringLiteral("insert into WardM values ('T', 'Zem', ?, ?, 'W', ?, 0, 0, 0, 0, 0, 0, 0, ?, 'su')"),
                       {w, QStringLiteral("CATEGORY %1").arg(c), QStringLiteral("WARD %1").arg(w), QDate(2026, 11, 2)});
    // Half the cells hold a stored rate, as a tariff grown over time would.
    for (int n = 0; n < Names; ++n)
        for (int c = 0; c < Categories; ++c)
            for (int w = 0; w < WardsPerCategory; w += 2)
                r->execute(QStringLiteral("insert into ServiceM values ('T', 'INS', 1, ?, ?, ?, ?, ?, 'su', ?)"),
                           {QStringLiteral("CATEGORY %1").arg(c), QStringLiteral("WARD %1").arg(w),
                            QStringLiteral("Service %1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("Print %1").arg(n),
                            100.0 + n, QDate(2026, 11, 2)});
    tx.commit();
}

masters::RateMasterEditor* matrixForm()
{
    auto* f = dynamic_cast<masters::RateMasterEditor*>(ui::forms().access(QStringLiteral("ServiceM")));
    if (!f->allNamesMode())
        f->BAllCommand->click();
    return f;
}

void buildMatrix(benchmark::State& state)
{
    auto* f = matrixForm();
    for (auto _ : state) {
        f->buildMatrix();
        if (f->Fgrid->rows() != Names + 3)
            state.SkipWithError("wrong matrix");
    }
}

// Types a new rate into every cell of the matrix.
void changeEveryCell(masters::RateMasterEditor* f, int round)
{
    for (int row = 2; row < f->Fgrid->rows() - 1; ++row)
        for (int c = 2; c <= f->PairCount + 1; ++c)
            f->Fgrid->setTextMatrix(row, c, QString::number(round * 1000 + row));
}

int round = 0;

void saveEveryCell(benchmark::State& state)
{
    auto* f = matrixForm();
    for (auto _ : state) {
        state.PauseTiming();
        changeEveryCell(f, ++round);
        state.ResumeTiming();
        if (!f->save())
            state.SkipWithError("save failed");
    }
}

// Each save keeps the rows it replaces as history ('F'): the save after
// many earlier ones must cost what the first did.
void saveAfterEarlierSaves(benchmark::State& state)
{
    auto* f = matrixForm();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) {
            changeEveryCell(f, ++round);
            if (!f->save())
                state.SkipWithError("save failed");
        }
        changeEveryCell(f, ++round);
        state.ResumeTiming();
        if (!f->save())
            state.SkipWithError("save failed");
    }
}

void saveUnchanged(benchmark::State& state)
{
    auto* f = matrixForm();
    f->save();  // every pair of every name holds a row from here on
    for (auto _ : state) {
        if (!f->save())
            state.SkipWithError("save failed");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    QApplication app(argc, argv);
    db::guard::registerGuard();
    ui::script::begin();
    Clock::set(QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30)));
    Session::login(QStringLiteral("bench"), {QStringLiteral("Login"), QStringLiteral("Services Master")});
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db"))));
    fill();
    ui::forms().add<masters::ServiceM>(QStringLiteral("ServiceM"));

    benchmark::RegisterBenchmark("RateMaster/Build/200x25", buildMatrix)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RateMaster/SaveEveryCell/200x25", saveEveryCell)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RateMaster/SaveUnchanged/200x25", saveUnchanged)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RateMaster/SaveEveryCellAfterEarlierSaves/200x25", saveAfterEarlierSaves)
        ->Arg(50)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui::forms().unloadAll();
    return 0;
}
