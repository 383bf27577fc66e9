// The run command's first start on a machine: the settings file, the data
// source's file and the database are made readable by their owner only, and
// the data source is registered from a private temporary file. Then a new
// machine's first day: the check, the database made ready, and a receipt
// printed with the hospital's heading.
#include "runscript_fixture.h"
#include "support/testdb.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/opreg_data.h"
#include "reports/store/outputfile.h"
#include "reports/window/systemreport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tst::FirstDayAnswers;
using tst::modeOf;
using tst::NewMachine;
using tst::writeScript;

// A copy of run.sh in `r` with the folders named, whose install and build
// steps are done.
void makeRunTree(const QDir& r, std::initializer_list<const char*> folders)
{
    for (const char* d : folders)
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
    writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
}

// The environment run.sh runs in here, inside the throw-away folder `r`:
// its home, a desktop display, the fake commands of r/bin first on the
// PATH, and the link onto the PATH made in `linkDir`. The data sources and
// drivers that the program finds are those of r/odbc (odbc.ini, and
// odbcinst.ini), never the machine's.
QProcessEnvironment scriptEnvironment(const QDir& r, const QString& linkDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"CORVALENTA_SETTINGS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ODBCINI"), r.filePath(QStringLiteral("odbc/odbc.ini")));
    env.insert(QStringLiteral("ODBCSYSINI"), r.filePath(QStringLiteral("odbc")));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("PATH"), r.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CORVALENTA_BIN_DIR"), r.filePath(linkDir));
    return env;
}

TEST(RunScript, FirstStartMakesEveryFileItWritesPrivate)
{
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char* d : {"scripts", "build", "bin", "home", "pathbin"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
    // Installing and building are done elsewhere; the program says what it
    // finds of its data source, and otherwise only how it was started.
    writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                "[ \"${1:-}\" = --data-source ] && exec \"" PROGRAM "\" \"$@\"\n"
                "umask > \"$FAKE_LOG.umask\"\n");
    // odbcinst knows no data source yet and notes the file it is given.
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")),
                "if [ \"$1\" = -q ]; then exit 1; fi\n"
                "f=\"${@: -1}\"\n"
                "echo \"$f\" > \"$FAKE_LOG.file\"\n"
                "stat -c %a \"$f\" > \"$FAKE_LOG.mode\"\n"
                "cat \"$f\" > \"$FAKE_LOG.dsn\"\n");

    QProcess p;
    QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("pathbin"));
    env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("log")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const auto read = [&](const char* name) {
        QFile f(r.filePath(QStringLiteral("log.") + QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
    };
    const QString settings = r.filePath(QStringLiteral("home/.config/corvalenta/corvalenta.ini"));
    const QString data = r.filePath(QStringLiteral("home/.local/share/corvalenta"));
    EXPECT_EQ(modeOf(settings), 0600);
    EXPECT_EQ(modeOf(data + QStringLiteral("/corvalenta.db")), 0600);
    EXPECT_EQ(modeOf(data), 0700);
    // The data source's file: a fresh private name, gone once registered.
    const QString dsnFile = read("file");
    EXPECT_EQ(read("mode"), QStringLiteral("600"));
    EXPECT_NE(dsnFile, QStringLiteral("/tmp/corvalenta-dsn.ini"));
    EXPECT_FALSE(QFileInfo::exists(dsnFile));
    EXPECT_TRUE(read("dsn").contains(QStringLiteral("Database=") + data + QStringLiteral("/corvalenta.db")));
    // The program itself starts with the private umask, so what it writes stays private too.
    EXPECT_EQ(read("umask"), QStringLiteral("0077"));
}

// A machine where the data source, the settings file and the database
// already exist, made or copied in with modes that others may read or
// write: every run makes them private again before the program starts.
TEST(RunScript, EveryRunMakesTheSettingsAndTheDatabasePrivate)
{
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char* d : {"scripts", "build", "bin", "home/.config/corvalenta", "data", "odbc"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
    writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                "[ \"${1:-}\" = --data-source ] && exec \"" PROGRAM "\" \"$@\"\nexit 0\n");
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "exit 1\n");
    const QString settings = r.filePath(QStringLiteral("home/.config/corvalenta/corvalenta.ini"));
    const QString database = r.filePath(QStringLiteral("data/corvalenta.db"));
    // unixODBC knows the data source.
    {
        QFile sources(r.filePath(QStringLiteral("odbc/odbc.ini")));
        ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
        sources.write("[Corvalenta]\nDriver=SQLite3\nDatabase = " + QFile::encodeName(database) + "\nTimeout=30000\n");
    }
    const struct {
        QString path;
        int mode;
    } files[] = {{settings, 0664}, {database, 0644}, {database + QStringLiteral("-journal"), 0666}};
    for (const auto& f : files) {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(f.path).constData(), mode_t(f.mode)), 0);
    }

    QProcess p;
    p.setProcessEnvironment(scriptEnvironment(r, QStringLiteral("bin")));
    p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const auto& f : files)
        EXPECT_EQ(modeOf(f.path), 0600) << f.path.toStdString();
}

