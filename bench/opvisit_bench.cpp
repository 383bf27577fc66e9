// Patient search, out-patient patient load and visit save over a large
// register, each beside the bare SQL of the same statements in the same run,
// and the admission's save. SQLite always; PostgreSQL when CORVALENTA_TEST_PG
// names a cluster.
// CORVALENTA_BENCH_PATIENTS sets the register's size (default 1,000,000;
// 1.5 episodes and six journal lines per patient).
//
// The schema makes the search indexes (B-trees on the numbers and on each
// order of the search, trigram indexes on the name, phone and address); the bare statements run
// on the same indexes. A search through the layer chooses its path first (a
// bounded look into the indexes); its bare twin runs only the statement of
// the chosen path. Search/Form times the patient search screen from the
// Search button to its grid filled and drawn, offscreen, for the common
// name in each order, and prints where the time goes: the plan (the
// bounded looks into the indexes), the statement with its rows fetched,
// the list made of them (convert: the texts themselves are made only as the
// grid draws its rows), the grid's fill and its drawing;
// first_ms is its first search on a connection made afresh with the screen
// opened anew. The bare statements print their execution and their fetch
// apart. Search/Repeat runs each common-name order ten times on a new
// connection and prints the first and the last run: a server left to
// itself turns a statement kept prepared to one plan for any values after
// a few runs.
//
// The saves run as their screens run them: OPVisitSave with the register
// row that the visit screen loaded at Enter, which the save compares with
// the row as it stands; AdmissionSave with the patient and the bed's rates
// that the admission screen's lookups showed. Each admission takes the next
// patient not yet admitted and the next of the ward's beds, which is emptied
// first, untimed, as a discharge leaves it.
//
// The names are "Patient <n> <surname>", one surname in seven "Menon", and
// one patient, half-way up, a "Zachariah"; the phones "0484<n>", the
// addresses "House <n>"; the ward "IPD-A" of category "General" has 40 beds.
#include "benchtables.h"
#include "common/db/connecting.h"
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/pair/standby.h"
#include "common/runtime.h"
#include "common/ui/application.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "inpatient/admitted.h"
#include "inpatient/ipreg_data.h"
#include "registration/opreg_data.h"
#include "registration/patient.h"
#include "registration/psearch.h"
#include "registration/psearch_data.h"
#include "schema/indexes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

struct Target {
    std::string name;
    QString connection;
    bool postgres = false;
};

int patients = 1000000;
constexpr int Beds = 40;
const QString Ward = QStringLiteral("IPD-A");

void run(db::Connection& c, const QString& sql)
{
    c.execute(sql);
}

void fill(const Target& t)
{
    // The register is made as the setup's Update makes its tables: whole
    // work that runs to its end, not a click that a window waits for and
    // gives up after 15 seconds (a million patients take longer).
    const db::WholeWork whole;
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    c.open();
    bench::makeTables(c);
    const int episodes = patients + patients / 2;
    // Patients 1002 .., names "Patient <n> <surname>", every tenth admitted.
    const QString series = t.postgres
        ? QStringLiteral("select g as x from generate_series(1, %1) g")
        : QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) select x from n");
    const QString dob = t.postgres ? QStringLiteral("date '1980-01-01' + (x % 10000)")
                                   : QStringLiteral("date('1980-01-01', '+' || (x % 10000) || ' days')");
    run(c, QStringLiteral("insert into RegM (Active, Code, Icode, Name, DOB, Sex, Add1, city, phone, Company, Ward, Status, MotherID) "
                          "select 'T', 'REG', 1001 + x, 'Patient ' || x || ' ' || (case when x = %3 then 'Zachariah' else "
                          "(case x % 7 when 0 then 'Rao' when 1 then 'Menon' when 2 then 'Nair' when 3 then 'Pillai' "
                          "when 4 then 'Iyer' when 5 then 'Das' else 'Kurian' end) end), "
                          "%1, case x % 2 when 0 then 'M' else 'F' end, 'House ' || x, 'Kochi', '0484' || x, 'General', 'OPD-A', "
                          "case x % 10 when 0 then 'A' else 'T' end, 0 from (%2) s")
               .arg(dob, series.arg(patients))
               .arg(patients / 2 + 3));
    run(c, QStringLiteral("insert into RegD (Active, code, ICode, RFIcode, Name, DOA, Amount, AmountRecvd, Company, Ward, Bed, "
                          "Status, Ailgment, Pstatus, MotherCal, MotherICode, Age, Doctor, Department) "
                          "select 'T', 'REG', x, 1001 + ((x - 1) % %1) + 1, 'Patient', %2, 250, 250, 'General', 'OPD-A', ' ', 'D', "
                          "'Fever', 'OP', 'F', 0, 30, 'Rao', 'Cardiology' from (%3) s")
               .arg(patients)
               .arg(t.postgres ? QStringLiteral("date '2020-01-01' + (x % 2000)") : QStringLiteral("date('2020-01-01', '+' || (x % 2000) || ' days')"),
                    series.arg(episodes)));
    // Four journal lines per episode, under receipts 10002 ..
    run(c, QStringLiteral("insert into LedgerM (Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, DrAmount, "
                          "CrAmount, ReceiptNo, Company, Type, UserID, TimeUp) "
                          "select 'T', 'OPREG', x, 1001 + (((x - 1) / 4) % %1) + 1, case when x % 4 < 2 then 'Cr' else 'Dr' end, "
                          "'Patient', 'CASH', 'Consultation', 'Being', 0, 0, 10002 + (x - 1) / 4, 'General', 'R', 'su', '10:00' "
                          "from (%2) s")
               .arg(patients)
               .arg(series.arg(episodes * 4)));
    for (int bed = 1; bed <= Beds; ++bed)
        c.execute(QStringLiteral("insert into BedM (Active, Code, ICode, bedNo, Company, Ward, RoomNo, Ailgnment, Dept, "
                                 "Occupied, Advance, Charges, NCharges, Others, UserID, DateUp) "
                                 "values ('T', 'BED', ?, ?, 'General', ?, '1', '', '', 'F', 0, 1500, 300, 100, 'su', ?)"),
                  {bed, QString::number(bed), Ward, QDate(2026, 1, 1)});
    // The update made the search indexes on the empty tables (the trigram
    // indexes were filled by their triggers during the load); make sure of them.
    schema::ensureIndexes(c);
    run(c, QStringLiteral("analyze"));
    c.close();
}

