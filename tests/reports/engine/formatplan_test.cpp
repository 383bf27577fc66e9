// Statement spans, the formatting plan and its application to the viewer's
// document.
#include "engine_fixture.h"

#include "reports/engine/formatplan.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace enginetest;
using reports::FormatPlan;
using reports::FormatStep;

namespace {

// The attributes the character at document position `pos` shows.
struct Shown {
    // An attribute that the character's own format leaves open is taken from the document's
    // default font, since a formatting step may set some attributes and not others.
    QString family;
    double size;
    bool bold;
};
Shown shownAt(const QTextDocument& doc, int pos)
{
    // A cursor can only be built on a non-const document; nothing is changed through it here.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // charFormat() reports the character before the cursor, so the cursor has to stand one
    // position after the character asked for.
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    const QFont base = doc.defaultFont();
    Shown s;
    s.family = f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList().value(0) : base.family();
    s.size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    s.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::Bold : base.bold();
    return s;
}

class FormatTest : public EngineTest {};

// Offsets count the CR LF of the file: "AB" and its line end fill 0 to 3, so "CD" starts at 4 and
// is 4 long. The first statement has no font and gets no span, which leaves a count of 1.
TEST_F(FormatTest, StatementSpansCountALineEndAsTwo)
{
    def.TPageWidth = QStringLiteral("0");
    def.LMultiLine0 = {QStringLiteral("Display AB"), QStringLiteral("Display CD")};
    def.LMFont0 = {QString(), QStringLiteral("Arial")};
    def.LMSize0 = {QString(), QStringLiteral("10.5")};
    run();
    EXPECT_EQ(spans.StatementSpanCount, 1);
    EXPECT_EQ(spans.LReportFSel, QStringList{QStringLiteral("4")});
    EXPECT_EQ(spans.LReportFLen, QStringList{QStringLiteral("4")});
    EXPECT_EQ(spans.LReportFFont, QStringList{QStringLiteral("Arial")});
    // The stored size 10.5 is recorded as a whole number.
    EXPECT_EQ(spans.LReportFSize, QStringList{QStringLiteral("10")});
}

// The span of a first statement with a font starts at offset 0, not at the statement's own text,
// and so takes in the page header printed before it.
TEST_F(FormatTest, AFirstHeaderStatementWithAFontSpansThePageHeader)
{
    def.DispReportName = 1;
    def.LMultiLine0 = {QStringLiteral("Display Hello")};
    def.LMFont0 = {QStringLiteral("Arial")};
    def.LMSize0 = {QStringLiteral("12")};
    def.FWindows = 1;
    run(QStringLiteral("Ward List"));
    const QStringList got = lines();
    EXPECT_EQ(got.mid(0, 5), (QStringList{{}, {}, {}, QStringLiteral("Ward List"), QStringLiteral("Hello")}));
    EXPECT_EQ(spans.LReportFSel, QStringList{QStringLiteral("0")});
    // Three blank lines take 3 * 2 = 6, "Ward List" takes 9 + 2 = 11 and "Hello" takes 5 + 2 = 7,
    // which makes 24.
    EXPECT_EQ(spans.LReportFLen, QStringList{QString::number(6 + 11 + 7)});

    const FormatPlan plan = reports::BuildFormatPlan(def, state, spans);
    // The three numbers are kind, start and length: the report name starts after the 6 characters
    // of the blank lines and is 11 long with its line end.
    EXPECT_EQ(plan.log, QStringList{QStringLiteral("Formatting : 3 , 6 , 11")});
    // Step 0 comes from the layout span of the report name, step 1 from the statement.
    ASSERT_EQ(plan.steps.size(), 2u);
    EXPECT_EQ(plan.steps[1].start, 0);
    EXPECT_EQ(plan.steps[1].length, 24);
    EXPECT_EQ(plan.steps[1].size, 12.0);
    EXPECT_FALSE(plan.steps[1].bold.has_value()) << "a statement span leaves bold as it is";
}

// Layout spans come first and statement spans after them, so a statement's font wins where both
// cover the same text.
TEST_F(FormatTest, PlanOfLayoutSpansThenStatementSpans)
{
    def.FWindows = 1;
    def.FFont3 = QStringLiteral("Courier");
    def.FSize3 = QStringLiteral("10.5");
    def.FBold3 = 1;
    def.FFontP1 = QStringLiteral("Times");
    // Entries are counted from 1 and SpanCount is one past the last, so 4 means the spans 1, 2 and
    // 3.
    state.SpanCount = 4;
    // A span of kind 0 is logged but gives no step.
    state.SpanKind[1] = 0;
    state.SpanKind[2] = 3;
    state.SpanStart[2] = 7;
    state.SpanLength[2] = 4;
    state.SpanKind[3] = 11;
    state.SpanLength[3] = 2;
    spans.BeginStatementSpan(5);
    spans.SetStatementSpanFont(QStringLiteral("Arial"));
    spans.EndStatementSpan(9);
    spans.BeginStatementSpan(9);  // no font: skipped
    spans.EndStatementSpan(9);

    // Three log lines stand against three steps, but not one for one: the kind 0 span is in the
    // log alone, and the statement span is in the steps alone.
    const FormatPlan plan = reports::BuildFormatPlan(def, state, spans);
    EXPECT_EQ(plan.log, (QStringList{QStringLiteral("Formatting : 0 , 0 , 0"), QStringLiteral("Formatting : 3 , 7 , 4"),
                                     QStringLiteral("Formatting : 11 , 0 , 2")}));
    // Kind 3 takes its font, size and bold from the settings numbered 3, and keeps the half point
    // of 10.5.
    FormatStep name{7, 4, QStringLiteral("Courier"), 10.5, true, false, false};
    // Kind 11 takes the font of FFontP1; no size was set for it here, and the step gets 12.
    FormatStep text1{0, 2, QStringLiteral("Times"), 12, false, false, false};
    // A statement without a size has size 0, and its three unset attributes mean "leave as it is",
    // unlike the explicit false in the steps above.
    FormatStep statement{5, 4, QStringLiteral("Arial"), 0, {}, {}, {}};
    EXPECT_EQ(plan.steps, (std::vector<FormatStep>{name, text1, statement}));
    ASSERT_TRUE(plan.base.has_value());
    EXPECT_EQ(plan.base->fontName, QStringLiteral("Fixedsys"));

    // With FWindows at 0 the same spans give an empty plan: no steps, no log and no base font.
    def.FWindows = 0;
    const FormatPlan off = reports::BuildFormatPlan(def, state, spans);
    EXPECT_TRUE(off.steps.empty());
    EXPECT_TRUE(off.log.isEmpty());
    EXPECT_FALSE(off.base.has_value());
}

// The base font is bold and set two is not, so the heading shows whether a step can switch bold
// off again and not merely add it.
TEST_F(FormatTest, HeadingLinesTakeSetTwoOverTheBoldBaseFont)
{
    def.Q1 = QStringLiteral("select Name from P");
    setColumns(def, {{QStringLiteral("Name")}});
    sql.answer(def.Q1, rows({QStringLiteral("Name")}, {{QStringLiteral("Asha")}}));
    def.FWindows = 1;
    def.FBold1 = 1;
    def.FBold2 = 0;
    def.FFont2 = QStringLiteral("Arial");
    def.Fsize2 = QStringLiteral("9");
    run();
    QTextDocument doc;
    QStringList loadLog;
    ASSERT_TRUE(reports::LoadReportDocument(path, doc, [&](const QString& l) { loadLog << l; }));
    // Both times are equal because the clock stands still during the test.
    EXPECT_EQ(loadLog, (QStringList{QStringLiteral("Time Before Loading to RTB: 09:15:30"),
                                    QStringLiteral("Time After Loading to RTB: 09:15:30")}));
    reports::ApplyFormatPlan(reports::BuildFormatPlan(def, state, spans), doc);

    // Blocks are counted from 0: the heading is the fifth line of the file and the first data row
    // the seventh.
    const int heading = doc.findBlockByNumber(4).position();
    const int row = doc.findBlockByNumber(6).position();
    EXPECT_EQ(doc.findBlockByNumber(4).text(), QStringLiteral("SL No Name      "));
    // Three characters into the line lies well inside it, so a span that is off by a whole line
    // would be noticed.
    const Shown h = shownAt(doc, heading + 3);
    EXPECT_FALSE(h.bold);
    EXPECT_EQ(h.family, QStringLiteral("Arial"));
    EXPECT_EQ(h.size, 9.0);
    const Shown r = shownAt(doc, row + 3);
    EXPECT_TRUE(r.bold);
    // The row has no span of its own and shows the base font, for which the name Fixedsys is
    // replaced by the system's fixed-width family.
    EXPECT_EQ(r.family, QFontDatabase::systemFont(QFontDatabase::FixedFont).family()) << "Fixedsys";
    EXPECT_EQ(r.size, 12.0);
}

// A line end counts two in file offsets but one in the document. File offset 4, the "C", is
// therefore document position 3, and the "E" at file offset 8 is position 6.
TEST_F(FormatTest, ApplyMapsFileOffsetsToDocumentPositions)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("AB\nCD\nEF"));
    FormatPlan plan;
    FormatStep layout{4, 4, QStringLiteral("Courier"), 20, true, {}, {}};   // "CD" and its line end
    // This step runs to file offset 12, although the document has no line end after "EF", so the
    // range has to stop at the end of the document.
    FormatStep statement{4, 8, QStringLiteral("Arial"), 0, {}, {}, {}};     // "CD", "EF"; size 0 leaves the size
    FormatStep noName{0, 2, QString(), 14, {}, {}, {}};                     // "AB": size only
    // The steps apply in this order: the second replaces the family Courier on "CD" but keeps the
    // size 20 and the bold set by the first.
    plan.steps = {layout, statement, noName};
    reports::ApplyFormatPlan(plan, doc);
    // An empty font name leaves the family alone while the size still changes.
    EXPECT_EQ(shownAt(doc, 1).family, doc.defaultFont().family());
    EXPECT_EQ(shownAt(doc, 1).size, 14.0);
    EXPECT_EQ(shownAt(doc, 3).family, QStringLiteral("Arial"));
    EXPECT_EQ(shownAt(doc, 3).size, 20.0);
    EXPECT_TRUE(shownAt(doc, 4).bold);
    EXPECT_EQ(shownAt(doc, 6).family, QStringLiteral("Arial"));
    // The first step ends with the line end of "CD", so its bold must not reach the "E".
    EXPECT_FALSE(shownAt(doc, 6).bold);
    EXPECT_EQ(shownAt(doc, 7).family, QStringLiteral("Arial"));
}

