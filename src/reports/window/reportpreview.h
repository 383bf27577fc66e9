#pragma once

#include "common/ui/controls_fwd.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPrintPreviewWidget;
class QPrinter;

namespace reports {

class PrintedReport;

// "Print Preview": the pages of a report as they print, one sheet under
// the next, with Print, Save as PDF and the zoom on buttons with access
// keys. Page Down and Page Up go to the next and the previous page, Home
// and End to the first and the last; Ctrl++ and Ctrl+- zoom; Escape
// closes. A window of the report window's own, closed with it.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    ReportPreview(QWidget* owner, const QString& reportName, std::shared_ptr<const PrintedReport> report);
    ~ReportPreview() override;

    // Shows another report (the owner ran its report again).
    void setReport(const QString& reportName, std::shared_ptr<const PrintedReport> report);

    // What "Print" and "Save as PDF" do: the report window's own handlers.
    std::function<void()> onPrint;
    std::function<void()> onSavePdf;

    QPrintPreviewWidget* Pages;
    QPushButton* BPrint;
    QPushButton* BPdf;
    QPushButton* BZoomIn;
    QPushButton* BZoomOut;
    QPushButton* BClose;
    QLabel* LPage;  // "Page n of m"

    void goToPage(int page);

private:
    void showPageNumber();

    std::unique_ptr<QPrinter> printer_;
    std::shared_ptr<const PrintedReport> report_;
};

}  // namespace reports
