// Columns that a select computes (Qty * Rate, sum, coalesce, case) come back
// with every value as stored, on both engines, whatever the first row holds
// (on SQLite a column that begins with a text is one of texts); columns of a
// table keep the types they had.
#include "support/testdb.h"

#include "common/db/columns.h"
#include "common/db/dataenv.h"

#include <cmath>

namespace {

using tst::isNumber;

const QVariant Null;

std::string show(const QVariant& v)
{
    if (!v.isValid())
        return "Null";
    return std::string(v.metaType().name()) + " '" + v.toString().toStdString() + "'";
}

struct Case {
    const char* name;
    // One column; "%1" stands where a condition on a bound value may go.
    const char* sql;
    // The values in order, of the kinds SQLite stores: a whole number
    // (int, qlonglong), a fraction (double), a text, a date and time
    // (QDateTime: the stored text on SQLite), or Null.
    QVariantList values;
    bool sqliteOnly = false;  // PostgreSQL mixes no texts and numbers in one column
};

const QDateTime At1(QDate(2024, 1, 5), QTime(10, 30));
const QDateTime At2(QDate(2024, 2, 29), QTime(0, 0));
const QDateTime At3(QDate(2023, 12, 31), QTime(23, 59, 59));

QString longText() { return QString(300, QLatin1Char('x')); }

std::vector<Case> cases()
{
    return {
        {"a whole number first, fractions after", "select coalesce(Rate, 0) as Amount from Lines %1 order by Seq",
         {0, 12.5, 0.25, 3.0}},
        {"quantity by rate, the first rate missing",
         "select Qty * coalesce(Rate, 1) as Amount from Lines %1 order by Seq", {2, 12.5, 0.75, 12.0}},
        {"a fraction first, whole numbers after", "select case when Seq = 1 then 0.5 else Qty end from Lines %1 order by Seq",
         {0.5, 1, 3, 4}},
        {"Null first", "select case when Seq = 1 then null else Qty * Rate end as Amount from Lines %1 order by Seq",
         {Null, 12.5, 0.75, 12.0}},
        {"totals, the first whole", "select sum(Price) as Total from Lines %1 group by Qty order by Qty desc",
         {7, 0.1, 12, 12.5}},
        {"whole numbers beyond 32 bits", "select Qty * 3000000000 as Big from Lines %1 order by Seq",
         {qlonglong(6000000000), qlonglong(3000000000), qlonglong(9000000000), qlonglong(12000000000)}},
        {"a text expression keeps texts that spell numbers", "select trim(Label) from Lines %1 order by Seq",
         {QStringLiteral("none"), QStringLiteral("12"), QStringLiteral("12.50"), Null}},
        {"a date through an expression", "select coalesce(At, At) as Seen from Lines %1 order by Seq",
         {At1, At2, At3, Null}},
        {"a number first, dates after", "select case when Seq = 1 then 0 else At end from Lines %1 order by Seq",
         {0, At2, At3, Null}, true},
        {"numbers first, a text after",
         "select case when Seq = 3 then 'none' else coalesce(Rate, 0) end as Amount from Lines %1 order by Seq",
         {0, 12.5, QStringLiteral("none"), 3.0}, true},
        {"a long text among numbers",
         "select case when Seq = 2 then replace(printf('%300s', ''), ' ', 'x') else Qty end from Lines %1 order by Seq",
         {2, longText(), 3, 4}, true},
        // A column that begins with a text is one of texts, as before.
        {"a text first, numbers after",
         "select case when Seq = 1 then 'none' else Qty * Rate end as Amount from Lines %1 order by Seq",
         {QStringLiteral("none"), QStringLiteral("12.5"), QStringLiteral("0.75"), QStringLiteral("12.0")}, true},
        // SQLite hands over no type with a value: after a first Null, a text
        // spelled exactly as SQLite spells a number cannot be told from it.
        {"a text expression that begins with Null",
         "select case when Seq = 1 then null else trim(Label) end from Lines %1 order by Seq",
         {Null, 12, QStringLiteral("12.50"), Null}, true},
    };
}

class ComputedColumns : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table Lines (Seq integer, Qty integer, Rate float, Price numeric(12,2), "
                                  "Label char(10), At %1)")
                       .arg(engine() == tst::Engine::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("datetime")));
        const QString insert = QStringLiteral("insert into Lines values (?, ?, ?, ?, ?, ?)");
        r->execute(insert, {1, 2, Null, 12, QStringLiteral("none"), At1});
        r->execute(insert, {2, 1, 12.5, 12.5, QStringLiteral("12"), At2});
        r->execute(insert, {3, 3, 0.25, 0.1, QStringLiteral("12.50"), At3});
        r->execute(insert, {4, 4, 3, 7, Null, Null});
    }

    // A text as a text, a number as a number of its value (PostgreSQL types
    // the whole column, SQLite each value: of the kind stored), a date and
    // time as the engine keeps it, Null as Null.
    bool asStored(const QVariant& got, const QVariant& stored) const
    {
        if (stored.typeId() == QMetaType::QDateTime && engine() == tst::Engine::SQLite)
            return asStored(got, stored.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        if (!isNumber(stored))
            return got.isValid() == stored.isValid() && got.typeId() == stored.typeId() && got == stored;
        return isNumber(got) && got.toDouble() == stored.toDouble() &&
               (engine() == tst::Engine::PostgreSQL || got.typeId() == stored.typeId());
    }

    db::Recordset select(const QString& sql, const QVariantList& params = {})
    {
        db::OpenScope r(R());
        return r->execute(sql, params);
    }
};