// As root, run.sh links the program onto the PATH only where no other user
// can replace it: the program and every folder above it belong to root and
// nobody else may write them (but a folder with the sticky bit). Otherwise
// it says why, names the program by its full path, and takes back a link
// it made before.
TEST(RunScript, LinksOnlyAProgramThatNoOtherUserCanReplace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "run.sh links only as root";
    const uid_t other = 65534;  // nobody
    const struct {
        const char* path;  // under the tree; "" is the tree's own folder
        int mode;          // -1: left as it is
        bool chownToOther;
        bool linked;
    } cases[] = {
        {"build/corvalenta", -1, false, true},
        {"build", 01777, false, true},
        {"build/corvalenta", -1, true, false},
        {"build", -1, true, false},
        {"", -1, true, false},
        {"build", 0777, false, false},
        {"build/corvalenta", 0775, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.chownToOther ? " given to another user" : "") + " mode " +
                     std::to_string(c.mode));
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"tree/scripts", "tree/build", "bin", "home", "pathbin"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        const QDir tree(r.filePath(QStringLiteral("tree")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), tree.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(tree.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(tree.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
        writeScript(tree.filePath(QStringLiteral("build/corvalenta")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "if [ \"$1\" = -q ]; then exit 0; fi\nexit 1\n");
        // A link left by an earlier run.
        ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("build/corvalenta")), r.filePath(QStringLiteral("pathbin/corvalenta"))));
        const QByteArray target = QFile::encodeName(c.path[0] ? tree.filePath(QString::fromLatin1(c.path)) : tree.path());
        if (c.chownToOther) {
            ASSERT_EQ(::chown(target.constData(), other, other), 0);
        }
        if (c.mode >= 0) {
            ASSERT_EQ(::chmod(target.constData(), mode_t(c.mode)), 0);
        }

        QProcess p;
        QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("pathbin"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {tree.filePath(QStringLiteral("scripts/run.sh"))});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QFileInfo(r.filePath(QStringLiteral("pathbin/corvalenta"))).isSymLink(), c.linked);
        const QString refused = QStringLiteral("The program is not linked onto the PATH as %1: ")
                                    .arg(r.filePath(QStringLiteral("pathbin/corvalenta")));
        if (c.linked) {
            EXPECT_FALSE(out.contains(refused)) << out.toStdString();
        } else {
            EXPECT_TRUE(out.contains(refused)) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("Start it as %1.").arg(tree.filePath(QStringLiteral("build/corvalenta")))))
                << out.toStdString();
        }
    }
}

// Run through a symbolic link that another user owns (in a folder of that
// user's), run.sh as root checks the program the link leads to and links
// exactly that path onto the PATH: the other user's later pointing the link
// elsewhere does not change which program root's `corvalenta` runs.
TEST(RunScript, LinksThePathItCheckedNotALinkAnotherUserCanRepoint)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "run.sh links only as root";
    const uid_t other = 65534;  // nobody
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char* d : {"tree/scripts", "tree/build", "theirs/build", "others", "bin", "home", "pathbin"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    const QDir tree(r.filePath(QStringLiteral("tree")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), tree.filePath(QStringLiteral("scripts/run.sh"))));
    writeScript(tree.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(tree.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
    writeScript(tree.filePath(QStringLiteral("build/corvalenta")), "echo checked\n");
    writeScript(r.filePath(QStringLiteral("theirs/build/corvalenta")), "echo theirs\n");
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "if [ \"$1\" = -q ]; then exit 0; fi\nexit 1\n");
    // The other user's folder, and in it that user's link to the program's tree.
    const QString others = r.filePath(QStringLiteral("others"));
    const QString link = others + QStringLiteral("/corvalenta");
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), other, other), 0);
    ASSERT_TRUE(QFile::link(tree.path(), link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), other, other), 0);

    QProcess p;
    p.setProcessEnvironment(scriptEnvironment(r, QStringLiteral("pathbin")));
    p.start(QStringLiteral("bash"), {link + QStringLiteral("/scripts/run.sh")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString onPath = r.filePath(QStringLiteral("pathbin/corvalenta"));
    ASSERT_TRUE(QFileInfo(onPath).isSymLink()) << p.readAllStandardOutput().toStdString();
    // The link's own text, as run.sh wrote it.
    char written[4096] = {};
    ASSERT_GT(::readlink(QFile::encodeName(onPath).constData(), written, sizeof written - 1), 0);
    EXPECT_EQ(QFile::decodeName(written),
              QFileInfo(tree.filePath(QStringLiteral("build/corvalenta"))).canonicalFilePath());

    // The other user points the link at a program of that user's own.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(r.filePath(QStringLiteral("theirs")), link));
    QProcess run;
    run.start(onPath, {});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed(), QStringLiteral("checked"));
}