registration::PatientFilter byNumber(int from, int to)
{
    registration::PatientFilter f;
    f.fromText = QString::number(from);
    f.toText = QString::number(to);
    return f;
}

registration::PatientFilter byName(const char* name, bool range, const QString& order = QStringLiteral("ICode"))
{
    registration::PatientFilter f = byNumber(1001 + patients - 200, 1001 + patients);
    f.byRange = range;
    f.byName = true;
    f.name = QString::fromLatin1(name);
    f.orderBy = order;
    return f;
}

registration::PatientFilter withPhone(registration::PatientFilter f, const char* phone)
{
    f.byPhone = true;
    f.phone = QString::fromLatin1(phone);
    return f;
}

registration::PatientFilter withAddress(registration::PatientFilter f, const char* address)
{
    f.byAddress = true;
    f.address = QString::fromLatin1(address);
    return f;
}

// The search as the form runs it: open, search, close.
void search(benchmark::State& state, const Target& t, const registration::PatientFilter& f)
{
    db::D().configure(t.connection);
    for (auto _ : state) {
        db::OpenScope r(db::D().R());
        benchmark::DoNotOptimize(registration::searchPatients(*r, f, QDate(2026, 12, 14)).patients.size());
    }
}

// The statement of the path the layer chooses, on a bare Qt connection.
void bareSearch(benchmark::State& state, const Target& t, const registration::PatientFilter& f)
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString("bare-" + t.name));
    db::D().configure(t.connection);
    registration::BoundQuery q;
    {
        db::OpenScope r(db::D().R());
        const registration::SearchPlan plan = registration::planPatientSearch(*r, f);
        q = registration::patientSearchQuery(f, r->dialect(), plan);
        state.SetLabel(plan.path == registration::SearchPath::Walk    ? "walk"
                       : plan.path == registration::SearchPath::Range ? "range"
                                                                       : "trigram");
    }
    double execMs = 0, fetchMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(q.sql);
        for (const QVariant& v : q.params)
            query.addBindValue(v);
        query.exec();
        execMs += clock.nsecsElapsed() / 1e6;
        clock.restart();
        int n = 0;
        while (query.next()) {
            for (int i = 0; i < 9; ++i)  // every value read, as any caller must
                benchmark::DoNotOptimize(query.value(i));
            ++n;
        }
        fetchMs += clock.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(n);
    }
    state.counters["exec_ms"] = execMs / double(state.iterations());
    state.counters["fetch_ms"] = fetchMs / double(state.iterations());
}

