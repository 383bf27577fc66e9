// Database-layer timings, printed and never asserted, each beside a baseline
// measured in the same run on the same driver and database: the same
// statement through the ODBC C API into plain C++ values. Cases: fetching
// 100,000 rows whole (also through Qt's SQL module, the layer's old path),
// the same rows with two of their columns computed (a column of no table,
// whose type SQLite knows only from its values), fetched and every value read,
// an indexed single-row lookup by a bound integer (open, select, close;
// pooled), the same reading the row's five columns by position, and 1,000
// bound inserts in one transaction. The fetch reports the bytes the
// recordset holds against the bytes of its values' text, and the peak growth
// of the resident memory. The fetches run for two seconds at least, so
// that a loaded machine does not decide their ratio. SQLite always;
// PostgreSQL when CORVALENTA_TEST_PG names a cluster (a connection string
// to its postgres database).
#include "common/db/connecting.h"
#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "guard/registration.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// main lists the databases in targets, has fill load each one once, registers the timings and runs
// them; PairReporter then sets a layer time against its raw twin. Both sides take the same
// connection string and the same SQL constants, so a changed statement changes for both. The runs
// share two tables: BenchRows stays as fill left it, while BenchInserts is emptied again after
// each insert pass. The reporter finds a twin by its benchmark name alone, so the names are part
// of the logic.
constexpr int FetchRows = 100000;
constexpr int InsertRows = 1000;
// The column order is a contract: readRow takes these columns by position 1 to 5 and layerLookup
// takes them by 0 to 4, so a column moved here has to move in both.
const char* const FetchSql = "select Active, Code, ICode, Name, Amount from BenchRows";
// Adding 0 and multiplying by 1 leave the values and the column order as they are, so readRow
// serves this statement too.
const char* const ComputedSql = "select Active, Code, ICode + 0, Name, Amount * 1 from BenchRows";
const char* const LookupNameSql = "select Name from BenchRows where ICode = ?";
const char* const LookupRowSql = "select Active, Code, ICode, Name, Amount from BenchRows where ICode = ?";
const char* const InsertSql = "insert into BenchInserts values (?, ?, ?, ?, ?)";

// The name becomes the last part of the benchmark names and the engine column of the ratio table;
// the connection is an ODBC connection string that the raw side and the layer both use.
struct Target {
    std::string name;
    QString connection;
};

std::vector<Target> targets;

