// A stored query brings no more into the workstation than the program takes
// from one: one that returns more rows, or takes more of the workstation's
// memory (measured as the process's: its result, the driver's copy of its
// rows, SQLite's own while it runs), is stopped with a message that says so,
// on either engine, and the connection goes on as before.
#include "storedpaths_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/settings.h"
#include "guard/storedsql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

using tst::StoredPath;

class StoredSize : public tst::SchemaDbTest {};

// A query of `rows` numbered rows, each with a text of `width` characters
// when `width` is not zero; the same text on both engines.
QString numbered(int rows, int width = 0)
{
    const QString text = width ? QStringLiteral(", format('%") + QString::number(width) + QStringLiteral("s', 'x')")
                               : QString();
    return QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r where i < %1) select i%2 from r")
        .arg(QString::number(rows), text);
}

TEST_P(StoredSize, AQueryThatReturnsMoreRowsThanTheBoundIsStoppedAndSaysSo)
{
    const QString tooMany = numbered(db::StoredResultRows + 1);
    EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::ReportQuery, tooMany).toStdString(),
              "The stored query returned more than 1000000 rows, the most the program takes from one, and was "
              "stopped: " + tooMany.toStdString());
    // As many as the bound: the report gets them all.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::executeReadOnly(*r, numbered(db::StoredResultRows), {}, db::TimeLimit::Report).rowCount(),
              db::StoredResultRows);
}

// 14,000 rows of 20,000 characters: some 280 MB, which SQLite would hold
// before the first row is fetched, and the workstation again as the result.
TEST_P(StoredSize, AQueryThatTakesMoreMemoryThanTheBoundIsStoppedAndSaysSo)
{
    const QString large = numbered(14000, 20000);
    EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::ReportQuery, large).toStdString(),
              "The stored query took more than 256 MB of the workstation's memory, the most one may take, and was "
              "stopped: " + large.toStdString());
    // The connection is as before: it reads and writes.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::executeStoredSelect(*r, numbered(100, 20000)).rowCount(), 100);
    r->execute(QStringLiteral("update HospitalM set Active = Active"));
}

// What the process holds, from its status: "VmRSS:" now, "VmHWM:" its peak
// since the last resetPeak(); in bytes.
long long statusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// What a report query cost the workstation: its message (empty when its
// rows came), the rows and the length of the last row's text, how far the
// process's memory rose above what it held before, what it still held once
// the call came back, and when that was.
struct Cost {
    QString message;
    int rows = 0;
    int lastLength = 0;
    long long peak = 0;
    long long heldAfter = 0;
    double seconds = 0;
};

Cost reportQueryCost(const QString& sql, int timeLimit)
{
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), timeLimit);
    Cost cost;
    db::OpenScope r(db::D().R());
    const long long before = statusBytes("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    try {
        db::Recordset rs = db::executeReadOnly(*r, sql, {}, db::TimeLimit::Report);
        cost.rows = rs.rowCount();
        rs.move(rs.rowCount() - 1);
        cost.lastLength = rs.rowCount() ? rs.text(1).size() : 0;
    } catch (const db::DbError& e) {
        cost.message = e.description();
    }
    cost.seconds = double(clock.elapsed()) / 1000;
    cost.peak = statusBytes("VmHWM:") - before;
    cost.heldAfter = statusBytes("VmRSS:") - before;
    return cost;
}

// The bound of the workstation's memory, and what the driver holds of the
// piece of rows it hands over.
constexpr long long Bound = db::StoredResultBytes + (16LL << 20);

std::string tooLarge(const QString& sql)
{
    return "The stored query took more than 256 MB of the workstation's memory, the most one may take, and was "
           "stopped: " + sql.toStdString();
}

std::string tooLong(const QString& sql)
{
    return "The query ran longer than 1 second, the limit of the setting ReportTimeLimit, and was stopped: " +
           sql.toStdString();
}

