// The installation settings file: made readable by its owner only whenever
// the program writes it, and its secrets ignored, with a message, while
// other users can read it.
#include "support/othersgroup.h"
#include "support/testdb.h"

#include "common/connstring.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/scaling.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Points the settings at a file of the test's own and puts the old one back.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        before_ = qgetenv("CORVALENTA_SETTINGS");
        path_ = dir_.filePath(QStringLiteral("corvalenta.ini"));
        qputenv("CORVALENTA_SETTINGS", path_.toUtf8());
    }
    void TearDown() override { qputenv("CORVALENTA_SETTINGS", before_); }

    // The file as an administrator might have written it, with its mode.
    void write(const QByteArray& text, int mode)
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), mode_t(mode)), 0);
        // Writable by a group of others, not by the owner's own.
        if (mode & 020) {
            ASSERT_TRUE(tst::giveGroupOfOthers(path_)) << "the user is in no group of others";
        }
    }
    int mode() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path_).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray before_;
};

const QByteArray Secrets = "[General]\nSuPassword=su-first\nMasterReportPassword=Open9\n"
                           "DataSourceName=\"Driver=PostgreSQL Unicode;Servername=db;Username=hms;PWD=pg-secret;Database=hms;\"\n"
                           "PrintCommand=lp t.prn\n";

// A file others may read keeps its secrets from the program; one others may
// change is not trusted at all: its secrets, its print command and a
// connection string in it are someone else's choice.
TEST_F(SettingsFile, SecretsAreReadOnlyFromAFileOthersCanNeitherReadNorChange)
{
    const struct {
        int mode;
        bool readable;
        bool writable;
    } cases[] = {{0600, false, false}, {0400, false, false}, {0640, true, false}, {0604, true, false},
                 {0644, true, false},  {0620, false, true},  {0602, false, true}, {0664, true, true},
                 {0666, true, true}};
    for (const auto& c : cases) {
        write(Secrets, c.mode);
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        EXPECT_EQ(InstallSettings::readableByOthers(), c.readable);
        EXPECT_EQ(InstallSettings::writableByOthers(), c.writable);
        // What is not secret is read either way; whether the command runs is asked apart.
        EXPECT_EQ(InstallSettings::printCommand(), QStringLiteral("lp t.prn"));
        if (c.readable || c.writable) {
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")), QVariant());
            EXPECT_EQ(InstallSettings::value(QStringLiteral("MasterReportPassword"), QStringLiteral("none")),
                      QVariant(QStringLiteral("none")));
        } else {
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
            EXPECT_EQ(InstallSettings::value(QStringLiteral("MasterReportPassword")).toString(), QStringLiteral("Open9"));
            EXPECT_EQ(InstallSettings::dataSourceName(),
                      QStringLiteral("Driver=PostgreSQL Unicode;Servername=db;Username=hms;PWD=pg-secret;Database=hms;"));
            EXPECT_TRUE(InstallSettings::exposureWarning().isEmpty());
            EXPECT_TRUE(InstallSettings::printCommandRefusal().isEmpty());
        }
        if (c.writable) {
            EXPECT_EQ(InstallSettings::dataSourceName(), QStringLiteral("Corvalenta"));
            EXPECT_EQ(InstallSettings::printCommandRefusal(),
                      QStringLiteral("The print command of the settings file %1 is not run: other users can change "
                                     "the file. Make it readable and writable by its owner only: chmod 600 %1")
                          .arg(path_));
            EXPECT_EQ(InstallSettings::exposureWarning(),
                      QStringLiteral("The settings file %1 can be changed by other users, so its passwords (SuPassword, "
                                     "MasterReportPassword) are ignored, its PrintCommand is not run and its "
                                     "DataSourceName is not used. Make it readable and writable by its owner only: "
                                     "chmod 600 %1")
                          .arg(path_));
        } else if (c.readable) {
            EXPECT_EQ(InstallSettings::dataSourceName(),
                      QStringLiteral("Driver=PostgreSQL Unicode;Servername=db;Username=hms;Database=hms;"));
            EXPECT_TRUE(InstallSettings::printCommandRefusal().isEmpty());
            EXPECT_EQ(InstallSettings::exposureWarning(),
                      QStringLiteral("The settings file %1 can be read by other users, so its passwords (SuPassword, "
                                     "MasterReportPassword, the password in DataSourceName) are ignored. Make it "
                                     "readable by its owner only: chmod 600 %1")
                          .arg(path_));
        }
    }
}