// Row i holds ICode i, Name "Patient i" and Amount i * 1.25, so the lookups' key 42 finds "Patient
// 42" with 52.5. It creates its tables outright and so needs a database without them.
void fill(const QString& cs)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(cs);
    c.open();
    c.execute(QStringLiteral("create table BenchRows (Active char(1), Code char(10), ICode integer, Name char(40), Amount float)"));
    c.execute(QStringLiteral("create table BenchInserts (Active char(1), Code char(10), ICode integer, Name char(40), Amount float)"));
    // One transaction spans all the inserts; with a commit for each row the load would pay 100,000
    // commits.
    db::SaveTransaction tx(c);
    for (int i = 0; i < FetchRows; ++i)
        c.execute(QStringLiteral("insert into BenchRows values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("T"), QStringLiteral("B"), i, QStringLiteral("Patient %1").arg(i), i * 1.25});
    tx.commit();
    // Made after the load, so that the inserts don't have to maintain it. The lookups select by
    // ICode and would scan the whole table without it.
    c.execute(QStringLiteral("create index BenchRowsICode on BenchRows (ICode)"));
    c.close();
}

// --- The raw ODBC baseline -------------------------------------------------

struct Raw {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;

    // A failed connection is only printed, not thrown; rawFetchAll then counts no rows and marks
    // its run as an error.
    explicit Raw(const QString& cs)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // ODBC wants the version declared on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const QByteArray s = cs.toUtf8();
        // NOPROMPT makes the driver work from the string alone and fail rather than open a dialog.
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)s.constData(), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT)))
            std::fprintf(stderr, "raw ODBC connection failed\n");
    }
    // The order matters: a connection handle can be freed only once it is disconnected, and the
    // environment only once its connection handles are gone.
    ~Raw()
    {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// One row in plain C++ values; nothing is kept beyond the row.
struct RowValues {
    // layerLookup fills the same struct, so both sides of a lookup end in the same C++ types.
    std::string active, code, name;
    int icode = 0;
    double amount = 0;
};

// Columns count from 1. A null comes back as an empty string, so the caller can't tell the two
// apart.
std::string getText(SQLHSTMT s, SQLUSMALLINT col)
{
    char buf[256];
    SQLLEN ind = 0;
    SQLGetData(s, col, SQL_C_CHAR, buf, sizeof buf, &ind);
    // ind reports the length of the whole value even when the buffer cut it, and one byte goes to
    // the terminator: a text of 40 bytes gives 40, one of 300 would give 255.
    return ind == SQL_NULL_DATA ? std::string() : std::string(buf, size_t(std::min<SQLLEN>(ind, sizeof buf - 1)));
}

// The columns are read in ascending order because an ODBC driver need not support SQLGetData in
// any other. The numbers' indicators go unread, as fill writes no nulls.
void readRow(SQLHSTMT s, RowValues& v)
{
    SQLLEN ind = 0;
    v.active = getText(s, 1);
    v.code = getText(s, 2);
    SQLGetData(s, 3, SQL_C_SLONG, &v.icode, 0, &ind);
    v.name = getText(s, 4);
    SQLGetData(s, 5, SQL_C_DOUBLE, &v.amount, 0, &ind);
}

// The connection is made before the loop and is not timed; each pass pays for a statement handle,
// the execution, and the fetch and conversion of every value.
void rawFetchAll(benchmark::State& state, const Target& t, const char* sql)
{
    Raw raw(t.connection);
    for (auto _ : state) {
        SQLHSTMT s;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &s);
        SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS);
        int rows = 0;
        RowValues v;
        // The end of the rows and an error both end this loop, so only the count below tells them
        // apart.
        while (SQL_SUCCEEDED(SQLFetch(s))) {
            readRow(s, v);
            benchmark::DoNotOptimize(v);
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        // Without this check a failed query would look like a very fast one. PairReporter leaves
        // out a run that ends in an error.
        if (rows != FetchRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * FetchRows);
}

// The connection stays open over all passes, but each pass prepares its statement anew, so the
// time includes the preparation.
void rawLookup(benchmark::State& state, const Target& t, bool wholeRow)
{
    Raw raw(t.connection);
    int key = 42;
    for (auto _ : state) {
        SQLHSTMT s;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &s);
        SQLPrepare(s, (SQLCHAR*)(wholeRow ? LookupRowSql : LookupNameSql), SQL_NTS);
        // The key is bound by address and read at SQLExecute, so the variable has to live until
        // then.
        SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, nullptr);
        SQLExecute(s);
        RowValues v;
        // One fetch is enough, since fill gives every row its own ICode.
        if (SQL_SUCCEEDED(SQLFetch(s))) {
            if (wholeRow)
                readRow(s, v);
            else
                v.name = getText(s, 1);
        }
        benchmark::DoNotOptimize(v);
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
}