// run.sh makes private only the SQLite database of the data source that
// the program opens, its path read as the driver reads it for the program
// run from build/, and SQLite's journals beside such a database; never a
// file that merely bears the Database value of a data source on another
// driver, never the program, never what SQLite would not take for a
// database.
TEST(RunScript, MakesPrivateOnlyTheSqliteDatabaseOfTheProgramsDataSource)
{
    const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\1');
    struct File {
        const char* path;  // under the tree; build/corvalenta is the program
        QByteArray content;
        bool folder;
        int before;
        int after;
    };
    const struct {
        const char* what;
        const char* from;  // the folder run.sh is run in, under the tree
        const char* setting;
        std::vector<std::pair<const char*, const char*>> sources;  // as unixODBC's files hold them; @R@ is the tree
        std::vector<std::pair<const char*, const char*>> drivers;
        std::vector<File> files;
    } cases[] = {
        {"a PostgreSQL data source named like the program, run from build/", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver = PostgreSQL Unicode\nServername = localhost\nPort = 5499\n"
                         "Database = corvalenta\nUsername = corvalenta\n"}},
         {{"PostgreSQL Unicode", "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n"}},
         {{"build/corvalenta", {}, false, 0755, 0755}, {"build/corvalenta-wal", "x", false, 0644, 0644}}},
        {"a relative SQLite path, taken from build/ and not from the folder run.sh is run in", "", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase=corvalenta.db\n"}},
         {},
         {{"build/corvalenta.db", sqlite, false, 0644, 0600},
          {"build/corvalenta.db-wal", "x", false, 0644, 0600},
          {"build/corvalenta.db-shm", "x", false, 0666, 0600},
          {"corvalenta.db", sqlite, false, 0644, 0644}}},
        {"an absolute SQLite path, a new empty database", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase = @R@/data/hospital.db\n"}},
         {},
         {{"data/hospital.db", {}, false, 0644, 0600}, {"data/hospital.db-journal", "x", false, 0666, 0600}}},
        {"an SQLite Database that names the program", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase=corvalenta\n"}},
         {},
         {{"build/corvalenta", {}, false, 0755, 0755}, {"build/corvalenta-journal", "x", false, 0644, 0644}}},
        {"an SQLite Database that is no SQLite file", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase=@R@/notes.txt\n"}},
         {},
         {{"notes.txt", "the ward's notes\n", false, 0644, 0644}, {"notes.txt-wal", "x", false, 0644, 0644}}},
        {"an SQLite Database that is a folder", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase=@R@/data\n"}},
         {},
         {{"data", {}, true, 0755, 0755}}},
        {"SQLite's driver named by its library's path", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=@R@/data/h.db\n"}},
         {},
         {{"data/h.db", sqlite, false, 0644, 0600}}},
        {"a driver registered under another name whose library is SQLite's", "build", "",
         {{"Corvalenta", "[Corvalenta]\nDriver=Embedded\nDatabase=@R@/data/h.db\n"}},
         {{"Embedded", "[Embedded]\nDriver = libsqlite3odbc.so\n"}},
         {{"data/h.db", sqlite, false, 0644, 0600}}},
        {"the data source that the settings name, not Corvalenta", "build", "DataSourceName=Hospital",
         {{"Corvalenta", "[Corvalenta]\nDriver=SQLite3\nDatabase=@R@/data/other.db\n"},
          {"Hospital", "[Hospital]\nDriver=PostgreSQL Unicode\nDatabase=corvalenta\n"}},
         {{"PostgreSQL Unicode", "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n"}},
         {{"data/other.db", sqlite, false, 0644, 0644}, {"build/corvalenta", {}, false, 0755, 0755}}},
        {"a connection string in the settings", "", "DataSourceName=Driver={SQLite3};Database=site.db;Timeout=5000",
         {},
         {},
         {{"build/site.db", sqlite, false, 0644, 0600}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"scripts", "build", "bin", "home/.config/corvalenta", "data", "odbc"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
        // The program says what it finds of its data source, from the data
        // sources and drivers of r/odbc.
        writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                    "[ \"${1:-}\" = --data-source ] && exec \"" PROGRAM "\" \"$@\"\nexit 0\n");
        writeScript(r.filePath(QStringLiteral("bin/odbcinst")),
                    "case \"$1 ${2:-}\" in\n"
                    "'-j ') echo \"USER DATA SOURCES..: $FAKE_ODBC/odbc.ini\" ;;\n"
                    "*) exit 1 ;;\nesac\n");
        const auto write = [&](const QString& path, const QByteArray& text, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
            QFile f(r.filePath(path));
            ASSERT_TRUE(f.open(mode));
            f.write(QByteArray(text).replace("@R@", QFile::encodeName(r.path())));
        };
        for (const auto& [name, text] : c.sources)
            write(QStringLiteral("odbc/odbc.ini"), text, QIODevice::Append);
        for (const auto& [name, text] : c.drivers)
            write(QStringLiteral("odbc/odbcinst.ini"), text, QIODevice::Append);
        write(QStringLiteral("home/.config/corvalenta/corvalenta.ini"), QByteArray("[General]\n") + c.setting + "\n");
        for (const File& f : c.files) {
            const QString path = r.filePath(QString::fromLatin1(f.path));
            if (f.folder) {
                ASSERT_TRUE(r.mkpath(path));
            } else if (f.path != std::string_view("build/corvalenta")) {
                write(QString::fromLatin1(f.path), f.content);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(f.before)), 0);
        }

        QProcess p;
        QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
        env.insert(QStringLiteral("FAKE_ODBC"), r.filePath(QStringLiteral("odbc")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(r.filePath(QString::fromLatin1(c.from)));
        p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh")), QStringLiteral("--check")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (const File& f : c.files)
            EXPECT_EQ(modeOf(r.filePath(QString::fromLatin1(f.path))), f.after) << f.path;
    }
}

