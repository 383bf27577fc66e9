// The page layout operations on their own: cutting at the page width, line
// spacing, the footer size and the page-number line.
#include "engine_fixture.h"

#include "reports/engine/pagelayout.h"

using namespace enginetest;
using reports::PageFormat;
using reports::PageLayout;

namespace {

// Drives the page layout directly, without the engine, a definition or SQL. A test sets `format`,
// passes its print calls to write(), then checks the returned lines and the `state` left behind.
class PageLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::set(tst::fixedNow());
        path = dir.filePath(QStringLiteral("t.prn"));
        format.rule[1] = format.rule[2] = format.rule[5] = rule();
    }
    void TearDown() override { Clock::reset(); }

    // Runs `print` on a fresh layout and returns the lines it wrote.
    QStringList write(const std::function<void(PageLayout&)>& print)
    {
        reports::OutputWriter out;
        EXPECT_TRUE(out.open(path));
        // Each call starts from a fresh state, so a value that the printing depends on must be set
        // inside `print`; one set before the call is lost. The state stays readable afterwards,
        // until the next call.
        state = reports::RunState{};
        PageLayout layout(format, state, out, QStringLiteral("Daily Cash"));
        print(layout);
        // Closed before reading, so that all lines have reached the file.
        out.close();
        return fileLines(path);
    }

    QTemporaryDir dir;
    QString path;
    PageFormat format;
    reports::RunState state;
};

// The count made for the footer has to agree with the number of lines the same text takes when
// printed, or the room kept for the footer would be wrong. Eleven characters at width 10 give
// pieces of 10 and 1 and count 2; an empty text still takes one line.
TEST_F(PageLayoutTest, PiecesOfThePageWidthAndTheirFooterCount)
{
    format.width = 10;
    struct Case {
        QString text;
        QStringList lines;
        int footerLines;
    } cases[] = {
        {QString(10, 'a'), {QString(10, 'a')}, 1},
        {QString(11, 'a'), {QString(10, 'a'), QStringLiteral("a")}, 2},
        {QString(), {QString()}, 1},
        // Ten characters as a column counts them: an emoji is one, never cut in halves.
        {QString(9, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(2),
         {QString(9, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80")}, 2},
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(10), {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(10)}, 1},
    };
    for (const Case& c : cases) {
        // The size shown on failure counts UTF-16 units, so the ten emoji appear as 20.
        EXPECT_EQ(write([&](PageLayout& l) { l.PrintWrapped(c.text); }), c.lines) << c.text.size();
        state.FooterLines = 0;
        // Counting writes nothing, so a writer that was never opened is enough.
        reports::OutputWriter none;
        PageLayout counter(format, state, none, {});
        counter.CountTextLines(c.text);
        EXPECT_EQ(state.FooterLines, c.footerLines) << c.text.size();
    }
}

// A width of 0 switches off both cutting and paging: ten lines go out without a header or break
// although the page length is 5.
TEST_F(PageLayoutTest, WidthZeroNeverCutsNorPages)
{
    format.width = 0;
    format.pageLength = 5;
    format.bottomMargin = 0;
    const QString longText(200, 'x');
    const QStringList got = write([&](PageLayout& l) {
        for (int i = 0; i < 10; ++i)
            l.PrintPaged(longText);
    });
    EXPECT_EQ(got, QStringList(10, longText));
    // Each of the ten lines still moves the counter on by one, from 1 to 11.
    EXPECT_EQ(state.PageLine, 11);
}

// Spacing applies to each piece of a cut text, not once to the whole text.
TEST_F(PageLayoutTest, LineSpacingTwoFollowsEveryPieceAndCountsInTheFooter)
{
    format.width = 10;
    format.spacing = 2;
    format.pageLength = 1000;
    format.cEndofPage = false;
    format.text[7] = QString(15, 'f');
    state.FooterLines = 0;
    const QStringList got = write([&](PageLayout& l) {
        l.ComputeFooterLines();
        // The 15 characters make two pieces at width 10, and each takes its own line and two blank
        // ones: 2 * 3 = 6.
        EXPECT_EQ(state.FooterLines, 6);
        state.PageLine = 2;  // not the top of a page: no header
        l.PrintPaged(QString(12, 'p'));
    });
    // The 12 characters are cut into 10 and 2, each followed by two blank lines.
    EXPECT_EQ(got, (QStringList{QString(10, 'p'), {}, {}, QStringLiteral("pp"), {}, {}}));
}

// At width 79 blanks push the date to the right; at width 20 none are left and the date itself is
// cut.
TEST_F(PageLayoutTest, PageNumberLineAtWidths79And20)
{
    format.dispPageDate = true;
    format.topMargin = 0;
    format.cPageHeader = format.dispDataHead = format.cGrpHeader = false;
    format.width = 79;
    QStringList got = write([](PageLayout& l) { l.PrintPageHeader(); });
    // 12 characters for the page number, 49 blanks and 17 for the date make 78, one less than the
    // width.
    const QString wide = QStringLiteral("Page No :  1") + QString(49, ' ') + QStringLiteral("Date : 14/12/2026");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], wide);
    EXPECT_EQ(got[0].size(), 78);
    EXPECT_EQ(got[1], QString());
    // The number already stands at the next page once the header is printed.
    EXPECT_EQ(state.PageNumber, 2);
    EXPECT_EQ(state.SpanKind[1], reports::span::PageDate);
    EXPECT_EQ(state.SpanStart[1], 0);
    // The 78 characters and the CR LF.
    EXPECT_EQ(state.SpanLength[1], 80);

    format.width = 20;
    got = write([](PageLayout& l) { l.PrintPageHeader(); });
    // The page number takes 12 of the 20 characters, which leaves 8 for "Date : 1".
    EXPECT_EQ(got[0], QStringLiteral("Page No :  1Date : 1"));
}

// Offsets include the margin, but a span begins at the text itself, so the blanks of the margin
// keep the base font.
TEST_F(PageLayoutTest, LeftMarginCountsInTheOffsetAndStartsSpansAfterIt)
{
    format.leftMargin = 2;
    format.topMargin = 1;
    format.text[1] = QStringLiteral("Head");
    format.cPageHeader = format.dispDataHead = format.cGrpHeader = false;
    const QStringList got = write([](PageLayout& l) { l.PrintPaged(QStringLiteral("row")); });
    EXPECT_EQ(got, (QStringList{QStringLiteral("  "), QStringLiteral("  Head"), QStringLiteral("  row")}));
    EXPECT_EQ(state.SpanKind[1], 11);
    // The blank top line takes its margin and line end, 2 + 2 = 4, and the margin of the "Head"
    // line adds 2.
    EXPECT_EQ(state.SpanStart[1], 4 + 2);
    EXPECT_EQ(state.SpanLength[1], 6);  // "Head" and its line end
    // The three lines take 2 + 2 = 4, 2 + 4 + 2 = 8 and 2 + 3 + 2 = 7, together 19.
    EXPECT_EQ(state.OutputOffset, 4 + 8 + 7);
}

// An empty text does not start a new page even when the page is full; it is written where it
// stands and counted as a line.
TEST_F(PageLayoutTest, AnEmptyTextOnAFullPageWritesOneLineWithoutABreak)
{
    format.pageLength = 10;
    format.bottomMargin = 0;
    state.FooterLines = 0;
    const QStringList got = write([&](PageLayout& l) {
        // Set inside the callback because write() replaces the state before calling it.
        state.PageLine = 12;  // past the break line
        l.PrintPaged(QString());
    });
    EXPECT_EQ(got, QStringList{QString()});
    EXPECT_EQ(state.PageLine, 13);
}

}  // namespace
