// The recordsets read straight from the ODBC driver against those read
// through Qt's SQL module, on both engines: every value, its type, Null
// versus empty, column names and SQL types, and the errors, must be the same.
// Only a computed column on SQLite differs: Qt's module gives every value
// the type the driver took from the first one, the driver path each value
// its own (see computed_columns_test.cpp); there numbers agree by value.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/tabledef.h"
#include "common/db/transaction.h"

#include <sql.h>

#include <algorithm>

using db::Connection;
using db::DbError;

namespace {

using tst::isNumber;

const db::TableDef Cases{QStringLiteral("Cases"),
                         {{QStringLiteral("Seq"), db::ColumnType::Integer},
                          {QStringLiteral("Code"), db::ColumnType::Char, 10},
                          {QStringLiteral("Name"), db::ColumnType::Char, 255},
                          {QStringLiteral("Wide"), db::ColumnType::Char, 150},
                          {QStringLiteral("ICode"), db::ColumnType::Integer},
                          {QStringLiteral("Amount"), db::ColumnType::Float},
                          {QStringLiteral("DateUp"), db::ColumnType::DateTime}}};

struct Case {
    const char* name;
    QVariantList values;  // Code, Name, Wide, ICode, Amount, DateUp
};

QString longText(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

const QVariant Null;

std::vector<Case> cases()
{
    return {
        {"Null in every column", {Null, Null, Null, Null, Null, Null}},
        {"empty text", {QString(""), QString(""), QString(""), 1, 1.0, QDate(2026, 12, 14)}},
        {"one blank", {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), 2, 2.0, Null}},
        {"long texts", {QStringLiteral("0123456789"), longText(255), longText(150), 3, 3.0, Null}},
        {"non-Latin text", {QStringLiteral("Ωμέγα"), QStringLiteral("Ωμέγα 中文"), QStringLiteral("中文 Ωμέγα"), 4, Null, Null}},
        {"apostrophe", {QStringLiteral("O'Brien"), QStringLiteral("St. Mary's \"Annexe\""), Null, 5, Null, Null}},
        {"zero", {Null, Null, Null, 0, 0.0, Null}},
        {"minus one", {Null, Null, Null, -1, -1.0, Null}},
        {"largest integer", {Null, Null, Null, 2147483647, Null, Null}},
        {"a tenth", {Null, Null, Null, 6, 0.1, Null}},
        {"a large float", {Null, Null, Null, 7, 1e15, Null}},
        {"a negative float", {Null, Null, Null, 8, -2.5, Null}},
        {"a date", {Null, Null, Null, 9, Null, QDate(2026, 12, 14)}},
        {"a date with time", {Null, Null, Null, 10, Null, QDateTime(QDate(2026, 12, 14), QTime(18, 5, 7))}},
        {"a Null date", {QStringLiteral("D"), QStringLiteral("no date"), Null, 11, 1.5, Null}},
    };
}

std::string show(const QVariant& v)
{
    if (!v.isValid())
        return "Null";
    return std::string(v.metaType().name()) + " '" + v.toString().toStdString() + "'" +
           (v.typeId() == QMetaType::QString && v.toString().isNull() ? " (null string)" : "");
}

// Two values are the same when they have the same type and value, and texts
// agree on being null; numbers `byValue` when they have the same value.
bool same(const QVariant& a, const QVariant& b, bool byValue = false)
{
    if (byValue && isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.isValid() != b.isValid() || a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QString && a.toString().isNull() != b.toString().isNull())
        return false;
    return a == b;
}

class Fetching : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        qt_.setDataSource(connectionString());
        qt_.setPath(Connection::Path::QtSql);
        db::OpenScope r(R());
        r->execute(r->dialect().createTable(Cases));
    }

    void TearDown() override
    {
        qt_.disconnect();
        tst::DbTest::TearDown();
    }

    // Inserts every case twice, once through each path (Seq 2n and 2n+1).
    void insertCases()
    {
        const std::vector<Case> all = cases();
        for (Connection* c : {&R(), &qt_}) {
            db::OpenScope open(*c);
            for (size_t i = 0; i < all.size(); ++i) {
                QVariantList row{int(2 * i + (c == &qt_ ? 1 : 0))};
                row += all[i].values;
                c->execute(QStringLiteral("insert into Cases values (?, ?, ?, ?, ?, ?, ?)"), row);
            }
        }
    }

    db::Recordset read(Connection& c, const QString& sql, const QVariantList& params = {})
    {
        db::OpenScope open(c);
        return c.execute(sql, params);
    }

    // The same select through both paths gives the same recordset; the
    // numbers of the `computed` fields by value on SQLite.
    db::Recordset expectSameThroughBoth(const QString& sql, const QVariantList& params = {},
                                        const std::vector<int>& computed = {})
    {
        SCOPED_TRACE(sql.toStdString());
        db::Recordset fast = read(R(), sql, params);
        expectSame(fast, read(qt_, sql, params), "read straight", "through Qt", computed);
        return fast;
    }

    // Two recordsets of one select hold the same columns and values, as the
    // paths named `a` and `b` read them; the numbers of the `computed`
    // fields by value on SQLite. Leaves `a` at its first row.
    void expectSame(db::Recordset& a, db::Recordset b, const char* aPath, const char* bPath,
                    const std::vector<int>& computed = {})
    {
        EXPECT_EQ(a.rowCount(), b.rowCount());
        EXPECT_EQ(a.fieldCount(), b.fieldCount());
        if (a.rowCount() != b.rowCount() || a.fieldCount() != b.fieldCount())
            return;
        for (int f = 0; f < b.fieldCount(); ++f) {
            EXPECT_EQ(a.fieldName(f), b.fieldName(f));
            EXPECT_EQ(a.sqlType(f), b.sqlType(f)) << b.fieldName(f).toStdString();
            EXPECT_EQ(a.isFixedChar(f), b.isFixedChar(f));
        }
        for (int row = 0; row < b.rowCount(); ++row, b.next(), a.next())
            for (int f = 0; f < b.fieldCount(); ++f)
                EXPECT_TRUE(same(a.value(f), b.value(f),
                                 engine() == tst::Engine::SQLite &&
                                     std::find(computed.begin(), computed.end(), f) != computed.end()))
                    << "row " << row << " field " << b.fieldName(f).toStdString() << ": " << show(a.value(f)) << " "
                    << aPath << ", " << show(b.value(f)) << " " << bPath;
        a.moveFirst();
    }

    // Rows 0 .. n-1: texts of every length up to the columns' widths, and
    // Nulls scattered among them.
    void insertMany(int n)
    {
        db::OpenScope r(R());
        db::SaveTransaction tx(*r);
        for (int i = 0; i < n; ++i)
            r->execute(QStringLiteral("insert into Cases values (?, ?, ?, ?, ?, ?, ?)"),
                       {i, i % 7 ? QVariant(QStringLiteral("C%1").arg(i % 100)) : Null, longText(i % 256),
                        i % 3 ? QVariant(longText(i % 150) + QStringLiteral("é")) : Null, i, i * 0.25,
                        QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(i % 24, i % 60, i % 60))});
        tx.commit();
    }

    Connection qt_{QStringLiteral("R")};
};