TEST_P(ComputedColumns, EveryValueComesBackAsStored)
{
    for (const Case& c : cases()) {
        if (c.sqliteOnly && engine() == tst::Engine::PostgreSQL)
            continue;
        // Straight, and prepared with a bound value.
        for (const bool bound : {false, true}) {
            const QString sql = QString::fromLatin1(c.sql).arg(bound ? QStringLiteral("where Seq > ?") : QString());
            SCOPED_TRACE(std::string(c.name) + ": " + sql.toStdString());
            db::Recordset rs = bound ? select(sql, {0}) : select(sql);
            ASSERT_EQ(rs.rowCount(), c.values.size());
            for (int row = 0; row < rs.rowCount(); ++row, rs.next())
                EXPECT_TRUE(asStored(rs.value(0), c.values[row]))
                    << "row " << row << ": " << show(rs.value(0)) << ", stored " << show(c.values[row]);
        }
    }
}

TEST_P(ComputedColumns, AMixOfColumnsInOneStatement)
{
    db::Recordset rs = select(QStringLiteral(
        "select Seq, Label, trim(Label) as Code, Qty * coalesce(Rate, 1) as Amount, "
        "(select sum(Price) from Lines x where x.Seq <= Lines.Seq) as Running, "
        "case when Seq = 1 then null else At end as Seen, Price from Lines order by Seq"));
    const QVariantList expected[] = {
        {1, QStringLiteral("none"), QStringLiteral("none"), 2, 12, Null, 12.0},
        {2, QStringLiteral("12"), QStringLiteral("12"), 12.5, 24.5, At2, 12.5},
        {3, QStringLiteral("12.50"), QStringLiteral("12.50"), 0.75, 24.6, At3, 0.1},
        {4, Null, Null, 12.0, 31.6, Null, 7.0},
    };
    ASSERT_EQ(rs.rowCount(), 4);
    ASSERT_EQ(rs.fieldCount(), 7);
    for (const QVariantList& row : expected) {
        for (int f = 0; f < rs.fieldCount(); ++f) {
            QVariant got = rs.value(f);
            if (f == 1 && got.isValid())
                got = got.toString().trimmed();  // char(10): padded on PostgreSQL
            EXPECT_TRUE(f == 4 && got.isValid() ? std::abs(got.toDouble() - row[f].toDouble()) < 1e-9 : asStored(got, row[f]))
                << "row " << row[0].toInt() << " field " << rs.fieldName(f).toStdString() << ": " << show(got)
                << ", stored " << show(row[f]);
        }
        rs.next();
    }
    // Columns of the table keep the types they are declared with.
    rs.moveFirst();
    EXPECT_EQ(rs.value(0).typeId(), QMetaType::Int);
    EXPECT_EQ(rs.value(1).typeId(), QMetaType::QString);
    EXPECT_EQ(rs.value(6).typeId(), QMetaType::Double);
}

