// The installation settings file: made readable by its owner only whenever
// the program writes it, and its secrets ignored, with a message, while
// other users can read it.
#include "common/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST_F(SettingsFile, SecretsAreReadOnlyFromAFileOthersCannotRead)
{
    const struct {
        int mode;
        bool exposed;
    } cases[] = {{0600, false}, {0400, false}, {0620, false}, {0640, true}, {0604, true}, {0644, true}, {0666, true}};
    for (const auto& c : cases) {
        write(Secrets, c.mode);
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        EXPECT_EQ(InstallSettings::readableByOthers(), c.exposed);
        // What is not secret is read either way.
        EXPECT_EQ(InstallSettings::printCommand(), QStringLiteral("lp t.prn"));
        if (c.exposed) {
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")), QVariant());
            EXPECT_EQ(InstallSettings::value(QStringLiteral("MasterReportPassword"), QStringLiteral("none")),
                      QVariant(QStringLiteral("none")));
            EXPECT_EQ(InstallSettings::dataSourceName(),
                      QStringLiteral("Driver=PostgreSQL Unicode;Servername=db;Username=hms;Database=hms;"));
            EXPECT_EQ(InstallSettings::exposureWarning(),
                      QStringLiteral("The settings file %1 can be read by other users, so its passwords (SuPassword, "
                                     "MasterReportPassword, the password in DataSourceName) are ignored. Make it "
                                     "readable by its owner only: chmod 600 %1")
                          .arg(path_));
        } else {
            EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
            EXPECT_EQ(InstallSettings::value(QStringLiteral("MasterReportPassword")).toString(), QStringLiteral("Open9"));
            EXPECT_EQ(InstallSettings::dataSourceName(),
                      QStringLiteral("Driver=PostgreSQL Unicode;Servername=db;Username=hms;PWD=pg-secret;Database=hms;"));
            EXPECT_TRUE(InstallSettings::exposureWarning().isEmpty());
        }
    }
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutPassword(QString::fromLatin1(c.given)), QString::fromLatin1(c.expected)) << c.given;
}

}  // namespace
