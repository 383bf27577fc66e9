// "Print" on the viewer: through the print dialog (a PDF file among its
// choices) when the report prints in the system's fonts, through the
// installation's print command otherwise.
#include "reportwindow_fixture.h"
#include "support/othersgroup.h"
#include "support/realbox.h"

#include "common/settings.h"
#include "reports/window/printing.h"
#include "reports/window/systemreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;

namespace {

class Printing : public WindowFixture<tst::SchemaTest> {
protected:
    void TearDown() override
    {
        reports::setPrintDialog({});
        InstallSettings::setValue(QStringLiteral("PrintCommand"), QVariant());
        WindowFixture<tst::SchemaTest>::TearDown();
    }
    ReportWriter* runReceipt(bool windowsPrint)
    {
        reports::ReportDefinition d = definition(QStringLiteral("SYSTEM"), QStringLiteral("OP Receipt"),
                                                 QStringLiteral("select No, Name from Receipts where No = [No]"),
                                                 {QStringLiteral("No"), QStringLiteral("Name")}, {{QStringLiteral("No")}});
        d.FWindows = windowsPrint ? 1 : 0;
        save(d);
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
    reports::setPrintDialog([&](QPrinter& p, bool hasSelection) {
        ++dialogs;
        offeredSelection = hasSelection;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    w->RBPrint->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(offeredSelection);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    f.close();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    QProcess p;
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

// The report window closed (its Exit pressed through accessibility) while
// one of its boxes waits: Qt's own print dialog, and the panel's message
// on a value that is no date (the window closed by its close box). The program goes on, the handler ends on the
// window that is still there, and the window goes after it.
TEST_F(Printing, ExitWhileABoxOfTheWindowWaitsClosesItAfterTheBox)
{
    struct Case {
        const char* name;
        std::function<ReportWriter*()> open;
        std::function<void(ReportWriter*)> press;
        bool byExit;  // the panel's Exit pressed through accessibility, else the window's close box
        const char* boxClass;
        const char* said;
    };
    const Case cases[] = {
        {"print dialog",
         [this] {
             reports::setPrintDialog({});
             return runReceipt(true);
         },
         [](ReportWriter* w) { QTest::mouseClick(w->RBPrint, Qt::LeftButton); }, true, "QPrintDialog", ""},
        {"panel message",
         [this] {
             save(definition(QStringLiteral("SYSTEM"), QStringLiteral("By Date"),
                             QStringLiteral("select No, Name from Receipts where '[On]' <> ''"),
                             {QStringLiteral("No"), QStringLiteral("Name")},
                             {{QStringLiteral("On"), QStringLiteral("Date")}}));
             EXPECT_EQ(reports::SystemRep(QStringLiteral("By Date")), QStringLiteral("Complete"));
             ReportWriter* w = window();
             w->TD[0]->setText(QStringLiteral("31/02/2024"));
             return w;
         },
         [](ReportWriter* w) { QTest::mouseClick(w->BView, Qt::LeftButton); }, false, "QMessageBox",
         "Invalid value for parameter On"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QPointer<ReportWriter> w = k.open();
        ASSERT_TRUE(w);
        const tst::RealBoxes realBoxes;
        tst::CloseUnderBox under;
        under.arm(
            w, [w, byExit = k.byExit] { byExit ? tst::pressByAccessibility(w->RBExit) : void(w->close()); },
            {QString()});
        k.press(w);
        EXPECT_EQ(under.boxClass, QString::fromLatin1(k.boxClass));
        EXPECT_EQ(under.said, QString::fromLatin1(k.said));
        EXPECT_TRUE(under.closed);
        ASSERT_TRUE(w);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w);
    }
}

TEST_F(Printing, WithoutTheDialogThePrintCommandRunsOnceInTheOutputFolder)
{
    InstallSettings::setValue(QStringLiteral("PrintCommand"),
                              QStringLiteral("sh -c \"test -f t.prn && echo started >> printed.txt\""));
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // Waited for: the command has ended when "Print" returns.
    QFile f(QDir(out_.path()).filePath(QStringLiteral("printed.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("started\n"));
}

// A settings file that others can change may hold their command: Print
// runs none of it and says why.
TEST_F(Printing, ACommandFromASettingsFileOthersCanChangeIsNotRun)
{
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QStringLiteral("sh -c \"echo ran > printed.txt\""));
    const QString settings = InstallSettings::filePath();
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup));
    ASSERT_TRUE(tst::giveGroupOfOthers(settings)) << "the user is in no group of others";
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral("The print command of the settings file %1 is not run: other users can change "
                                         "the file. Make it readable and writable by its owner only: chmod 600 %1")
                              .arg(settings)});
    EXPECT_FALSE(QFile::exists(QDir(out_.path()).filePath(QStringLiteral("printed.txt"))));

    // Made private again, the same command runs.
    ui::script::clearShown();
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    w->RBPrint->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(out_.path()).filePath(QStringLiteral("printed.txt"))));
}

// What the user is told when the print command fails: its error text, else
// what it wrote to its output, else its exit code; a command that cannot be
// started is named. A command that prints says nothing, whatever it writes.
TEST_F(Printing, AFailingPrintCommandSaysWhy)
{
    struct Case {
        const char* command;
        QStringList told;
    };
    const Case cases[] = {
        {"sh -c \"echo 'request id is raw-1 (1 file(s))'\"", {}},
        {"sh -c \"echo 'lp: Error - No destinations added.' >&2; exit 1\"",
         {"The print command failed: lp: Error - No destinations added."}},
        {"sh -c \"echo ignored; echo 'lp: The printer or class does not exist.' >&2; exit 1\"",
         {"The print command failed: lp: The printer or class does not exist."}},
        {"sh -c \"echo 'no printer here'; exit 2\"", {"The print command failed: no printer here"}},
        {"sh -c \"exit 3\"", {"The print command failed: it ended with exit code 3."}},
        {"sh -c \"kill -KILL $$\"", {"The print command failed: it stopped abnormally."}},
        {"no-such-print-command-here t.prn", {"The print command could not be started: no-such-print-command-here t.prn"}},
    };
    // Each failure also says what to do about it.
    const QString advice = QStringLiteral("\nSet up a printer in CUPS (lpadmin, or the desktop's printer settings), or "
                                          "name the command that prints as PrintCommand in the settings file %1.")
                               .arg(InstallSettings::filePath());
    ReportWriter* w = runReceipt(false);
    for (const Case& c : cases) {
        InstallSettings::setValue(QStringLiteral("PrintCommand"), QString::fromUtf8(c.command));
        ui::script::clearShown();
        w->RBPrint->click();
        QStringList told;
        for (const QString& t : c.told)
            told << t + advice;
        EXPECT_EQ(ui::script::shown(), told) << c.command;
    }
}

// A new machine: the default command, and no printer set up in CUPS.
TEST_F(Printing, WithoutAPrinterTheDefaultCommandSaysWhatToDo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty())
        GTEST_SKIP() << "lp is not installed (cups-client)";
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    lpstat.waitForFinished();
    if (!QString::fromLocal8Bit(lpstat.readAll()).contains(QStringLiteral("no system default destination")))
        GTEST_SKIP() << "this machine has a default printer";
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QVariant());
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    const QString told = ui::script::last();
    EXPECT_TRUE(told.startsWith(QStringLiteral("The print command failed: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No default destination"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("PrintCommand in the settings file ") + InstallSettings::filePath()))
        << told.toStdString();
}