// It works on a connection of its own in ODBC's default autocommit mode, so the delete is
// committed at once. The inserts must be committed before the call, or their open transaction
// could block it.
void clearInserts(const Target& t)
{
    Raw raw(t.connection);
    SQLHSTMT s;
    SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &s);
    SQLExecDirect(s, (SQLCHAR*)"delete from BenchInserts", SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// The statement is prepared and its variables are bound once for each pass; every SQLExecute then
// sends what the variables hold at that moment.
void rawInsert(benchmark::State& state, const Target& t)
{
    Raw raw(t.connection);
    for (auto _ : state) {
        // With autocommit off, the inserts form one transaction that lasts until SQLEndTran.
        SQLSetConnectAttr(raw.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        SQLHSTMT s;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &s);
        SQLPrepare(s, (SQLCHAR*)InsertSql, SQL_NTS);
        // Each buffer is one longer than its column, for the terminator: 11 for char(10), 41 for
        // char(40).
        char active[2] = "T", code[11] = "B", name[41];
        int icode = 0;
        double amount = 0;
        // SQL_NTS lets the driver find the length by the terminator at each execution, so "Patient
        // 7" and "Patient 999" need no length set between them.
        SQLLEN nameLen = SQL_NTS, nts = SQL_NTS;
        SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, active, sizeof active, &nts);
        SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, code, sizeof code, &nts);
        SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &icode, 0, nullptr);
        SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof name, &nameLen);
        SQLBindParameter(s, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, nullptr);
        // The loop counter is itself the variable bound to the third parameter, so counting up
        // also sets the next row's ICode.
        for (icode = 0; icode < InsertRows; ++icode) {
            std::snprintf(name, sizeof name, "Patient %d", icode);
            amount = icode * 1.25;
            if (!SQL_SUCCEEDED(SQLExecute(s)))
                state.SkipWithError("insert failed");
        }
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        SQLEndTran(SQL_HANDLE_DBC, raw.dbc, SQL_COMMIT);
        SQLSetConnectAttr(raw.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        // The clean-up is not timed, and it leaves each pass the same empty table to insert into.
        state.PauseTiming();
        clearInserts(t);
        state.ResumeTiming();
    }
}

// --- The layer -------------------------------------------------------------

// Resident memory figures of this process, in bytes.
long long statusBytes(const char* field)
{
    // The file exists on Linux; where it can't be opened, or has no such field, the result is 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The field is passed with its colon. From "VmRSS: 5120 kB" the cut leaves "5120 kB", the
    // first word is 5120, and times 1024 that makes 5,242,880 bytes.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 here makes Linux set the peak, VmHWM, back to the present resident size.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The bytes of the values' text, as the driver hands them over (char(n)
// padded where the engine pads it).
double textBytes(const db::Recordset& rs)
{
    double bytes = 0;
    // Moving through the rows changes a recordset's position, so the walk uses a copy and leaves
    // the caller's const one alone. Nulls add nothing, and a number counts with the length of its
    // text.
    db::Recordset walk = rs;
    for (walk.moveFirst(); !walk.eof(); walk.next())
        for (int f = 0; f < walk.fieldCount(); ++f)
            if (!walk.isNull(f))
                bytes += double(walk.value(f).toString().toUtf8().size());
    return bytes;
}

// Every value of the recordset read once, as a report reads them.
void readAll(const db::Recordset& rs)
{
    db::Recordset walk = rs;
    for (walk.moveFirst(); !walk.eof(); walk.next())
        for (int f = 0; f < walk.fieldCount(); ++f)
            benchmark::DoNotOptimize(walk.value(f));
}

// The timed part is open, execute and close, plus the reading if asked for. The rows are read
// after the close, so the recordset has to hold them without its connection.
void layerFetchAll(benchmark::State& state, const Target& t, db::Connection::Path path, const char* sql, bool read)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    c.setPath(path);
    // These outlive the passes: held keeps the last pass's figure, text the first non-zero one,
    // and peak the highest growth seen.
    double held = 0, text = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The reset comes before the reading, so that the peak belongs to this pass alone: 50 MB
        // before and a peak of 90 MB count as 40 MB.
        resetPeak();
        const long long before = statusBytes("VmRSS:");
        state.ResumeTiming();
        c.open();
        db::Recordset rs = c.execute(QString::fromLatin1(sql));
        c.close();
        if (read)
            readAll(rs);
        state.PauseTiming();
        // Read before textBytes runs, whose own strings could raise the peak.
        peak = std::max(peak, double(statusBytes("VmHWM:") - before));
        if (rs.rowCount() != FetchRows)
            state.SkipWithError("wrong row count");
        // The text is the same in every pass, so the slow walk over 500,000 values is made once,
        // untimed.
        if (text == 0)
            text = textBytes(rs);
        held = double(rs.byteSize());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FetchRows);
    state.counters["heldMB"] = held / 1e6;
    state.counters["textMB"] = text / 1e6;
    state.counters["held/text"] = text > 0 ? held / text : 0;
    state.counters["peakRssMB"] = peak / 1e6;
}