// A report query of 990,000 rows of 1,000 characters, about a gigabyte: it
// is stopped at the bound of the workstation's memory, measured as the
// process's own, whether or not a time limit holds, and the call comes back
// at once, holding nothing of it. (The driver took all of it before: three
// gigabytes, and it held them after the refusal.) With a limit of one
// second it may be the limit that stops it.
TEST_P(StoredSize, AGigabyteQueryTakesNoMoreThanTheBoundOfTheWorkstationsMemory)
{
    const QString sql = engine() == tst::Engine::PostgreSQL
                            ? QStringLiteral("select i, repeat('x', 1000) as t from generate_series(1, 990000) i")
                            : numbered(990000, 1000);
    for (const int limit : {0, 30, 1}) {
        SCOPED_TRACE("ReportTimeLimit " + std::to_string(limit));
        const Cost cost = reportQueryCost(sql, limit);
        if (limit != 1 || cost.message.toStdString() != tooLong(sql)) {
            EXPECT_EQ(cost.message.toStdString(), tooLarge(sql));
        }
        EXPECT_LT(cost.peak, Bound) << cost.peak / (1 << 20) << " MB";
        EXPECT_LT(cost.heldAfter, 32LL << 20) << cost.heldAfter / (1 << 20) << " MB";
        EXPECT_LT(cost.seconds, limit ? limit + 10.0 : 60.0);
    }
}

// A result of 200 MB, 10,000 rows of 20,000 characters: on PostgreSQL it
// comes whole, in pieces, the workstation holding no more than the bound
// meanwhile (it held three times the result before); at a limit of one
// second it stops there, not once every row has come. On SQLite the driver
// holds every row before it hands one over, which counts too: it is
// refused at the bound.
TEST_P(StoredSize, AResultUnderTheBoundComesWithinTheBoundOfTheWorkstationsMemory)
{
    const QString sql = engine() == tst::Engine::PostgreSQL
                            ? QStringLiteral("select i, repeat('y', 20000) as t from generate_series(1, 10000) i")
                            : numbered(10000, 20000);
    for (const int limit : {0, 1}) {
        SCOPED_TRACE("ReportTimeLimit " + std::to_string(limit));
        const Cost cost = reportQueryCost(sql, limit);
        if (engine() == tst::Engine::SQLite) {
            if (limit != 1 || cost.message.toStdString() != tooLong(sql)) {
                EXPECT_EQ(cost.message.toStdString(), tooLarge(sql));
            }
        } else if (limit == 0 || cost.message.isEmpty()) {
            EXPECT_EQ(cost.message, QString());
            EXPECT_EQ(cost.rows, 10000);
            EXPECT_EQ(cost.lastLength, 20000);
        } else {
            EXPECT_EQ(cost.message.toStdString(), tooLong(sql));
        }
        EXPECT_LT(cost.peak, Bound) << cost.peak / (1 << 20) << " MB";
        EXPECT_LT(cost.seconds, limit ? limit + 10.0 : 60.0);
    }
}

// The test cluster's log (test.sh starts it with its log beside its socket
// folder, which the connection string names); empty elsewhere.
QString serverLog()
{
    static const QRegularExpression folder(QStringLiteral("Servername=([^;]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = folder.match(qEnvironmentVariable("CORVALENTA_TEST_PG"));
    return m.hasMatch() ? m.captured(1) + QStringLiteral("/server.log") : QString();
}

// A stored query on PostgreSQL whose rows, or one row, are larger than
// the workstation may hold is refused in the program's words, through the
// calls the report window and the fee query make, and the workstation holds
// nearly nothing of it meanwhile and nothing after: the server measures the
// rows and refuses before any of it leaves. (Before, every piece was a
// thousand rows whatever their size and a binary value counted 32 bytes:
// 861 MB, 1,722 MB, 1,002 MB and 3,057 MB at the peak, up to 688 MB held
// after the refusal until the connection went.)
TEST_P(StoredSize, RowsOrAValueTooLargeForTheWorkstationAreRefusedBeforeTheyCome)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite holds no value past 30,000 bytes while a stored text runs";
    const struct {
        const char* sql;
        bool lookup;  // a fee query's call, with its own limit
    } cases[] = {
        {"select repeat('x', 900000) from generate_series(1, 1000)", false},
        {"select decode(repeat('ab', 1000000), 'hex') from generate_series(1, 900)", false},
        {"select repeat('x', 250000000)", false},
        {"select repeat('x', 250000000) as fee, 0 as consult", true},
        {"select repeat('x', 700000000)", false},
    };
    // Time enough for the server to make the values (which it does when it
    // describes the text and again when it plans a text of constants: some
    // fifteen seconds for the 700 MB on an idle machine) on a machine busy
    // with other work.
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 180);
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 180);
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        SCOPED_TRACE(c.sql);
        QString message;
        db::OpenScope r(db::D().R());
        const long long before = statusBytes("VmRSS:");
        resetPeak();
        try {
            if (c.lookup)
                db::executeStoredSelect(*r, sql);
            else
                db::executeReadOnly(*r, sql, {}, db::TimeLimit::Report);
        } catch (const db::DbError& e) {
            message = e.description();
        }
        const long long peak = statusBytes("VmHWM:") - before;
        const long long heldAfter = statusBytes("VmRSS:") - before;
        // Said in the test's output, for a reader who compares runs.
        std::cout << c.sql << ": the workstation's peak " << peak / (1 << 20) << " MB over its start, "
                  << heldAfter / (1 << 20) << " MB held after the refusal\n";
        EXPECT_EQ(message.toStdString(), tooLarge(sql));
        EXPECT_LT(peak, db::StoredResultBytes + (64LL << 20)) << peak / (1 << 20) << " MB";
        EXPECT_LT(heldAfter, 32LL << 20) << heldAfter / (1 << 20) << " MB";
        // The connection goes on.
        EXPECT_EQ(db::executeStoredSelect(*r, QStringLiteral("select 7 as n")).number(0), 7);
    }
    for (const db::TimeLimit limit : {db::TimeLimit::Lookup, db::TimeLimit::Report})
        InstallSettings::setValue(db::timeLimitKey(limit), db::timeLimitDefault(limit));
}

