#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QTextEdit;

namespace reports {

// The print dialog, behind one replaceable call so that tests can answer it:
// given the printer, it returns true when the user chose to print (the
// printer then carries the choices made, a PDF file among them).
using PrintDialogCall = std::function<bool(QPrinter& printer, bool hasSelection)>;
void setPrintDialog(PrintDialogCall call);  // empty: Qt's own dialog

// Prints the viewer's report in the fonts the run gave it: the whole text,
// or only the selection when the user picked Selection in the dialog.
// Returns an empty text when it printed or the user cancelled, otherwise
// what went wrong.
QString PrintViewer(QTextEdit& viewer);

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
