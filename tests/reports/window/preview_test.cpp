// The viewer's pages: the preview window with its paging and zoom keys, and
// "Save as PDF", for a plain-text paper and for a report in the system's
// fonts. A PDF is read back with pdftotext and compared, page by page and
// line by line, with the output file.
#include "pdftext_fixture.h"
#include "reportwindow_fixture.h"

#include "common/ui/msgbox.h"
#include "common/ui/scaling.h"
#include "reports/window/printedreport.h"
#include "reports/window/printing.h"
#include "reports/window/reportpreview.h"
#include "reports/window/systemreport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace pdftest;
using namespace windowtest;
using reports::ReportPreview;
using reports::ReportWriter;

namespace {

// The output file's pages: its lines cut at the run's page breaks.
std::vector<QStringList> filePages(int pageLength)
{
    QStringList lines = outputText().split(QStringLiteral("\r\n"));
    lines.removeLast();
    std::vector<QStringList> pages;
    for (qsizetype i = 0; i < lines.size(); i += pageLength)
        pages.push_back(printedLines(lines.mid(i, pageLength)));
    return pages;
}

class ViewerPages : public WindowFixture<tst::SchemaTest> {
protected:
    static constexpr int PageLength = 24;

    void SetUp() override
    {
        WindowFixture<tst::SchemaTest>::SetUp();
        if (IsSkipped())
            return;
        for (int n = 10003; n <= 10040; ++n)
            tst::exec(QStringLiteral("insert into Receipts values (?, ?, ?)"),
                      {n, QStringLiteral("Patient %1").arg(n), n % 97 * 10});
    }
    void TearDown() override
    {
        reports::setPdfFileDialog({});
        reports::setPrintDialog({});
        WindowFixture<tst::SchemaTest>::TearDown();
    }