TEST_P(Fetching, EveryCaseReadsBackAsThroughQtAndAsStored)
{
    insertCases();
    const QString sql = QStringLiteral("select Seq, Code, Name, Wide, ICode, Amount, DateUp from Cases order by Seq");
    db::Recordset rs = expectSameThroughBoth(sql);
    const std::vector<Case> all = cases();
    ASSERT_EQ(rs.rowCount(), int(2 * all.size()));
    for (const Case& c : all) {
        // The row bound through the driver, then the one bound through Qt.
        for (int via = 0; via < 2; ++via, rs.next()) {
            SCOPED_TRACE(std::string(c.name) + (via ? " (bound through Qt)" : " (bound straight)"));
            for (int f = 0; f < 6; ++f) {
                const QVariant& in = c.values[f];
                const QVariant out = rs.value(f + 1);
                if (!in.isValid()) {
                    EXPECT_TRUE(rs.isNull(f + 1)) << rs.fieldName(f + 1).toStdString() << " " << show(out);
                    continue;
                }
                ASSERT_FALSE(rs.isNull(f + 1)) << rs.fieldName(f + 1).toStdString();
                switch (in.typeId()) {
                case QMetaType::QString: {
                    // char(n) comes back padded on PostgreSQL, as stored on SQLite; the text is whole.
                    const QString text = out.toString();
                    EXPECT_EQ(text.trimmed(), in.toString().trimmed());
                    if (engine() == tst::Engine::PostgreSQL)
                        EXPECT_EQ(text.size(), Cases.columns[size_t(f + 1)].width);
                    else
                        EXPECT_EQ(text, in.toString());
                    break;
                }
                case QMetaType::QDate:
                    EXPECT_EQ(rs.date(f + 1), in.toDate());
                    break;
                case QMetaType::QDateTime:
                    EXPECT_EQ(rs.dateTime(f + 1), in.toDateTime());
                    break;
                default:
                    EXPECT_EQ(rs.number(f + 1), in.toDouble());
                }
            }
        }
    }
}