// The same search ten times on a session of its own: the first run and the
// last.
void repeatedSearch(benchmark::State& state, const Target& t, const registration::PatientFilter& f)
{
    db::D().configure(t.connection);
    double first = 0, last = 0;
    for (auto _ : state) {
        // A session of its own, connected before, as a workstation's is.
        db::D().R().disconnect();
        {
            db::OpenScope r(db::D().R());
        }
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer clock;
            clock.start();
            db::OpenScope r(db::D().R());
            benchmark::DoNotOptimize(registration::searchPatients(*r, f, QDate(2026, 12, 14)).patients.size());
            const double ms = clock.nsecsElapsed() / 1e6;
            if (i == 0)
                first += ms;
            if (i == 9)
                last += ms;
        }
    }
    state.counters["first_ms"] = first / double(state.iterations());
    state.counters["last_ms"] = last / double(state.iterations());
    state.counters["last/first"] = last / first;
}

// The screen: Search pressed, the grid filled and drawn (offscreen). Each
// iteration then takes the same search apart, untimed, to print the shares.
void searchForm(benchmark::State& state, const Target& t, const registration::PatientFilter& f)
{
    db::D().configure(t.connection);
    db::D().R().disconnect();
    ui::forms().unloadAll();
    auto* s = dynamic_cast<registration::PSearch*>(ui::forms().show(QStringLiteral("PSearch")));
    s->CVisit->setChecked(f.byRange);
    s->FromReg->setText(f.fromText);
    s->ToReg->setText(f.toText);
    s->CName->setChecked(f.byName);
    s->FName->setText(f.name);
    s->FOrderBy->setCurrentText(f.orderBy);
    QApplication::processEvents();
    double first = -1;
    double plan = 0, statement = 0, conversion = 0, fill = 0, draw = 0;
    const auto ms = [](QElapsedTimer& clock) {
        const double v = clock.nsecsElapsed() / 1e6;
        clock.restart();
        return v;
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        s->BSearch->click();
        QApplication::processEvents();
        benchmark::DoNotOptimize(s->LDetails->rows());
        if (first < 0)
            first = ms(clock);

        state.PauseTiming();
        clock.restart();
        registration::PatientSearchResult result;
        {
            db::OpenScope r(db::D().R());
            const registration::SearchPlan p = registration::planPatientSearch(*r, f);
            plan += ms(clock);
            const registration::BoundQuery q = registration::patientSearchQuery(f, r->dialect(), p);
            db::Recordset rs = r->execute(q.sql, q.params);
            statement += ms(clock);
            result = registration::listedPatients(std::move(rs), QDate(2026, 12, 14));
            conversion += ms(clock);
        }
        s->LDetails->setRows(13);
        s->LDetails->clearCells();
        QApplication::processEvents();
        clock.restart();
        s->showResult(std::move(result));
        fill += ms(clock);
        QApplication::processEvents();
        draw += ms(clock);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["rows"] = s->LDetails->rows() - 1;
    state.counters["first_ms"] = first;
    state.counters["plan_ms"] = plan / n;
    state.counters["stmt+fetch_ms"] = statement / n;
    state.counters["convert_ms"] = conversion / n;
    state.counters["fill_ms"] = fill / n;
    state.counters["draw_ms"] = draw / n;
    ui::forms().unloadAll();
}

void patientLoad(benchmark::State& state, const Target& t)
{
    db::D().configure(t.connection);
    const int n = 1001 + patients / 2;
    for (auto _ : state) {
        db::OpenScope r(db::D().R());
        benchmark::DoNotOptimize(registration::currentPatient(*r, n).has_value());
        benchmark::DoNotOptimize(registration::pastOPVisits(*r, n).size());
    }
}

void barePatientLoad(benchmark::State& state, const Target& t)
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString("bare-" + t.name));
    const int n = 1001 + patients / 2;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from RegM where Active = 'T' and Icode = ?"));
        q.addBindValue(n);
        q.exec();
        while (q.next())
            for (int i = 0; i < 32; ++i)
                benchmark::DoNotOptimize(q.value(i));
        q.prepare(QStringLiteral("select Company, Ward, Doctor, Department, DOA, Ailgment from RegD "
                                 "where Active = 'T' and Pstatus = 'OP' and RFIcode = ? order by ICode desc"));
        q.addBindValue(n);
        q.exec();
        while (q.next())
            for (int i = 0; i < 6; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
}

