// A definition run into its output file: pages, heading, serial numbers,
// groups and totals.
#include "engine_fixture.h"

using namespace enginetest;

namespace {

// Serves both as the definition's Q1 and as the key under which sql.answer files the rows, so that
// the statement run and the statement answered are the same text.
const QString Q = QStringLiteral("select Name from Patients");

// Builds count rows R1, R2 and so on. Numbering starts at 1, so a row's value carries the same
// number as its serial in the report: row 42 prints as 42 and R42, and a lost or doubled row shows
// at once. A count of 0 gives the column without rows.
db::Recordset names(int count)
{
    std::vector<QVariantList> data;
    for (int i = 1; i <= count; ++i)
        data.push_back({QStringLiteral("R%1").arg(i)});
    return rows({QStringLiteral("Name")}, std::move(data));
}

// Adds nothing to EngineTest; it only gives these tests a suite name of their own. The definition
// def, the sql answers, messages, state, run() and lines() are inherited.
class DataBodyTest : public EngineTest {};

TEST_F(DataBodyTest, DefaultFormatPagesOf72Lines)
{
    def.Q1 = Q;
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(200));
    const auto outcome = run();
    EXPECT_TRUE(outcome.outputWritten);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const QStringList got = lines();
    ASSERT_EQ(got.size(), 4 * 72);
    // Sixteen characters: five for the serial number, one blank, then the name of the field filled
    // up to the default column width of ten.
    const QString heading = QStringLiteral("SL No Name      ");
    // Declared outside the page loop because serial numbers run on over page breaks: page two
    // begins with row 62.
    int row = 1;
    for (int page = 0; page < 4; ++page) {
        const int base = page * 72;  // line n of the page is got[base + n - 1]
        SCOPED_TRACE(page + 1);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(got[base + n - 1], QString());
        EXPECT_EQ(got[base + 3], rule());
        EXPECT_EQ(got[base + 4], heading);
        EXPECT_EQ(got[base + 5], rule());
        for (int n = 7; n <= 67 && row <= 200; ++n, ++row)
            EXPECT_EQ(got[base + n - 1], QString::number(row).rightJustified(5) + QLatin1Char(' ') + pad(QStringLiteral("R%1").arg(row), 10));
        if (page < 3) {
            // Only the full pages are checked here; the last one carries L6 and blank lines
            // between its rows and its footer, and is checked after the loop.
            EXPECT_EQ(got[base + 67], rule()) << "L5 on line 68";
            for (int n = 69; n <= 72; ++n)
                EXPECT_EQ(got[base + n - 1], QString());
        }
    }
    // Last page: 17 rows on lines 7 to 23, L6, then the closing footer.
    EXPECT_EQ(got[3 * 72 + 23], rule());
    EXPECT_EQ(got[3 * 72 + 67], rule());
    EXPECT_EQ(got[3 * 72 + 24], QString());
}

TEST_F(DataBodyTest, APageThatFillsAtTheLastRowEndsWithAHeaderAndTheClosingFooter)
{
    def.Q1 = Q;
    // Without L6 the second page has nothing between its header and the blank lines, so the 61
    // lines compared below can all be empty.
    def.CFinalLine = 0;
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(61));
    run();
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 2 * 72);
    EXPECT_EQ(got[66], QStringLiteral("   61 R61       "));
    EXPECT_EQ(got.mid(72, 6), (QStringList{{}, {}, {}, rule(), QStringLiteral("SL No Name      "), rule()}));
    EXPECT_EQ(got.mid(78, 61), QStringList(61, QString()));
    EXPECT_EQ(got[72 + 67], rule());
}