// Unlike rawLookup, which keeps its connection, each pass here also pays for open and close;
// pooled decides what these cost.
void layerLookup(benchmark::State& state, const Target& t, bool wholeRow, bool pooled)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    c.setPooling(pooled);
    for (auto _ : state) {
        c.open();
        db::Recordset rs = c.execute(QString::fromLatin1(wholeRow ? LookupRowSql : LookupNameSql), {42});
        RowValues v;
        // The recordset's columns count from 0, one less than the positions in readRow.
        if (wholeRow) {
            v.active = rs.text(0).toStdString();
            v.code = rs.text(1).toStdString();
            v.icode = int(rs.number(2));
            v.name = rs.text(3).toStdString();
            v.amount = rs.number(4);
        } else {
            v.name = rs.text(0).toStdString();
        }
        benchmark::DoNotOptimize(v);
        c.close();
    }
}

// Open and close of a kept connection alone: what every operation pays
// beside its statements, the check of the kept connection included.
void layerOpenClose(benchmark::State& state, const Target& t)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    for (auto _ : state) {
        c.open();
        c.close();
    }
}

// Each row goes through execute with the whole SQL text, while rawInsert prepares once, so the
// ratio includes what the layer does for every call.
void layerInsert(benchmark::State& state, const Target& t)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(t.connection);
    const QString sql = QString::fromLatin1(InsertSql);
    for (auto _ : state) {
        c.open();
        db::SaveTransaction tx(c);
        for (int i = 0; i < InsertRows; ++i)
            c.execute(sql, {QStringLiteral("T"), QStringLiteral("B"), i, QStringLiteral("Patient %1").arg(i), i * 1.25});
        // The commit comes before the close and before clearInserts, which deletes over another
        // connection.
        tx.commit();
        c.close();
        state.PauseTiming();
        clearInserts(t);
        state.ResumeTiming();
    }
}

// Prints every measured pair with its ratio once the runs are done.
class PairReporter : public benchmark::ConsoleReporter {
public:
    // The console output stays as it is; the times are only noted for the table. Failed runs are
    // not noted, so their pairs drop out.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                times_[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %-11s %12s %12s %8s %8s\n", "case", "engine", "layer", "raw ODBC", "real x", "cpu x");
        // Only a name with "/Layer/" starts a line. "Fetch100000Rows/Layer/SQLite" splits into the
        // case "Fetch100000Rows" and, 7 characters after the slash, the engine part; the twin is
        // then "Fetch100000Rows/RawODBC/SQLite". The library appends settings such as the minimum
        // time to a name, so twins need equal settings to match.
        for (const auto& [name, layer] : times_) {
            const auto slash = name.find("/Layer/");
            if (slash == std::string::npos)
                continue;
            const std::string caseName = name.substr(0, slash), engine = name.substr(slash + 7);
            const auto raw = times_.find(caseName + "/RawODBC/" + engine);
            if (raw == times_.end())
                continue;
            // The adjusted times are in each benchmark's own unit, so twins must be registered
            // with the same one. A ratio of 2 means that the layer took twice as long.
            std::printf("%-34s %-11s %12.4g %12.4g %8.2f %8.2f\n", caseName.c_str(), engine.c_str(), layer.first,
                        raw->second.first, layer.first / raw->second.first, layer.second / raw->second.second);
            const auto qt = times_.find(caseName + "/QtSql/" + engine);
            if (qt != times_.end())
                std::printf("%-34s %-11s %12.4g %12.4g %8.2f %8.2f   (through Qt's SQL module)\n", caseName.c_str(),
                            engine.c_str(), qt->second.first, raw->second.first, qt->second.first / raw->second.first,
                            qt->second.second / raw->second.second);
        }
    }