void visitSave(benchmark::State& state, const Target& t)
{
    db::D().configure(t.connection);
    registration::OPVisit v;
    v.patient = 1002;
    {
        db::OpenScope r(db::D().R());
        v.shownPatient = registration::currentPatient(*r, v.patient);
    }
    v.name = v.shownPatient->name;
    v.company = QStringLiteral("General");
    v.ward = QStringLiteral("OPD-A");
    v.doctor = QStringLiteral("Rao");
    v.department = QStringLiteral("Cardiology");
    v.regFee = ledger::Cents::of(50);
    v.consult = ledger::Cents::of(200);
    v.ageText = QStringLiteral("30");
    v.userId = QStringLiteral("su");
    for (auto _ : state) {
        db::OpenScope r(db::D().R());
        benchmark::DoNotOptimize(registration::saveOPVisit(*r, v, QDateTime::currentDateTime()).receiptNo);
    }
}

// The first patient that the admissions of each target may take.
std::map<std::string, int> notYetAdmitted;

// The admission screen's values once its lookups have run: the patient
// loaded at Enter, the bed picked and the rates its boxes show.
inpatient::Admission shownAdmission(db::Connection& c, const registration::PatientRow& p, const QString& bed)
{
    inpatient::Admission a;
    a.patient = p.icode;
    a.name = p.name;
    a.company = p.company;
    a.ward = Ward;
    a.bedNo = bed;
    a.ailment = p.ailgment;
    a.motherIdText = QString::number(p.motherId);
    a.ageText = QStringLiteral("30");
    a.doctor = QStringLiteral("Rao");
    a.department = QStringLiteral("Cardiology");
    a.shownPatient = p;
    a.ratesShown = true;
    a.shownRates = inpatient::bedRates(c, a.company, a.ward, a.bedNo);
    return a;
}

