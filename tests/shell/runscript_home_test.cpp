// The run command where HOME cannot be written, and the runtime folder it
// gives the window: what run.sh cannot make it says in words, with what to
// do, and it never calls the user's own files another's; a window started
// where no session set XDG_RUNTIME_DIR gets a private one of run.sh's own,
// gone when the program ends.
#include "runscript_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tst::writeScript;

void writeFile(const QString& path, const QByteArray& text, int mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A copy of run.sh whose install and build are done, in the folder `r`: its
// home r/home, the data sources of r/odbc, the program a stand-in that asks
// the real one only what it finds of its data source.
class RunScriptHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir r(root_.path());
        for (const char* d : {"scripts", "build", "bin", "home", "odbc"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
        // The window notes the runtime folder it was given, as it finds it.
        writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                    "case \"${1:-}\" in --data-source) exec \"" PROGRAM "\" \"$@\" ;; --check) exit 0 ;; esac\n"
                    "echo \"runtime ${XDG_RUNTIME_DIR:-none} $(stat -c '%a %u' \"$XDG_RUNTIME_DIR\")\"\n");
        writeScript(r.filePath(QStringLiteral("bin/odbcinst")), "exit 1\n");
        home_ = r.filePath(QStringLiteral("home"));
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"CORVALENTA_SETTINGS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY",
                                 "XDG_RUNTIME_DIR", "CORVALENTA_TEST_PG"})
            env_.remove(QString::fromLatin1(name));
        env_.insert(QStringLiteral("HOME"), home_);
        env_.insert(QStringLiteral("ODBCINI"), r.filePath(QStringLiteral("odbc/odbc.ini")));
        env_.insert(QStringLiteral("ODBCSYSINI"), r.filePath(QStringLiteral("odbc")));
        env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        env_.insert(QStringLiteral("PATH"), r.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env_.value(QStringLiteral("PATH")));
        env_.insert(QStringLiteral("CORVALENTA_BIN_DIR"), r.filePath(QStringLiteral("bin")));
    }

    struct Run {
        int code = -1;
        QString out, err;
    };
    // run.sh with `args`; with `readOnly`, that folder (HOME, say) mounted
    // read-only for it alone.
    Run run(const QStringList& args, const QString& readOnly = {})
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        const QString script = QDir(root_.path()).filePath(QStringLiteral("scripts/run.sh"));
        if (!readOnly.isEmpty()) {
            p.start(QStringLiteral("unshare"),
                    QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                                readOnly, QStringLiteral("bash"), script} +
                        args);
        } else {
            p.start(QStringLiteral("bash"), QStringList{script} + args);
        }
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QTemporaryDir root_;
    QString home_;
    QProcessEnvironment env_;
};

// On a HOME that cannot be written, what run.sh would make there it names,
// with the reason and what to do, and stops; a file of the user's own that
// is private already is left as it is, and one that is not is said to lie
// where it cannot be changed, never to be another user's.
TEST_F(RunScriptHome, OnAReadOnlyHomeItSaysInWordsWhatItNeedsAndWhatToDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only HOME is mounted as root";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const QString settings = home_ + QStringLiteral("/.config/corvalenta/corvalenta.ini");
    const QString database = home_ + QStringLiteral("/.local/share/corvalenta/corvalenta.db");
    const QString sources = QDir(root_.path()).filePath(QStringLiteral("odbc/odbc.ini"));
    const struct {
        const char* what;
        int settingsMode;  // 0: no settings file
        bool registered;   // the data source Corvalenta on `database`, made
        int code;
        QStringList said;  // on standard error
    } cases[] = {
        {"nothing made yet", 0, false, 1,
         {QStringLiteral("run.sh cannot make the folder of the settings file %1: Read-only file system.")
              .arg(home_ + QStringLiteral("/.config/corvalenta")),
          QStringLiteral("CORVALENTA_SETTINGS=FILE")}},
        {"the settings file there, no data source", 0600, false, 1,
         {QStringLiteral("run.sh cannot make the database's folder %1: Read-only file system.")
              .arg(home_ + QStringLiteral("/.local/share/corvalenta")),
          QStringLiteral("XDG_DATA_HOME=FOLDER")}},
        {"set up, every file private", 0600, true, 0, {}},
        {"set up, the settings file readable by others", 0644, true, 0,
         {QStringLiteral("Could not make %1 readable by its owner only: Read-only file system.").arg(settings),
          QStringLiteral("chmod 600 %1").arg(settings)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home_));
        QFile::remove(sources);
        if (c.settingsMode) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
            writeFile(settings, "[General]\n", c.settingsMode);
        }
        if (c.registered) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(database).path()));
            writeFile(database, {}, 0600);
            writeFile(sources, "[Corvalenta]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(database) + "\n", 0600);
        }
        const Run r = run({QStringLiteral("--check")}, home_);
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        for (const QString& s : c.said)
            EXPECT_TRUE(r.err.contains(s)) << s.toStdString() << "\n" << r.err.toStdString();
        if (c.said.isEmpty()) {
            EXPECT_EQ(r.err, QString());
        }
        EXPECT_FALSE(r.err.contains(QStringLiteral("it is not yours"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("mkdir: "))) << r.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(settings), c.settingsMode != 0);
    }
}