TEST_F(DataBodyTest, PageHeaderWithTextsNameAndPageNumbers)
{
    def.Q1 = Q;
    def.Text1 = QStringLiteral("City Hospital");
    def.Text7 = QStringLiteral("continued");
    def.DispReportName = 1;
    def.DispPageDate = 1;
    def.TopMargin = QStringLiteral("1");
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(70));
    run(QStringLiteral("Daily List"));
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 2 * 72);
    // Seventy-eight characters: 12 for the page number, 49 blanks and 17 for the date. The number
    // stands after two blanks, and page two below differs in that digit alone.
    const QString page1 = QStringLiteral("Page No :  1") + QString(49, ' ') + QStringLiteral("Date : 14/12/2026");
    EXPECT_EQ(got.mid(0, 9), (QStringList{{}, QStringLiteral("City Hospital"), QStringLiteral("Daily List"), page1, {},
                                          rule(), QStringLiteral("SL No Name      "), rule(), QStringLiteral("    1 R1        ")}));
    // FooterLines 2 (Text7 and L5): the break follows line 66; the footer
    // text begins on line 68 - 1 = 67.
    EXPECT_EQ(got[65], QStringLiteral("   58 R58       "));
    EXPECT_EQ(got[66], QStringLiteral("continued"));
    EXPECT_EQ(got[67], rule());
    EXPECT_EQ(got[72 + 3], QStringLiteral("Page No :  2") + QString(49, ' ') + QStringLiteral("Date : 14/12/2026"));
    // The span table is filled from index 1. The five kinds checked here are the first five
    // entries, in the order in which page one printed them.
    EXPECT_EQ(state.SpanKind[1], 11);
    EXPECT_EQ(state.SpanKind[2], 3);
    EXPECT_EQ(state.SpanKind[3], 4);
    EXPECT_EQ(state.SpanKind[4], 2);
    EXPECT_EQ(state.SpanKind[5], 17);
}

// Page width 0 leaves out the page header, so row n is line n, at index n - 1. A serial of one
// digit gets four blanks before it and one of two digits gets three.
TEST_F(DataBodyTest, SerialNumbersAreRightAlignedInFiveCharacters)
{
    def.Q1 = Q;
    def.TPageWidth = QStringLiteral("0");
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(42));
    run();
    const QStringList got = lines();
    EXPECT_TRUE(got[6].startsWith(QStringLiteral("    7 R7"))) << got[6].toStdString();
    EXPECT_TRUE(got[41].startsWith(QStringLiteral("   42 R42"))) << got[41].toStdString();
}

TEST_F(DataBodyTest, WidthZeroHasNoPageHeaderAndTheClosingFooterCountsFromTheFirstLine)
{
    def.Q1 = Q;
    def.TPageWidth = QStringLiteral("0");
    def.Text7 = QStringLiteral("left out at width 0");
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(10));
    run();
    // Text7 is not counted at width 0. In the test with a page header the same kind of text raises
    // FooterLines to 2.
    EXPECT_EQ(state.FooterLines, 1) << "L5 alone";
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 72);
    EXPECT_EQ(got[0], QStringLiteral("    1 R1        "));
    EXPECT_EQ(got[9], QStringLiteral("   10 R10       "));
    EXPECT_EQ(got[10], rule()) << "L6";
    for (int n = 12; n <= 67; ++n)
        EXPECT_EQ(got[n - 1], QString()) << n;
    EXPECT_EQ(got[67], rule()) << "L5 on line 68";
    EXPECT_EQ(got.mid(68), QStringList(4, QString()));
}

// The largest signed 16-bit number is 32767, so a serial held in such an integer could not reach
// row 32768. With the page header, L6 and L5 all left out, the file holds nothing but rows, and
// its line count equals the row count.
TEST_F(DataBodyTest, SerialNumbersGoOnPast32767)
{
    def.Q1 = Q;
    def.TPageWidth = QStringLiteral("0");
    def.CFinalLine = 0;
    def.CEndofPage = 0;
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(Q, names(33000));
    run();
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 33000) << "every row, and a closing footer past its page length adds nothing";
    // Five digits fill the serial field completely, with no blank before them; the three lines
    // checked are the last below the 16-bit limit, the first above it and the final row.
    EXPECT_EQ(got[32766], QStringLiteral("32767 R32767    "));
    EXPECT_EQ(got[32767], QStringLiteral("32768 R32768    "));
    EXPECT_EQ(got[32999], QStringLiteral("33000 R33000    "));
}