// run.sh takes its data source from the program itself: where the program
// does not answer, or not whole, run.sh cannot tell which database is the
// program's, so it registers nothing and makes no database private (a
// readable one stays readable rather than another file being changed), says
// so, and goes on to what the program's own check says.
TEST(RunScript, WithoutTheProgramsWholeAnswerNothingIsRegisteredOrMadePrivate)
{
    const struct {
        const char* what;
        const char* answer;  // the program's --data-source
        bool registered;     // unixODBC knows Corvalenta, on a database others may read
    } cases[] = {
        {"the program fails", "echo 'corvalenta: error while loading shared libraries' >&2; exit 127", true},
        {"the program says nothing", "exit 0", false},
        {"the program's answer is cut short", "printf 'DataSourceName=Corvalenta\\nDataSource=Corvalenta\\nRegistered=no\\n'",
         false},
        {"the program answers something else", "echo 'The window opens.'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"scripts", "build", "bin", "home/.config/corvalenta", "data", "odbc"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                    QByteArray("if [ \"${1:-}\" = --data-source ]; then\n") + c.answer + "\nfi\nexit 0\n");
        // odbcinst knows what r/odbc/odbc.ini holds, and notes a registration.
        writeScript(r.filePath(QStringLiteral("bin/odbcinst")),
                    "case \"$1\" in\n"
                    "-q) [ -s \"$ODBCINI\" ] && exec cat \"$ODBCINI\"; exit 1 ;;\n"
                    "-i) echo \"$@\" >> \"$FAKE_LOG\" ;;\n"
                    "*) exit 1 ;;\nesac\n");
        const QString database = r.filePath(QStringLiteral("data/corvalenta.db"));
        const QString settings = r.filePath(QStringLiteral("home/.config/corvalenta/corvalenta.ini"));
        for (const QString& path : {database, settings}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        }
        if (c.registered) {
            QFile sources(r.filePath(QStringLiteral("odbc/odbc.ini")));
            ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
            sources.write("[Corvalenta]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(database) + "\n");
        }

        QProcess p;
        QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
        env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("registered")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh")), QStringLiteral("--check")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("run.sh could not learn the program's data source from %1 --data-source")
                                     .arg(r.filePath(QStringLiteral("build/corvalenta")))))
            << err.toStdString();
        EXPECT_EQ(modeOf(database), 0644);
        EXPECT_FALSE(QFileInfo::exists(r.filePath(QStringLiteral("registered"))));
        EXPECT_FALSE(QFileInfo::exists(r.filePath(QStringLiteral("home/.local/share/corvalenta"))));
        // What needs no word of the program's is still done.
        EXPECT_EQ(modeOf(settings), 0600);
    }
}

// What run.sh says is what the program's own check found, for each of the
// check's exit codes, on every road: without a display (run.sh's exit code
// follows: where no database answered, or only a standby did, nothing is
// said to "answer"), on a desktop's display and on a virtual screen, each
// before the window opens. What the check says while it waits (for a server
// that does not answer) reaches the terminal as it waits, and what it found
// follows run.sh's words: its verdict, or, where no database answered, all
// it said.
TEST(RunScript, SaysWhatTheCheckFoundOnEveryRoadBeforeAnyWindow)
{
    const struct {
        int check;  // the exit code of corvalenta --check
        int code;   // run.sh's, without a display
        const char* said;
        bool allLines;  // the check's every line follows, not only its verdict
    } cases[] = {
        {0, 0, "The database is ready: the program starts normally and prints every paper.", false},
        {1, 0, "The database answers, but is not ready to print every paper (corvalenta --check says all it finds):",
         false},
        {3, 1, "No database answered, so the program would read and write nothing. corvalenta --check says why:", true},
        {4, 1, "Only a standby answered, which only reads: nothing can be saved", false},
        {5, 0, "The database's first day is not finished: corvalenta --first-day finishes it", false},
        {6, 6, "Nothing can be saved: the database answers, but the program refuses every save there", false},
        {7, 1, "The start check ended with exit code 7, which this script does not know", true},
    };
    const bool xvfb = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
    const QString waiting = QStringLiteral("Waiting for the database server db1 (port 5432): no connection yet after 3 "
                                           "seconds. The program gives up after 15 seconds.");
    for (const char* road : {"none", "display", "virtual"}) {
        if (road == std::string_view("virtual") && !xvfb)
            continue;
        for (const auto& c : cases) {
            // A virtual screen takes seconds to start: the roads are alike but for it.
            if (road == std::string_view("virtual") && c.check != 1 && c.check != 3)
                continue;
            SCOPED_TRACE(std::string(road) + " " + std::to_string(c.check));
            QTemporaryDir root;
            const QDir r(root.path());
            makeRunTree(r, {"scripts", "build", "bin", "home/.config/corvalenta", "data", "odbc"});
            writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                        "case \"${1:-}\" in\n"
                        "--check) echo \"" + waiting.toUtf8() + "\" >&2\n"
                        "  echo 'The first line of the check.'\n"
                        "  echo 'The check says its verdict.'\n"
                        "  exit " + QByteArray::number(c.check) + " ;;\n"
                        "--data-source) exit 0 ;;\n"
                        "esac\necho 'The window opens.'\n");
            writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "exit 1\n");
            QProcess p;
            QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
            if (road != std::string_view("display"))
                env.remove(QStringLiteral("DISPLAY"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            QStringList args{r.filePath(QStringLiteral("scripts/run.sh"))};
            if (road == std::string_view("virtual"))
                args << QStringLiteral("--virtual-screen");
            p.start(QStringLiteral("bash"), args);
            p.closeWriteChannel();
            ASSERT_TRUE(p.waitForFinished(30000));
            const QString out = QString::fromLocal8Bit(p.readAll());
            const qsizetype said = out.indexOf(QString::fromLatin1(c.said));
            EXPECT_GE(said, 0) << out.toStdString();
            EXPECT_TRUE(out.contains(waiting)) << out.toStdString();
            EXPECT_EQ(out.contains(QStringLiteral("  The first line of the check.")), c.allLines) << out.toStdString();
            if (c.check != 0) {
                EXPECT_TRUE(out.contains(QStringLiteral("  The check says its verdict."))) << out.toStdString();
            }
            const qsizetype window = out.indexOf(QStringLiteral("The window opens."));
            if (road == std::string_view("virtual") && c.check == 3) {
                // A window that would only say so to nobody is not started.
                EXPECT_EQ(window, -1) << out.toStdString();
                EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
                EXPECT_TRUE(out.contains(QStringLiteral("No desktop display here, and no database answered: the "
                                                        "program does not start on a screen nobody sees.")))
                    << out.toStdString();
            } else if (road == std::string_view("none")) {
                EXPECT_EQ(p.exitCode(), c.code) << out.toStdString();
                EXPECT_EQ(window, -1) << out.toStdString();
            } else {
                EXPECT_GT(window, said) << out.toStdString();
            }
            if (c.check >= 3 && c.check <= 4) {
                EXPECT_FALSE(out.contains(QStringLiteral("answers, but"))) << out.toStdString();
            }
        }
    }
}