private:
    // Maps the full benchmark name to its real and CPU time, in that order.
    std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    // The folder and the SQLite file in it are removed when main returns.
    QTemporaryDir dir;
    targets.push_back({"SQLite", QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db")))});

    const QString pg = qEnvironmentVariable("CORVALENTA_TEST_PG");
    QString pgDb;
    if (!pg.isEmpty()) {
        // The process id keeps runs at the same time from sharing a database.
        pgDb = QStringLiteral("corv_bench_%1").arg(QCoreApplication::applicationPid());
        {
            // The handle ends with this block, but the connection stays registered as "admin", and
            // the drop at the end fetches it by that name.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("admin"));
            admin.setDatabaseName(pg);
            if (admin.open())
                QSqlQuery(admin).exec(QStringLiteral("create database ") + pgDb);
        }
        QString cs = pg;
        // The given string must contain "Database=postgres", in any letter case, as only that part
        // is exchanged, for example for "Database=corv_bench_1234".
        cs.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=") + pgDb, Qt::CaseInsensitive);
        targets.push_back({"PostgreSQL", cs});
    }

    using Path = db::Connection::Path;
    // The tables are filled here at once, while the registered benchmarks run only at
    // RunSpecifiedBenchmarks.
    for (const Target& t : targets) {
        fill(t.connection);
        const std::string e = "/" + t.name;
        benchmark::RegisterBenchmark(("Fetch100000Rows/Layer" + e).c_str(), layerFetchAll, t, Path::Driver, FetchSql, false)->Unit(benchmark::kMillisecond)->MinTime(2);
        benchmark::RegisterBenchmark(("Fetch100000Rows/QtSql" + e).c_str(), layerFetchAll, t, Path::QtSql, FetchSql, false)->Unit(benchmark::kMillisecond)->MinTime(2);
        benchmark::RegisterBenchmark(("Fetch100000Rows/RawODBC" + e).c_str(), rawFetchAll, t, FetchSql)->Unit(benchmark::kMillisecond)->MinTime(2);
        // The last argument makes the layer read every value, as rawFetchAll does in any case.
        benchmark::RegisterBenchmark(("FetchAndRead100000ComputedRows/Layer" + e).c_str(), layerFetchAll, t, Path::Driver, ComputedSql, true)->Unit(benchmark::kMillisecond)->MinTime(2);
        benchmark::RegisterBenchmark(("FetchAndRead100000ComputedRows/RawODBC" + e).c_str(), rawFetchAll, t, ComputedSql)->Unit(benchmark::kMillisecond)->MinTime(2);
        benchmark::RegisterBenchmark(("OpenSelectClosePooled/Layer" + e).c_str(), layerLookup, t, false, true);
        benchmark::RegisterBenchmark(("OpenSelectClosePooled/RawODBC" + e).c_str(), rawLookup, t, false);
        benchmark::RegisterBenchmark(("OpenSelectClosePooledFiveColumns/Layer" + e).c_str(), layerLookup, t, true, true);
        benchmark::RegisterBenchmark(("OpenSelectClosePooledFiveColumns/RawODBC" + e).c_str(), rawLookup, t, true);
        // Without a "/Layer/" part in its name, this case appears in the console output but not in
        // the ratio table.
        benchmark::RegisterBenchmark(("OpenSelectCloseUnpooled" + e).c_str(), layerLookup, t, false, false);
        benchmark::RegisterBenchmark(("OpenClosePooled/Layer" + e).c_str(), layerOpenClose, t);
        benchmark::RegisterBenchmark(("Insert1000InOneTransaction/Layer" + e).c_str(), layerInsert, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Insert1000InOneTransaction/RawODBC" + e).c_str(), rawInsert, t)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!pgDb.isEmpty()) {
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        // PostgreSQL refuses to drop a database that has sessions; force ends any that are still
        // connected.
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists %1 with (force)").arg(pgDb));
    }
    return 0;
}