TEST_P(Fetching, ColumnNamesTypesAndExpressionsAgree)
{
    insertCases();
    db::Recordset rs = expectSameThroughBoth(
        QStringLiteral("select Name as MiXedName, Code, count(*) as N, max(ICode), trim(Name), Name || Wide as Joined, "
                       "coalesce(Amount, 0) from Cases group by Name, Code, Wide, Amount order by N, MiXedName, Code"),
        {}, {2, 3, 4, 5, 6});
    EXPECT_EQ(rs.fieldName(0).toLower(), QStringLiteral("mixedname"));
    // The report engine tells char(n) columns from the others on both
    // engines: PostgreSQL pads their values, SQLite keeps the blanks each was
    // written with, and the report reads either without them.
    EXPECT_TRUE(rs.isFixedChar(1));
    EXPECT_FALSE(rs.isFixedChar(2));
    expectSameThroughBoth(QStringLiteral("select Seq from Cases where Code = ? and ICode = ?"), {QStringLiteral("D"), 11});
    expectSameThroughBoth(QStringLiteral("select Name from Cases where Name = ?"), {QStringLiteral("St. Mary's \"Annexe\"")});
    expectSameThroughBoth(QStringLiteral("select Seq, DateUp from Cases where DateUp between ? and ? order by Seq"),
                          {QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 31), QTime(23, 0))});
    // A select with no rows keeps its columns.
    db::Recordset none = expectSameThroughBoth(QStringLiteral("select Code, ICode from Cases where Seq < 0"));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.fieldCount(), 2);
}

TEST_P(Fetching, ManyRowsAndLongTextsComeBackWhole)
{
    // More rows than one block of the driver path.
    insertMany(1500);
    db::Recordset rs = expectSameThroughBoth(QStringLiteral("select * from Cases order by Seq"));
    ASSERT_EQ(rs.rowCount(), 1500);
    rs.move(1279);
    EXPECT_EQ(rs.text(2), longText(1279 % 256));
    EXPECT_EQ(rs.text(3), longText(1279 % 150) + QStringLiteral("é"));
    // Texts the driver reports without a width, read a cell at a time.
    expectSameThroughBoth(QStringLiteral("select Seq, Name || Wide || Name from Cases order by Seq"));
}

TEST_P(Fetching, ResultsWhoseSizeIsNotToldBeforeComeBackWhole)
{
    // Read through a cursor, a few rows from the server at a time, a result
    // does not tell its size before its rows come: its block of rows starts
    // at one row and doubles as more come. Every length of result, within
    // the first blocks, at their edges and past the most rows a block
    // holds, reads as where the size is told at once.
    if (engine() == tst::Engine::SQLite)
        GTEST_SKIP() << "the SQLite driver fetches a row at a time";
    insertMany(1500);
    Connection cursor(QStringLiteral("R"));
    cursor.setDataSource(connectionString() + QStringLiteral(";UseDeclareFetch=1;Fetch=5;"));
    const QString sql = QStringLiteral("select * from Cases where Seq < ? order by Seq");
    for (const int rows : {0, 1, 2, 3, 4, 7, 8, 9, 200, 1500}) {
        SCOPED_TRACE(rows);
        db::Recordset untold = read(cursor, sql, {rows});
        EXPECT_EQ(untold.rowCount(), rows);
        expectSame(untold, read(R(), sql, {rows}), "its size not told", "its size told");
    }
    cursor.disconnect();
}

