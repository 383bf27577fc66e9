// Every library that a connection has loaded is checked as the files that
// name it are: one that users other than the one running the program could
// change, or put in place, is not loaded, and the refusal says which, named
// by what, and what to do. A library that is loaded leaves its mark (the
// file CORVALENTA_TEST_MARK names), so that a case tells whether any code
// of it ran.
#include "support/environment.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/odbctrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A folder of the test's own as the cases below use it: the drivers of
// ODBCSYSINI (system/), a private HOME (home/), the user's data sources
// (odbc.ini), and the marking library in a private folder (own/) and in
// one that everyone may write (open/).
class OdbcFolder {
public:
    OdbcFolder()
    {
        const QDir t(dir_.path());
        for (const char* folder : {"system", "home", "own", "open"})
            EXPECT_TRUE(t.mkpath(QString::fromLatin1(folder)));
        EXPECT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("open"))).constData(), 0777), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("home"))).constData(), 0700), 0);
        for (const char* library : {"own/libward.so", "open/libward.so", "own/libwritable.so"})
            EXPECT_TRUE(QFile::copy(QStringLiteral(MARKER_EXTENSION), t.filePath(QString::fromLatin1(library))));
        EXPECT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("own/libwritable.so"))).constData(), 0666), 0);
        write(QStringLiteral("system/odbc.ini"), {});
        env_.set("ODBCSYSINI", t.filePath(QStringLiteral("system")));
        env_.set("ODBCINI", t.filePath(QStringLiteral("odbc.ini")));
        env_.set("HOME", t.filePath(QStringLiteral("home")));
        env_.set("ODBCSEARCH", QString());
        env_.set("ODBCINSTINI", QString());
        env_.set("CORVALENTA_TEST_MARK", mark());
    }
    QString path() const { return dir_.path(); }
    QString mark() const { return dir_.filePath(QStringLiteral("loaded")); }
    // @T@ in a text is the test's folder.
    QString placed(const char* text) const { return QString::fromUtf8(text).replace(QLatin1String("@T@"), path()); }
    void write(const QString& name, const QByteArray& text, int mode = 0644) const
    {
        const QString file = dir_.filePath(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As bytes: a byte-order mark in a case stays where it is.
        f.write(QByteArray(text).replace("@T@", QFile::encodeName(path())));
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    }
    tst::EnvironmentScope& env() { return env_; }

private:
    QTemporaryDir dir_;
    tst::EnvironmentScope env_;
};

