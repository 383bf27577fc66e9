// Where a report run and the designer's export write the output file t.prn,
// which holds patients' data: in a folder of the user's own, readable by
// him only, the file too, whatever the umask. A folder that others could
// read or change is refused with a message, and nothing of the report runs;
// a link planted at the file's name is replaced, never followed.
#include "reportwindow_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace windowtest;
using reports::ReportWriter;

namespace {

// The mode of the entry itself, its type bits included; -1 when missing.
int entryMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode) : -1;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// Everything in a folder, hidden entries included.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class OutputFolder : public WindowFixture<tst::SchemaTest> {
protected:
    void SetUp() override
    {
        WindowFixture<tst::SchemaTest>::SetUp();
        if (IsSkipped())
            return;
        runtime_ = qgetenv("XDG_RUNTIME_DIR");
        data_ = qgetenv("XDG_DATA_HOME");
        reports::ReportDefinition d = definition(QStringLiteral("Accounts"), QStringLiteral("Receipts"),
                                                 QStringLiteral("select No, Name from Receipts"),
                                                 {QStringLiteral("No"), QStringLiteral("Name")});
        // A statement that writes: it shows whether the report ran at all.
        d.LMultiLine = {QStringLiteral("update Receipts set Amount = 0")};
        save(d);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            qputenv("XDG_RUNTIME_DIR", runtime_);
            qputenv("XDG_DATA_HOME", data_);
        }
        WindowFixture<tst::SchemaTest>::TearDown();
    }

    // Opens the window as a user does: the master password typed, section
    // and report chosen.
    ReportWriter* open()
    {
        ui::forms().unloadAll();
        ui::script::clearShown();
        ReportWriter* w = window();
        w->show();
        QTest::keyClicks(w->UPassword, Master);
        w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Accounts")));
        emit w->Section->activated(w->Section->currentIndex());
        w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Receipts")));
        emit w->ReportName->activated(w->ReportName->currentIndex());
        return w;
    }
    // "View" and, on the parameter panel, "View" again.
    ReportWriter* runReport()
    {
        ReportWriter* w = open();
        w->MBView->click();
        w->BView->click();
        return w;
    }
    // The designer opened with F5 on the password box, and "Create Report".
    ReportWriter* exportDefinition()
    {
        ReportWriter* w = open();
        QTest::keyClick(w->UPassword, Qt::Key_F5);
        w->Frame1->CRF->click();
        return w;
    }
    int amounts() { return tst::scalar(QStringLiteral("select sum(Amount) from Receipts")).toInt(); }

    QByteArray runtime_, data_;
};

TEST_F(OutputFolder, ALinkPlantedAtTheFilesNameIsReplacedNeverFollowed)
{
    const struct {
        const char* name;
        bool report;      // else the designer's export
        bool targetThere; // the link leads to an existing file, else nowhere
        const char* shown;
    } cases[] = {
        {"report over a link to another's file", true, true, "Asha"},
        {"report over a dangling link", true, false, "Asha"},
        {"export over a link to another's file", false, true, "insert into ReportM"},
        {"export over a dangling link", false, false, "insert into ReportM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs.txt"));
        if (c.targetThere) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("their own text\n");
        }
        const QString file = reports::outputFilePath();
        QFile::remove(file);
        ASSERT_TRUE(QFile::link(target, file));

        ReportWriter* w = c.report ? runReport() : exportDefinition();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(w->RTBReport->isHidden());
        EXPECT_TRUE(w->RTBReport->toPlainText().contains(QString::fromLatin1(c.shown)));
        // The link itself is gone; a private file of the user's stands at its name.
        EXPECT_EQ(entryMode(file), int(S_IFREG | 0600));
        EXPECT_TRUE(contents(file).contains(c.shown));
        EXPECT_EQ(entries(out_.path()), QStringList{QStringLiteral("t.prn")});
        if (c.targetThere)
            EXPECT_EQ(contents(target), QByteArray("their own text\n"));
        else
            EXPECT_FALSE(QFile::exists(target));
    }
}