TEST_F(SettingsFile, AChangeableFileSaysOnlyWhatItIgnores)
{
    const struct {
        const char* text;
        const char* warning;  // after "so ", before ". Make it"
    } cases[] = {
        {"[General]\nPrintCommand=sh -c \"touch /tmp/x\"\n", "its PrintCommand is not run"},
        {"[General]\nDataSourceName=Hospital\nMasterReportPassword=Open9\n",
         "its passwords (MasterReportPassword) are ignored"},
        {"[General]\nDataSourceName=\"Driver=/tmp/lib.so;PWD=x;\"\nPrintCommand=lp\n",
         "its PrintCommand is not run and its DataSourceName is not used"},
        {"[General]\nDataSourceName=Hospital\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text, 0660);
        if (!c.warning) {
            EXPECT_TRUE(InstallSettings::exposureWarning().isEmpty());
            EXPECT_TRUE(InstallSettings::printCommandRefusal().isEmpty());  // no command of its own: the default runs
            EXPECT_EQ(InstallSettings::dataSourceName(), QStringLiteral("Hospital"));  // a name, looked up in odbc.ini
            continue;
        }
        EXPECT_EQ(InstallSettings::exposureWarning(),
                  QStringLiteral("The settings file %1 can be changed by other users, so %2. Make it readable and "
                                 "writable by its owner only: chmod 600 %1")
                      .arg(path_, QString::fromLatin1(c.warning)));
    }
}

// A file of another user is that user's to change, whatever its mode.
TEST_F(SettingsFile, AFileOfAnotherUserIsNotTrusted)
{
    write(Secrets, 0600);
    if (::geteuid() != 0 || ::chown(QFile::encodeName(path_).constData(), 1, 1) != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    EXPECT_TRUE(InstallSettings::writableByOthers());
    EXPECT_FALSE(InstallSettings::printCommandRefusal().isEmpty());
    EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")), QVariant());
    ASSERT_EQ(::chown(QFile::encodeName(path_).constData(), 0, 0), 0);
    EXPECT_FALSE(InstallSettings::writableByOthers());
}

// A private file is still someone else's where they may rename it: in a
// folder they may write to (unless its sticky bit keeps each user to his
// own entries, as in /tmp), below one, or in a folder of another user. The
// file is then not trusted, and the message names the folder.
TEST_F(SettingsFile, APrivateFileInAFolderOthersMayChangeIsNotTrusted)
{
    const QString writableRemedy = QStringLiteral("Make the folder writable by its owner only: chmod go-w %1");
    const struct {
        const char* name;
        const char* folders;  // below the test's folder, the file's folder last
        int mode;             // of the folder named by `at`
        const char* at;
        bool anotherOwner;    // `at` given to another user (only root can)
        const char* reason;   // the folder that makes the file untrusted, or none
        const char* link;     // a link in the test's folder to the file's folder, the file named through it
    } cases[] = {
        {"private folder", "own", 0700, "own", false, nullptr, nullptr},
        {"folder others may read", "own", 0755, "own", false, nullptr, nullptr},
        {"world-writable folder", "open", 0777, "open", false, "open", nullptr},
        {"group-writable folder", "group", 0770, "group", false, "group", nullptr},
        {"sticky folder as /tmp", "sticky", 01777, "sticky", false, nullptr, nullptr},
        {"world-writable folder above", "open/own", 0777, "open", false, "open", nullptr},
        {"sticky folder above", "sticky/own", 01777, "sticky", false, nullptr, nullptr},
        {"reached through a link", "open/own", 0777, "open", false, "open", "link"},
        {"folder of another user", "theirs", 0755, "theirs", true, "theirs", nullptr},
        {"folder of another user above", "theirs/own", 0755, "theirs", true, "theirs", nullptr},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherOwner && !root) {
            std::cout << "[ SKIPPED  ] " << c.name << ": only root can give a folder to another user\n";
            continue;
        }
        QTemporaryDir top;
        const QDir base(top.path());
        ASSERT_TRUE(base.mkpath(QString::fromLatin1(c.folders)));
        const QString at = base.filePath(QString::fromLatin1(c.at));
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), mode_t(c.mode)), 0);
        if (c.mode & 020) {
            ASSERT_TRUE(tst::giveGroupOfOthers(at)) << "the user is in no group of others";
        }
        if (c.anotherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(at).constData(), 1, 1), 0);
        }
        QString folder = base.filePath(QString::fromLatin1(c.folders));
        if (c.link) {
            ASSERT_TRUE(QFile::link(folder, base.filePath(QString::fromLatin1(c.link))));
            folder = base.filePath(QString::fromLatin1(c.link));
        }
        path_ = QDir(folder).filePath(QStringLiteral("corvalenta.ini"));
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(path_));
        write(Secrets, 0600);

        EXPECT_FALSE(InstallSettings::readableByOthers());
        if (!c.reason) {
            EXPECT_FALSE(InstallSettings::writableByOthers());
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
            EXPECT_TRUE(InstallSettings::exposureWarning().isEmpty());
            EXPECT_TRUE(InstallSettings::printCommandRefusal().isEmpty());
            continue;
        }
        const QString reason = base.filePath(QString::fromLatin1(c.reason));
        EXPECT_TRUE(InstallSettings::writableByOthers());
        EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")), QVariant());
        EXPECT_EQ(InstallSettings::value(QStringLiteral("MasterReportPassword")), QVariant());
        EXPECT_EQ(InstallSettings::dataSourceName(), QStringLiteral("Corvalenta"));
        const QString ignored = QStringLiteral("so its passwords (SuPassword, MasterReportPassword) are ignored, its "
                                               "PrintCommand is not run and its DataSourceName is not used.");
        if (c.anotherOwner) {
            const QString remedy = QStringLiteral("Have the folder given to you (chown), or move the file into a folder "
                                                  "of your own and name it in CORVALENTA_SETTINGS");
            EXPECT_EQ(InstallSettings::exposureWarning(),
                      QStringLiteral("The settings file %1 can be replaced by another user, who owns the folder %2, %3 %4")
                          .arg(path_, reason, ignored, remedy));
            EXPECT_EQ(InstallSettings::printCommandRefusal(),
                      QStringLiteral("The print command of the settings file %1 is not run: another user owns the "
                                     "folder %2, and can replace the file. %3")
                          .arg(path_, reason, remedy));
        } else {
            EXPECT_EQ(InstallSettings::exposureWarning(),
                      QStringLiteral("The settings file %1 can be replaced by other users, who may write to the folder "
                                     "%2, %3 %4")
                          .arg(path_, reason, ignored, writableRemedy.arg(reason)));
            EXPECT_EQ(InstallSettings::printCommandRefusal(),
                      QStringLiteral("The print command of the settings file %1 is not run: other users may write to "
                                     "the folder %2, and can replace the file. %3")
                          .arg(path_, reason, writableRemedy.arg(reason)));
        }
        // Done as the message says, the file is trusted again.
        if (!c.anotherOwner) {
            ASSERT_EQ(::chmod(QFile::encodeName(reason).constData(), mode_t(c.mode & ~022)), 0);
            EXPECT_FALSE(InstallSettings::writableByOthers());
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
        }
    }
}