// A signal while the start check waits for a server that does not answer
// ends run.sh and the check then, not once the check gives up.
TEST(RunScript, ASignalWhileTheCheckWaitsEndsItAndTheCheck)
{
    QTemporaryDir root;
    const QDir r(root.path());
    makeRunTree(r, {"scripts", "build", "bin", "home/.config/corvalenta", "data", "odbc", "tmp"});
    const QString pidFile = r.filePath(QStringLiteral("check.pid"));
    writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                "case \"${1:-}\" in\n"
                "--check) echo 'Waiting for the database server: no connection yet after 3 seconds.' >&2\n"
                "  echo $$ > '" + pidFile.toUtf8() + "'\n"
                "  exec sleep 120 ;;\n"
                "--data-source) exit 0 ;;\n"
                "esac\necho 'The window opens.'\n");
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "exit 1\n");
    QProcess p;
    QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("TMPDIR"), r.filePath(QStringLiteral("tmp")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh"))});
    p.closeWriteChannel();
    QString out;
    for (int i = 0; i < 300 && !QFileInfo(pidFile).size(); ++i) {
        p.waitForReadyRead(100);
        out += QString::fromLocal8Bit(p.readAll());
    }
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << out.toStdString();
    const pid_t check = pid_t(f.readAll().trimmed().toInt());
    ASSERT_GT(check, 0);
    ::kill(pid_t(p.processId()), SIGTERM);
    // The check would wait 120 seconds more.
    ASSERT_TRUE(p.waitForFinished(20000)) << out.toStdString();
    out += QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 143) << out.toStdString();
    EXPECT_NE(::kill(check, 0), 0) << "the check still runs";
    EXPECT_TRUE(out.contains(QStringLiteral("no connection yet after 3 seconds"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("The window opens."))) << out.toStdString();
    // Nothing of the check's is left in the temporary folder.
    EXPECT_EQ(QDir(r.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// unixODBC reads a user's data sources from $ODBCINI, else from .odbc.ini
// in the account's home of the password file, whatever HOME says. With
// another HOME (su without "-", or a HOME set for one command), run.sh
// registers the data source in that file and names it, unixODBC finds it
// there, and so does the program; the database goes under HOME.
TEST(RunScript, RegistersTheDataSourceWhereUnixOdbcReadsIt)
{
    // The account's home is moved into the test's folder by a password file
    // of the test's own, mounted over /etc/passwd for run.sh alone.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a password file of its own is mounted as root";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char* d : {"scripts", "build", "account", "home", "pathbin"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
    writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("build/corvalenta")), "exec \"" PROGRAM "\" \"$@\"\n");
    const QString account = r.filePath(QStringLiteral("account"));
    const QString home = r.filePath(QStringLiteral("home"));
    {
        QFile system(QStringLiteral("/etc/passwd"));
        ASSERT_TRUE(system.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLocal8Bit(system.readAll()).split(QLatin1Char('\n'));
        for (QString& line : lines) {
            QStringList fields = line.split(QLatin1Char(':'));
            if (fields.size() == 7 && fields[2] == QString::number(::geteuid())) {
                fields[5] = account;
                line = fields.join(QLatin1Char(':'));
            }
        }
        QFile passwd(r.filePath(QStringLiteral("passwd")));
        ASSERT_TRUE(passwd.open(QIODevice::WriteOnly));
        passwd.write(lines.join(QLatin1Char('\n')).toLocal8Bit());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ODBCINI", "CORVALENTA_SETTINGS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "CORVALENTA_TEST_PG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("CORVALENTA_BIN_DIR"), r.filePath(QStringLiteral("pathbin")));
    const auto withTheAccountsHome = [&](const QStringList& command) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"),
                                                       QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                       QStringLiteral("mount --bind \"$0\" /etc/passwd && exec \"$@\""),
                                                       r.filePath(QStringLiteral("passwd"))} +
                                               command);
        p.waitForFinished(60000);
        return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAll())};
    };

    const auto [code, out] =
        withTheAccountsHome({QStringLiteral("bash"), r.filePath(QStringLiteral("scripts/run.sh")), QStringLiteral("--check")});
    const QString userFile = account + QStringLiteral("/.odbc.ini");
    const QString database = home + QStringLiteral("/.local/share/corvalenta/corvalenta.db");
    EXPECT_TRUE(out.contains(QStringLiteral("Registered the data source Corvalenta in %1 ").arg(userFile))) << out.toStdString();
    EXPECT_TRUE(out.contains(database)) << out.toStdString();
    QFile registered(userFile);
    ASSERT_TRUE(registered.open(QIODevice::ReadOnly)) << out.toStdString();
    const QString entries = QString::fromLocal8Bit(registered.readAll());
    EXPECT_TRUE(entries.contains(QStringLiteral("[Corvalenta]"))) << entries.toStdString();
    EXPECT_EQ(modeOf(userFile), 0600);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.odbc.ini")));
    EXPECT_EQ(modeOf(database), 0600);
    const auto [found, said] = withTheAccountsHome(
        {QStringLiteral("odbcinst"), QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-n"), QStringLiteral("Corvalenta")});
    EXPECT_EQ(found, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(database)) << said.toStdString();
    // The program opened it: an empty database.
    EXPECT_EQ(code, 2) << out.toStdString();
}

// run.sh's options, as a Debian command says them: --help prints the usage
// and exits 0, an option it does not take, or a second way to start, is
// named, with the usage, on standard error and exits 2; neither installs,
// builds or starts anything.
TEST(RunScript, SaysItsOptionsAndRefusesOthers)
{
    const struct {
        const char* option;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "Usage: scripts/run.sh [--check | --virtual-screen]", ""},
        {"-h", 0, "--virtual-screen  where there is no desktop display", ""},
        {"--chek", 2, "", "run.sh: unknown option: --chek\nUsage: scripts/run.sh"},
        {"--first-day", 2, "", "run.sh: unknown option: --first-day\nUsage: scripts/run.sh"},
        {"--check --virtual-screen", 2, "", "run.sh: one option only: --virtual-screen comes after another\nUsage:"},
        {"--check --check", 2, "", "run.sh: one option only: --check comes after another\nUsage:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"scripts", "build", "bin", "home"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        for (const char* step : {"scripts/install-deps.sh", "scripts/build.sh", "build/corvalenta", "bin/odbcinst"})
            writeScript(r.filePath(QString::fromLatin1(step)), "echo \"$0\" >> \"$FAKE_LOG\"\n");
        QProcess p;
        QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
        env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("ran")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), QStringList{r.filePath(QStringLiteral("scripts/run.sh"))} +
                                            QString::fromLatin1(c.option).split(QLatin1Char(' ')));
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.code) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QString::fromLatin1(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.err))) << err.toStdString();
        EXPECT_TRUE(c.code == 0 ? err.isEmpty() : out.isEmpty()) << out.toStdString() << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(r.filePath(QStringLiteral("ran"))));
    }
}

