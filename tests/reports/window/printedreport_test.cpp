// The report as it prints: cut into the run's own pages, one a sheet, in a
// fixed-pitch font for a plain-text paper, shrunk alike on every sheet where
// a page does not fit the paper.
#include "pdftext_fixture.h"
#include "reports/engine/engine_fixture.h"

#include "reports/engine/formatplan.h"
#include "reports/engine/pagelayout.h"
#include "reports/window/printedreport.h"

#include <QFontInfo>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace enginetest;
using reports::PrintedReport;

namespace {

class PrintedReportTest : public EngineTest {
protected:
    // A report of `rows` numbered rows, run and loaded into a document as
    // the viewer loads it.
    void runRows(int rows)
    {
        def.Q1 = QStringLiteral("select N from T");
        setColumns(def, {Col(QStringLiteral("N"))});
        std::vector<QVariantList> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back({i});
        sql.answer(def.Q1, rows_(data));
        run();
        ASSERT_TRUE(reports::LoadReportDocument(path, doc));
        reports::ApplyFormatPlan(reports::BuildFormatPlan(def, state, spans), doc);
        reports::MarkPrintedPages(state, reports::pageFormatOf(def), doc);
    }
    static db::Recordset rows_(std::vector<QVariantList> data) { return rows({QStringLiteral("N")}, std::move(data)); }

    // The first line of each printed page.
    static std::vector<int> pageStarts(const PrintedReport& r)
    {
        std::vector<int> starts;
        for (int p = 1; p <= r.pageCount(); ++p)
            starts.push_back(r.firstLine(p));
        return starts;
    }

    QTextDocument doc;
};

// The pages are the run's own: where it broke them, also when its pages are
// longer than the page length (line spacing with no bottom margin); a run
// that never breaks its pages (width 0) is cut every page length's worth
// of lines, 72 when it has none.
TEST_F(PrintedReportTest, PagesAreTheRunsOwn)
{
    struct Case {
        const char* name;
        QString width, length, bottom, spacing;
        int rows;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"pages of 20 lines", QStringLiteral("79"), QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("0"), 25,
         {0, 20, 40}},
        {"pages of 21 lines, the page length 20", QStringLiteral("79"), QStringLiteral("20"), QStringLiteral("0"),
         QStringLiteral("2"), 8, {0, 21, 42, 63, 84}},
        {"width 0, page length 10", QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("0"), 25,
         {0, 10, 20}},
        {"width 0, no page length", QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("0"), 100,
         {0, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        def = reports::ReportDefinition();
        def.TPageWidth = c.width;
        def.TPageLength = c.length;
        def.BottomMargin = c.bottom;
        def.TLineSpacing = c.spacing;
        doc.clear();
        runRows(c.rows);
        const PrintedReport printed(doc, true);
        EXPECT_EQ(pageStarts(printed), c.starts);
        // Each page ends where the next begins; the last with the file.
        if (c.width != QStringLiteral("0")) {
            EXPECT_EQ(state.PageEnds.size(), c.starts.size());
        }
        EXPECT_EQ(fileLines(path).size(), doc.blockCount() - 1);
    }
}

// A plain-text paper prints in the fixed-pitch font whatever the viewer
// shows it in; a report in the system's fonts keeps the fonts of its run.
TEST_F(PrintedReportTest, PlainPapersPrintInAFixedPitchFont)
{
    def.TPageLength = QStringLiteral("20");
    def.FWindows = 1;
    def.FFont1 = QStringLiteral("Times New Roman");
    def.FSize1 = QStringLiteral("11");
    def.FBold2 = 1;
    runRows(3);
    const QFont plain = PrintedReport::plainFont();
    EXPECT_TRUE(QFontInfo(plain).fixedPitch()) << plain.family().toStdString();
    EXPECT_EQ(plain.pointSizeF(), 12);

    const PrintedReport asPlain(doc, true);
    const PrintedReport asShown(doc, false);
    // The column heading (line 4, after the top margin and the rule) is bold
    // in the system's fonts only.
    const auto fontOfLine = [](const QTextDocument& d, int line) {
        QTextCursor c(d.findBlockByNumber(line));
        c.movePosition(QTextCursor::NextCharacter);
        QFont f = c.charFormat().font();
        return f.resolve(d.defaultFont());
    };
    for (int line : {0, 4, 5}) {
        SCOPED_TRACE(line);
        const QFont f = fontOfLine(asPlain.document(), line);
        EXPECT_EQ(f.family(), plain.family());
        EXPECT_EQ(f.pointSizeF(), 12);
        EXPECT_FALSE(f.bold());
    }
    EXPECT_TRUE(fontOfLine(asShown.document(), 4).bold());
    EXPECT_EQ(fontOfLine(asShown.document(), 5).family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(asShown.document().defaultFont().pointSizeF(), 11);
}

// A page that does not fit the sheet is shrunk until it does, by the same
// factor on every sheet, and every line of each page stands on its sheet;
// one that fits prints at its own size.
TEST_F(PrintedReportTest, PagesTooLargeForTheSheetAreShrunk)
{
    def.TPageLength = QStringLiteral("72");
    runRows(130);
    const PrintedReport printed(doc, true);
    ASSERT_EQ(printed.pageCount(), 3);
    const QStringList lines = fileLines(path);
    struct Case {
        QPageSize::PageSizeId paper;
        bool shrunk;
    };
    for (const Case& c : {Case{QPageSize::A5, true}, Case{QPageSize::A4, true}, Case{QPageSize::A2, false}}) {
        SCOPED_TRACE(QPageSize(c.paper).name().toStdString());
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageLayout(QPageLayout(QPageSize(c.paper), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
            EXPECT_EQ(printed.scaleOn(writer) < 1, c.shrunk);
            EXPECT_TRUE(printed.print(writer));
        }
        if (!pdftest::havePdftotext())
            continue;
        const std::vector<QStringList> pages = pdftest::pdfPages(pdf);
        ASSERT_EQ(pages.size(), 3u);
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pages[p], pdftest::printedLines(lines.mid(qsizetype(p) * 72, 72))) << "page " << p + 1;
    }
}

// The selection prints alone: its lines, cut where the report's pages
// begin inside it.
TEST_F(PrintedReportTest, ASelectionPrintsItsOwnLines)
{
    def.TPageLength = QStringLiteral("20");
    runRows(25);
    QTextCursor c(doc.findBlockByNumber(18));
    c.setPosition(doc.findBlockByNumber(23).position(), QTextCursor::KeepAnchor);
    const PrintedReport part(c, true);
    EXPECT_EQ(pageStarts(part), (std::vector<int>{0, 2}));
    EXPECT_EQ(part.document().findBlockByNumber(0).text(), doc.findBlockByNumber(18).text());
}

}  // namespace
