/*
 * Takes a private copy of a text, lays it out once at a fixed resolution and paints it page by
 * page on whatever device is given. Both constructors end in build(), which measures the text and
 * fills the page tops, first lines, widest line and tallest page. Afterwards these only get read:
 * scaleOn() derives one shrink factor from them, and print() uses that factor and the page tops to
 * place each page. reportPaper() stands apart and gives the page layout to set on a device before
 * printing.
 */
#include "reports/window/printedreport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace reports {

// Works on a clone, because build() changes margins, wrapping and fonts, which must not show in
// the viewer.
PrintedReport::PrintedReport(const QTextDocument& shown, bool plainPaper) : doc_(shown.clone())
{
    build(plainPaper);
}

PrintedReport::PrintedReport(const QTextCursor& selection, bool plainPaper) : doc_(std::make_unique<QTextDocument>())
{
    // Set before the fragment goes in: text that carries no font of its own is drawn in the
    // document's default font, which a fragment does not bring along.
    if (const QTextDocument* from = selection.document())
        doc_->setDefaultFont(from->defaultFont());
    QTextCursor(doc_.get()).insertFragment(selection.selection());
    build(plainPaper);
}

PrintedReport::~PrintedReport()
{
    // The layout refers to the metrics device: it goes first.
    doc_.reset();
}

QFont PrintedReport::plainFont()
{
    // Looked up at the first call and kept for the rest of the run.
    static const QString family = [] {
        for (const char* name : {"Liberation Mono", "DejaVu Sans Mono"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    QFont f(family);
    f.setPointSizeF(12);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setKerning(false);
    return f;
}

void PrintedReport::build(bool plainPaper)
{
    QTextDocument& doc = *doc_;
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    // A line of the report is one printed line, however long.
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    // A size of -1 by -1 means no page size, so Qt does not paginate by itself. Heights run on
    // from the first line to the last, and the page tops below are taken from them.
    doc.setPageSize(QSizeF(-1, -1));
    if (plainPaper) {
        const QFont f = plainFont();
        doc.setDefaultFont(f);
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        // The default font alone would not reach text that has a font set on it, so the format is
        // put on the whole document.
        format.setFont(f, QTextCharFormat::FontPropertiesAll);
        all.setCharFormat(format);
    }

    // Laid out once, for a printer's resolution and without a screen's
    // hinting, so that the same lines and pages reach every device.
    sink_ = std::make_unique<QBuffer>();
    metrics_ = std::make_unique<QPdfWriter>(sink_.get());
    metrics_->setResolution(LayoutDpi);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    layout->setPaintDevice(metrics_.get());
    doc.markContentsDirty(0, doc.characterCount());

    // The line end after the report's last line leaves an empty paragraph,
    // which prints nothing.
    int lines = doc.blockCount();
    // A block's length counts its paragraph separator, so an empty paragraph has length 1.
    if (lines > 0 && doc.lastBlock().length() <= 1)
        --lines;

    pageTops_.clear();
    pageTops_.push_back(0);
    pageLines_.clear();
    pageLines_.push_back(0);
    width_ = 0;
    double bottom = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && b.blockNumber() < lines; b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        // A break before the very first block is passed over, since page 1 already begins at 0;
        // counting it would put an empty sheet in front.
        if (b.blockNumber() > 0 && (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        {
            pageTops_.push_back(r.top());
            pageLines_.push_back(b.blockNumber());
        }
        if (const QTextLayout* l = b.layout())
            for (int i = 0; i < l->lineCount(); ++i)
                width_ = std::max(width_, r.left() + l->lineAt(i).naturalTextWidth());
        bottom = r.bottom();
    }
    // Closes the last page, so there is one entry more than there are pages. Breaks at 500 and 900
    // with the last line ending at 1200 give 0, 500, 900, 1200: three pages, the tallest 500. An
    // empty text gives 0, 0, which is one page of no height.
    pageTops_.push_back(std::max(bottom, pageTops_.back()));
    tallest_ = 0;
    for (size_t i = 1; i < pageTops_.size(); ++i)
        tallest_ = std::max(tallest_, pageTops_[i] - pageTops_[i - 1]);
}

double PrintedReport::scaleOn(const QPagedPaintDevice& device) const
{
    const double dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : LayoutDpi;
    const double dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : LayoutDpi;
    // The sheet in layout units. A device 4800 dots wide at 600 dpi is 9600 units across; a widest
    // line of 12000 units then gives a factor of 0.8. The height is treated alike and the smaller
    // factor wins.
    const double across = device.width() * LayoutDpi / dpiX;
    const double down = device.height() * LayoutDpi / dpiY;
    double s = 1;
    if (width_ > across && across > 0)
        s = std::min(s, across / width_);
    if (tallest_ > down && down > 0)
        s = std::min(s, down / tallest_);
    return s;
}

bool PrintedReport::print(QPagedPaintDevice& device, int fromPage, int toPage) const
{
    const int first = std::max(1, fromPage);
    const int last = toPage <= 0 ? pageCount() : std::min(toPage, pageCount());
    QPainter p;
    if (!p.begin(&device))
        return false;
    const double s = scaleOn(device);
    const double dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : LayoutDpi;
    const double dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : LayoutDpi;
    // Clipped to its lines' heights only: a line never reaches past its
    // page's width on the sheet.
    const double across = 2 * width_ + LayoutDpi;
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages.
        if (page > first && !device.newPage()) {
            p.end();
            return false;
        }
        const double top = pageTops_[size_t(page - 1)];
        const double bottom = pageTops_[size_t(page)];
        p.save();
        // From layout units to device dots: with a factor of 0.8 at 600 dpi this is 0.8 * 600 /
        // 1200 = 0.4. The translation comes after the scaling and so counts in layout units, as
        // the page tops do.
        p.scale(s * dpiX / LayoutDpi, s * dpiY / LayoutDpi);
        p.translate(0, -top);
        doc_->drawContents(&p, QRectF(0, top, across, bottom - top));
        p.restore();
    }
    return p.end();
}

QPageLayout reportPaper()
{
    QPageSize size(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                       : QPageSize::A4);
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        size = printer.defaultPageSize();
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

}  // namespace reports