// Stopped by its process number, as a service manager or an administrator
// stops it, `run.sh --virtual-screen` ends whole: the program and the
// virtual screen stop, the screen's folder goes, and run.sh's exit code
// names the signal.
// xauth exits 0 where it cannot write the cookie (a full folder): the
// virtual screen is then not started at all, rather than started open to
// every local user, and run.sh says why.
TEST(RunScript, AVirtualScreenWithoutItsCookieIsNotStarted)
{
    QTemporaryDir root;
    const QDir r(root.path());
    makeRunTree(r, {"scripts", "build", "bin", "home", "tmp"});
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "if [ \"$1\" = -q ]; then exit 0; fi\nexit 1\n");
    writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                "case \"${1:-}\" in --check|--data-source) exit 0 ;; esac\necho 'The window opens.'\n");
    // As on a full folder: nothing written, exit 0, not a word.
    writeScript(r.filePath(QStringLiteral("bin/xauth")), "case \"$*\" in *nmerge*) cat >/dev/null ;; esac\nexit 0\n");
    writeScript(r.filePath(QStringLiteral("bin/Xvfb")), "echo started >\"$FAKE_LOG\"\nexit 1\n");
    QProcess p;
    QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("TMPDIR"), r.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("xvfb")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh")), QStringLiteral("--virtual-screen")});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("The virtual screen is not started: its key (an X authority cookie) could "
                                            "not be written")))
        << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(r.filePath(QStringLiteral("xvfb")))) << "Xvfb was started";
    EXPECT_FALSE(out.contains(QStringLiteral("The window opens."))) << out.toStdString();
    // The folder made for it goes with it.
    EXPECT_EQ(QDir(r.filePath(QStringLiteral("tmp"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(RunScript, VirtualScreenEndsWholeOnASignal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    const auto alive = [](pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; };
    const auto xvfbRunFolders = [] {
        return QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("xvfb-run.*")}, QDir::Dirs | QDir::Hidden);
    };
    // Ctrl-C on the terminal: SIGINT to run.sh's whole process group.
    const struct {
        const char* what;
        int sig;
        bool group;
    } cases[] = {{"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false}, {"Ctrl-C", SIGINT, true}};
    for (const auto& c : cases) {
        const int sig = c.sig;
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"scripts", "build", "bin", "home"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "if [ \"$1\" = -q ]; then exit 0; fi\nexit 1\n");
        // A ready database; the window stays open until it is closed.
        writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                    "case \"${1:-}\" in --check|--data-source) exit 0 ;; esac\n"
                    "echo \"${DISPLAY#:} $XAUTHORITY $$\" > \"$FAKE_LOG\"\n"
                    // Whether its screen was still there while it closed its
                    // windows, which takes the program a moment.
                    "trap 'sleep 0.5; if [ -S /tmp/.X11-unix/X${DISPLAY#:} ]; then echo up; else echo gone; fi >\"$FAKE_LOG.end\"; exit 0' TERM\n"
                    "echo \"The window opens.\"\n"
                    "sleep 600 & wait $!\n");
        const QStringList foldersBefore = xvfbRunFolders();

        QProcess p;
        QProcessEnvironment env = scriptEnvironment(r, QStringLiteral("bin"));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("window")));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A process group of its own, as a terminal gives a command.
        p.start(QStringLiteral("setsid"),
                {QStringLiteral("bash"), r.filePath(QStringLiteral("scripts/run.sh")), QStringLiteral("--virtual-screen")});
        QString out;
        while (!out.contains(QStringLiteral("The window opens.")) && p.waitForReadyRead(60000))
            out += QString::fromLocal8Bit(p.readAll());
        ASSERT_TRUE(out.contains(QStringLiteral("The window opens."))) << out.toStdString();
        QFile window(r.filePath(QStringLiteral("window")));
        ASSERT_TRUE(window.open(QIODevice::ReadOnly));
        const QStringList seen = QString::fromLocal8Bit(window.readAll()).trimmed().split(QLatin1Char(' '));
        ASSERT_EQ(seen.size(), 3) << seen.join(QLatin1Char(' ')).toStdString();
        // run.sh's children: the virtual screen and the program. Whatever of
        // them is left is not left to the next case, whatever fails.
        std::vector<pid_t> children;
        const std::unique_ptr<std::vector<pid_t>, void (*)(std::vector<pid_t>*)> leftovers(&children, [](std::vector<pid_t>* pids) {
            for (const pid_t pid : *pids)
                if (::kill(pid, 0) == 0)
                    ::kill(pid, SIGKILL);
        });
        children = tst::childrenOf(p.processId());
        const pid_t program = pid_t(seen[2].toInt());
        ASSERT_EQ(children.size(), 2u);
        ASSERT_NE(std::find(children.begin(), children.end(), program), children.end());
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(seen[0]);
        ASSERT_TRUE(QFileInfo::exists(socket));
        const QString screenFolder = QFileInfo(seen[1]).path();
        ASSERT_TRUE(QFileInfo(screenFolder).isDir());

        ASSERT_EQ(::kill(c.group ? -pid_t(p.processId()) : pid_t(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(60000));
        out += QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p.exitCode(), 128 + sig) << out.toStdString();
        for (const pid_t pid : children)
            EXPECT_FALSE(alive(pid)) << pid;
        EXPECT_FALSE(QFileInfo::exists(socket));
        EXPECT_FALSE(QFileInfo::exists(screenFolder)) << screenFolder.toStdString();
        EXPECT_EQ(xvfbRunFolders(), foldersBefore);
        // The program closed its windows on a screen that was still there.
        QFile end(r.filePath(QStringLiteral("window.end")));
        ASSERT_TRUE(end.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(end.readAll()).trimmed(), QStringLiteral("up"));
    }
}

// Debian's odbcinst.ini switches psqlODBC's communication log on, and each
// process that had a connection left a log file in /tmp that everyone could
// read. The program, run against PostgreSQL, leaves none.
TEST(ProgramOnPostgres, LeavesNoDriverLogInTmp)
{
    if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
        GTEST_SKIP() << "CORVALENTA_TEST_PG is not set";
    tst::FreshDatabase fresh(tst::Engine::PostgreSQL);
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("corvalenta.ini"));
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDataSourceName=" + fresh.connectionString().toUtf8() + "\n");
    }
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    // Logs of earlier processes that had the same number are not its own.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    p.start(QStringLiteral(PROGRAM), {QStringLiteral("--check")});
    ASSERT_TRUE(p.waitForStarted());
    const QString pid = QString::number(p.processId());
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_TRUE(said.contains(QStringLiteral("reaches a database on PostgreSQL."))) << said.toStdString();
    QStringList logs;
    for (const QFileInfo& log : QDir(QStringLiteral("/tmp")).entryInfoList({QStringLiteral("psqlodbc_*.log")}, QDir::Files)) {
        if (log.lastModified() < started)
            continue;
        const QString name = log.fileName();
        const QString stem = name.chopped(4);
        if (stem.endsWith(pid) && !stem.at(stem.size() - pid.size() - 1).isDigit())
            logs << name;
    }
    EXPECT_EQ(logs, QStringList());
}

