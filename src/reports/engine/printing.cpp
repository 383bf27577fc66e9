#include "reports/engine/printing.h"

#include "common/settings.h"
#include "common/ui/modal.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QPointer>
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
    // Deleted once, whatever happens to its window while it waits.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    if (hasSelection)
        dialog->setOption(QAbstractPrintDialog::PrintSelection);
    bool accepted = false;
    {
        const ui::ModalScope waiting;
        accepted = dialog->exec() == QDialog::Accepted;
    }
    delete dialog.data();
    return accepted;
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

QString RunPrintCommand(const QString& folder, int waitMs)
{
    // A command that another user could have written is never run as ours.
    if (const QString refused = InstallSettings::printCommandRefusal(); !refused.isEmpty())
        return refused;
    const QString command = InstallSettings::printCommand().trimmed();
    // The administrator's command line, split into a program and its
    // arguments; no shell reads it.
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return QStringLiteral("No print command is set.");
    const QString program = args.takeFirst();

    // Not owned by the window: a command still running after the wait
    // outlives it, and removes itself when it ends. (Destroying a QProcess
    // would kill the command.)
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setWorkingDirectory(folder);
    process->setProgram(program);
    process->setArguments(args);
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        delete process;
        return QStringLiteral("The print command could not be started: ") + command;
    }
    process->closeWriteChannel();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ended = process->waitForFinished(waitMs);
    QApplication::restoreOverrideCursor();
    if (!ended)
        return {};
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        return {};
    QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    if (said.isEmpty())
        said = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
    if (said.isEmpty())
        said = process->exitStatus() == QProcess::NormalExit
                   ? QStringLiteral("it ended with exit code %1.").arg(process->exitCode())
                   : QStringLiteral("it stopped abnormally.");
    return QStringLiteral("The print command failed: ") + said;
}

}  // namespace reports
