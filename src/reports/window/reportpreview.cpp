/*
 * Shows a report's pages in a window of its own and drives paging, zoom, printing and saving from
 * it. The preview widget asks for its pages through a signal, and the handler draws whatever
 * report is held at that moment, so a new report must be stored before the preview is refreshed.
 * Buttons and shortcut keys end in the same code, and page moves go through one function that
 * keeps them in range. Printing and saving are left to callbacks the owner sets after
 * construction.
 */
#include "reports/window/reportpreview.h"

#include "common/ui/scaling.h"
#include "reports/window/printedreport.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

ReportPreview::ReportPreview(QWidget* owner, const QString& reportName, std::shared_ptr<const PrintedReport> report)
    : QWidget(owner, Qt::Window), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), report_(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    // Closing deletes the window, so an owner must not keep a plain pointer to it; ReportWriter
    // holds a QPointer, which turns null, and builds a new preview next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print Preview - ") + reportName);
    // The paper the PDF file gets and the print dialog starts from.
    printer_->setPageLayout(reportPaper());

    const auto button = [this](const char* name, const char* caption, const QString& tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    BPrint = button("BPrint", "&Print", QStringLiteral("Print the report (Ctrl+P)"));
    BPdf = button("BPdf", "Save as PD&F", QStringLiteral("Save the pages as a PDF file (Ctrl+S)"));
    BZoomIn = button("BZoomIn", "Zoom &In", QStringLiteral("Larger (Ctrl++)"));
    BZoomOut = button("BZoomOut", "Zoom &Out", QStringLiteral("Smaller (Ctrl+-)"));
    BClose = button("BClose", "&Close", QStringLiteral("Close the preview (Esc)"));
    LPage = new QLabel(this);
    LPage->setObjectName(QStringLiteral("LPage"));

    // The widget draws on printer_ without owning it, so the paper set above decides the size of
    // the pages shown.
    Pages = new QPrintPreviewWidget(printer_.get(), this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setAccessibleName(QStringLiteral("Pages"));
    Pages->setViewMode(QPrintPreviewWidget::SinglePageView);
    Pages->setZoomMode(QPrintPreviewWidget::FitInView);
    // Comes on the first show and at each updatePreview(). With no report held nothing is drawn.
    connect(Pages, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (report_)
            report_->print(*p);
    });
    connect(Pages, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::showPageNumber);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {BPrint, BPdf, BZoomIn, BZoomOut, BClose})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(LPage);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(Pages, 1);

    // The callback is looked up at the click, so it may be set after construction; calling an
    // empty std::function would throw.
    connect(BPrint, &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint();
    });
    connect(BPdf, &QPushButton::clicked, this, [this] {
        if (onSavePdf)
            onSavePdf();
    });
    connect(BZoomIn, &QPushButton::clicked, Pages, [this] { Pages->zoomIn(); });
    connect(BZoomOut, &QPushButton::clicked, Pages, [this] { Pages->zoomOut(); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);

    // Keys of the whole window, whichever of its parts has the focus.
    const auto keys = [this](const QList<QKeySequence>& sequences, const std::function<void()>& run) {
        // The action belongs to the window itself, so its shortcuts work while a child such as
        // Pages has the focus.
        auto* a = new QAction(this);
        a->setShortcuts(sequences);
        connect(a, &QAction::triggered, this, run);
        addAction(a);
    };
    keys({QKeySequence(Qt::Key_PageDown)}, [this] { goToPage(Pages->currentPage() + 1); });
    keys({QKeySequence(Qt::Key_PageUp)}, [this] { goToPage(Pages->currentPage() - 1); });
    keys({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)}, [this] { goToPage(1); });
    keys({QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)}, [this] { goToPage(Pages->pageCount()); });
    keys({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { BZoomIn->click(); });
    keys({QKeySequence(QKeySequence::ZoomOut)}, [this] { BZoomOut->click(); });
    // Goes through the button, so key and mouse share one path to the callback.
    keys({QKeySequence(QKeySequence::Print)}, [this] { BPrint->click(); });
    keys({QKeySequence(QKeySequence::Save)}, [this] { BPdf->click(); });
    keys({QKeySequence(Qt::Key_Escape)}, [this] { close(); });

    // Most of the desktop's free area, in its middle: below the main
    // window's top bar, as every screen opens.
    const QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect free = s ? ui::freeArea(s) : QRect(0, 0, 1024, 768);
    // With the fallback of 1024 by 768 this gives 819 by 691, placed at (102, 38).
    const QSize size(free.width() * 4 / 5, free.height() * 9 / 10);
    setGeometry(QRect(free.center() - QPoint(size.width() / 2, size.height() / 2), size));
    Pages->setFocus();
    // No page has been drawn before the first show, so the label starts empty; previewChanged
    // fills it later.
    showPageNumber();
}

// Defined here because the header only forward-declares QPrinter, and unique_ptr needs the
// complete type to delete it.
ReportPreview::~ReportPreview() = default;

void ReportPreview::setReport(const QString& reportName, std::shared_ptr<const PrintedReport> report)
{
    report_ = std::move(report);
    setWindowTitle(QStringLiteral("Print Preview - ") + reportName);
    // Redraws at once from the report_ just stored, so the page count used next is that of the new
    // report.
    Pages->updatePreview();
    goToPage(1);
}

void ReportPreview::goToPage(int page)
{
    const int n = Pages->pageCount();
    // Also keeps std::clamp valid, which needs its lower bound not above its upper one.
    if (n < 1)
        return;
    // Page Down on page 3 of 3 asks for 4 and stays on 3; Page Up on page 1 asks for 0 and stays
    // on 1.
    Pages->setCurrentPage(std::clamp(page, 1, n));
    showPageNumber();
}

void ReportPreview::showPageNumber()
{
    const int n = Pages->pageCount();
    LPage->setText(n < 1 ? QString() : QStringLiteral("Page %1 of %2").arg(Pages->currentPage()).arg(n));
}

}  // namespace reports
