/*
 * Brings a finished report out of the program in three ways: through the print dialog, as a PDF
 * file, or by an external command run in the output's folder. The first two paint a PrintedReport
 * on a device set to reportPaper(); the command gets no report, only its working directory. The
 * functions that speak for the user's action return a text, empty when there is nothing to tell,
 * and leave showing it to the caller. The replaceable dialog calls and the last PDF folder are
 * kept for the whole process.
 */
#include "reports/window/printing.h"

#include "common/settings.h"
#include "common/ui/modal.h"
#include "reports/window/printedreport.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace reports {

namespace {

// Holds the replacement for the print dialog; while it is empty, PrintViewer falls back to
// qtDialog.
PrintDialogCall& dialogCall()
{
    static PrintDialogCall call;
    return call;
}

PdfFileCall& pdfCall()
{
    static PdfFileCall call;
    return call;
}

// The dialog writes the user's choices straight into `printer`, so only the acceptance has to be
// returned.
bool qtDialog(QPrinter& printer, bool hasSelection, int pages, QWidget* parent)
{
    // Deleted once, whatever happens to its window while it waits.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    if (hasSelection)
        dialog->setOption(QAbstractPrintDialog::PrintSelection);
    dialog->setMinMax(1, pages);
    bool accepted = false;
    {
        const ui::ModalScope waiting;
        accepted = dialog->exec() == QDialog::Accepted;
    }
    // The pointer is null if the parent has already deleted the dialog, and deleting null does
    // nothing.
    delete dialog.data();
    return accepted;
}

}  // namespace

void setPrintDialog(PrintDialogCall call) { dialogCall() = std::move(call); }

QString PrintViewer(QTextEdit& viewer, const PrintedReport& report, QWidget* asking)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPaper());
    // textCursor() returns a copy, so selecting something else in the viewer while the dialog is
    // open does not change what is printed.
    const QTextCursor selected = viewer.textCursor();
    const bool hasSelection = selected.hasSelection();
    const bool accepted = dialogCall() ? dialogCall()(printer, hasSelection)
                                       : qtDialog(printer, hasSelection, report.pageCount(), asking ? asking : &viewer);
    if (!accepted)
        return {};
    // Asked only after the dialog, where the user may have picked another printer, and after the
    // cancel check, so that cancelling stays silent.
    if (!printer.isValid())
        return QStringLiteral("No printer is available.");
    // The selection prints only when the user picked Selection; the page
    // range only when the user gave one.
    std::unique_ptr<PrintedReport> part;
    if (hasSelection && printer.printRange() == QPrinter::Selection)
        part = std::make_unique<PrintedReport>(selected, false);
    // A printed selection has pages of its own, so a page range is not applied to it: it goes out
    // from 1 to 0, which print() takes as all pages.
    const bool range = !part && printer.printRange() == QPrinter::PageRange;
    const bool printed = (part ? *part : report).print(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0);
    if (!printed || printer.printerState() == QPrinter::Error)
        return QStringLiteral("The report could not be printed.");
    return {};
}

void setPdfFileDialog(PdfFileCall call) { pdfCall() = std::move(call); }

bool WritePdf(const PrintedReport& report, const QString& path, const QString& title)
{
    QPdfWriter pdf(path);
    // Layout and title have to be set before print(), whose painter starts the document.
    pdf.setPageLayout(reportPaper());
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Corvalenta"));
    return report.print(pdf);
}

QString SaveAsPdf(QWidget* parent, const PrintedReport& report, const QString& reportName)
{
    // The next save suggests the folder of the last one.
    static QString lastFolder;
    QString folder = lastFolder;
    // The remembered folder may have been removed since the last save, so it is checked again each
    // time; then the documents folder is tried, and last the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = reportName.trimmed();
    // Characters that separate folders or that some file systems refuse become dashes: "Sales 1/2:
    // East" is suggested as "Sales 1-2- East.pdf". A slash left in would be read as a folder by
    // filePath().
    for (const QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                            QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')})
        name.replace(bad, QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("report");
    const QString suggested = QDir(folder).filePath(name + QStringLiteral(".pdf"));

    QString path;
    if (pdfCall()) {
        path = pdfCall()(parent, suggested);
    } else {
        const ui::ModalScope waiting;
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), suggested,
                                            QStringLiteral("PDF files (*.pdf)"));
    }
    if (path.isEmpty())
        return {};
    // Only a name with no suffix at all is completed: "totals" becomes "totals.pdf", while
    // "totals.v2" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!WritePdf(report, path, reportName))
        return QStringLiteral("The PDF file could not be written: ") + QDir::toNativeSeparators(path);
    // Reached only after a successful write, so a folder that failed is not suggested next time.
    lastFolder = QFileInfo(path).absolutePath();
    return {};
}

namespace {

// What to do when the print command fails: most often there is no printer
// yet, or the command names another.
QString printCommandAdvice()
{
    return QStringLiteral("\nSet up a printer in CUPS (lpadmin, or the desktop's printer settings), or name the command "
                          "that prints as PrintCommand in the settings file %1.")
        .arg(InstallSettings::filePath());
}

}  // namespace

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
    // Quotes keep an argument together: lpr -P "Front Office" out.txt gives the program lpr and
    // the arguments -P, Front Office and out.txt.
    const QString program = args.takeFirst();

    // Not owned by the window: a command still running after the wait
    // outlives it, and removes itself when it ends. (Destroying a QProcess
    // would kill the command.)
    auto* process = new QProcess;
    // Connected before the start so that no end is missed. deleteLater() takes effect only back in
    // the event loop, so the process can still be read below after it has finished.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setWorkingDirectory(folder);
    process->setProgram(program);
    process->setArguments(args);
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        // A command that never started emits no finished signal, so the object has to be deleted
        // here.
        delete process;
        return QStringLiteral("The print command could not be started: ") + command + printCommandAdvice();
    }
    // Ends the command's standard input: a program that reads it meets the end instead of waiting
    // for text that will not come.
    process->closeWriteChannel();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Blocks without running the event loop, so the window stands still for up to `waitMs`; the
    // wait cursor shows this.
    const bool ended = process->waitForFinished(waitMs);
    QApplication::restoreOverrideCursor();
    if (!ended)
        return {};
    // The exit code means something only after a normal exit, so both are tested.
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        return {};
    // The command's own words come first: its error output, then its standard output. Only a
    // silent command gets a made-up text, such as "it ended with exit code 3."
    QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    if (said.isEmpty())
        said = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
    if (said.isEmpty())
        said = process->exitStatus() == QProcess::NormalExit
                   ? QStringLiteral("it ended with exit code %1.").arg(process->exitCode())
                   : QStringLiteral("it stopped abnormally.");
    return QStringLiteral("The print command failed: ") + said + printCommandAdvice();
}

}  // namespace reports
