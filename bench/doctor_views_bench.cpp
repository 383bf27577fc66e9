// The doctor's history views for one patient who has 5,000 rows among
// 1,000,000 rows of the viewed table, on SQLite, the grid filled as the
// window fills it, with the indexes a site adds on the patient columns.
// Printed, never asserted; the target is 300 ms a view.
#include "benchtables.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/ui/flexgrid.h"
#include "doctor/historyviews.h"
#include "guard/registration.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds one SQLite database of generated rows and times how long each view takes to fill a grid
// from it. main points db::D() at the file, makes the tables and calls fill, all before the first
// timing; tabular and personal then only read. They hand the views a grid and the patient's number
// but no connection, so the setup of db::D() has to come first.
constexpr int TableRows = 1000000;
// Rows over patient rows gives the step of 200 in patientOf. The statements in fill also write 200
// and 400 out as plain numbers, so a change of either constant has to be carried over there.
constexpr int PatientRows = 5000;
constexpr int Patient = 424242;

// Rows numbered 1..TableRows; every 200th belongs to the patient.
QString numbers()
{
    // Only the head of a query, ending in a space; a select from n has to follow.
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(TableRows);
}
// For "p" it gives "case when i % 200 = 0 then 424242 else i end as p": row 400 goes to the
// patient, row 401 to number 401. Row 424242 keeps its own number and so belongs to the patient as
// well, besides the 5,000.
QString patientOf(const char* column)
{
    return QStringLiteral("case when i % %1 = 0 then %2 else i end as %3")
        .arg(TableRows / PatientRows)
        .arg(Patient)
        .arg(QLatin1String(column));
}

void fill(db::Connection& c)
{
    const QString n = numbers();
    // The inserts name no columns, so their values must follow the column order of the schema. In
    // RegM the patient's rows at multiples of 200 are 'F', which leaves row 424242 as the one 'T'
    // row. LabServD1 takes no patient number; 'Service' falls on every second multiple of 200.
    const QString statements[] = {
        QStringLiteral("insert into RegD select 'T', 'OP', i, %1, 'Patient', '2026-01-01', '2026-01-01 10:00:00', null, "
                       "null, 100, 100, 'General', 'Ward', '', 'T', 'Fever', 'OP', 'F', 0, 30, 'Dr. Rao', 'Med' from n")
            .arg(patientOf("p")),
        QStringLiteral("insert into PharmacyD select 'T', '10:00:00', 1, i, %1, 1, 'Item', 5, 2, 10, 'B', '2027-01-01', "
                       "'su', '2026-01-01' from n")
            .arg(patientOf("p")),
        QStringLiteral("insert into LabServiceM select 'T', 'LS', i, i, 0, %1, 0, 'P', 30, 'M', 'Dr. Ref', 'General', "
                       "'', 0, 0, '', 0, 0, 0, 0, 'su', '2026-01-01', '10:00:00' from n")
            .arg(patientOf("p")),
        QStringLiteral("insert into LabServD1 select 'T', 'LS', i, i, 1, 'Test', 'Test', 'Dr. Line', 1, 10, 10, "
                       "case when i % 400 = 0 then 'Service' else 'LAB' end, 'su', '2026-01-01', '10:00:00' from n"),
        QStringLiteral("insert into LabReportD select 'T', 'LR', i, 0, 0, %1, 'P', 30, 'M', 1, 'CBC', 'Hb', '12', "
                       "'ok', 'Haem', 'T', 'T', '10-14', '', 1, 'lab', '2026-01-01', '10:00:00' from n")
            .arg(patientOf("p")),
        QStringLiteral("insert into PrescripM select 'T', 'ZEM', i, %1, 'drasha', 'Patient', 1, 'Tab. one', "
                       "'c:\\tarnix', 'Particulars', 'drasha', '2026-01-01', '10:00:00' from n")
            .arg(patientOf("p")),
        QStringLiteral("insert into RegM select case when i % 200 = 0 then 'F' else 'T' end, 'R', %1, 'Patient', "
                       "'1980-01-01', '', 'M', '2026-01-01', 'A1', 'A2', 'City', 'Pin', 'Ph', 'R', 'N', 'General', "
                       "'Ward', 'I', 'O', 'Fever', null, '', 'Kin', '', '', 'O+', 'T', 'T', 0, 'su', '2026-01-01', "
                       "'10:00:00' from n")
            .arg(patientOf("p")),
    };
    for (const QString& s : statements) {
        QString sql = s;
        // The text "from n" is a placeholder, exchanged for a subquery that carries the recursive
        // head. Every occurrence is replaced, so a statement may contain it only where the numbers
        // belong.
        sql.replace(QStringLiteral("from n"), QStringLiteral("from (%1select i from n)").arg(n));
        c.execute(sql);
    }
    // The site's indexes on the patient columns that the views select by
    // (the schema declares none; the search benchmark takes the same ones).
    for (const char* idx : {"create index bench_regd_rf on RegD (RFIcode)",
                            "create index bench_pharmacyd_rf on PharmacyD (RFICode)",
                            "create index bench_labservicem_rf on LabServiceM (RFCode)",
                            "create index bench_labservd1_icode on LabServD1 (ICode)",
                            "create index bench_labreportd_rf on LabReportD (FRFICode)",
                            "create index bench_prescripm_ri on PrescripM (RICode)",
                            "create index bench_regm_icode on RegM (Icode)"})
        c.execute(QString::fromLatin1(idx));
    // Run last, so that SQLite's planner has statistics on the full tables and their indexes.
    c.execute(QStringLiteral("analyze"));
}

// One grid serves all passes, so later passes refill a grid that already has its rows.
void tabular(benchmark::State& state, doctor::View v)
{
    ui::FlexGrid grid;
    const doctor::TabularView& view = doctor::tabularView(v);
    for (auto _ : state) {
        doctor::showTabular(grid, view, Patient);
        benchmark::DoNotOptimize(grid.rows());
    }
    // Taken from the grid as the last pass left it.
    state.counters["rows"] = grid.rows() - 3;
}

void personal(benchmark::State& state)
{
    ui::FlexGrid grid;
    for (auto _ : state) {
        doctor::showPersonalDetails(grid, Patient);
        benchmark::DoNotOptimize(grid.cols());
    }
    state.counters["versions"] = grid.cols() - 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    // Qt chooses its platform while QApplication is constructed, so this has to be set before;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::guard::registerGuard();
    QTemporaryDir dir;
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;").arg(dir.filePath(QStringLiteral("views.db"))));
    {
        // The block closes the connection after the load, before any view is timed. The tables
        // have to exist before fill inserts into them.
        db::OpenScope r(db::D().R());
        bench::makeTables(*r);
        fill(*r);
    }
    using doctor::View;
    const std::pair<const char*, View> views[] = {
        {"PastAilments", View::PastAilments}, {"PharmacyIssues", View::PharmacyIssues}, {"LabTests", View::LabTests},
        {"Services", View::Services},         {"LabValues", View::LabValues},
        {"OldPrescriptions", View::OldPrescriptions}};
    // The lambda runs long after this loop, so it takes its own copy of the view; the form v = v
    // is needed because C++17 can't capture a structured binding directly.
    for (const auto& [name, v] : views)
        benchmark::RegisterBenchmark(name, [v = v](benchmark::State& s) { tabular(s, v); })
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PersonalDetails", personal)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