// A file that others can both change and replace says what the file's own
// mode needs first, as it always has.
TEST_F(SettingsFile, AChangeableFileInAnOpenFolderIsToldAboutTheFileFirst)
{
    QTemporaryDir top;
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0777), 0);
    path_ = QDir(top.path()).filePath(QStringLiteral("corvalenta.ini"));
    qputenv("CORVALENTA_SETTINGS", QFile::encodeName(path_));
    write("[General]\nPrintCommand=lp\n", 0666);
    EXPECT_EQ(InstallSettings::exposureWarning(),
              QStringLiteral("The settings file %1 can be changed by other users, so its PrintCommand is not run. Make "
                             "it readable and writable by its owner only: chmod 600 %1")
                  .arg(path_));
}

TEST_F(SettingsFile, AReadableFileWithoutSecretsSaysNothing)
{
    write("[General]\nDataSourceName=Corvalenta\nPrintCommand=lp t.prn\n", 0644);
    EXPECT_TRUE(InstallSettings::readableByOthers());
    EXPECT_TRUE(InstallSettings::exposureWarning().isEmpty());
    EXPECT_EQ(InstallSettings::dataSourceName(), QStringLiteral("Corvalenta"));

    write("[General]\nMasterReportPassword=Open9\n", 0644);
    EXPECT_EQ(InstallSettings::exposureWarning(),
              QStringLiteral("The settings file %1 can be read by other users, so its passwords (MasterReportPassword) "
                             "are ignored. Make it readable by its owner only: chmod 600 %1")
                  .arg(path_));
}