    // The receipts from the key on, on pages of 24 lines with the report's
    // name and the page number at their heads; in the system's fonts (the
    // name in a serif font, larger, the heading and totals bold), or as a
    // plain-text paper. Saved before the window opens, which lists the
    // sections it finds then.
    void saveList(bool windowsFonts)
    {
        reports::ReportDefinition d = definition(
            QStringLiteral("SYSTEM"), QStringLiteral("Receipt List"),
            QStringLiteral("select No, Name, Amount from Receipts where No >= [From] order by No"),
            {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Amount")}, {{QStringLiteral("From")}});
        d.LWidth = {QStringLiteral("8"), QStringLiteral("20"), QStringLiteral("10")};
        d.LTotal = {QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("Y")};
        d.TPageLength = QString::number(PageLength);
        d.DispReportName = 1;
        d.DispPageDate = 1;
        d.FWindows = windowsFonts ? 1 : 0;
        d.FSize1 = QStringLiteral("10");
        d.Fsize2 = QStringLiteral("10");
        d.FBold2 = 1;
        d.FFont3 = QStringLiteral("Times New Roman");
        d.FSize3 = QStringLiteral("14");
        d.FBold3 = 1;
        d.FSize4 = QStringLiteral("10");
        save(d);
    }

    // The list run through the public entry, as a document prints.
    ReportWriter* runList(bool windowsFonts)
    {
        saveList(windowsFonts);
        return runSaved();
    }
    ReportWriter* runSaved()
    {
        EXPECT_EQ(reports::SystemReport1(QStringLiteral("Receipt List"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
        ReportWriter* w = window();
        QApplication::setActiveWindow(w);
        return w;
    }

    // Presses an access key or a shortcut as the user does, and waits for
    // the button it clicks (a button pressed by its access key clicks a
    // moment later).
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods, const std::function<bool()>& done)
    {
        QTest::keyClick(w, key, mods);
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
    }

    ReportPreview* openPreview(ReportWriter* w)
    {
        press(w, Qt::Key_E, Qt::AltModifier, [w] { return w->preview() != nullptr; });
        ReportPreview* p = w->preview();
        if (!p)
            return nullptr;
        QApplication::setActiveWindow(p);
        p->Pages->updatePreview();
        return p;
    }

    // Saves the viewer's pages as a PDF file through the report window's
    // "Save as PDF", the file dialog answered with `name` in the test's
    // folder; returns the file's path.
    QString savePdf(QWidget* w, const QString& name)
    {
        const QString path = QDir(out_.path()).filePath(name);
        reports::setPdfFileDialog([this, path](QWidget*, const QString& suggested) {
            suggestedPdf = suggested;
            return path;
        });
        QFile::remove(path);
        press(w, Qt::Key_F, Qt::AltModifier, [path] { return QFile::exists(path); });
        return path;
    }

    QString suggestedPdf;
};

struct PaperCase {
    const char* name;
    bool windowsFonts;
};
const PaperCase papers[] = {{"plain-text paper", false}, {"system fonts", true}};

TEST_F(ViewerPages, TheViewerOffersPreviewAndPdfOnceARunShows)
{
    saveList(false);
    ReportWriter* w = window();
    w->show();
    EXPECT_TRUE(w->RBPreview->isHidden());
    EXPECT_TRUE(w->RBSavePdf->isHidden());
    w = runSaved();
    EXPECT_FALSE(w->RTBReport->isHidden());
    for (QPushButton* b : {w->RBPreview, w->RBSavePdf}) {
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(b->geometry().intersects(w->FPara->geometry())) << "under the panel: " << b->objectName().toStdString();
        EXPECT_GT(b->y(), w->RTBReport->geometry().bottom()) << b->objectName().toStdString();
    }
    EXPECT_EQ(w->RBPreview->text(), QStringLiteral("Pr&eview"));
    EXPECT_EQ(w->RBSavePdf->text(), QStringLiteral("Save as PD&F"));
}

// The preview shows the report's pages, one a sheet; Page Down and Page Up,
// Home and End move through them, Ctrl++ and Ctrl+- (and the buttons' access
// keys) zoom, Escape closes.
TEST_F(ViewerPages, ThePreviewShowsEveryPageAndTheKeysMoveAndZoom)
{
    for (const PaperCase& paper : papers) {
        SCOPED_TRACE(paper.name);
        ReportWriter* w = runList(paper.windowsFonts);
        const int pages = int(filePages(PageLength).size());
        EXPECT_EQ(pages, 5);
        ReportPreview* p = openPreview(w);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->isHidden());
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Print Preview - Receipt List"));
        EXPECT_EQ(p->Pages->pageCount(), pages);
        EXPECT_EQ(p->Pages->currentPage(), 1);
        EXPECT_EQ(p->LPage->text(), QStringLiteral("Page 1 of 5"));

        struct Step {
            Qt::Key key;
            int page;
        };
        for (const Step& s : {Step{Qt::Key_PageDown, 2}, Step{Qt::Key_PageDown, 3}, Step{Qt::Key_End, 5},
                              Step{Qt::Key_PageDown, 5}, Step{Qt::Key_PageUp, 4}, Step{Qt::Key_Home, 1},
                              Step{Qt::Key_PageUp, 1}}) {
            QTest::keyClick(p->Pages, s.key);
            EXPECT_EQ(p->Pages->currentPage(), s.page) << QKeySequence(s.key).toString().toStdString();
            EXPECT_EQ(p->LPage->text(), QStringLiteral("Page %1 of 5").arg(s.page));
        }

        const double fit = p->Pages->zoomFactor();
        QTest::keyClick(p->Pages, Qt::Key_Plus, Qt::ControlModifier);
        const double larger = p->Pages->zoomFactor();
        EXPECT_GT(larger, fit);
        QTest::keyClick(p->Pages, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_LT(p->Pages->zoomFactor(), larger);
        press(p, Qt::Key_O, Qt::AltModifier, [p, fit] { return p->Pages->zoomFactor() < fit - 1e-6; });
        const double smaller = p->Pages->zoomFactor();
        press(p, Qt::Key_I, Qt::AltModifier, [p, smaller] { return p->Pages->zoomFactor() > smaller + 1e-6; });
        // Paging still goes by whole pages at another zoom.
        QTest::keyClick(p->Pages, Qt::Key_End);
        EXPECT_EQ(p->Pages->currentPage(), 5);

        QPointer<ReportPreview> gone = p;
        QTest::keyClick(p->Pages, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
        EXPECT_FALSE(w->preview());
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

// The preview opens in the desktop's free area, below the main window's top
// bar, as every screen does, and leaves the bar's buttons in sight.
TEST_F(ViewerPages, ThePreviewOpensBelowTheMainWindowsTopBar)
{
    QWidget mainWindow;
    mainWindow.show();
    constexpr int TopBarBottom = 120;
    ui::setMenuBottom(&mainWindow, TopBarBottom);
    ReportWriter* w = runList(false);
    ReportPreview* p = openPreview(w);
    ASSERT_TRUE(p);
    const QRect area = ui::freeArea(p->screen());
    EXPECT_GT(area.top(), TopBarBottom);
    EXPECT_GT(p->frameGeometry().top(), TopBarBottom);
    EXPECT_TRUE(area.contains(p->frameGeometry()));
    ui::forms().unloadAll();
    QApplication::processEvents();
}

// "Save as PDF" writes the pages the preview shows: the PDF has a page for
// each page of the report, and each of its pages holds the lines of that
// page of the output file, every character in its column. In the system's
// fonts the report name stands in its own font on the same line.
TEST_F(ViewerPages, ThePdfHoldsThePagesAndColumnsOfTheOutputFile)
{
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    for (const PaperCase& paper : papers) {
        SCOPED_TRACE(paper.name);
        ReportWriter* w = runList(paper.windowsFonts);
        const QString pdf = savePdf(w, QStringLiteral("list.pdf"));
        EXPECT_EQ(suggestedPdf.section(QLatin1Char('/'), -1), QStringLiteral("Receipt List.pdf"));
        EXPECT_TRUE(ui::script::shown().isEmpty());
        const std::vector<QStringList> printed = pdfPages(pdf);
        const std::vector<QStringList> file = filePages(PageLength);
        ASSERT_EQ(printed.size(), file.size());
        for (size_t i = 0; i < file.size(); ++i)
            EXPECT_EQ(printed[i], file[i]) << "page " << i + 1;
        // The data as typed, in its columns.
        EXPECT_TRUE(file[0].contains(QStringLiteral("    1 10001    Asha                 250")))
            << file[0].join(QLatin1Char('\n')).toStdString();
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

// The preview's own Print and Save as PDF are the viewer's: the print dialog
// for a report in the system's fonts (it prints the preview's pages, the
// range the user chose among them), the PDF file as from the report window.
TEST_F(ViewerPages, ThePreviewPrintsAndSavesAsTheViewerDoes)
{
    ReportWriter* w = runList(true);
    ReportPreview* p = openPreview(w);
    ASSERT_TRUE(p);
    const QString printedPdf = QDir(out_.path()).filePath(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    reports::setPrintDialog([&](QPrinter& printer, bool) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printedPdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    press(p, Qt::Key_P, Qt::AltModifier, [&] { return dialogs == 1; });
    EXPECT_TRUE(ui::script::shown().isEmpty());
    ASSERT_TRUE(QFile::exists(printedPdf));
    const QString saved = savePdf(p, QStringLiteral("from-preview.pdf"));
    ASSERT_TRUE(QFile::exists(saved));
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    const std::vector<QStringList> file = filePages(PageLength);
    const std::vector<QStringList> range = pdfPages(printedPdf);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0], file[1]);
    EXPECT_EQ(range[1], file[2]);
    EXPECT_EQ(pdfPages(saved).size(), file.size());
}

// The file dialog cancelled writes nothing and says nothing; a name without
// a suffix gets ".pdf"; a file that cannot be written is named.
TEST_F(ViewerPages, SaveAsPdfCancelledNamedOrRefused)
{
    ReportWriter* w = runList(false);
    struct Case {
        const char* name;
        QString answer;  // relative to the test's folder; empty: cancelled
        QString written;
        QStringList told;
    };
    const QString folder = out_.path();
    const Case cases[] = {
        {"cancelled", QString(), QString(), {}},
        {"no suffix", QStringLiteral("receipts"), QStringLiteral("receipts.pdf"), {}},
        {"no such folder", QStringLiteral("missing/receipts.pdf"), QString(),
         {QStringLiteral("The PDF file could not be written: ") + QDir(folder).filePath(QStringLiteral("missing/receipts.pdf"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script::clearShown();
        bool asked = false;
        reports::setPdfFileDialog([&](QWidget*, const QString&) {
            asked = true;
            return c.answer.isEmpty() ? QString() : QDir(folder).filePath(c.answer);
        });
        const QStringList before = QDir(folder).entryList({QStringLiteral("*.pdf")});
        w->RBSavePdf->click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(ui::script::shown(), c.told);
        QStringList added = QDir(folder).entryList({QStringLiteral("*.pdf")});
        for (const QString& b : before)
            added.removeAll(b);
        EXPECT_EQ(added, c.written.isEmpty() ? QStringList() : QStringList{c.written});
    }
}

}  // namespace