// A result larger than one piece is still made once by the server: the
// rows that the first round trip does not take come from the same run, as
// the server keeps them, whether they come in pieces of as many rows (every
// row as small as expected) or in pieces that the server measured row by
// row. Each run of the text writes a line to the server's log, which counts
// them. (A larger result ran twice before the pieces came from one cursor.)
TEST_P(StoredSize, AResultOfManyPiecesIsMadeOnce)
{
    const QString log = serverLog();
    if (engine() != tst::Engine::PostgreSQL || !QFileInfo::exists(log))
        GTEST_SKIP() << "the runs are counted in the log of the tests' PostgreSQL cluster";
    // A function the stored roles may call (it is stable), which says each
    // run in the server's log.
    tst::exec(QStringLiteral("create function CountedRun(tag text) returns integer language plpgsql stable as "
                             "$f$ begin raise log 'corvalenta counted run %', tag; return 1; end $f$"));
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 60);
    for (const int width : {10, 5000}) {
        SCOPED_TRACE(width);
        const int rows = width == 10 ? 600000 : 12000;
        const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(width);
        const QString sql = QStringLiteral("with once as materialized (select CountedRun('%1') as k) "
                                           "select i, repeat('y', %2) as t from generate_series(1, %3) i, once")
                                .arg(tag)
                                .arg(width)
                                .arg(rows);
        const Cost cost = reportQueryCost(sql, 60);
        EXPECT_EQ(cost.message, QString());
        EXPECT_EQ(cost.rows, rows);
        EXPECT_EQ(cost.lastLength, width);
        EXPECT_LT(cost.peak, Bound) << cost.peak / (1 << 20) << " MB";
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().count("corvalenta counted run " + tag.toUtf8() + '\n'), 1);
    }
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), db::timeLimitDefault(db::TimeLimit::Report));
}

// A text that ends in a semicolon runs under the row limit too: the server
// makes no row past it (before, such a text ran without the limit, here
// until its temporary files outgrew a gigabyte).
TEST_P(StoredSize, ATextEndingInASemicolonKeepsTheRowLimit)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite makes no row the workstation does not fetch";
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 60);
    for (const char* end : {";", " ; -- all of them\n"}) {
        const QString sql = QStringLiteral("select repeat('z', 600) from generate_series(1, 2000000)") +
                            QString::fromLatin1(end);
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(reportQueryCost(sql, 60).message.toStdString(),
                  "The stored query returned more than 1000000 rows, the most the program takes from one, and was "
                  "stopped: " + sql.trimmed().toStdString());
    }
    // One that runs: its rows, and the semicolon is no value's place.
    db::OpenScope r(db::D().R());
    const db::Recordset rs = db::executeStoredSelect(*r, QStringLiteral("select ? || ';' as a; "), {QStringLiteral("x")});
    EXPECT_EQ(rs.text(0), QStringLiteral("x;"));
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), db::timeLimitDefault(db::TimeLimit::Report));
}