TEST_F(SettingsFile, TheProgramWritesTheFileReadableByItsOwnerOnly)
{
    const mode_t umaskBefore = ::umask(022);
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QStringLiteral("lp t.prn"));
    EXPECT_EQ(mode(), 0600);
    // An older file that others could read is made private when written.
    write(Secrets, 0644);
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QStringLiteral("lpr t.prn"));
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
    ::umask(umaskBefore);
}

// The file's bytes, as text that a failure shows readably.
std::string contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

// The names in the folder, hidden ones included.
std::string entries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
}

// A screen closed by su keeps its place under su's name; the user before
// comes back after.
class PlaceKeeper {
public:
    PlaceKeeper() : user_(Session::userId()), rights_(Session::rights())
    {
        Session::login(QStringLiteral("su"), {});
    }
    ~PlaceKeeper()
    {
        if (user_.isEmpty())
            Session::logout();
        else
            Session::login(user_, rights_);
    }

private:
    QString user_;
    QStringList rights_;
};

// Root writes through any folder's mode. While this lives, the calling
// thread (capabilities are a thread's own) no longer may, as an ordinary
// user never could; other users need nothing taken away.
class WithoutOverridingModes {
public:
    WithoutOverridingModes()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
        fewer[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, fewer) == 0;
    }
    ~WithoutOverridingModes()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutOverridingModes(const WithoutOverridingModes&) = delete;
    WithoutOverridingModes& operator=(const WithoutOverridingModes&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Whether a new file can be made in the folder now.
bool takesNewFiles(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("probe")));
    const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// A screen's place is written into the file as a new file that takes the