// The CUPS client that the install script puts on every machine, asked for
// a printer that no installation has: its own words reach the user.
TEST_F(Printing, TheCupsClientsRefusalIsShown)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty())
        GTEST_SKIP() << "lp is not installed (cups-client)";
    InstallSettings::setValue(QStringLiteral("PrintCommand"),
                              QStringLiteral("lp -d corvalenta-no-such-printer -o raw t.prn"));
    ReportWriter* w = runReceipt(false);
    w->RBPrint->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("The print command failed: ")))
        << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("lp: "))) << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("does not exist"))) << ui::script::last().toStdString();
}

// A command still running when the wait is over is left to finish: it is
// not reported, and not stopped.
TEST_F(Printing, ACommandStillRunningAfterTheWaitIsLeftToFinish)
{
    InstallSettings::setValue(QStringLiteral("PrintCommand"),
                              QStringLiteral("sh -c \"sleep 1; echo printed > late.txt; exit 1\""));
    EXPECT_EQ(reports::RunPrintCommand(out_.path(), 100), QString());
    const QString marker = QDir(out_.path()).filePath(QStringLiteral("late.txt"));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST(PrintCommandSetting, DefaultsToTheRawPrinterCommand)
{
    // A settings file of its own: the printing tests above set the command
    // in the process's file.
    QTemporaryDir dir;
    const QByteArray before = qgetenv("CORVALENTA_SETTINGS");
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("fresh.ini")).toUtf8());
    const QString command = InstallSettings::printCommand();
    qputenv("CORVALENTA_SETTINGS", before);
    EXPECT_EQ(command, QStringLiteral("lp -o raw t.prn"));
}

}  // namespace