// With no folder set, the file goes to the session's private runtime folder,
// or, when there is none, to the user's data folder; the program makes the
// folder (and any folder above it) readable by its owner only, and the file
// readable and writable by its owner only, whatever the umask.
TEST_F(OutputFolder, TheUsersOwnFolderAndTheFileArePrivateWhateverTheUmask)
{
    reports::setOutputFolder({});
    enum class Runtime { Private, OpenToOthers, Unset };
    const struct {
        const char* name;
        Runtime runtime;
        mode_t umask;
        const char* folder;  // below the test's folder
        const char* made;    // the highest folder the program makes
    } cases[] = {
        {"runtime folder, umask 022", Runtime::Private, 022, "run/corvalenta", "run/corvalenta"},
        {"runtime folder, umask 0", Runtime::Private, 0, "run/corvalenta", "run/corvalenta"},
        {"runtime folder, umask 0277", Runtime::Private, 0277, "run/corvalenta", "run/corvalenta"},
        {"no runtime folder, umask 022", Runtime::Unset, 022, "data/corvalenta/output", "data"},
        {"no runtime folder, umask 0", Runtime::Unset, 0, "data/corvalenta/output", "data"},
        {"runtime folder open to others", Runtime::OpenToOthers, 0, "data/corvalenta/output", "data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QDir base(top.path());
        ASSERT_TRUE(base.mkdir(QStringLiteral("run")));
        ASSERT_EQ(::chmod(QFile::encodeName(base.filePath(QStringLiteral("run"))).constData(),
                          c.runtime == Runtime::OpenToOthers ? 0755 : 0700),
                  0);
        if (c.runtime == Runtime::Unset)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.filePath(QStringLiteral("run"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath(QStringLiteral("data"))));

        const mode_t before = ::umask(c.umask);
        ReportWriter* w = runReport();
        ::umask(before);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();
        const QString folder = base.filePath(QString::fromLatin1(c.folder));
        EXPECT_EQ(reports::outputFolder(), folder);
        for (QString made = folder; made.startsWith(base.filePath(QString::fromLatin1(c.made)));
             made = QFileInfo(made).path())
            EXPECT_EQ(entryMode(made), int(S_IFDIR | 0700)) << made.toStdString();
        EXPECT_EQ(entryMode(reports::outputFilePath()), int(S_IFREG | 0600));
        EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Asha")));

        // The export lands in the same file, as private.
        w = exportDefinition();
        EXPECT_TRUE(ui::script::shown().isEmpty());
        EXPECT_EQ(entryMode(reports::outputFilePath()), int(S_IFREG | 0600));
        EXPECT_TRUE(contents(reports::outputFilePath()).contains("insert into ReportM"));
        ui::forms().unloadAll();
    }
}

// A folder that others could open, or whose files they could replace, gets
// neither a report nor an export: the user is told why and what to do, the
// report's statements do not run, and nothing is written there.
TEST_F(OutputFolder, AFolderOthersCouldReadOrChangeIsRefused)
{
    enum class Make { Mode, Link, Owner };
    const char* const openToOthers =
        "The output folder %1 is open to other users, so no report or export is written there. Make it readable by you "
        "only: chmod 700 %1";
    const struct {
        const char* name;
        const char* path;   // the output folder, below the test's folder
        const char* above;  // a folder above it that the case changes
        Make make;
        int mode;
        const char* says;   // %1 the folder, %2 the folder above
    } cases[] = {
        {"readable by others", "out", nullptr, Make::Mode, 0755, openToOthers},
        {"writable by everyone", "out", nullptr, Make::Mode, 0777, openToOthers},
        {"a link to a private folder", "out", nullptr, Make::Link, 0700,
         "The output folder %1 is a symbolic link, so no report or export is written there. Remove it and make the "
         "folder anew, readable by you only: mkdir -m 700 %1"},
        {"of another user", "out", nullptr, Make::Owner, 0700,
         "The output folder %1 belongs to another user, so no report or export is written there. Remove it and make the "
         "folder anew, readable by you only: mkdir -m 700 %1"},
        {"below a folder everyone may write to", "open/out", "open", Make::Mode, 0777,
         "The output folder %1 lies in the folder %2, which other users may write to, so no report or export is "
         "written there. Make that folder writable by its owner only: chmod go-w %2"},
        {"below a folder of another user", "theirs/out", "theirs", Make::Owner, 0755,
         "The output folder %1 lies in the folder %2 of another user, so no report or export is written there. Name a "
         "folder of your own as XDG_DATA_HOME."},
    };
    const bool root = ::geteuid() == 0;
    const int amountsBefore = amounts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make == Make::Owner && !root) {
            std::cout << "[ SKIPPED  ] " << c.name << ": only root can give a folder to another user\n";
            continue;
        }
        QTemporaryDir top;
        const QDir base(top.path());
        const QString folder = base.filePath(QString::fromLatin1(c.path));
        const QString changed = c.above ? base.filePath(QString::fromLatin1(c.above)) : folder;
        const QString real = base.filePath(QStringLiteral("real"));
        if (c.make == Make::Link) {
            ASSERT_TRUE(base.mkdir(QStringLiteral("real")));
            ASSERT_TRUE(QFile::link(real, folder));
        } else {
            ASSERT_TRUE(base.mkpath(QString::fromLatin1(c.path)));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(changed).constData(), mode_t(c.mode)), 0);
            if (c.make == Make::Owner) {
                ASSERT_EQ(::chown(QFile::encodeName(changed).constData(), 1, 1), 0);
            }
        }
        reports::setOutputFolder(folder);
        const QString says = QString::fromLatin1(c.says).replace(QStringLiteral("%1"), folder).replace(QStringLiteral("%2"), changed);

        ReportWriter* w = runReport();
        EXPECT_EQ(ui::script::shown(), QStringList{says});
        EXPECT_TRUE(w->RTBReport->isHidden());
        EXPECT_FALSE(w->RBPrint->isEnabled());
        EXPECT_EQ(amounts(), amountsBefore);

        w = exportDefinition();
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Detected Error 1002: ") + says});

        EXPECT_EQ(entries(c.make == Make::Link ? real : folder), QStringList());
        ui::forms().unloadAll();
    }
}

}  // namespace