// old one's place once complete: a reader who opened the old file reads it
// whole, and every other line stays as it was written.
TEST_F(SettingsFile, KeepingAPlaceReplacesTheFileWholeAndKeepsItPrivate)
{
    const mode_t umaskBefore = ::umask(022);
    const PlaceKeeper su;
    const struct {
        const char* name;
        const char* before;  // nullptr: no file yet
        int mode;
        const char* after;
    } cases[] = {
        {"a place changed on its own line",
         "; ward 3\r\n[General]\r\nPrintCommand=lp -d w#3 t.prn\r\n\r\n[Screens]\r\nsu\\WardM\\Place=@Rect(1 2 3 4)\r\n"
         "su\\BedM\\Place=@Rect(5 6 7 8)\r\n# kept by the program",
         0600,
         "; ward 3\r\n[General]\r\nPrintCommand=lp -d w#3 t.prn\r\n\r\n[Screens]\r\nsu\\WardM\\Place=@Rect(10 20 600 400)\r\n"
         "su\\BedM\\Place=@Rect(5 6 7 8)\r\n# kept by the program"},
        {"a place added to its section",
         "[General]\nDataSourceName=\"Driver=SQLite3;Database=/srv/h.db;\"\n[Screens]\nsu\\BedM\\Place=@Rect(5 6 7 8)\n",
         0600,
         "[General]\nDataSourceName=\"Driver=SQLite3;Database=/srv/h.db;\"\n[Screens]\nsu\\BedM\\Place=@Rect(5 6 7 8)\n"
         "su\\WardM\\Place=@Rect(10 20 600 400)\n"},
        {"a file others could read made private", "[General]\nMasterReportPassword=Open9\n", 0644,
         "[General]\nMasterReportPassword=Open9\n\n[Screens]\nsu\\WardM\\Place=@Rect(10 20 600 400)\n"},
        {"no file yet", nullptr, 0, "[Screens]\nsu\\WardM\\Place=@Rect(10 20 600 400)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path_);
        std::optional<QFile> reader;
        if (c.before) {
            write(c.before, c.mode);
            reader.emplace(path_);
            ASSERT_TRUE(reader->open(QIODevice::ReadOnly));
        }

        ui::rememberPlace(QStringLiteral("WardM"), QRect(10, 20, 600, 400));

        EXPECT_EQ(contents(path_), std::string(c.after));
        EXPECT_EQ(mode(), 0600);
        EXPECT_EQ(ui::rememberedPlace(QStringLiteral("WardM")), QRect(10, 20, 600, 400));
        if (reader) {
            EXPECT_EQ(reader->readAll().toStdString(), std::string(c.before));
        }
        // Neither the new file's first name nor the lock stays behind.
        EXPECT_EQ(entries(dir_.path()), "corvalenta.ini");
    }
    ::umask(umaskBefore);
}

// Where no new file can be made beside the file, it is not written over in
// place instead (a crash midway would leave it cut): nothing is written,
// the screen's place is not kept, and a writer that asks is told why.
TEST_F(SettingsFile, WhereNoNewFileCanBeMadeNothingIsWritten)
{
    const PlaceKeeper su;
    const QByteArray before = "; ward 3\n[General]\nPrintCommand=lp t.prn\n\n[Screens]\nsu\\WardM\\Place=@Rect(1 2 3 4)\n";
    const struct {
        const char* name;
        const char* readOnly;   // the folder that takes no new file, or none
        const char* linkedTo;   // the file is a link to a file in this folder, or it stands in "own"
        bool longName;          // a name with room for its lock file's but not for a temporary one's
        const char* refusedIn;  // the folder the refusal names
    } cases[] = {
        {"its folder read-only", "own", nullptr, false, "own"},
        {"a link to a file in a read-only folder", "shared", "shared", false, "shared"},
        {"a name that leaves no room for a temporary one", nullptr, nullptr, true, "own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QDir base(top.path());
        ASSERT_TRUE(base.mkpath(QStringLiteral("own")));
        const QString own = base.filePath(QStringLiteral("own"));
        QString name = QStringLiteral("corvalenta.ini");
        if (c.longName) {
            const long nameMax = ::pathconf(QFile::encodeName(own).constData(), _PC_NAME_MAX);
            ASSERT_GT(nameMax, 16);
            // ".lock" fits after it; ".XXXXXX" does not.
            name = QString(int(nameMax) - 6 - 4, QLatin1Char('w')) + QStringLiteral(".ini");
        }
        QString file = QDir(own).filePath(name);
        path_ = file;
        if (c.linkedTo) {
            ASSERT_TRUE(base.mkpath(QString::fromLatin1(c.linkedTo)));
            file = QDir(base.filePath(QString::fromLatin1(c.linkedTo))).filePath(QStringLiteral("ward3.ini"));
            ASSERT_TRUE(QFile::link(file, path_));
        }
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(path_));
        path_ = file;
        write(before, 0600);
        const QString readOnly = c.readOnly ? base.filePath(QString::fromLatin1(c.readOnly)) : QString();
        const std::string ownBefore = entries(own);
        const std::string readOnlyBefore = readOnly.isEmpty() ? std::string() : entries(readOnly);

        const auto restoreMode = [&] {
            if (!readOnly.isEmpty())
                ::chmod(QFile::encodeName(readOnly).constData(), 0755);
        };
        {
            std::optional<WithoutOverridingModes> asAUser;
            if (!readOnly.isEmpty()) {
                ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
                asAUser.emplace();
                if (takesNewFiles(readOnly)) {
                    asAUser.reset();
                    restoreMode();
                    std::cout << "[ SKIPPED  ] " << c.name << ": this user writes through a folder's mode\n";
                    continue;
                }
            }

            ui::rememberPlace(QStringLiteral("WardM"), QRect(10, 20, 600, 400));
            QString why;
            EXPECT_FALSE(InstallSettings::setValue(QStringLiteral("Screens/su/WardM/Place"), QRect(10, 20, 600, 400), &why));
            EXPECT_EQ(why.toStdString(),
                      QStringLiteral("The settings file %1 is not written: no new file can be made in the folder %2 to "
                                     "take its place.")
                          .arg(InstallSettings::filePath(), base.filePath(QString::fromLatin1(c.refusedIn)))
                          .toStdString());
            EXPECT_FALSE(InstallSettings::removeGroup(QStringLiteral("Screens")));
        }
        restoreMode();

        EXPECT_EQ(contents(file), before.toStdString());
        EXPECT_EQ(mode(), 0600);
        EXPECT_EQ(ui::rememberedPlace(QStringLiteral("WardM")), QRect(1, 2, 3, 4));
        EXPECT_EQ(entries(own), ownBefore);
        if (!readOnly.isEmpty()) {
            EXPECT_EQ(entries(readOnly), readOnlyBefore);
        }
    }
}

TEST_F(SettingsFile, AConnectionStringIsReadWholeQuotedOrNot)
{
    // Written by hand, a connection string is rarely quoted, and an INI
    // reader would end it at its first ";".
    const struct {
        const char* line;
        const char* read;
    } cases[] = {
        {"DataSourceName=Driver=SQLite3;Database=/srv/h.db;", "Driver=SQLite3;Database=/srv/h.db;"},
        {"DataSourceName = DSN=Hospital;UID=clerk", "DSN=Hospital;UID=clerk"},
        {"DataSourceName=\"Driver=SQLite3;Database=/srv/h.db;\"", "Driver=SQLite3;Database=/srv/h.db;"},
        {"DataSourceName=Hospital", "Hospital"},
        {"PrintCommand=lp", "Corvalenta"},
    };
    for (const auto& c : cases) {
        write(QByteArray("[General]\n") + c.line + "\n", 0600);
        EXPECT_EQ(InstallSettings::dataSourceName(), QString::fromLatin1(c.read)) << c.line;
    }
}

TEST(ConnectionString, PasswordAttributesAreLeftOut)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Corvalenta", "Corvalenta"},
        {"Driver=SQLite3;Database=/tmp/a.db;", "Driver=SQLite3;Database=/tmp/a.db;"},
        {"Driver=X;UID=hms;PWD=s3cret;Database=hms", "Driver=X;UID=hms;Database=hms"},
        {"Driver=X;pwd=s3cret;", "Driver=X;"},
        {"Driver=X; Password = s3cret ;Port=5432;", "Driver=X;Port=5432;"},
        {"Driver=X;PWD={with;semicolon};Port=5432;", "Driver=X;Port=5432;"},
        {"Driver=X;PWDFILE=/etc/p;", "Driver=X;PWDFILE=/etc/p;"},
        {"Driver=X;pqopt={sslmode=disable password=s3cret};", "Driver=X;pqopt={sslmode=disable};"},
        {"Driver=X;pqopt={sslmode=disable};PWD=s3cret", "Driver=X;pqopt={sslmode=disable}"},
        {"Hospital;UID=clerk;PWD=x", "Hospital;UID=clerk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::withoutPassword(QString::fromLatin1(c.given)), QString::fromLatin1(c.expected)) << c.given;
}

// A workstation's settings file, as an administrator writes it, names the
// database; the places that the screens remember in it change nothing of
// that, however the connection string is written, and nothing the program
// adds to a connection string ever becomes the name of a file.
class SettingsOnEngines : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        // A name of its own: the driver manager keeps what it read of a
        // name, and other tests register theirs in other files.
        static int serial = 0;
        dsn_ = QStringLiteral("CorvSettings%1").arg(++serial);
        const QString ini = dir_.filePath(QStringLiteral("odbc.ini"));
        tst::writeDataSource(ini, dsn_, connectionString(), "; the hospital's data source\n");
        odbcIni_ = qgetenv("ODBCINI");
        settings_ = qgetenv("CORVALENTA_SETTINGS");
        qputenv("ODBCINI", QFile::encodeName(ini));
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(dir_.filePath(QStringLiteral("corvalenta.ini"))));
        cwd_ = QDir::currentPath();
        QDir::setCurrent(work_.path());
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table SettingsMark (A integer)"));
        r->execute(QStringLiteral("insert into SettingsMark values (7)"));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            QDir::setCurrent(cwd_);
            qputenv("ODBCINI", odbcIni_);
            qputenv("CORVALENTA_SETTINGS", settings_);
            db::D().configure(connectionString());
        }
        tst::DbTest::TearDown();
    }

    QTemporaryDir dir_, work_;
    QByteArray odbcIni_, settings_;
    QString cwd_, dsn_;
};

