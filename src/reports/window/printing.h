#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QTextEdit;
class QWidget;

namespace reports {

class PrintedReport;

// The print dialog, behind one replaceable call so that tests can answer it:
// given the printer, it returns true when the user chose to print (the
// printer then carries the choices made, a PDF file among them).
using PrintDialogCall = std::function<bool(QPrinter& printer, bool hasSelection)>;
void setPrintDialog(PrintDialogCall call);  // empty: Qt's own dialog

// Prints the report through the print dialog, shown over `asking` (the
// viewer's window when none is given): `report`, the viewer's text as it
// prints (the pages the user chose of it), or only the viewer's selection
// when the user picked Selection in the dialog. Returns an empty text when
// it printed or the user cancelled, otherwise what went wrong.
QString PrintViewer(QTextEdit& viewer, const PrintedReport& report, QWidget* asking = nullptr);

// The question where to save a PDF file, behind one replaceable call so
// that tests can answer it: given the window asking and the suggested path,
// it returns the chosen path, empty when the user cancelled.
using PdfFileCall = std::function<QString(QWidget* parent, const QString& suggested)>;
void setPdfFileDialog(PdfFileCall call);  // empty: Qt's own file dialog

// "Save as PDF": asks where (suggesting the report's name in the folder of
// the last save, else the user's documents) and writes the report's pages
// there, on the report paper. A chosen name without a suffix gets ".pdf".
// Returns an empty text when it was written or the user cancelled,
// otherwise what the user is told.
QString SaveAsPdf(QWidget* parent, const PrintedReport& report, const QString& reportName);

// Writes the report's pages to a PDF file at `path`; false when the file
// could not be written.
bool WritePdf(const PrintedReport& report, const QString& path, const QString& title);

// How long "Print" waits for the print command to end before leaving it
// to finish on its own.
inline constexpr int PrintCommandWaitMs = 5000;

// Runs the installation's print command (setting PrintCommand) in the
// output file's folder and waits up to `waitMs` for it. Returns an empty
// text when it ended well or is still running then (it is left to finish,
// and nothing more is said of it); otherwise what the user is told: that it
// could not be started, or the error text it wrote when it failed. A
// command from a settings file that others can change is not run, and the
// user is told why.
QString RunPrintCommand(const QString& folder, int waitMs = PrintCommandWaitMs);

}  // namespace reports