// A place under HOME refused for another reason than a read-only file
// system (here a file where its folder belongs) is not called a read-only
// HOME: what is wrong is the place itself.
TEST_F(RunScriptHome, APlainRefusalUnderHomeIsNotCalledAReadOnlyHome)
{
    writeFile(home_ + QStringLiteral("/.config"), {}, 0600);
    const Run r = run({QStringLiteral("--check")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("run.sh cannot make the folder of the settings file %1: Not a directory.")
                                   .arg(home_ + QStringLiteral("/.config/corvalenta"))))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("read-only HOME"))) << r.err.toStdString();
}

// The data source's entry goes through a temporary file: where the folder
// of temporary files takes none (full, or read-only), run.sh says so and
// what to do there, and calls nothing a read-only HOME.
TEST_F(RunScriptHome, ATemporaryFolderThatTakesNoFileIsNotCalledAReadOnlyHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only folder is mounted as root";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const QString tmp = QDir(root_.path()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    env_.insert(QStringLiteral("TMPDIR"), tmp);
    const Run r = run({QStringLiteral("--check")}, tmp);
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("run.sh cannot make the data source's temporary file %1: Read-only file "
                                              "system.")
                                   .arg(tmp)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("TMPDIR=FOLDER"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("HOME"))) << r.err.toStdString();
}

// Where no session set XDG_RUNTIME_DIR (su, a machine without logind), Qt
// would say so on the terminal at the window's start: run.sh gives the
// program a private folder of this run's own, and removes it when the
// program has ended. A private folder the session gave is used as it is.
TEST_F(RunScriptHome, TheWindowGetsAPrivateRuntimeFolderWhereTheSessionGaveNone)
{
    const QString settings = home_ + QStringLiteral("/.config/corvalenta/corvalenta.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    writeFile(settings, "[General]\n", 0600);
    const QString database = home_ + QStringLiteral("/data.db");
    writeFile(database, {}, 0600);
    writeFile(QDir(root_.path()).filePath(QStringLiteral("odbc/odbc.ini")),
              "[Corvalenta]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(database) + "\n", 0600);

    const Run none = run({});
    ASSERT_EQ(none.code, 0) << none.out.toStdString() << none.err.toStdString();
    // The window's own line.
    const qsizetype at = none.out.indexOf(QStringLiteral("\nruntime "));
    ASSERT_GE(at, 0) << none.out.toStdString();
    const QStringList given = none.out.mid(at + 1).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    ASSERT_EQ(given.size(), 4) << none.out.toStdString();
    EXPECT_TRUE(given[1].startsWith(QStringLiteral("/"))) << given[1].toStdString();
    EXPECT_EQ(given[2], QStringLiteral("700"));
    EXPECT_EQ(given[3], QString::number(::geteuid()));
    EXPECT_TRUE(none.out.contains(QStringLiteral("this run's is %1, removed when the program ends").arg(given[1])))
        << none.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(given[1])) << given[1].toStdString();

    QTemporaryDir session;
    ASSERT_EQ(::chmod(QFile::encodeName(session.path()).constData(), 0700), 0);
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    const Run own = run({});
    ASSERT_EQ(own.code, 0) << own.err.toStdString();
    EXPECT_TRUE(own.out.contains(QStringLiteral("runtime %1 700").arg(session.path()))) << own.out.toStdString();
    EXPECT_FALSE(own.out.contains(QStringLiteral("No private runtime folder"))) << own.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(session.path()));
}

}  // namespace
