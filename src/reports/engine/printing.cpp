#include "reports/engine/printing.h"

#include "common/settings.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>

namespace reports {

namespace {

PrintDialogCall& dialogCall()
{
    static PrintDialogCall call;
    return call;
}

bool qtDialog(QPrinter& printer, bool hasSelection, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    if (hasSelection)
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void setPrintDialog(PrintDialogCall call) { dialogCall() = std::move(call); }

QString PrintViewer(QTextEdit& viewer)
{
    QPrinter printer(QPrinter::HighResolution);
    const bool hasSelection = viewer.textCursor().hasSelection();
    const bool accepted = dialogCall() ? dialogCall()(printer, hasSelection) : qtDialog(printer, hasSelection, &viewer);
    if (!accepted)
        return {};
    if (!printer.isValid())
        return QStringLiteral("No printer is available.");
    // QTextEdit::print prints the selection only when the printer's range
    // says so, which happens only when the user picked Selection.
    viewer.print(&printer);
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("The report could not be printed.");
    return {};
}

QString StartPrintCommand(const QString& folder)
{
    const QString command = InstallSettings::printCommand().trimmed();
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return QStringLiteral("No print command is set.");
    const QString program = args.takeFirst();
    if (!QProcess::startDetached(program, args, folder))
        return QStringLiteral("The print command could not be started: ") + command;
    return {};
}

}  // namespace reports