// One "T" group column and a totalled column, rows of groups A, A, B.
class GroupsTest : public EngineTest {
protected:
    // The base SetUp must come first, since it prepares the def and sql that are filled here.
    // Tests may then change def or call sql.answer again for the same query, which replaces these
    // rows.
    void SetUp() override
    {
        EngineTest::SetUp();
        def.Q1 = QStringLiteral("select Grp, Name, Amt from Sales");
        // Each entry gives, in order, the column's name, its group code, whether it is totalled,
        // its width, the blanks before it and its pattern. What is left out takes the defaults:
        // width 10, one blank before.
        setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("T")},
                         {QStringLiteral("Name")},
                         {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y")}});
        sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Amt")},
                                {{QStringLiteral("A"), QStringLiteral("a1"), 1},
                                 {QStringLiteral("A"), QStringLiteral("a2"), 2},
                                 {QStringLiteral("B"), QStringLiteral("b1"), 4}}));
    }
    // The expected text of one row: serial in 5, a blank, name in 10, a blank, amount in 10, which
    // makes 27 characters. The group column has no place in the line, since its value stands in
    // the group heading.
    static QString row(int serial, const QString& name, int amt)
    {
        return QString::number(serial).rightJustified(5) + QLatin1Char(' ') + pad(name, 10) + QLatin1Char(' ')
            + pad(QString::number(amt), 10);
    }
    // The amount must begin where the rows have it, after 5 + 1 + 10 + 1 = 17 characters; the word
    // Total takes 5 of these and the blanks the other 12.
    static QString total(int amt) { return QStringLiteral("Total") + QString(12, ' ') + pad(QString::number(amt), 10); }
};

// Checks the order of everything a change of group prints: the old group's rule, name, total and
// rule come before the new group's heading. At the end group B is closed first, then L5, the grand
// total and L6 follow.
TEST_F(GroupsTest, LinesInTheirOrderAndTheSpanTable)
{
    const auto outcome = run();
    const QString heading = QStringLiteral("SL No Name       Amt       ");
    QStringList expected = {
        {}, {}, {},                      // top margin; the group column keeps the heading out of the page header
        QStringLiteral("Grp A"),
        rule(), heading, rule(),
        row(1, QStringLiteral("a1"), 1),
        row(2, QStringLiteral("a2"), 2),
        rule(), QStringLiteral("( A )"), total(3), rule(),
        QStringLiteral("Grp B"),
        rule(), heading, rule(),
        row(3, QStringLiteral("b1"), 4),
        rule(), QStringLiteral("( B )"), total(4),
        rule(), total(7),                 // L5 and the grand total
        rule(),                           // L6
    };
    const QStringList got = lines();
    // Guards the comparison below; the expected list stops at L6, and what the closing footer adds
    // after it is checked separately.
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(got.mid(0, expected.size()), expected);
    // The closing footer: blank lines up to 67, L5 on 68, blanks to 72.
    EXPECT_EQ(got.size(), 72);
    EXPECT_EQ(got[67], rule());

    // Worked out by hand: three blank lines (6 characters), "Grp A" on 6..13;
    // L1 13..94, heading 94..123, L2 123..204, rows 204..262, L1 262..343,
    // "( A )" 343..350, total 350..379, L1 379..460, "Grp B" 460..467.
    EXPECT_EQ(state.SpanCount, 4);
    EXPECT_EQ((std::vector<int>{state.SpanKind[1], state.SpanStart[1], state.SpanLength[1]}), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ((std::vector<int>{state.SpanKind[2], state.SpanStart[2], state.SpanLength[2]}), (std::vector<int>{2, 350, 29}));
    EXPECT_EQ((std::vector<int>{state.SpanKind[3], state.SpanStart[3], state.SpanLength[3]}), (std::vector<int>{5, 460, 7}));
    // The last row's values, one for each field, the group column included; index 2 in the totals
    // is therefore Amt. The group total left after the run is that of B, 4, and the grand total is
    // 1 + 2 + 4 = 7.
    EXPECT_EQ(outcome.totals.lastValues, (QStringList{QStringLiteral("B"), QStringLiteral("b1"), QStringLiteral("4")}));
    EXPECT_EQ(outcome.totals.groupTotals[2], QStringLiteral("4"));
    EXPECT_EQ(outcome.totals.grandTotals[2], QStringLiteral("7"));
}

// Each addition to a total is rounded to the 15 significant digits of its
// text, so amounts that cancel total 0 in a column without a pattern: in
// each group (the second group's amounts negated) and in the whole report.
TEST_F(GroupsTest, AmountsThatCancelTotalZero)
{
    // In binary 0.1 + 0.2 gives 0.30000000000000004. Rounded to 15 digits that is 0.3, then 0.3001
    // after the third amount, and the fourth brings it to exactly 0. Without rounding at each step
    // a tiny remainder could be printed in place of 0.
    const std::vector<double> cases[] = {{30.30, -10.10, -20.20}, {0.1, 0.2, 0.0001, -0.3001}};
    for (const std::vector<double>& amounts : cases) {
        // The two cases have three and four amounts, so the size alone tells in a failure message
        // which one was running.
        SCOPED_TRACE(amounts.size());
        std::vector<QVariantList> data;
        for (double a : amounts)
            data.push_back({QStringLiteral("A"), QStringLiteral("a"), a});
        for (double a : amounts)
            data.push_back({QStringLiteral("B"), QStringLiteral("b"), -a});
        // Replaces the answer from SetUp, or from the previous pass, for the same query text.
        sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Amt")}, std::move(data)));
        const auto outcome = run();
        const QStringList got = lines();
        EXPECT_EQ(got.count(total(0)), 3) << "groups A and B and the report\n" << got.join('\n').toStdString();
        EXPECT_EQ(outcome.totals.groupTotals[2], QStringLiteral("0"));
        EXPECT_EQ(outcome.totals.grandTotals[2], QStringLiteral("0"));
    }
}

// With one group the group total would only repeat the grand total, so neither its name line nor
// its total is printed.
TEST_F(GroupsTest, ASingleGroupHasNoGroupTotal)
{
    sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Amt")},
                            {{QStringLiteral("A"), QStringLiteral("a1"), 1}, {QStringLiteral("A"), QStringLiteral("a2"), 2}}));
    run();
    const QStringList got = lines();
    EXPECT_FALSE(got.contains(QStringLiteral("( A )")));
    EXPECT_EQ(got.count(total(3)), 1) << "the grand total alone";
}