// A value longer than one read of the driver comes back whole and as
// through Qt, read part by part straight into its column: a text of
// characters of one, two, three and four bytes, whichever of them the
// parts' edges fall in, and binary data; a binary value counts in the
// recordset's size by its bytes (it counted as one QVariant, whatever its
// size).
TEST_P(Fetching, LongValuesComeBackWholeInPartsAndCountTheirBytes)
{
    QString text;
    while (text.size() < 3000000)
        text += QStringLiteral("a\u00e9\u20ac\U0001F600b");
    const bool pg = engine() == tst::Engine::PostgreSQL;
    db::Recordset rs = expectSameThroughBoth(pg ? QStringLiteral("select ?::text as t") : QStringLiteral("select ? as t"),
                                             {text});
    EXPECT_EQ(rs.text(0), text);
    const QString binary = pg ? QStringLiteral("select decode(repeat('ab', 3000000), 'hex') as b")
                              : QStringLiteral("select zeroblob(3000000) as b");
    rs = expectSameThroughBoth(binary);
    EXPECT_EQ(rs.value(0).toByteArray().size(), 3000000);
    EXPECT_GE(rs.byteSize(), 3000000u);
}

TEST_P(Fetching, TextLongerThanItsDeclaredWidthComesBackWhole)
{
    if (engine() == tst::Engine::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL refuses a text longer than its column";
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("insert into Cases (Seq, Code, Name) values (?, ?, ?)"), {1, longText(300), longText(2000)});
        r->execute(QStringLiteral("insert into Cases (Seq, Code) values (?, ?)"), {2, QStringLiteral("short")});
    }
    db::Recordset rs = expectSameThroughBoth(QStringLiteral("select Code, Name from Cases order by Seq"));
    EXPECT_EQ(rs.text(0), longText(300));
    EXPECT_EQ(rs.text(1), longText(2000));
    rs.next();
    EXPECT_EQ(rs.text(0), QStringLiteral("short"));
}

TEST_P(Fetching, ErrorsCarryTheSameNumberAndMessage)
{
    insertCases();
    const QString failing[] = {
        QStringLiteral("select * from NoSuchTable"),
        QStringLiteral("select Seq from Cases where"),
        // Fails when the fetch reaches the largest integer, rows into the result.
        QStringLiteral("select Seq, case when ICode = 2147483647 then abs(-9223372036854775807 - 1) else 0 end from Cases "
                       "order by Seq"),
        QStringLiteral("insert into Cases (Seq, NoSuchColumn) values (1, 2)"),
    };
    for (const QString& sql : failing) {
        SCOPED_TRACE(sql.toStdString());
        QString qtError, fastError;
        try {
            read(qt_, sql);
            ADD_FAILURE() << "no error through Qt";
        } catch (const DbError& e) {
            qtError = e.number() + QStringLiteral(" ") + e.description();
        }
        try {
            read(R(), sql);
            ADD_FAILURE() << "no error read straight";
        } catch (const DbError& e) {
            fastError = e.number() + QStringLiteral(" ") + e.description();
        }
        EXPECT_EQ(fastError, qtError);
        EXPECT_FALSE(fastError.trimmed().isEmpty());
    }
    // The connection goes on working after each.
    EXPECT_EQ(read(R(), QStringLiteral("select count(*) from Cases")).number(0), 2 * double(cases().size()));
}

TEST_P(Fetching, StatementsWithoutResultGiveAnEmptyRecordset)
{
    insertCases();
    db::OpenScope r(R());
    for (const QString& sql : {QStringLiteral("update Cases set Amount = ? where Seq = ?"),
                               QStringLiteral("update Cases set Amount = ? where Seq < ?"),
                               QStringLiteral("delete from Cases where Amount = ? and Seq = ?")}) {
        SCOPED_TRACE(sql.toStdString());
        db::Recordset rs = r->execute(sql, {2.5, sql.startsWith(QLatin1String("delete")) ? -5 : 3});
        EXPECT_EQ(rs.rowCount(), 0);
        EXPECT_EQ(rs.fieldCount(), 0);
        EXPECT_TRUE(rs.eof());
    }
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from Cases where Amount = 2.5")).number(0), 4);
}