void admissionSave(benchmark::State& state, const Target& t)
{
    db::D().configure(t.connection);
    int& next = notYetAdmitted.try_emplace(t.name, 1001 + patients / 4).first->second;
    int bed = 0;
    // Each admission a minute after the one before, from sixty days back, and
    // the bed's last stay discharged at its own moment: a bed holds one
    // patient at a time, over the days gone as well, and the ward's beds
    // come round again many times in one run.
    static QDateTime moment = [] {
        const QDateTime now = QDateTime::currentDateTime().addDays(-60);
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    }();
    for (auto _ : state) {
        state.PauseTiming();
        inpatient::Admission a;
        {
            db::OpenScope r(db::D().R());
            std::optional<registration::PatientRow> p;
            while ((!p || p->admitted()) && next <= 1001 + patients)
                p = registration::currentPatient(*r, ++next);
            if (!p || p->admitted()) {
                state.SkipWithError("every patient of the register is admitted");
                break;
            }
            const QString bedNo = QString::number(bed++ % Beds + 1);
            inpatient::freeBed(*r, Ward, bedNo);
            r->execute(QStringLiteral("update IPPatientD set Status = 'DISCHARGE', DOD = ?, TOD = ? where Active = 'T' "
                                      "and Status = 'ADMITTED' and trim(Ward) = ? and trim(Bedno) = ?"),
                       {moment.date(), rt::timeText(moment.time()), Ward, bedNo});
            a = shownAdmission(*r, *p, bedNo);
        }
        moment = moment.addSecs(60);
        const QDateTime now = moment;
        a.dateText = now.toString(QStringLiteral("dd/MM/yyyy"));
        a.timeText = now.toString(QStringLiteral("HH:mm"));
        state.ResumeTiming();
        try {
            db::OpenScope r(db::D().R());
            benchmark::DoNotOptimize(inpatient::saveAdmission(*r, a, now).stay);
        } catch (const std::exception& e) {
            // A refusal (say, at midnight) is printed, never taken for a save.
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The save's statements on a bare connection, in one transaction.
void bareVisitSave(benchmark::State& state, const Target& t)
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString("bare-" + t.name));
    for (auto _ : state) {
        db.transaction();
        QSqlQuery q(db);
        if (t.postgres) {
            q.exec(QStringLiteral("lock table LedgerM in share row exclusive mode"));
            q.exec(QStringLiteral("lock table RegD in share row exclusive mode"));
            q.exec(QStringLiteral("lock table RegM in share row exclusive mode"));
        }
        q.prepare(QStringLiteral("select * from RegM where Active = 'T' and Icode = ?"));
        q.addBindValue(1002);
        q.exec();
        while (q.next())
            for (int i = 0; i < 32; ++i)
                benchmark::DoNotOptimize(q.value(i));
        q.exec(QStringLiteral("select coalesce((select max(ReceiptNo) from LedgerM), 0), "
                              "coalesce((select max(Icode) from LedgerM), 0)"));
        q.next();
        const int receipt = q.value(0).toInt() + 1, line = q.value(1).toInt();
        for (int i = 0; i < 4; ++i) {
            q.prepare(QStringLiteral("insert into LedgerM values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (const QVariant& v : QVariantList{"T", "OPREG", line + 2 + i, 1002, "Cr", "Patient 1", "OP", "Fee", "Being", 0.0,
                                                   50.0, receipt, "General", "R", "su", QDate(2026, 12, 14), "10:00:00"})
                q.addBindValue(v);
            q.exec();
        }
        q.exec(QStringLiteral("select coalesce(max(ICode), 0) from RegD"));
        q.next();
        const int episode = q.value(0).toInt() + 1;
        q.prepare(QStringLiteral("insert into RegD values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QDateTime now = QDateTime::currentDateTime();
        for (const QVariant& v : QVariantList{"T", "REG", episode, 1002, "Patient 1", now.date(), now, now.date(), now, 250.0, 250.0,
                                               "General", "OPD-A", " ", "D", "", "OP", "F", 0, 30, "Rao", "Cardiology"})
            q.addBindValue(v);
        q.exec();
        db.commit();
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
    ui::Application app(argc, argv);  // the program's own, with its fonts and its memory settings
    db::guard::registerGuard();
    ui::script::begin();  // the screen's "More than 32767 patients match" is answered at once
    ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
    if (const int n = qEnvironmentVariableIntValue("CORVALENTA_BENCH_PATIENTS"); n > 0)
        patients = n;
    std::vector<Target> targets;
    targets.push_back({"SQLite", QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db"))), false});
    const QString pg = qEnvironmentVariable("CORVALENTA_TEST_PG");
    QString pgDb;
    if (!pg.isEmpty()) {
        pgDb = QStringLiteral("corv_opbench_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("admin"));
        admin.setDatabaseName(pg);
        if (admin.open())
            QSqlQuery(admin).exec(QStringLiteral("create database ") + pgDb);
        QString cs = pg;
        cs.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=") + pgDb, Qt::CaseInsensitive);
        targets.push_back({"PostgreSQL", cs, true});
    }

    for (const Target& t : targets) {
        fill(t);
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QString::fromStdString("bare-" + t.name));
        bare.setDatabaseName(t.connection);
        bare.open();
        const int high = 1001 + patients;
        std::vector<std::pair<std::string, registration::PatientFilter>> searches = {
            {"Search/DefaultRange", byNumber(high - 200, high)},
            {"Search/OneNumber", byNumber(1001 + patients / 3, 1001 + patients / 3)},
            {"Search/NameInRange", byName("Menon", true)},
            {"Search/RareName", byName("Zachariah", false)},
            {"Search/RareNameAndPhone", withPhone(byName("Zachariah", false), "0484")},
            // A part of a phone number or of a house address with a common
            // name: 20 phones hold "56789" (4 of them Menons), 111 addresses
            // "House 1234" (16 Menons).
            {"Search/NameAndPhone", withPhone(byName("Menon", false), "56789")},
            {"Search/NameAndAddress", withAddress(byName("Menon", false), "House 1234")},
            // Every ninth phone holds "04845": about 16,000 Menons listed,
            // a list to compare with the common name's 32,767 rather than a
            // search that can answer at once.
            {"Search/NameAndWidePhone/List16k", withPhone(byName("Menon", false), "04845")},
        };
        for (const QString& order : registration::orderChoices()) {
            searches.push_back({"Search/CommonName/" + order.toStdString(), byName("Menon", false, order)});
            benchmark::RegisterBenchmark(("Search/Repeat/CommonName/" + order.toStdString() + "/" + t.name).c_str(), repeatedSearch,
                                         t, byName("Menon", false, order))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
        for (const auto& [name, f] : searches) {
            benchmark::RegisterBenchmark((name + "/" + t.name).c_str(), search, t, f)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/bare/" + t.name).c_str(), bareSearch, t, f)->Unit(benchmark::kMillisecond);
        }
        for (const QString& order : registration::orderChoices())
            benchmark::RegisterBenchmark(("Search/Form/CommonName/" + order.toStdString() + "/" + t.name).c_str(), searchForm, t,
                                         byName("Menon", false, order))
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OPPatientLoad/" + t.name).c_str(), patientLoad, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OPPatientLoad/bare/" + t.name).c_str(), barePatientLoad, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OPVisitSave/" + t.name).c_str(), visitSave, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OPVisitSave/bare/" + t.name).c_str(), bareVisitSave, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AdmissionSave/" + t.name).c_str(), admissionSave, t)->Unit(benchmark::kMillisecond);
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