TEST_F(NewMachine, CheckThenFirstDayThenAReceiptWithTheHospitalsHeading)
{
    Run first = check();
    EXPECT_EQ(first.code, 2) << first.out.toStdString();  // an empty database
    EXPECT_TRUE(first.out.contains(QStringLiteral("Registered the data source Corvalenta"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("The data source Corvalenta reaches a database on SQLite."))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Not ready: the start-up offers \"Initialise Database\"."))) << first.out.toStdString();
    // run.sh builds the program alone; the tests are test.sh's.
    EXPECT_TRUE(first.out.contains(QStringLiteral("built: corvalenta\n"))) << first.out.toStdString();

    const Run ready = run(QDir(root_.path()).filePath(QStringLiteral("build/corvalenta")), {QStringLiteral("--first-day")},
                          "Su#pass1\nSu#pass1\n\nMaster#9\nMaster#9\nCITY GENERAL HOSPITAL\n12 Main Road\nChennai 600040\n"
                          "care@citygeneral.example\n");
    ASSERT_EQ(ready.code, 0) << ready.out.toStdString();

    const Run again = check();
    EXPECT_EQ(again.code, 0) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("Registered the data source")));  // registered once
    EXPECT_TRUE(again.out.contains(QStringLiteral("Ready: the program starts normally and prints every paper.")));

    // A clerk's first receipt, through the data source by its name and the
    // program's own printing entry.
    const QByteArray odbcIni = qgetenv("ODBCINI");
    const QByteArray settings = qgetenv("CORVALENTA_SETTINGS");
    qputenv("ODBCINI", QFile::encodeName(home_ + QStringLiteral("/.odbc.ini")));
    qputenv("CORVALENTA_SETTINGS", QFile::encodeName(home_ + QStringLiteral("/.config/corvalenta/corvalenta.ini")));
    QTemporaryDir out;
    reports::setOutputFolder(out.path());
    ui::script::begin();
    db::D().configure();
    int receipt = 0;
    {
        registration::OPVisit v;
        v.patient = 0;
        v.name = QStringLiteral("ASHA MENON");
        v.company = QStringLiteral("GENERAL");
        v.ward = QStringLiteral("OP");
        v.doctor = QStringLiteral("Dr Ravi Kumar");
        v.department = QStringLiteral("Medicine");
        v.regFee = ledger::Cents::of(50);
        v.consult = ledger::Cents::of(200);
        v.userId = QStringLiteral("clerk1");
        db::OpenScope r(db::D().R());
        receipt = registration::saveOPVisit(*r, v, Clock::now()).receiptNo;
    }
    reports::printDocument(QStringLiteral("OP Receipt"), rt::reportKeyText(receipt));
    ui::forms().unloadAll();
    QApplication::processEvents();
    QFile printed(reports::outputFilePath());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(printed.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QString(29, QLatin1Char(' ')) + QStringLiteral("CITY GENERAL HOSPITAL"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("OUT-PATIENT RECEIPT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(receipt))) << text.toStdString();
    ui::script::end();
    reports::setOutputFolder({});
    db::D().R().disconnect();
    db::D().C().disconnect();
    qputenv("ODBCINI", odbcIni);
    qputenv("CORVALENTA_SETTINGS", settings);
}

// A database copied in before the data source was registered, and left
// readable by others: run.sh registers the data source on it, and then
// learns from the program that this is its database, and makes it private.
TEST_F(NewMachine, ADatabaseCopiedInIsMadePrivateOnceItsSourceIsRegistered)
{
    const QString data = home_ + QStringLiteral("/.local/share/corvalenta");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString database = data + QStringLiteral("/corvalenta.db");
    {
        QFile copied(database);
        ASSERT_TRUE(copied.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);

    const Run first = check();
    EXPECT_EQ(first.code, 2) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Registered the data source Corvalenta"))) << first.out.toStdString();
    EXPECT_EQ(modeOf(database), 0600);
}

// A careful newcomer checks first: the data source is registered then, and
// the run that follows still offers the first day, because the database is
// empty, not because the data source is new. Answered "n", the offer comes
// again at the next run.
TEST_F(NewMachine, TheFirstDayIsOfferedWhileTheDatabaseIsEmpty)
{
    ASSERT_EQ(check().code, 2);
    const QString offer = QStringLiteral("The database is empty. Make it ready now");

    const Run declined = inTerminal({{offer, "n"}});
    EXPECT_EQ(declined.code, 0) << declined.out.toStdString();
    // run.sh linked the program onto the PATH, and names it so.
    EXPECT_TRUE(declined.out.contains(QStringLiteral("Later: corvalenta --first-day"))) << declined.out.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(root_.path()).filePath(QStringLiteral("pathbin/corvalenta"))).isSymLink());
    EXPECT_TRUE(declined.out.contains(QStringLiteral("The window opens."))) << declined.out.toStdString();

    std::vector<std::pair<QString, QString>> accepted = {{offer, ""}};
    accepted.insert(accepted.end(), FirstDayAnswers.begin(), FirstDayAnswers.end());
    const Run made = inTerminal(accepted);
    EXPECT_EQ(made.code, 0) << made.out.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("su holds every right"))) << made.out.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("The window opens."))) << made.out.toStdString();

    const Run later = check();
    EXPECT_EQ(later.code, 0) << later.out.toStdString();
    // A database that holds its tables is not offered again.
    const Run plain = run(QStringLiteral("bash"), {runScript()});
    EXPECT_FALSE(plain.out.contains(offer)) << plain.out.toStdString();
}

