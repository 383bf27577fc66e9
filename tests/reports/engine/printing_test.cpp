// "Print" on the viewer: through the print dialog (a PDF file among its
// choices) when the report prints in the system's fonts, through the
// installation's print command otherwise.
#include "reportwindowfixture.h"

#include "common/settings.h"
#include "reports/engine/printing.h"
#include "reports/engine/systemreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;

namespace {

// Both hooks changed by these tests, the dialog function and the PrintCommand setting, belong to
// the process, so TearDown resets them whatever a test has done.
class Printing : public WindowFixture<tst::SchemaTest> {
protected:
    void TearDown() override
    {
        // The first test's function captures its local variables by reference. Once that test has
        // returned they are gone, so an empty function has to replace it before anything else
        // prints.
        reports::setPrintDialog({});
        InstallSettings::setValue(QStringLiteral("PrintCommand"), QVariant());
        WindowFixture<tst::SchemaTest>::TearDown();
    }
    // Saves the receipt report, runs it and returns the viewer window, still open for a click on
    // RBPrint. The flag becomes FWindows, which decides between the dialog (1) and the print
    // command (0).
    ReportWriter* runReceipt(bool windowsPrint)
    {
        reports::ReportDefinition d = definition(QStringLiteral("SYSTEM"), QStringLiteral("OP Receipt"),
                                                 QStringLiteral("select No, Name from Receipts where No = [No]"),
                                                 {QStringLiteral("No"), QStringLiteral("Name")}, {{QStringLiteral("No")}});
        d.FWindows = windowsPrint ? 1 : 0;
        save(d);
        // 10001 fills [No] and selects the row of Asha from the two receipts the base fixture
        // inserts.
        EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
        return window();
    }
};

TEST_F(Printing, TheDialogPrintsTheWholeReportToAPdfFile)
{
    ReportWriter* w = runReceipt(true);
    const QString pdf = QDir(out_.path()).filePath(QStringLiteral("receipt.pdf"));
    int dialogs = 0;
    bool offeredSelection = true;
    // Stands in for the dialog and does what a user would: sends the printer to a PDF file and
    // returns true to go on. Returning false is cancelling, as in the next test.
    reports::setPrintDialog([&](QPrinter& p, bool hasSelection) {
        ++dialogs;
        offeredSelection = hasSelection;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    w->RBPrint->click();
    EXPECT_EQ(dialogs, 1);
    // Nothing was selected in the viewer, so the dialog must not be told of a selection.
    EXPECT_FALSE(offeredSelection);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    f.close();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The file and its PDF header are already checked here, so only the check of the printed text
    // depends on the tool.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    QProcess p;
    // The "-" makes pdftotext write to standard output, which is read after the process has ended.
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Asha"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10001"))) << text.toStdString();
}

TEST_F(Printing, CancellingTheDialogPrintsNothing)
{
    ReportWriter* w = runReceipt(true);
    reports::setPrintDialog([](QPrinter&, bool) { return false; });
    w->RBPrint->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(Printing, WithoutTheDialogThePrintCommandStartsOnceInTheOutputFolder)
{
    // The file names are relative, so the marker appears only if the command starts in the folder
    // that holds t.prn. The >> appends, so a second start would add a second line rather than hide
    // behind the first.
    InstallSettings::setValue(QStringLiteral("PrintCommand"),
                              QStringLiteral("sh -c \"test -f t.prn && echo started >> printed.txt\""));
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    const QString marker = QDir(out_.path()).filePath(QStringLiteral("printed.txt"));
    // The command is a process of its own and may finish after click() returns, hence the wait for
    // its marker. The further 200 ms give an unwanted second start time to write its line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
    QTest::qWait(200);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("started\n"));
}

TEST_F(Printing, AMissingCommandGivesAMessage)
{
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QStringLiteral("no-such-print-command-here t.prn"));
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    // The message quotes the whole setting with its argument, not just the program's name.
    EXPECT_EQ(ui::script::shown(),
              QStringList{"The print command could not be started: no-such-print-command-here t.prn"});
}

TEST(PrintCommandSetting, DefaultsToTheRawPrinterCommand)
{
    // A settings file of its own: the printing tests above set the command
    // in the process's file.
    QTemporaryDir dir;
    const QByteArray before = qgetenv("CORVALENTA_SETTINGS");
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("fresh.ini")).toUtf8());
    // Read while the variable names a file in a new, empty folder, so the answer can only be the
    // built-in default.
    const QString command = InstallSettings::printCommand();
    qputenv("CORVALENTA_SETTINGS", before);
    EXPECT_EQ(command, QStringLiteral("lp -o raw t.prn"));
}

}  // namespace
