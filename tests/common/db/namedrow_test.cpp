// A row by its columns' names, on both engines: one that names a column its
// table lacks, or leaves one of the table's columns unset, is refused with
// the column's name before any statement runs; one that fits lands in the
// columns it names, whatever order it set them in.
#include "support/peopletable.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/namedrow.h"
#include "common/runtime.h"

#include <QDate>

#include <utility>
#include <vector>

using tst::People;

namespace {

using Value = std::pair<QString, QVariant>;

// A value for every column of People, in the table's order.
const std::vector<Value>& person()
{
    static const std::vector<Value> values{{QStringLiteral("Active"), QStringLiteral("T")},
                                           {QStringLiteral("Code"), QStringLiteral("NR")},
                                           {QStringLiteral("ICode"), 7},
                                           {QStringLiteral("Name"), QStringLiteral("Asha Menon")},
                                           {QStringLiteral("Amount"), 2.5},
                                           {QStringLiteral("DateUp"), QDate(2026, 3, 4)}};
    return values;
}

db::Row rowOf(const std::vector<Value>& values)
{
    db::Row row;
    for (const auto& [column, value] : values)
        row.set(column, value);
    return row;
}

std::vector<Value> personWith(const Value& extra)
{
    std::vector<Value> values = person();
    values.insert(values.begin() + 2, extra);
    return values;
}

std::vector<Value> personWithout(const QString& column)
{
    std::vector<Value> values;
    for (const Value& v : person())
        if (v.first != column)
            values.push_back(v);
    return values;
}

class NamedRow : public tst::PeopleTest {};

TEST_P(NamedRow, ARowThatDoesNotFitItsTableIsRefusedNamingTheColumnBeforeAnyStatement)
{
    struct Case {
        const char* what;
        std::vector<Value> values;
        QString column;
    };
    const Case cases[] = {
        {"a column People lacks", personWith({QStringLiteral("Ward"), QStringLiteral("ICU")}), QStringLiteral("Ward")},
        {"a column in the middle left unset", personWithout(QStringLiteral("Amount")), QStringLiteral("Amount")},
        {"the last column left unset", personWithout(QStringLiteral("DateUp")), QStringLiteral("DateUp")},
        {"a column People lacks in place of one of its own",
         [] {
             std::vector<Value> values = person();
             values[4] = {QStringLiteral("Ward"), QStringLiteral("ICU")};
             return values;
         }(),
         QStringLiteral("Ward")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::Row row = rowOf(c.values);
        // R stays closed: a statement tried on it would fail as one run on a
        // closed connection (3704), not as the row's refusal.
        ASSERT_FALSE(R().isOpen());
        for (const auto& write : {+[](const db::Row& r) { db::checkRow(People, r); },
                                  +[](const db::Row& r) { db::insertRow(db::D().R(), People, r); }}) {
            try {
                write(row);
                ADD_FAILURE() << "the row was not refused";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.number(), db::errors::BadArgument);
                EXPECT_TRUE(e.description().contains(c.column)) << e.description().toStdString();
            }
        }
    }
    db::OpenScope r(R());
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from People")).number(0), 0);
}

TEST_P(NamedRow, ARowLandsInTheColumnsItNamesWhateverOrderItSetThemIn)
{
    struct Case {
        const char* order;
        std::vector<int> columns;  // places in person()
        bool otherCase = false;    // the names in capitals, as an engine may fold them
    };
    const Case cases[] = {
        {"the table's order", {0, 1, 2, 3, 4, 5}},
        {"reversed", {5, 4, 3, 2, 1, 0}},
        {"mixed", {3, 0, 5, 2, 4, 1}},
        {"the table's order in capitals", {0, 1, 2, 3, 4, 5}, true},
        {"mixed in capitals", {3, 0, 5, 2, 4, 1}, true},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        db::Row row;
        for (int column : cases[i].columns) {
            const QString& name = person()[size_t(column)].first;
            row.set(cases[i].otherCase ? name.toUpper() : name, person()[size_t(column)].second);
        }
        // Each case's row told apart by its number and name.
        row.set(QStringLiteral("ICode"), i + 1);
        row.set(QStringLiteral("Name"), QString::fromLatin1(cases[i].order));
        db::OpenScope r(R());
        db::insertRow(*r, People, row);
    }

    db::OpenScope r(R());
    db::Recordset rs =
        r->execute(QStringLiteral("select ICode, Name, Active, Code, Amount, DateUp from People order by ICode"));
    ASSERT_EQ(rs.rowCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i, rs.next()) {
        SCOPED_TRACE(cases[i].order);
        EXPECT_EQ(rs.number(0), i + 1);
        EXPECT_EQ(rs.text(1), QString::fromLatin1(cases[i].order));
        EXPECT_EQ(rs.text(2), QStringLiteral("T"));
        EXPECT_EQ(rs.text(3), QStringLiteral("NR"));
        EXPECT_EQ(rs.number(4), 2.5);
        EXPECT_EQ(rs.date(5), QDate(2026, 3, 4));
    }
}

// A column of width 40 holds 40 characters as both engines count them (an
// emoji, two UTF-16 units, is one), and the check before a write counts
// the same way. A text with half of a character standing alone never
// reaches the driver, whether in a row, as any bound value or in the
// statement's own text: it is refused in words and nothing is written.
TEST_P(NamedRow, AColumnHoldsItsWidthInWholeCharactersAndNoHalfOfOneReachesTheDriver)
{
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    const QString half = QStringLiteral("holds half of a character (of an emoji or of a letter of a rare script)");
    const struct {
        const char* what;
        QString name;
        QString refusedNumber;  // empty: stored whole
        QString words = {};
    } cases[] = {
        {"39 letters and an emoji", QString(39, QLatin1Char('a')) + grin, {}},
        {"40 emoji", grin.repeated(40), {}},
        {"40 letters and an emoji", QString(40, QLatin1Char('a')) + grin, db::errors::FieldTooLong,
         QStringLiteral("Name can hold at most 40 characters (41 given)")},
        {"a first half alone at the end", QString(39, QLatin1Char('a')) + high, db::errors::BadArgument, half},
        {"a second half alone inside", QStringLiteral("Asha") + low + QStringLiteral("Rao"), db::errors::BadArgument, half},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::Row row = rowOf(person());
        row.set(QStringLiteral("ICode"), 100 + stored);
        row.set(QStringLiteral("Name"), c.name);
        db::OpenScope r(R());
        try {
            db::insertRow(*r, People, row);
            EXPECT_TRUE(c.refusedNumber.isEmpty()) << "stored";
            ++stored;
            EXPECT_EQ(rt::trimBlanks(r->execute(QStringLiteral("select Name from People where ICode = ?"),
                                                {99 + stored})
                                         .text(0)),
                      c.name);
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.number(), c.refusedNumber) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(c.words)) << e.description().toStdString();
        }
    }
    db::OpenScope r(R());
    // A value bound to a statement of any other kind, and the statement's own text.
    const QString brokenName = QStringLiteral("Ravi") + high;
    const struct {
        const char* what;
        QString sql;
        QVariantList values;
        QString words;
    } statements[] = {
        {"a value bound", QStringLiteral("update People set Name = ? where ICode = 100"), {brokenName},
         QStringLiteral("A text ") + half + QStringLiteral(", shown here as \"?\": \"Ravi?\". No database can store "
                                                          "it. Nothing was written: type that text again.")},
        {"the statement's text", QStringLiteral("update People set Name = 'Ravi") + high + QStringLiteral("' where ICode = 100"),
         {}, QStringLiteral("The statement ") + half},
        {"a character of code 0 bound", QStringLiteral("update People set Name = ? where ICode = 100"),
         {QStringLiteral("Ravi") + QChar(u'\0') + QStringLiteral("Rao")},
         QStringLiteral("A text holds a character of code 0 (NUL), which no database stores in a text. Nothing was "
                        "written: take it out of that text.")},
    };
    for (const auto& s : statements) {
        SCOPED_TRACE(s.what);
        try {
            r->execute(s.sql, s.values);
            ADD_FAILURE() << "the statement ran";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.number(), db::errors::BadArgument);
            EXPECT_TRUE(e.description().startsWith(s.words)) << e.description().toStdString();
        }
    }
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from People")).number(0), stored);
    EXPECT_EQ(rt::trimBlanks(r->execute(QStringLiteral("select Name from People where ICode = 100")).text(0)),
              QString(39, QLatin1Char('a')) + grin);
}

TEST_ON_BOTH_ENGINES(NamedRow);

TEST(ColumnName, NamesAreTheSameExactlyWhereQtComparesThemEqualIgnoringCase)
{
    struct Case {
        const char* a;  // UTF-8
        const char* b;
    };
    const Case cases[] = {
        {"ICode", "icode"},   {"ICode", "ICode"},     {"ICode", "ICod"},   {"Name", "Nome"},
        {"", ""},             {"", "A"},              {"@", "`"},          {"[x]", "{X}"},
        {"Z", "z"},           {"k", "\u212a"},        {"K", "\u212a"},     {"\u00e9t\u00e9", "\u00c9T\u00c9"},
        {"stra\u00dfe", "STRASSE"}, {"\U00010400x", "\U00010428X"}, {"\U00010400", "\U00010401"}, {"\u00c5", "\u00e5"},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE((a + QStringLiteral(" / ") + b).toStdString());
        const bool qt = a.compare(b, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(db::sameColumnName(a, b), qt);
        EXPECT_EQ(db::sameColumnName(b, a), qt);
    }
}

}  // namespace