// Many rows, fetched in several blocks: only the first value is whole.
TEST_P(ComputedColumns, FractionsAfterAWholeFirstRowAcrossBlocks)
{
    db::Recordset rs = select(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
                                             "select case when i = 1 then 1 else i + 0.5 end as Amount from n order by i"));
    ASSERT_EQ(rs.rowCount(), 1500);
    double total = 0;
    for (int i = 1; !rs.eof(); ++i, rs.next()) {
        ASSERT_TRUE(asStored(rs.value(0), i == 1 ? QVariant(1) : QVariant(i + 0.5))) << "row " << i << ": " << show(rs.value(0));
        total += rs.value(0).toDouble();
    }
    EXPECT_EQ(total, 1 + (2 + 1500) * 1499 / 2.0 + 1499 * 0.5);
}

TEST_P(ComputedColumns, ColumnsOfATableKeepTheirTypes)
{
    for (const char* sql : {"select Seq, Qty, Rate, Price from Lines order by Seq",
                            "select L.Seq, L.Qty, L.Rate, L.Price from Lines L order by L.Seq",
                            "select Seq, Qty, Rate, Price from (select * from Lines) x order by Seq"}) {
        SCOPED_TRACE(sql);
        db::Recordset rs = select(QString::fromLatin1(sql));
        ASSERT_EQ(rs.rowCount(), 4);
        const double rates[] = {0, 12.5, 0.25, 3}, prices[] = {12, 12.5, 0.1, 7};
        for (int row = 0; row < 4; ++row, rs.next()) {
            EXPECT_EQ(rs.value(0), QVariant(row + 1));
            EXPECT_EQ(rs.value(0).typeId(), QMetaType::Int);
            EXPECT_EQ(rs.value(1).typeId(), QMetaType::Int);
            EXPECT_EQ(rs.value(2), row == 0 ? Null : QVariant(rates[row]));
            EXPECT_EQ(rs.value(3).typeId(), QMetaType::Double) << show(rs.value(3));
            EXPECT_EQ(rs.value(3).toDouble(), prices[row]);
        }
    }
}

TEST_ON_BOTH_ENGINES(ComputedColumns);

TEST(SpelledNumber, OnlyTheWaySQLiteWritesANumberSpellsOne)
{
    const struct {
        const char* text;
        QVariant number;  // invalid: a text
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"2147483648", qlonglong(2147483648)},
        {"-9223372036854775808", qlonglong(std::numeric_limits<qint64>::min())},
        {"9223372036854775808", Null},  // no integer of SQLite
        {"12.5", 12.5},
        {"12.0", 12.0},
        {"-0.25", -0.25},
        {"0.333333333333333", 0.333333333333333},
        {"1.0e+20", 1e20},
        {"1.23456789012346e-07", 1.23456789012346e-07},
        {"", Null},
        {"-", Null},
        {"0012", Null},
        {"+5", Null},
        {" 12", Null},
        {"12 ", Null},
        {"12.", Null},
        {".5", Null},
        {"12.50", Null},
        {"1e5", Null},
        {"1.0e5", Null},
        {"1.0E+20", Null},
        {"1.0e+2", Null},
        {"Inf", Null},
        {"12a", Null},
        {"none", Null},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant got = db::detail::spelledNumber(c.text, std::strlen(c.text));
        EXPECT_EQ(got.typeId(), c.number.typeId()) << show(got);
        EXPECT_EQ(got, c.number) << show(got);
    }
}

}  // namespace