TEST_P(Fetching, CopiesOfARecordsetMoveApartAndListTheirRows)
{
    insertCases();
    db::Recordset a = read(R(), QStringLiteral("select Seq, Name from Cases order by Seq"));
    db::Recordset b = a;
    b.move(9);
    EXPECT_EQ(a.number(0), 0);
    EXPECT_EQ(b.number(0), 9);
    ASSERT_EQ(a.rows().size(), size_t(a.rowCount()));
    EXPECT_TRUE(same(a.rows()[9][1], b.value(1)));
    EXPECT_GT(a.byteSize(), 0u);
    // A recordset made in memory keeps its values as given.
    const db::Recordset memory({QStringLiteral("A"), QStringLiteral("B")}, {{1, QStringLiteral("x")}, {Null, QString()}},
                               {SQL_INTEGER, SQL_CHAR});
    EXPECT_EQ(memory.rowCount(), 2);
    EXPECT_TRUE(memory.isFixedChar(1));
    EXPECT_EQ(memory.value(1), QVariant(QStringLiteral("x")));
    EXPECT_EQ(memory.rows()[1][1], QVariant(QString()));
}

TEST_P(Fetching, KeptStatementsFollowChangesOfTheSchema)
{
    // A statement with parameters is prepared once and kept for the next
    // execution, on R and on C; changing the table on R lets both go.
    db::Connection& c = db::D().C();
    const QString select = QStringLiteral("select * from Cases where Seq = ?");
    for (Connection* conn : {&R(), &c}) {
        db::OpenScope open(*conn);
        conn->execute(QStringLiteral("insert into Cases (Seq, Code) values (?, ?)"), {conn == &c ? 2 : 1, QStringLiteral("old")});
        EXPECT_EQ(conn->execute(select, {1}).fieldCount(), 7);
    }
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("drop table Cases"));
        r->execute(QStringLiteral("create table Cases (Seq integer primary key, Code char(10), Extra integer)"));
        r->execute(QStringLiteral("insert into Cases (Seq, Code, Extra) values (?, ?, ?)"), {1, QStringLiteral("new"), 5});
    }
    for (Connection* conn : {&R(), &c}) {
        // The SQLite driver describes "select *" on another connection by
        // the columns it knew (with or without kept statements, Qt's path
        // alike); PostgreSQL would refuse a kept plan whose columns changed.
        if (conn == &c && engine() == tst::Engine::SQLite)
            continue;
        SCOPED_TRACE(conn == &c ? "C" : "R");
        db::OpenScope open(*conn);
        db::Recordset rs = conn->execute(select, {1});
        ASSERT_EQ(rs.fieldCount(), 3);
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.text(1), QStringLiteral("new"));
        EXPECT_EQ(rs.number(2), 5);
    }
    // A kept statement that fails is not kept; the next run works.
    db::OpenScope r(R());
    const QString insert = QStringLiteral("insert into Cases (Seq, Extra) values (?, ?)");
    r->execute(insert, {2, 6});
    EXPECT_THROW(r->execute(insert, {2, 7}), DbError);  // the key is taken
    r->execute(insert, {3, 8});
    EXPECT_EQ(r->execute(QStringLiteral("select sum(Extra) from Cases")).number(0), 19);
}

// The statements the connection keeps are those used last: one used again
// between others stays kept however many others come, and a change of
// another table lets none of them go, where a change of its own table does.
// (The PostgreSQL driver keeps each on the server, where it is seen.)
TEST_P(Fetching, AKeptStatementUsedAgainStaysKeptTillItsOwnTableChanges)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps its statements where no query sees them";
    db::OpenScope r(R());
    const QString often = QStringLiteral("select Code from Cases where Seq = ?");
    const auto preparedAt = [&] {
        return r->execute(QStringLiteral("select prepare_time::text from pg_prepared_statements "
                                         "where statement = 'select Code from Cases where Seq = $1'"))
            .textOr(0);
    };
    r->execute(often, {1});
    const QString first = preparedAt();
    ASSERT_FALSE(first.isEmpty());
    for (int i = 0; i < 80; ++i) {
        r->execute(QStringLiteral("select Seq + %1 from Cases where Seq = ?").arg(i), {1});
        r->execute(often, {1});
    }
    EXPECT_EQ(preparedAt(), first);
    r->execute(QStringLiteral("create table Unrelated (A integer)"));
    r->execute(QStringLiteral("alter table Unrelated add column B integer"));
    r->execute(often, {1});
    EXPECT_EQ(preparedAt(), first);
    r->execute(QStringLiteral("alter table Cases add column Extra integer"));
    r->execute(often, {1});
    EXPECT_NE(preparedAt(), first);
}

TEST_ON_BOTH_ENGINES(Fetching);

}  // namespace