// At least two spans per group are wanted for 600 groups, which is more than the 1000 that can be
// recorded. The limit concerns formatting alone and must not stop the printing.
TEST_F(FormatTest, PastAThousandSpansNothingIsRecordedAndEverythingPrints)
{
    def.Q1 = QStringLiteral("select Grp, Amt from S");
    def.FWindows = 1;
    setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("T")}, {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y")}});
    std::vector<QVariantList> data;
    // Each row has a group value of its own, so 600 rows make 600 groups.
    for (int g = 1; g <= 600; ++g)
        data.push_back({QStringLiteral("G%1").arg(g), g});
    sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Amt")}, std::move(data)));
    run();
    const QStringList got = lines();
    int groupLines = 0, totalLines = 0;
    for (const QString& l : got) {
        // The comparison counts as 1 when true, so this adds up the matching lines.
        groupLines += l.startsWith(QStringLiteral("Grp G"));
        totalLines += l.startsWith(QStringLiteral("Total"));
    }
    EXPECT_EQ(groupLines, 600);
    // One total for each group and one for the whole report.
    EXPECT_EQ(totalLines, 600 + 1);
    // The count stops one past the last entry, because entries start at 1: the spans 1 to 1000 are
    // filled.
    EXPECT_EQ(state.SpanCount, 1001);
    const FormatPlan plan = reports::BuildFormatPlan(def, state, spans);
    EXPECT_EQ(plan.log.size(), 1000);
    // The spans kept are the early ones: group names, total lines and the
    // headings of the page headers.
    EXPECT_EQ(state.SpanKind[1], reports::span::GroupName);
    // The loop below accepts two kinds for all entries, so total lines are recorded under one of
    // these kinds too.
    EXPECT_EQ(state.SpanKind[2], reports::span::Heading);
    for (int i = 1; i <= 1000; ++i)
        ASSERT_TRUE(state.SpanKind[size_t(i)] == reports::span::GroupName || state.SpanKind[size_t(i)] == reports::span::Heading) << i;
}

}  // namespace
