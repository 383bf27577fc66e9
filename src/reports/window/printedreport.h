#pragma once

#include <QFont>
#include <QPageLayout>

#include <memory>
#include <vector>

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QTextCursor;
class QTextDocument;

namespace reports {

// A report as it prints: the viewer's text cut into the report's own pages
// (where MarkPrintedPages marked them), each page on a sheet of its own.
// The preview, the PDF file and the printer all paint this one object, so
// what the preview shows is what the paper gets.
//
// A report in the system's ("Windows") fonts keeps the fonts the run gave
// it; a plain-text paper, which its printer prints in the printer's own
// type, prints in a fixed-pitch font (plainFont) so that its columns stay
// as the file has them. Where the tallest page or the widest line would not
// fit the sheet, every page is shrunk by the same factor, so that the pages
// stay alike and the columns line up from sheet to sheet.
class PrintedReport {
public:
    // `shown`: the viewer's document after the run. `plainPaper`: the report
    // does not print in the system's fonts.
    PrintedReport(const QTextDocument& shown, bool plainPaper);
    // Only the selected text, for a print of the selection.
    PrintedReport(const QTextCursor& selection, bool plainPaper);
    ~PrintedReport();
    PrintedReport(const PrintedReport&) = delete;
    PrintedReport& operator=(const PrintedReport&) = delete;

    // Sheets: one per page of the report, at least one.
    int pageCount() const { return int(pageTops_.size()) - 1; }
    // The line of the report (from 0) that begins page `page` (from 1).
    int firstLine(int page) const { return pageLines_.at(size_t(page - 1)); }

    // The factor by which the pages are shrunk on `device`'s sheets (1 when
    // they fit as they are).
    double scaleOn(const QPagedPaintDevice& device) const;

    // Paints pages `fromPage` to `toPage` (from 1; 0 means the last) onto the
    // device, each on a sheet of its own at the top left of the sheet's
    // printable area. False when the device could not be painted on.
    bool print(QPagedPaintDevice& device, int fromPage = 1, int toPage = 0) const;

    // The text as it prints (for tests and for a look at the fonts).
    const QTextDocument& document() const { return *doc_; }

    // The fixed-pitch font of plain-text papers: Liberation Mono where it is
    // installed (the metrics of the Windows printers' Courier New), else
    // DejaVu Sans Mono, else the system's fixed font, at 12 points (ten
    // characters an inch, as a line printer prints).
    static QFont plainFont();

private:
    void build(bool plainPaper);

    // The document is laid out for a device of this resolution, whatever the
    // device it is painted on, so that every device gets the same pages.
    static constexpr int LayoutDpi = 1200;

    std::unique_ptr<QBuffer> sink_;
    std::unique_ptr<QPdfWriter> metrics_;
    std::unique_ptr<QTextDocument> doc_;
    // Page i covers the layout's heights pageTops_[i] .. pageTops_[i + 1].
    std::vector<double> pageTops_;
    std::vector<int> pageLines_;  // the first line of each page
    double width_ = 0;       // the widest line
    double tallest_ = 0;     // the tallest page
};

// The paper a report is laid out on before a printer is chosen: the default
// printer's paper size (the locale's where there is no printer), upright,
// with 10 mm margins.
QPageLayout reportPaper();

}  // namespace reports