TEST_F(GroupsTest, AGroupTotalWiderThanItsColumnIsPrintedWhole)
{
    // Index 2 is Amt, the third column, now narrower than the 12345 it has to show.
    def.LWidth[2] = QStringLiteral("2");
    sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Amt")},
                            {{QStringLiteral("A"), QStringLiteral("a1"), 12345}, {QStringLiteral("B"), QStringLiteral("b1"), 1}}));
    run();
    const QStringList got = lines();
    // The amount still begins after 17 characters, 5 + 11 + 1, and runs beyond the column's width
    // of 2. A total cut to 12 would be a wrong figure that looks right.
    EXPECT_TRUE(got.contains(QStringLiteral("Total") + QString(11, ' ') + QStringLiteral(" 12345"))) << got.join('\n').toStdString();
    // The row itself is cut to the column.
    EXPECT_TRUE(got.contains(QStringLiteral("    1 a1         12")));
    EXPECT_EQ(state.SpanKind[2], reports::span::Heading) << "the group total line keeps its span";
}

// At the first row the "T" column changes from no value to A. That change opens group A but must
// not close a group before it, which would print a name line with nothing between its brackets.
TEST_F(GroupsTest, TheFirstValueOfTheTotalColumnClosesNothing)
{
    // A plain group column before the totalled one.
    def.Q1 = QStringLiteral("select Dept, Grp, Amt from Sales");
    // "Y" marks a group column that prints its heading only; "T" marks one whose groups also get a
    // total.
    setColumns(def, {{QStringLiteral("Dept"), QStringLiteral("Y")},
                     {QStringLiteral("Grp"), QStringLiteral("T")},
                     {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y")}});
    sql.answer(def.Q1, rows({QStringLiteral("Dept"), QStringLiteral("Grp"), QStringLiteral("Amt")},
                            {{QStringLiteral("D1"), QStringLiteral("A"), 1}, {QStringLiteral("D1"), QStringLiteral("B"), 2}}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got.mid(3, 3), (QStringList{QStringLiteral("Dept D1"), QStringLiteral("Grp A"), rule()}));
    EXPECT_EQ(got.count(QStringLiteral("( A )")), 1);
    EXPECT_FALSE(got.contains(QStringLiteral("(  )")));
}

// The Null row stays in group A and takes serial 2. The third row is then compared with A, the
// last value that was not Null, so no second "Grp A" heading appears. Had the Null been
// remembered, A would have looked like a new group.
TEST_F(GroupsTest, ANullGroupValueIsNoChangeAndIsNotRemembered)
{
    def.SLGrp = 1;
    sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Name"), QStringLiteral("Amt")},
                            {{QStringLiteral("A"), QStringLiteral("a1"), 1},
                             {QVariant(), QStringLiteral("n1"), 2},
                             {QStringLiteral("A"), QStringLiteral("a2"), QVariant()},
                             {QStringLiteral("B"), QStringLiteral("b1"), 4},
                             {QStringLiteral("B"), QStringLiteral("b2"), 5}}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got.count(QStringLiteral("Grp A")), 1);
    EXPECT_TRUE(got.contains(row(1, QStringLiteral("a1"), 1)));
    EXPECT_TRUE(got.contains(row(2, QStringLiteral("n1"), 2)));
    // Sixteen characters for serial and name, then one blank and ten more for the empty amount: a
    // Null keeps its column's room.
    EXPECT_TRUE(got.contains(QStringLiteral("    3 a2        ") + QString(11, ' '))) << "a Null prints empty";
    EXPECT_TRUE(got.contains(row(1, QStringLiteral("b1"), 4))) << "SLGrp restarts at B";
    EXPECT_TRUE(got.contains(row(2, QStringLiteral("b2"), 5)));
    EXPECT_TRUE(got.contains(total(3))) << "A's total: 1 + 2 + Null";
    // The grand total, 1 + 2 + 4 + 5; the Null amount adds nothing here either.
    EXPECT_TRUE(got.contains(total(12)));
}

// The query returns two fields and the definition describes none. Both are still printed, ten wide
// with one blank before each, under the names the query gave them.
TEST_F(DataBodyTest, FieldsWithoutColumnEntriesArePlainColumnsWithTheDefaults)
{
    def.Q1 = QStringLiteral("select Name, Age from Patients");
    setColumns(def, {});
    sql.answer(def.Q1, rows({QStringLiteral("Name"), QStringLiteral("Age")}, {{QStringLiteral("Asha"), 31}}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got[4], QStringLiteral("SL No Name       Age       "));
    EXPECT_EQ(got[6], QStringLiteral("    1 Asha       31        "));
}

TEST_F(DataBodyTest, ValuesAreFormattedAndCutToTheirColumn)
{
    def.Q1 = QStringLiteral("select * from Bills");
    def.SLNo = 0;
    // Entries go with fields by position, not by name: the third entry is called Note, yet it
    // formats the field LongNote, and the heading shows that field's name cut to 4 letters.
    setColumns(def, {{QStringLiteral("Amount"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("8"),
                      QStringLiteral("0"), QStringLiteral("##0.00")},
                     {QStringLiteral("Day"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("10"),
                      QStringLiteral("1"), QStringLiteral("dd/mm/yyyy")},
                     {QStringLiteral("Note"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("4"),
                      QStringLiteral("1"), QStringLiteral("0.0")}});
    sql.answer(def.Q1, rows({QStringLiteral("Amount"), QStringLiteral("Day"), QStringLiteral("LongNote")},
                            {{1234.5, QDate(2026, 3, 7), QStringLiteral("hello")},
                             {QStringLiteral("0.25"), QVariant(), QStringLiteral("12.345")}}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got[4], QStringLiteral("Amount   Day        Long"));
    // A text that is no number passes through the pattern 0.0 unchanged and is then cut from
    // "hello" to "hell".
    EXPECT_EQ(got[6], QStringLiteral("1234.50  07/03/2026 hell"));
    // The 16 blanks are 4 to fill Amount's width of 8, 1 before Day, 10 for the Null date and 1
    // before the note. The note 12.345 becomes 12.3 by its pattern.
    EXPECT_EQ(got[7], QStringLiteral("0.25") + QString(16, ' ') + QStringLiteral("12.3"));
    // The text "0.25" counts as a number, so 1234.5 + 0.25 = 1234.75. The totalled column opens
    // the line here, which leaves no room before it for the word.
    EXPECT_EQ(got[9], QStringLiteral("1234.75") + QString(17, ' ')) << "grand total without \"Total\"";
}

// A column's width counts characters as a column of the database does: an
// emoji is one, and a value is cut between whole letters, never between the
// halves of an emoji nor before a vowel sign, the blanks after it making up
// the width.
TEST_F(DataBodyTest, AValueIsCutToItsColumnBetweenWholeLetters)
{
    // One character to the column, though it takes four bytes in UTF-8 and two units in a QString;
    // a cut by units could split it.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Two characters that form one letter: a consonant and the vowel sign that belongs to it.
    const QString ki = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF");
    def.Q1 = QStringLiteral("select * from Names");
    def.SLNo = 0;
    setColumns(def, {{QStringLiteral("Name"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("4"),
                      QStringLiteral("0"), QString()},
                     {QStringLiteral("Code"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("2"),
                      QStringLiteral("1"), QString()}});
    sql.answer(def.Q1, rows({QStringLiteral("Name"), QStringLiteral("Code")},
                            {{QStringLiteral("ab") + grin + QStringLiteral("cd"), QStringLiteral("X")},
                             {QStringLiteral("abc") + ki, QStringLiteral("Y")},
                             {QStringLiteral("abc") + grin, QStringLiteral("Z")}}));
    run();
    const QStringList got = lines();
    // Five characters cut to 4: a, b, the emoji and c.
    EXPECT_EQ(got[6], QStringLiteral("ab") + grin + QStringLiteral("c X "));
    // The consonant would fit as the fourth character but its sign would not, so both are dropped.
    // One blank fills the width and another separates the next column.
    EXPECT_EQ(got[7], QStringLiteral("abc  Y "));
    EXPECT_EQ(got[8], QStringLiteral("abc") + grin + QStringLiteral(" Z "));
}

// A page's width cuts a printed text between whole letters, as a column
// does: an accent, a vowel sign and the parts of a joined emoji go with
// their letter to the next line, in a page header, a header statement and
// a row alike, and the footer keeps as many lines free as its text takes.
TEST_F(DataBodyTest, APageWidthCutsBetweenWholeLetters)
{
    const QString ki = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF");
    // Five characters seen as one picture: three people and the two joiners between them.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    // Twenty characters each; the tenth is a letter whose marks follow it.
    const QString accent = QStringLiteral("abcdefghie\u0301nd1234567");
    const QString vowel = QStringLiteral("abcdefghi") + ki + ki + QStringLiteral("1234567");
    const QString joined = QStringLiteral("abcdefgh") + family + QStringLiteral("1234567");
    def.TPageWidth = QStringLiteral("10");
    def.TPageLength = QStringLiteral("20");
    def.TopMargin = def.BottomMargin = QStringLiteral("0");
    // Switches off the serial number, headings and rules, so that the file holds only the texts
    // being cut.
    def.SLNo = def.CPageHeader = def.DispDataHead = def.CGrpHeader = def.CEndofPage = def.CFinalLine = 0;
    def.Text1 = accent;
    def.Text7 = vowel;
    def.LMultiLine0 = {QStringLiteral("Display ") + joined};
    def.Q1 = Q;
    // The column is as wide as the texts, 20, so it cuts nothing itself; the page width of 10
    // makes all the cuts.
    setColumns(def, {{QStringLiteral("Name"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("20"),
                      QStringLiteral("0"), QString()}});
    sql.answer(Q, rows({QStringLiteral("Name")}, {{accent}, {vowel}, {joined}}));
    run();
    // A cut after ten characters would part the e from its accent, so the first line ends after
    // nine. The second takes the e, its accent and eight more, and one character is left over.
    const QStringList accentLines = {QStringLiteral("abcdefghi"), QStringLiteral("e\u0301nd123456"), QStringLiteral("7")};
    const QStringList vowelLines = {QStringLiteral("abcdefghi"), ki + ki + QStringLiteral("123456"), QStringLiteral("7")};
    const QStringList joinedLines = {QStringLiteral("abcdefgh"), family + QStringLiteral("12345"), QStringLiteral("67")};
    // Text1, the header statement, the three rows and Text7 take three lines each, 18 in all, and
    // two blank lines complete the page of 20.
    const QStringList expected = accentLines + joinedLines + accentLines + vowelLines + joinedLines + vowelLines
                                 + QStringList{QString(), QString()};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(state.FooterLines, 3) << "Text7 takes three lines";
}

// A "wrap" column prints its value whole: the lines after the first stand
// under the column, with no serial number and nothing in the other columns,
// and count nothing in the totals.
TEST_F(DataBodyTest, AWrapColumnCarriesItsValueOnLinesOfItsOwn)
{
    def.Q1 = QStringLiteral("select * from Bills");
    // Turns on the L3 line after each row. It also shows where a row ends: the dots come after the
    // last wrapped line, not after each line.
    def.CDataRow = 1;
    def.L3 = QStringLiteral("..");
    const QString wrap = QStringLiteral("wrap");
    // The word in the pattern's place switches the column to wrapping. Item breaks at blanks,
    // while CS118, which has none, breaks after 4 characters. A row is as tall as its longest
    // column, here three lines.
    setColumns(def, {{QStringLiteral("Item"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("8"),
                      QStringLiteral("1"), wrap},
                     {QStringLiteral("Batch"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("4"),
                      QStringLiteral("1"), wrap},
                     {QStringLiteral("Amount"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("6"),
                      QStringLiteral("1"), QStringLiteral("0.00")}});
    sql.answer(def.Q1, rows({QStringLiteral("Item"), QStringLiteral("Batch"), QStringLiteral("Amount")},
                            {{QStringLiteral("Cough syrup 100 ml"), QStringLiteral("CS118"), 85.75},
                             {QStringLiteral("Salt"), 12345678, 2},
                             {QVariant(), QVariant(), 1}}));
    run();
    const QStringList got = lines();
    const QStringList expected = {
        QStringLiteral("SL No Item     Batc Amount"),
        rule(),
        QStringLiteral("    1 Cough    CS11 85.75 "),
        QStringLiteral("      syrup    8          "),
        QStringLiteral("      100 ml") + QString(14, ' '),
        QStringLiteral(".."),
        QStringLiteral("    2 Salt     1234 2.00  "),
        QStringLiteral("               5678       "),
        QStringLiteral(".."),
        QStringLiteral("    3") + QString(15, ' ') + QStringLiteral("1.00  "),
        QStringLiteral(".."),
        rule(),
        QStringLiteral("Total") + QString(15, ' ') + QStringLiteral("88.75 "),
    };
    // Skips the three blank lines of the margin and the first rule, so the comparison begins at
    // the heading.
    ASSERT_GE(got.size(), 4 + expected.size());
    EXPECT_EQ(got.mid(4, expected.size()), expected) << got.join('\n').toStdString();
}

// A fixed-width column arrives filled with blanks, which would otherwise show in the group
// heading. The third argument of the Recordset gives each field's type, and only the fixed-width
// type loses its trailing blanks.
TEST_F(DataBodyTest, PostgresPaddingOfFixedWidthTextIsDropped)
{
    def.Q1 = Q;
    def.TPageWidth = QStringLiteral("0");
    def.SLNo = 0;
    setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("Y")}, {QStringLiteral("Name")}});
    // SQL_CHAR (1) for the fixed column, SQL_VARCHAR (12) for the other.
    sql.answer(Q, db::Recordset({QStringLiteral("Grp"), QStringLiteral("Name")},
                                {{QStringLiteral("A   "), QStringLiteral(" x  ")}}, {1, 12}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got[0], QStringLiteral("Grp A"));
    // Of the two leading blanks one separates the column and the other is the value's own. At
    // width 0 the row stands at index 4, after the group heading and the three lines of the column
    // heading.
    EXPECT_EQ(got[4], QStringLiteral("  x        ")) << "text kept as it stands";
}

// The failure ends neither the run nor the file: one message is shown, and the page is completed
// to 72 lines. With no fields known, the heading consists of the serial number's title alone.
TEST_F(DataBodyTest, AQueryThatFailsGivesItsMessageAndAnEmptyTable)
{
    def.Q1 = Q;
    sql.fail(Q, QStringLiteral("no such table: Patients"));
    run();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Detected Error 1002: no such table: Patients")});
    const QStringList got = lines();
    EXPECT_EQ(got.size(), 72);
    EXPECT_EQ(got.mid(3, 4), (QStringList{rule(), QStringLiteral("SL No"), rule(), rule()})) << "page header, then L6";
}

// Q1 is left unset, so there are no column headings and no L6. The footer statement still runs,
// and the text after "print" is printed with its leading blank.
TEST_F(DataBodyTest, AnEmptyQueryPrintsNoTable)
{
    def.LMultiLine = {QStringLiteral("print only footer")};
    run();
    const QStringList got = lines();
    EXPECT_EQ(got.mid(0, 4), (QStringList{{}, {}, {}, QStringLiteral(" only footer")}))
        << "the footer keeps the heading out of the page header";
    EXPECT_EQ(got.count(rule()), 1) << "L5 of the closing footer, no L6";
}

}  // namespace