// Without a display and without a terminal to answer in, an empty
// database is not shown on a virtual screen that nobody sees: run.sh says
// what to do instead.
TEST_F(NewMachine, WithoutADisplayAnEmptyDatabaseIsNotStartedUnseen)
{
    env_.remove(QStringLiteral("DISPLAY"));
    env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Run r = run(QStringLiteral("bash"), {runScript()});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("The window opens."))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("No desktop display here, and the database is empty"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("corvalenta --first-day, then run this again."))) << r.out.toStdString();
}

// Without a display, a database made ready is not shown on a virtual
// screen that nobody sees either: run.sh says that the database is ready
// and how to start the program on a desktop; only its option asks for the
// virtual screen.
TEST_F(NewMachine, WithoutADisplayNoWindowStartsUnseenUnlessAskedFor)
{
    ASSERT_EQ(check().code, 2);  // the data source registered, the database empty
    const Run ready = run(QDir(root_.path()).filePath(QStringLiteral("build/corvalenta")), {QStringLiteral("--first-day")},
                          "Su#pass1\nSu#pass1\n\nMaster#9\nMaster#9\nCITY GENERAL HOSPITAL\n12 Main Road\nChennai 600040\n"
                          "care@citygeneral.example\n");
    ASSERT_EQ(ready.code, 0) << ready.out.toStdString();
    env_.remove(QStringLiteral("DISPLAY"));
    env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Run plain = run(QStringLiteral("bash"), {runScript()});
    EXPECT_EQ(plain.code, 0) << plain.out.toStdString();
    EXPECT_FALSE(plain.out.contains(QStringLiteral("The window opens."))) << plain.out.toStdString();
    for (const QString& said : {QStringLiteral("The database is ready: the program starts normally and prints every paper."),
                                QStringLiteral("No desktop display here, so the window is not started. Start it on a "
                                               "desktop of this machine (corvalenta)"),
                                QStringLiteral("ssh -X root@"),
                                QStringLiteral("scripts/run.sh --virtual-screen")})
        EXPECT_TRUE(plain.out.contains(said)) << said.toStdString() << "\n" << plain.out.toStdString();
    const Run asked = run(QStringLiteral("bash"), {runScript(), QStringLiteral("--virtual-screen")});
    EXPECT_EQ(asked.code, 0) << asked.out.toStdString();
    EXPECT_TRUE(asked.out.contains(QStringLiteral("starting the program on a virtual screen (Xvfb), as asked")))
        << asked.out.toStdString();
    EXPECT_TRUE(asked.out.contains(QStringLiteral("The window opens."))) << asked.out.toStdString();
}

}  // namespace