// One connection opened on CORVALENTA_TRUST_SETTING, in a program of its
// own: unixODBC learns where its files are once a process, and a library
// loaded once runs nothing when loaded again. What the opening said goes
// into the file CORVALENTA_TRUST_SAID (empty when it opened). Runs only as
// a child of the test below.
TEST(OdbcTrustWorker, Connects)
{
    const QString setting = qEnvironmentVariable("CORVALENTA_TRUST_SETTING");
    if (setting.isEmpty())
        GTEST_SKIP() << "runs only as a program of its own for the cases of unixODBC's libraries";
    QString said;
    {
        db::Connection conn(QStringLiteral("R"));
        conn.setDataSource(setting);
        try {
            db::OpenScope open(conn);
        } catch (const db::DbError& e) {
            said = e.description();
        }
    }
    QFile f(qEnvironmentVariable("CORVALENTA_TRUST_SAID"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(said.toUtf8());
}

// What opening a connection on `setting` said, in a program of its own in
// this environment; empty when it opened.
QString openedOn(const QString& setting, const QString& saidFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALENTA_TRUST_SETTING"), setting);
    env.insert(QStringLiteral("CORVALENTA_TRUST_SAID"), saidFile);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OdbcTrustWorker.Connects")});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    QFile f(saidFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "the connection said nothing";
    return QString::fromUtf8(f.readAll());
}

TEST(OdbcTrust, NoLibraryOthersMayChangeIsLoaded)
{
    const struct {
        const char* what;
        const char* drivers;      // system/odbcinst.ini
        const char* dataSources;  // odbc.ini, the user's
        const char* setting;      // DataSourceName
        const char* refusal;      // null: the library is loaded (it leaves its mark)
    } cases[] = {
        {"a private library, as installed", "[Ward]\nDriver=@T@/own/libward.so\n", "",
         "Driver=Ward;Database=@T@/h.db", nullptr},
        {"the driver's library in a folder everyone may write, for a data source",
         "[Ward]\nDriver=@T@/open/libward.so\n", "[Hospital]\nDriver=Ward\nDatabase=@T@/h.db\n",
         "Hospital",
         "The driver Ward in @T@/system/odbcinst.ini names @T@/open/libward.so as its library (Driver), and other "
         "users may write to the folder @T@/open and can replace it: whoever changes it has the program load and run "
         "code of theirs. The program does not connect through it. Make the folder writable by its owner only (chmod "
         "go-w @T@/open); then start the program again."},
        {"the driver's library in a folder everyone may write, for a connection string",
         "[Ward]\nDriver=@T@/open/libward.so\n", "", "Driver=Ward;Database=@T@/h.db",
         "The driver Ward in @T@/system/odbcinst.ini names @T@/open/libward.so as its library (Driver), and other "
         "users may write to the folder @T@/open"},
        // unixODBC takes Driver64 before Driver where it is not empty.
        {"the driver's Driver64 in a folder everyone may write",
         "[Ward]\nDriver64=@T@/open/libward.so\nDriver=@T@/own/libward.so\n", "", "Driver=Ward;Database=h.db",
         "The driver Ward in @T@/system/odbcinst.ini names @T@/open/libward.so as its library (Driver64)"},
        {"the driver's setup library in a folder everyone may write",
         "[Ward]\nDriver=@T@/own/libward.so\nSetup=@T@/open/libward.so\n", "", "Driver=Ward;Database=h.db",
         "The driver Ward in @T@/system/odbcinst.ini names @T@/open/libward.so as its setup library (Setup), and "
         "other users may write to the folder @T@/open and can replace it"},
        {"a library named by path in the connection string", "", "", "Driver=@T@/open/libward.so;Database=h.db",
         "The setting DataSourceName names @T@/open/libward.so as the database driver (Driver), and other users may "
         "write to the folder @T@/open and can replace it: whoever changes it has the program load and run code of "
         "theirs. The program does not connect through it."},
        {"a library named by path in the data source", "", "[Hospital]\nDriver=@T@/open/libward.so\n",
         "DSN=Hospital;UID=clerk",
         "The data source Hospital in @T@/odbc.ini names @T@/open/libward.so as the database driver (Driver), and "
         "other users may write to the folder @T@/open"},
        {"a library that everyone may write", "[Ward]\nDriver=@T@/own/libwritable.so\n", "",
         "Driver=Ward;Database=h.db",
         "The driver Ward in @T@/system/odbcinst.ini names @T@/own/libwritable.so as its library (Driver), and "
         "other users can change it: whoever changes it has the program load and run code of theirs. The program "
         "does not connect through it. Make it writable by its owner only (chmod go-w @T@/own/libwritable.so); then "
         "start the program again."},
        {"a library not there, in a folder everyone may write", "", "", "Driver=@T@/open/none.so;Database=h.db",
         "The setting DataSourceName names @T@/open/none.so as the database driver (Driver); it is not there, but "
         "other users may write to the folder @T@/open and can put one there: whoever puts one there has the program "
         "load and run code of theirs. The program does not connect so."},
        // SQLite's driver loads its LoadExt as it connects, before the
        // program could switch extensions off; the program needs none.
        {"SQLite's LoadExt in the connection string", "[SQLite3]\nDriver=libsqlite3odbc.so\n", "",
         "Driver=SQLite3;Database=@T@/h.db;LoadExt=@T@/own/libward.so",
         "The setting DataSourceName has SQLite's driver load libraries into the program as it connects "
         "(LoadExt=@T@/own/libward.so): the program needs no extension, and loads none. The program does not "
         "connect so. Remove LoadExt from the setting DataSourceName; then start the program again."},
        {"SQLite's LoadExt in the data source", "[SQLite3]\nDriver=libsqlite3odbc.so\n",
         "[Hospital]\nDriver=SQLite3\nDatabase=@T@/h.db\nLoadExt=@T@/own/libward.so\n", "Hospital",
         "The data source Hospital in @T@/odbc.ini has SQLite's driver load libraries into the program as it "
         "connects (LoadExt=@T@/own/libward.so): the program needs no extension, and loads none. The program does "
         "not connect so. Remove LoadExt from the data source in @T@/odbc.ini; then start the program again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OdbcFolder t;
        t.write(QStringLiteral("system/odbcinst.ini"), c.drivers);
        t.write(QStringLiteral("odbc.ini"), c.dataSources, 0600);
        const QString said = openedOn(t.placed(c.setting), t.placed("@T@/said"));
        if (!c.refusal) {
            EXPECT_TRUE(QFile::exists(t.mark())) << "the library was not loaded: " << said.toStdString();
            continue;
        }
        EXPECT_FALSE(QFile::exists(t.mark())) << "the library was loaded";
        EXPECT_TRUE(said.startsWith(t.placed(c.refusal))) << said.toStdString();
    }
}

// A library named without a folder (as Debian's odbcinst.ini names its
// drivers) is the one unixODBC takes from its own folder of drivers when it
// is there; otherwise the loader looks for it in the folders of
// LTDL_LIBRARY_PATH and LD_LIBRARY_PATH and the system's, and each must be
// one that others can neither change nor put it in.
TEST(OdbcTrust, ALibraryWithoutAFolderIsCheckedWhereItWouldBeLoadedFrom)
{
    const struct {
        const char* what;
        const char* systemFolder;  // ODBCSYSINI; null: the test's system/
        bool openLoaderPath;       // LD_LIBRARY_PATH names a folder everyone may write first
        const char* setting;
        const char* refusal;  // null: none
    } cases[] = {
        {"Debian's SQLite driver", "/etc", false, "Driver=SQLite3;Database=@T@/h.db", nullptr},
        // Its setup library is nowhere: where the loader would look for
        // it, nobody else may put one.
        {"Debian's PostgreSQL driver", "/etc", false, "Driver=PostgreSQL Unicode;Servername=/dev/null/none", nullptr},
        {"Debian's PostgreSQL driver, the loader's path open", "/etc", true,
         "Driver=PostgreSQL Unicode;Servername=/dev/null/none",
         "The driver PostgreSQL Unicode in /etc/odbcinst.ini names libodbcpsqlS.so as its setup library (Setup), "
         "which unixODBC would load from @T@/open/libodbcpsqlS.so; it is not there, but other users may write to the "
         "folder @T@/open and can put one there"},
        // unixODBC's own folder of drivers comes before the loader's path.
        {"Debian's SQLite driver by its library's name, the loader's path open", nullptr, true,
         "Driver=libsqlite3odbc.so;Database=@T@/h.db", nullptr},
        {"a library of the loader's path in a folder everyone may write", nullptr, true,
         "Driver=libward.so;Database=@T@/h.db",
         "The setting DataSourceName names libward.so as the database driver (Driver), which unixODBC would load "
         "from @T@/open/libward.so, and other users may write to the folder @T@/open and can replace it"},
        {"a library in none of the loader's folders, one of which everyone may write", nullptr, true,
         "Driver=libnone.so;Database=@T@/h.db",
         "The setting DataSourceName names libnone.so as the database driver (Driver), which unixODBC would load "
         "from @T@/open/libnone.so; it is not there, but other users may write to the folder @T@/open and can put "
         "one there"},
        {"a libtool archive", nullptr, false, "Driver=@T@/own/libward.la;Database=@T@/h.db",
         "The setting DataSourceName names @T@/own/libward.la as the database driver (Driver): a libtool archive"},
        {"an empty data source name", nullptr, false, "DSN=;",
         "The setting DataSourceName names no data source (its DSN is empty)"},
        {"an empty driver", nullptr, false, "Driver=;Database=@T@/h.db",
         "The setting DataSourceName names no database driver (its Driver is empty)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OdbcFolder t;
        t.write(QStringLiteral("system/odbcinst.ini"), {});
        t.write(QStringLiteral("odbc.ini"), {}, 0600);
        t.env().set("LD_LIBRARY_PATH", c.openLoaderPath ? t.placed("@T@/open") : QString());
        if (c.systemFolder)
            t.env().set("ODBCSYSINI", QString::fromLatin1(c.systemFolder));
        const QString refusal = db::odbcFilesRefusal(t.placed(c.setting));
        if (!c.refusal) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_TRUE(refusal.startsWith(t.placed(c.refusal))) << refusal.toStdString();
        }
    }
}

// libpq, under the PostgreSQL driver, takes an sslkey of the form
// engine:key for a key that an OpenSSL engine holds, and OpenSSL loads the
// engine as a library from wherever its name says. The program needs none,
// named in the connection string or in its data source; a key's file is
// only read.
TEST(OdbcTrust, AnOpenSslEngineForLibpqIsRefused)
{
    const struct {
        const char* what;
        const char* dataSources;
        const char* setting;
        const char* refusal;  // null: none
    } cases[] = {
        {"a key's file", "", "Driver=PostgreSQL Unicode;Servername=db;pqopt={sslkey=@T@/own/client.key}", nullptr},
        {"an engine in the connection string", "",
         "Driver=PostgreSQL Unicode;Servername=db;pqopt={sslmode=require sslkey=@T@/own/libward.so:key}",
         "The setting DataSourceName has libpq load an OpenSSL engine, a library, into the program for its key "
         "(sslkey=@T@/own/libward.so:key in pqopt): the program needs none, and loads none. The program does not "
         "connect so. Name the key's file in sslkey, or remove it, in the setting DataSourceName; then start the "
         "program again."},
        {"an engine in the data source",
         "[Hospital]\nDriver=PostgreSQL Unicode\nServername=db\npqopt={sslkey=@T@/own/libward.so:key}\n",
         "DSN=Hospital;",
         "The data source Hospital in @T@/odbc.ini has libpq load an OpenSSL engine, a library, into the program for "
         "its key (sslkey=@T@/own/libward.so:key in pqopt)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OdbcFolder t;
        t.env().set("ODBCSYSINI", QStringLiteral("/etc"));
        t.write(QStringLiteral("odbc.ini"), c.dataSources, 0600);
        const QString refusal = db::odbcFilesRefusal(t.placed(c.setting));
        if (!c.refusal) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_TRUE(refusal.startsWith(t.placed(c.refusal))) << refusal.toStdString();
        }
    }
}

// The files of data sources checked are the ones unixODBC reads: the
// system's odbc.ini, writable here by everyone, where unixODBC reads it
// (ODBCSEARCH=ODBC_SYSTEM_DSN, or a user's file of which it reads nothing),
// and not otherwise.
TEST(OdbcTrust, TheDataSourceFilesCheckedAreTheOnesUnixOdbcReads)
{
    const char* systemRefusal =
        "The data source Hospital is read from @T@/system/odbc.ini, and other users can change it: whoever changes "
        "it can name any library as the database driver, which the program would load and run. The program does not "
        "connect through it.";
    const struct {
        const char* what;
        const char* user;    // the user's data sources
        const char* search;  // ODBCSEARCH; null: not set
        bool refused;        // for the system's file
    } cases[] = {
        {"the data source the user's", "[Hospital]\nDriver=SQLite3\n", nullptr, false},
        {"ODBC_SYSTEM_DSN", "[Hospital]\nDriver=SQLite3\n", "ODBC_SYSTEM_DSN", true},
        {"ODBC_USER_DSN, the data source nowhere", "", "ODBC_USER_DSN", false},
        {"the user's first section indented", "  [Hospital]\nDriver=SQLite3\n", nullptr, true},
        {"a byte-order mark before the user's first section", "\xEF\xBB\xBF[Hospital]\nDriver=SQLite3\n", nullptr,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OdbcFolder t;
        t.write(QStringLiteral("system/odbcinst.ini"), "[SQLite3]\nDriver=libsqlite3odbc.so\n");
        t.write(QStringLiteral("system/odbc.ini"), "[Hospital]\nDriver=SQLite3\n", 0666);
        t.write(QStringLiteral("odbc.ini"), c.user, 0600);
        t.env().set("ODBCSEARCH", c.search ? QString::fromLatin1(c.search) : QString());
        const QString refusal = db::odbcFilesRefusal(QStringLiteral("DSN=Hospital;"));
        if (c.refused) {
            EXPECT_TRUE(refusal.startsWith(t.placed(systemRefusal))) << refusal.toStdString();
        } else {
            EXPECT_EQ(refusal, QString());
        }
    }
}

}  // namespace