// An error that quotes a value of 300 MB, on every stored path: the server
// cuts it before it leaves (the workstation took it whole before, 1.7 GB at
// its peak, and held 600 MB afterwards; the server's log grew by 300 MB), the
// SQLSTATE kept. On SQLite no value grows past 30,000 bytes; an error that
// quotes one (a JSON path of that length) is cut on its way.
TEST_P(StoredSize, AnErrorOfAStoredTextIsCutOnEveryPath)
{
    struct Case {
        StoredPath path;
        QString sql;
    };
    const bool pg = engine() == tst::Engine::PostgreSQL;
    const QString huge = pg ? QStringLiteral("repeat('x', 300000000)")
                            : QStringLiteral("'$' || replace(format('%29990s', ''), ' ', 'x')");
    const QString atRun = pg ? QStringLiteral("repeat('x', 300000000 + (random() * 0)::int)") : huge;
    const QString value = pg ? QStringLiteral("(%1)::int") : QStringLiteral("json_extract('{}', %1)");
    const Case cases[] = {
        {StoredPath::Lookup, QStringLiteral("select %1 as n").arg(value.arg(huge))},
        {StoredPath::ReportQuery, QStringLiteral("select %1 as n").arg(value.arg(huge))},
        {StoredPath::ReportQuery, QStringLiteral("select %1 as n").arg(value.arg(atRun))},
        {StoredPath::StatementLine, QStringLiteral("update QueryM set Active = Active where %1 is null").arg(value.arg(atRun))},
        {StoredPath::BedStatement, QStringLiteral("update QueryM set Active = Active where %1 is null").arg(value.arg(huge))},
    };
    // The server takes seconds to make an error of 300 MB, more than a fee
    // query's five.
    InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 60);
    InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 60);
    const QString log = serverLog();
    tst::exec(QStringLiteral("insert into QueryM values ('F', 'SITE', 1, 'ERRORS', 'select 1', '', 1)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const qint64 logBefore = QFileInfo(log).size();
        const long long before = statusBytes("VmRSS:");
        resetPeak();
        QString message, state;
        {
            db::OpenScope r(db::D().R());
            try {
                if (tst::isQueryPath(c.path)) {
                    if (c.path == StoredPath::Lookup)
                        db::executeStoredSelect(*r, c.sql);
                    else
                        db::executeReadOnly(*r, c.sql, {}, db::TimeLimit::Report);
                } else {
                    std::optional<db::SaveTransaction> tx;
                    if (c.path == StoredPath::BedStatement)
                        tx.emplace(*r);
                    db::executeStoredChange(*r, c.sql);
                    db::endStrayTransaction(*r);
                }
                ADD_FAILURE() << "ran";
            } catch (const db::DbError& e) {
                message = e.description();
                state = e.sqlState();
            }
        }
        const long long peak = statusBytes("VmHWM:") - before;
        EXPECT_LT(message.size(), 10000);
        // The SQLite ODBC driver passes an error of more than 512 bytes on
        // as its code alone ("[SQLite] (1)").
        EXPECT_GT(message.size(), pg ? 20 : 0) << message.toStdString();
        if (pg) {
            EXPECT_EQ(state, QStringLiteral("22P02")) << message.left(300).toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("invalid input syntax for type integer"))) << message.left(300).toStdString();
        }
        EXPECT_LT(peak, 64LL << 20) << peak / (1 << 20) << " MB";
        if (!log.isEmpty()) {
            EXPECT_LT(QFileInfo(log).size() - logBefore, 1 << 20);
        }
        // The connection goes on.
        db::OpenScope r(db::D().R());
        EXPECT_EQ(db::executeStoredSelect(*r, QStringLiteral("select 7 as n")).number(0), 7);
    }
    for (const db::TimeLimit limit : {db::TimeLimit::Lookup, db::TimeLimit::Report})
        InstallSettings::setValue(db::timeLimitKey(limit), db::timeLimitDefault(limit));
}

TEST_ON_BOTH_ENGINES(StoredSize);

}  // namespace