TEST_P(SettingsOnEngines, TheDatabaseStaysTheSameAfterAScreensPlaceIsKept)
{
    const QString cs = connectionString();
    const struct {
        const char* name;
        QString file;
        QString dataSource;
    } cases[] = {
        {"unquoted", QStringLiteral("[General]\nDataSourceName=%1\n").arg(cs), cs},
        {"quoted", QStringLiteral("[General]\nDataSourceName=\"%1\"\n").arg(cs), cs},
        {"commented and spaced",
         QStringLiteral("; ward 3\n# by IT\nDataSourceName = %1\nPrintCommand=lp -d w#3 -o a=b t.prn\n").arg(cs), cs},
        {"by name", QStringLiteral("[General]\nDataSourceName=%1\n").arg(dsn_), dsn_},
        {"by name in a string", QStringLiteral("[General]\nDataSourceName=DSN=%1;\n").arg(dsn_),
         QStringLiteral("DSN=%1;").arg(dsn_)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(InstallSettings::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file.toUtf8());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(InstallSettings::dataSourceName(), c.dataSource);
            db::D().configure(InstallSettings::dataSourceName());
            try {
                db::OpenScope r(db::D().R());
                EXPECT_EQ(r->execute(QStringLiteral("select A from SettingsMark")).number(0), 7);
            } catch (const db::DbError& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
            // A screen closed: its place is kept.
            ui::rememberPlace(QStringLiteral("WardM"), QRect(10 + round, 20, 600, 400));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString now = QString::fromUtf8(f.readAll());
            f.close();
            for (const QString& line : c.file.split(QLatin1Char('\n')))
                EXPECT_TRUE(now.contains(line)) << now.toStdString();
            EXPECT_EQ(ui::rememberedPlace(QStringLiteral("WardM")), QRect(10 + round, 20, 600, 400));
        }
        EXPECT_EQ(QDir(work_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST_ON_BOTH_ENGINES(SettingsOnEngines);

}  // namespace
