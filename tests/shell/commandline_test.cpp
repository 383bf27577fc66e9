// The program's command line, as an administrator types it on a terminal
// where no display is (over SSH, say): --help and a mistyped option answer
// without a window, and every option that the usage text names is one the
// program runs.
#include "support/othersgroup.h"

#include "common/settings.h"
#include "schema/statements.h"
#include "shell/commandline.h"
#include "shell/startcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Ran {
    int code = -1;
    QString out, err;
};

// The built program run with `arguments` and nothing on its standard input,
// with no display of any kind, on the installation whose settings file is
// `settings`; `more` adds to its environment, and `folder` is where it runs.
// A program that has not ended after `seconds` is stopped, and ran as none.
Ran runProgram(const QStringList& arguments, const QString& settings, const QProcessEnvironment& more = {},
               const QString& folder = {}, const QByteArray& typed = {}, int seconds = 120)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(display));
    env.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings);
    env.insert(more);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    if (typed.isEmpty())
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(PROGRAM), arguments);
    if (!typed.isEmpty()) {
        p.write(typed);
        p.closeWriteChannel();
    }
    Ran r;
    if (!p.waitForFinished(seconds * 1000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

class ProgramCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The installation: a SQLite file that no run has made yet, so
        // that each command finds an empty database.
        settings_ = dir_.filePath(QStringLiteral("corvalenta.ini"));
        const QByteArray before = qgetenv("CORVALENTA_SETTINGS");
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(settings_));
        InstallSettings::setValue(QStringLiteral("DataSourceName"),
                                  QStringLiteral("Driver=SQLite3;Database=%1;").arg(database()));
        qputenv("CORVALENTA_SETTINGS", before);
    }
    QString database() const { return dir_.filePath(QStringLiteral("empty.db")); }
    // Each command on an empty file, as run.sh makes a new database.
    Ran run(const QStringList& arguments)
    {
        QFile f(database());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.close();
        return runProgram(arguments, settings_);
    }

    QTemporaryDir dir_;
    QString settings_;
};

// --help and --version answer at once; what the program does not take is
// refused with the usage text, and nothing else starts. A command takes
// nothing after it, not even --help.
TEST_F(ProgramCommandLine, WhatItDoesNotTakeIsRefusedWithTheUsageAndNoWindow)
{
    const QString usage = shell::usageText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^corvalenta \\d+\\.\\d+\\.\\d+ \\(database schema version %1\\)\n$")
                                       .arg(schema::SchemaVersion))
                    .match(shell::programVersionText())
                    .hasMatch())
        << shell::programVersionText().toStdString();
    const struct {
        QStringList arguments;
        int code;
        QString out;
        QString err;
    } cases[] = {
        {{"--help"}, 0, usage, {}},
        {{"-h"}, 0, usage, {}},
        {{"--check", "--help"}, 2, {},
         QStringLiteral("corvalenta: --check takes no other argument: --help\n\n") + usage},
        {{"--first-day", "--version"}, 2, {},
         QStringLiteral("corvalenta: --first-day takes no other argument: --version\n\n") + usage},
        {{"-platform", "offscreen", "--help"}, 0, usage, {}},
        {{"--version"}, 0, shell::programVersionText(), {}},
        {{"--nonsense"}, 2, {}, QStringLiteral("corvalenta: unknown option --nonsense\n\n") + usage},
        {{"-x"}, 2, {}, QStringLiteral("corvalenta: unknown option -x\n\n") + usage},
        {{"--check", "now"}, 2, {}, QStringLiteral("corvalenta: --check takes no other argument: now\n\n") + usage},
        {{"--check", "--first-day"}, 2, {},
         QStringLiteral("corvalenta: --check takes no other argument: --first-day\n\n") + usage},
        {{"-platform", "offscreen", "--su-password"}, 2, {},
         QStringLiteral("corvalenta: --su-password takes no other argument: -platform\n\n") + usage},
        {{"report.txt"}, 2, {}, QStringLiteral("corvalenta: unexpected argument report.txt\n\n") + usage},
        {{"-platform"}, 2, {}, QStringLiteral("corvalenta: -platform needs a value: -platform NAME\n\n") + usage},
        {{"-display", ":0", "--gaurd-sql"}, 2, {}, QStringLiteral("corvalenta: unknown option --gaurd-sql\n\n") + usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QFile::remove(database());
        const Ran r = runProgram(c.arguments, settings_);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(QFile::exists(database())) << "the program went to its database";
    }
}

// Each command of the usage text runs on its own, on the terminal, where no
// display is: on an empty database each says so (or, --guard-sql, that the
// database is no PostgreSQL one: a refusal, on standard error, since what
// reads its standard output runs it).
TEST_F(ProgramCommandLine, EveryCommandOfTheUsageRunsWithoutADisplay)
{
    const QString empty = shell::emptyDatabaseAdvice().section(QLatin1Char(':'), 0, 0);
    const struct {
        const char* option;
        int code;
        QString says;
        bool refused = false;  // said on standard error, and nothing on standard output
    } cases[] = {
        {"--check", shell::EmptyDatabaseExit, empty},
        {"--first-day", 1, QStringLiteral("No answer: the input ended. Nothing was changed.")},
        {"--su-password", 1, empty},
        {"--master-password", 1, empty},
        {"--guard-sql", 1, QStringLiteral("is no PostgreSQL database"), true},
        {"--data-source", 0, QStringLiteral("SQLiteDatabase=") + database()},
    };
    QStringList commands;
    for (const shell::ProgramOption& o : shell::programOptions())
        if (o.command != shell::Command::Window && o.command != shell::Command::Help &&
            o.command != shell::Command::Version)
            commands << QLatin1String(o.name);
    QStringList tested;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        tested << QLatin1String(c.option);
        const Ran r = run({QLatin1String(c.option)});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE((c.refused ? r.err : r.out).contains(c.says)) << r.out.toStdString() << r.err.toStdString();
        if (c.refused) {
            EXPECT_EQ(r.out, QString());
        }
        EXPECT_FALSE(r.err.contains(QLatin1String("platform plugin"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("corvalenta:"))) << r.err.toStdString();
    }
    EXPECT_EQ(tested, commands) << "a command of the usage text is not tried here";
    // And each option of the usage is read as the program reads it.
    const QString usage = shell::usageText();
    for (const shell::ProgramOption& o : shell::programOptions()) {
        SCOPED_TRACE(o.name);
        const QStringList lines = usage.split(QLatin1Char('\n')).filter(QLatin1String(o.does));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].simplified().startsWith(QLatin1String(o.shortName ? o.shortName : o.name)))
            << lines[0].toStdString();
        QStringList typed{QLatin1String(o.name)};
        if (o.value)
            typed << QStringLiteral("x");
        const shell::CommandLine line = shell::readCommandLine(typed);
        EXPECT_EQ(line.refusal, QString());
        EXPECT_EQ(line.command, o.command);
    }
}

// A database file that is not there is a path written wrong or a disk not
// mounted: every command names it and its folder and makes nothing, and
// --first-day makes it only when asked, private to its owner from the
// start.
TEST_F(ProgramCommandLine, AMissingDatabaseFileIsNamedAndMadeOnlyWhenAsked)
{
    const QString missing = QStringLiteral("The database file %1, which the data source of the setting DataSourceName "
                                           "names, is missing: there is no such file in the folder %2.")
                                .arg(database(), dir_.path());
    const struct {
        const char* option;
        QByteArray typed;  // on the standard input
        int code;
        QString says;
        bool made;
    } cases[] = {
        {"--check", "", shell::NoDatabaseExit, missing, false},
        {"--su-password", "", 1, missing, false},
        {"--master-password", "", 1, missing, false},
        {"--first-day", "n\n", 1, missing + QStringLiteral(" The program makes no new database"), false},
        {"--first-day", "\n", 1, QStringLiteral("Make a new, empty database file %1? [y/N]").arg(database()), false},
        {"--first-day", "y\n", 1, QStringLiteral("No answer: the input ended."), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.typed.toStdString());
        QFile::remove(database());
        const Ran r = runProgram({QLatin1String(c.option)}, settings_, {}, {}, c.typed);
        const QString said = r.out + r.err;
        EXPECT_EQ(r.code, c.code) << said.toStdString();
        EXPECT_TRUE(said.simplified().contains(c.says.simplified())) << said.toStdString();
        EXPECT_EQ(QFile::exists(database()), c.made);
        if (c.made) {
            EXPECT_EQ(QFile::permissions(database()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                        QFileDevice::ReadOther | QFileDevice::WriteOther),
                      QFileDevice::Permissions());
        }
    }
    // A folder that is not there either is named as such, and not made.
    QTemporaryDir other;
    const QString deeper = other.filePath(QStringLiteral("unmounted/corvalenta.db"));
    const QString settings = other.filePath(QStringLiteral("corvalenta.ini"));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[General]\nDataSourceName=\"Driver=SQLite3;Database=%1;\"\n").arg(deeper).toUtf8());
    f.close();
    const Ran r = runProgram({QStringLiteral("--check")}, settings);
    EXPECT_EQ(r.code, shell::NoDatabaseExit);
    EXPECT_TRUE((r.out + r.err).simplified().contains(
        QStringLiteral("its folder %1 does not exist either").arg(other.filePath(QStringLiteral("unmounted")))))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("unmounted"))));
}

// `corvalenta --guard-sql | psql` on a server that does not answer: psql
// gets nothing to run, and the refusal reaches the terminal on standard
// error with an exit code that says it failed.
TEST_F(ProgramCommandLine, GuardSqlOnAnUnreachableServerGivesItsReaderNothing)
{
    QFile f(settings_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[General]\nDataSourceName=\"Driver=PostgreSQL Unicode;Servername=%1;Port=5432;"
                           "Username=postgres;Database=postgres;\"\n")
                .arg(dir_.filePath(QStringLiteral("no-server")))
                .toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const Ran r = runProgram({QStringLiteral("--guard-sql")}, settings_);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains(shell::startwords::NotConnected)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not running"))) << r.err.toStdString();
}

// The window, typed where no display is (over SSH without X forwarding, or
// with a display that has gone): the program says so in its own words and
// where the window can start instead, and ends with exit code 1, not with
// Qt's abort and its advice to reinstall.
TEST_F(ProgramCommandLine, TheWindowWithoutADisplaySaysSo)
{
    const struct {
        const char* display;  // null: none set
        QString says;
    } cases[] = {
        {nullptr, QStringLiteral("no display is named here (DISPLAY and WAYLAND_DISPLAY are not set)")},
        {":7391", QStringLiteral("the display :7391 does not answer")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "none");
        QFile::remove(database());
        QProcessEnvironment more;
        if (c.display)
            more.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        const Ran r = runProgram({}, settings_, more);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("corvalenta: the window needs a desktop display, and ") + c.says))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("run.sh --virtual-screen"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Reinstalling"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(database())) << "the program went to its database";
    }
}

// The check's exit codes, as the program's --help and run.sh's --help give
// them: the same codes, each with what it means, and those the check
// gives besides 0, 1 and 2 among them.
TEST(HelpTexts, BothGiveEveryExitCodeOfTheCheck)
{
    const auto help = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        // As a person reads it: the lines' breaks are blanks.
        return QString::fromLocal8Bit(p.readAllStandardOutput()).simplified();
    };
    const QString program = help(QStringLiteral(PROGRAM), {QStringLiteral("--help")});
    const QString script = help(QStringLiteral("bash"), {QStringLiteral(RUN_SCRIPT), QStringLiteral("--help")});
    const struct {
        int code;
        const char* means;
    } codes[] = {
        {shell::NoDatabaseExit, "when no database answers"},
        {shell::StandbyOnlyExit, "when only a standby does"},
        {shell::FirstDayUnfinishedExit, "when the database's first day is not finished"},
        {shell::NoSavesExit, "when no save can be made"},
    };
    for (const auto& c : codes) {
        const QString said = QStringLiteral("%1 %2").arg(c.code).arg(QLatin1String(c.means));
        EXPECT_TRUE(program.contains(said)) << said.toStdString() << "\n" << program.toStdString();
        EXPECT_TRUE(script.contains(said)) << said.toStdString() << "\n" << script.toStdString();
    }
    EXPECT_TRUE(program.contains(QStringLiteral("2 when the command line is refused or --check finds an empty database")))
        << program.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("2 when the database is empty"))) << script.toStdString();
}

// A connection that fails names, besides the settings file, the odbc.ini in
// which unixODBC keeps the data source: where its server, port and
// password are to be put right; or, for a name unixODBC does not know,
// where it looked.
TEST(FailedConnection, NamesTheFileOfTheDataSource)
{
    QTemporaryDir dir;
    const QDir t(dir.path());
    ASSERT_TRUE(t.mkpath(QStringLiteral("system")));
    const auto write = [&](const QString& name, const QString& text) {
        QFile f(t.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // Twice is a data source appended where it stood already: unixODBC
    // reads the first alone, and which is meant is not known.
    write(QStringLiteral("odbc.ini"), QStringLiteral("[Hospital]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=5432\n"
                                                     "Database=corvalenta\n\n[Twice]\nDriver=SQLite3\nDatabase=%2\n\n"
                                                     "[Twice]\nDriver=PostgreSQL Unicode\nServername=%1\n")
                                          .arg(t.filePath(QStringLiteral("no-server")), t.filePath(QStringLiteral("x.db"))));
    write(QStringLiteral("system/odbc.ini"), QString());
    write(QStringLiteral("system/odbcinst.ini"), QStringLiteral("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n"));
    QProcessEnvironment more;
    more.insert(QStringLiteral("HOME"), t.path());
    more.insert(QStringLiteral("ODBCINI"), t.filePath(QStringLiteral("odbc.ini")));
    more.insert(QStringLiteral("ODBCSYSINI"), t.filePath(QStringLiteral("system")));
    const struct {
        const char* dataSource;
        QString says;
    } cases[] = {
        {"Hospital", QStringLiteral("The data source Hospital is registered in %1, which holds its database, server, "
                                    "port, user and password.")
                         .arg(t.filePath(QStringLiteral("odbc.ini")))},
        {"Nowhere", QStringLiteral("unixODBC knows no data source Nowhere: it looks for one in %1 and in %2.")
                        .arg(t.filePath(QStringLiteral("odbc.ini")), t.filePath(QStringLiteral("system/odbc.ini")))},
        {"Twice", QStringLiteral("The data source Twice is registered 2 times in %1 (lines 7 and 11): unixODBC reads "
                                 "only the first, and nothing of the other")
                      .arg(t.filePath(QStringLiteral("odbc.ini")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSource);
        const QString settings = t.filePath(QStringLiteral("corvalenta.ini"));
        write(QStringLiteral("corvalenta.ini"),
              QStringLiteral("[General]\nDataSourceName=%1\n").arg(QLatin1String(c.dataSource)));
        const Ran r = runProgram({QStringLiteral("--check")}, settings, more);
        EXPECT_EQ(r.code, shell::NoDatabaseExit) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("The settings file is %1.").arg(settings))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(c.says)) << r.out.toStdString();
    }
}

// A user with no data source of his own (root's run.sh made root's): the
// check says how to make one, and unixODBC's empty file of this user's data
// sources, made as it looked, is not left behind.
TEST(FailedConnection, AUserWithoutADataSourceIsToldHowToMakeOne)
{
    QTemporaryDir dir;
    const QDir t(dir.path());
    const QString settings = t.filePath(QStringLiteral("corvalenta.ini"));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nDataSourceName=Corvalenta\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString userFile = t.filePath(QStringLiteral("odbc.ini"));
    QProcessEnvironment more;
    more.insert(QStringLiteral("HOME"), t.path());
    more.insert(QStringLiteral("ODBCINI"), userFile);
    const Ran r = runProgram({QStringLiteral("--check")}, settings, more);
    EXPECT_EQ(r.code, shell::NoDatabaseExit) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Each user has data sources of his own: make Corvalenta for this user by "
                                              "running ")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("register it in %1 as the README's steps show").arg(userFile)))
        << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(userFile));
}

// Files of unixODBC's that the program must not let it read are named by
// the commands, which connect to nothing: a named pipe (the driver manager
// waits on one without end, and held the program so without a word), a
// device, a folder, a file larger than any real one, a file of drivers
// that others could replace. `--check` says it as it says any connection
// refused; `--data-source` tells run.sh nothing to act on.
TEST(FailedConnection, UnixOdbcFilesThatMustNotBeReadAreNamed)
{
    const struct {
        const char* what;
        const char* odbcIni;     // ODBCINI, @T@ the test's folder; the data source's file when null
        const char* pipe;        // below the test's folder, made a named pipe
        qint64 userDrivers;      // bytes of comment in HOME's .odbcinst.ini; none when 0
        int systemFolder;        // the mode of ODBCSYSINI
        const char* says;        // @T@ the test's folder
    } cases[] = {
        {"the system's drivers a named pipe", nullptr, "system/odbcinst.ini", 0, 0755,
         "unixODBC reads the database drivers from @T@/system/odbcinst.ini, but that is a named pipe (FIFO), not a "
         "file: whoever reads it waits without end for something to be written into it. The program reads nothing of "
         "it, and does not connect. Put a file of text in its place (or remove it), or name another folder of "
         "unixODBC's files in ODBCSYSINI; then start the program again."},
        {"the user's data sources a named pipe", nullptr, "odbc.ini", 0, 0755,
         "The data source Hospital is read from @T@/odbc.ini, but that is a named pipe (FIFO)"},
        {"the user's data sources a device", "/dev/null", nullptr, 0, 0755,
         "The data source Hospital is read from /dev/null, but that is a device, not a file"},
        {"the user's data sources a folder", "@T@/home", nullptr, 0, 0755,
         "The data source Hospital is read from @T@/home, but that is a folder, not a file. The program reads nothing "
         "of it, and does not connect. Put a file of text in its place (or remove it), or name another data-source "
         "file in ODBCINI; then start the program again."},
        {"the user's drivers larger than any real one", nullptr, nullptr, 2 * 1024 * 1024, 0755,
         "unixODBC reads the user's database drivers from @T@/home/.odbcinst.ini, but that is 2097152 bytes large, "
         "more than any file of data sources or drivers (the program reads one of 1048576 bytes at most)"},
        {"the system's drivers in a folder everyone may write", nullptr, nullptr, 0, 0777,
         "unixODBC reads the database drivers from @T@/system/odbcinst.ini, and other users may write to the folder "
         "@T@/system and can replace it: whoever changes it can name any library as the database driver, which the "
         "program would load and run. The program does not connect through it. Make the folder writable by its owner "
         "only (chmod go-w @T@/system); then start the program again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QDir t(dir.path());
        ASSERT_TRUE(t.mkpath(QStringLiteral("system")) && t.mkpath(QStringLiteral("home")));
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(t.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        const QString database = t.filePath(QStringLiteral("h.db"));
        write(QStringLiteral("h.db"), {});
        write(QStringLiteral("corvalenta.ini"), "[General]\nDataSourceName=Hospital\n");
        write(QStringLiteral("odbc.ini"), "[Hospital]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(database) + "\n");
        write(QStringLiteral("system/odbc.ini"), {});
        write(QStringLiteral("system/odbcinst.ini"), "[SQLite3]\nDriver=libsqlite3odbc.so\n");
        if (c.userDrivers)
            write(QStringLiteral("home/.odbcinst.ini"), QByteArray(c.userDrivers, '#'));
        if (c.pipe) {
            ASSERT_TRUE(QFile::remove(t.filePath(QString::fromLatin1(c.pipe))));
            ASSERT_EQ(::mkfifo(QFile::encodeName(t.filePath(QString::fromLatin1(c.pipe))).constData(), 0600), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("system"))).constData(), mode_t(c.systemFolder)), 0);
        QProcessEnvironment more;
        more.insert(QStringLiteral("HOME"), t.filePath(QStringLiteral("home")));
        more.insert(QStringLiteral("ODBCINI"), c.odbcIni ? QString::fromLatin1(c.odbcIni).replace(QLatin1String("@T@"), t.path())
                                                        : t.filePath(QStringLiteral("odbc.ini")));
        more.insert(QStringLiteral("ODBCSYSINI"), t.filePath(QStringLiteral("system")));
        const QString says = QString::fromLatin1(c.says).replace(QLatin1String("@T@"), t.path());
        const QString settings = t.filePath(QStringLiteral("corvalenta.ini"));
        // Answered at once: a program held by a pipe is stopped, and ran as none.
        const Ran checked = runProgram({QStringLiteral("--check")}, settings, more, {}, {}, 30);
        EXPECT_EQ(checked.code, shell::NoDatabaseExit) << checked.out.toStdString() << checked.err.toStdString();
        EXPECT_TRUE(checked.out.contains(shell::startwords::NotConnected)) << checked.out.toStdString();
        EXPECT_TRUE(checked.out.contains(says)) << checked.out.toStdString();
        const Ran told = runProgram({QStringLiteral("--data-source")}, settings, more, {}, {}, 30);
        EXPECT_EQ(told.code, 1) << told.out.toStdString();
        EXPECT_EQ(told.out, QString());
        EXPECT_TRUE(told.err.contains(says)) << told.err.toStdString();
        QFileInfo db(database);
        EXPECT_EQ(db.size(), 0) << "the database was written";
    }
}

// A file of drivers names, for any data source, the library that the
// program loads as its database driver and runs. One that users other than
// the one running the program could change, or put in place, is not
// connected through, for a data source and for a connection string that
// names its driver alike: the refusal names the file and what to do, and
// nothing of the library is loaded (loaded, it leaves its mark). The same
// library registered in private files is loaded, so the mark is seen when
// it is. Each run is a program of its own: a library loaded once runs
// nothing when loaded again, and unixODBC answers from what it read before.
TEST(FailedConnection, NoDriverIsLoadedFromADriversFileOthersMayChange)
{
    const struct {
        const char* what;
        bool inHome;          // the driver is registered in HOME's drivers, else in ODBCSYSINI's
        int systemFolder;     // the mode of ODBCSYSINI
        int systemFile;       // of its odbcinst.ini
        int home;             // of HOME
        int userFile;         // of HOME's .odbcinst.ini; 0: there is none
        const char* refusal;  // null: the library is loaded. @S@ the system's file, @U@ the user's, @D@ the folder
    } cases[] = {
        {"private files, as installed", false, 0755, 0644, 0700, 0600, nullptr},
        {"the system's drivers in a folder everyone may write", false, 0777, 0644, 0700, 0,
         "unixODBC reads the database drivers from @S@, and other users may write to the folder @D@ and can replace "
         "it: whoever changes it can name any library as the database driver, which the program would load and run. "
         "The program does not connect through it. Make the folder writable by its owner only (chmod go-w @D@); then "
         "start the program again."},
        {"the system's drivers writable by everyone", false, 0755, 0666, 0700, 0,
         "unixODBC reads the database drivers from @S@, and other users can change it: whoever changes it can name "
         "any library as the database driver, which the program would load and run. The program does not connect "
         "through it. Make it writable by its owner only (chmod go-w @S@); then start the program again."},
        {"the user's drivers writable by the group", true, 0755, 0644, 0700, 0664,
         "unixODBC reads the user's database drivers from @U@, and other users can change it"},
        // The driver manager would read a file of drivers that anybody put
        // in HOME: it adds drivers, and names their libraries.
        {"no user's drivers, in a home others may write", false, 0755, 0644, 0770, 0,
         "unixODBC reads the user's database drivers from @U@ once it is there; it is not, but other users may write "
         "to the folder @D@ and can put one there: whoever puts one there can name any library as the database "
         "driver, which the program would load and run. The program does not connect so. Make the folder writable "
         "by its owner only (chmod go-w @D@); then start the program again."},
    };
    for (const auto& c : cases) {
        for (const bool named : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", a data source" : ", a connection string naming its driver"));
            QTemporaryDir dir;
            const QDir t(dir.path());
            ASSERT_TRUE(t.mkpath(QStringLiteral("system")) && t.mkpath(QStringLiteral("home")));
            const QString library = t.filePath(QStringLiteral("libward.so"));
            ASSERT_TRUE(QFile::copy(QStringLiteral(MARKER_EXTENSION), library));
            const QString systemFile = t.filePath(QStringLiteral("system/odbcinst.ini"));
            const QString userFile = t.filePath(QStringLiteral("home/.odbcinst.ini"));
            // What its group may write, a group of others may.
            const auto write = [](const QString& path, const QByteArray& text, int mode) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(text);
                f.close();
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
                ASSERT_TRUE(!(mode & 020) || tst::giveGroupOfOthers(path));
            };
            const QByteArray registered = "[Ward]\nDriver=" + QFile::encodeName(library) + "\n";
            write(systemFile, c.inHome ? QByteArray() : registered, c.systemFile);
            write(t.filePath(QStringLiteral("system/odbc.ini")), {}, 0644);
            if (c.userFile)
                write(userFile, c.inHome ? registered : QByteArray(), c.userFile);
            write(t.filePath(QStringLiteral("odbc.ini")),
                  "[Hospital]\nDriver=Ward\nDatabase=" + QFile::encodeName(t.filePath(QStringLiteral("h.db"))) + "\n",
                  0600);
            write(t.filePath(QStringLiteral("corvalenta.ini")),
                  named ? "DataSourceName=Hospital\n" : "DataSourceName=Driver=Ward;Database=h.db;\n", 0600);
            ASSERT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("system"))).constData(), mode_t(c.systemFolder)), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(t.filePath(QStringLiteral("home"))).constData(), mode_t(c.home)), 0);
            ASSERT_TRUE(!(c.home & 020) || tst::giveGroupOfOthers(t.filePath(QStringLiteral("home"))));
            const QString mark = t.filePath(QStringLiteral("loaded"));
            QProcessEnvironment more;
            more.insert(QStringLiteral("HOME"), t.filePath(QStringLiteral("home")));
            more.insert(QStringLiteral("ODBCINI"), t.filePath(QStringLiteral("odbc.ini")));
            more.insert(QStringLiteral("ODBCSYSINI"), t.filePath(QStringLiteral("system")));
            more.insert(QStringLiteral("CORVALENTA_TEST_MARK"), mark);
            const Ran r = runProgram({QStringLiteral("--check")}, t.filePath(QStringLiteral("corvalenta.ini")), more,
                                     t.path(), {}, 60);
            EXPECT_EQ(r.code, shell::NoDatabaseExit) << r.out.toStdString() << r.err.toStdString();
            if (!c.refusal) {
                EXPECT_TRUE(QFile::exists(mark)) << "the library was not loaded:\n" << r.out.toStdString();
                continue;
            }
            EXPECT_FALSE(QFile::exists(mark)) << "the library was loaded";
            const QString folder = t.filePath(QLatin1String(c.systemFolder == 0777 ? "system" : "home"));
            const QString says = QString::fromLatin1(c.refusal)
                                     .replace(QLatin1String("@S@"), systemFile)
                                     .replace(QLatin1String("@U@"), userFile)
                                     .replace(QLatin1String("@D@"), folder);
            EXPECT_TRUE(r.out.contains(shell::startwords::NotConnected)) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(says)) << r.out.toStdString();
        }
    }
}

// `corvalenta --data-source` tells a script (run.sh) what the program
// itself finds of its data source, without a display and without opening
// it: the setting as the program reads it (a password left out), the data
// source that unixODBC must know and whether it knows it, and the SQLite
// database file that the driver would open for the program run from the
// current folder. The data sources and drivers are those of the test's own
// unixODBC files: the user's (ODBCINI), the system's (ODBCSYSINI) and the
// user's drivers (in HOME).
TEST(DataSourceCommand, SaysWhatTheProgramFindsOfItsDataSource)
{
    const QByteArray hospitalOnSqlite = "[Hospital]\nDriver = SQLite3\nDatabase = data/h.db\nTimeout=30000\n";
    const struct {
        const char* what;
        const char* settings;  // the settings file; null when there is none. @T@ is the test's folder
        const char* userSources;
        const char* systemSources;
        const char* systemDrivers;
        const char* userDrivers;
        QStringList says;  // @W@ is the folder the program runs in
        int code = 0;
        bool othersMayChange = false;  // the settings file
    } cases[] = {
        {"no settings file", nullptr, "", "", "", "",
         {"DataSourceName=Corvalenta", "DataSource=Corvalenta", "Registered=no", "SQLiteDatabase="}},
        {"a settings file without DataSourceName", "[General]\nPrintCommand=lp\n",
         "[Corvalenta]\nDriver=SQLite3\nDatabase=@T@/corvalenta.db\n", "", "", "",
         {"DataSourceName=Corvalenta", "DataSource=Corvalenta", "Registered=yes", "SQLiteDatabase=@T@/corvalenta.db"}},
        {"a connection string with a password, naming its own driver",
         "[General]\nDataSourceName=Driver={SQLite3};Database=site.db;PWD=Secret#1;Timeout=5000\n", "", "", "", "",
         {"DataSourceName=Driver={SQLite3};Database=site.db;Timeout=5000", "DataSource=", "Registered=yes",
          "SQLiteDatabase=@W@/site.db"}},
        {"a user's data source on SQLite, its Database relative", "DataSourceName=Hospital\n", hospitalOnSqlite.constData(),
         "", "", "", {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase=@W@/data/h.db"}},
        {"a system's data source on SQLite, its Database absolute", "DataSourceName=Hospital\n", "",
         "[Hospital]\nDriver=SQLite3\nDatabase=@T@/h.db\n", "", "",
         {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase=@T@/h.db"}},
        {"a data source on PostgreSQL", "DataSourceName=Hospital\n",
         "[Hospital]\nDriver=PostgreSQL Unicode\nServername=localhost\nDatabase=corvalenta\n", "",
         "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n", "",
         {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase="}},
        {"a name before its attributes, as Qt hands it over, its password left out",
         "DataSourceName=Hospital;UID=clerk;PWD=x\n", hospitalOnSqlite.constData(), "", "", "",
         {"DataSourceName=Hospital;UID=clerk", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase=@W@/data/h.db"}},
        {"an unknown name before its attributes", "DataSourceName=Nowhere;UID=clerk\n", "", "", "", "",
         {"DataSourceName=Nowhere;UID=clerk", "DataSource=Nowhere", "Registered=no", "SQLiteDatabase="}},
        {"libpq's password in pqopt left out", "DataSourceName=DSN=Hospital;pqopt={sslmode=disable password=s3cret}\n",
         hospitalOnSqlite.constData(), "", "", "",
         {"DataSourceName=DSN=Hospital;pqopt={sslmode=disable}", "DataSource=Hospital", "Registered=yes",
          "SQLiteDatabase=@W@/data/h.db"}},
        {"a name that unixODBC does not know", "DataSourceName=Elsewhere\n", hospitalOnSqlite.constData(), "", "", "",
         {"DataSourceName=Elsewhere", "DataSource=Elsewhere", "Registered=no", "SQLiteDatabase="}},
        {"a connection string naming a data source, in other letters, its Database its own",
         "DataSourceName=DSN=hospital;Database=mine.db\n", hospitalOnSqlite.constData(), "", "", "",
         {"DataSourceName=DSN=hospital;Database=mine.db", "DataSource=hospital", "Registered=yes",
          "SQLiteDatabase=@W@/mine.db"}},
        {"a connection string naming a data source that unixODBC does not know", "DataSourceName=DSN=Nowhere;\n", "", "",
         "", "", {"DataSourceName=DSN=Nowhere;", "DataSource=Nowhere", "Registered=no", "SQLiteDatabase="}},
        {"SQLite's driver given by its library's path",
         "DataSourceName=Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=@T@/h.db\n", "", "", "", "",
         {"DataSourceName=Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=@T@/h.db", "DataSource=",
          "Registered=yes", "SQLiteDatabase=@T@/h.db"}},
        {"a driver of the site's own name whose library is SQLite's", "DataSourceName=Hospital\n",
         "[Hospital]\nDriver=Embedded\nDatabase=h.db\n", "", "", "[Embedded]\nDriver=/opt/odbc/libsqliteodbc.so\n",
         {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase=@W@/h.db"}},
        {"a driver of the site's own name whose library is another's", "DataSourceName=Hospital\n",
         "[Hospital]\nDriver=Central\nDatabase=h.db\n", "", "[Central]\nDriver=psqlodbcw.so\n", "",
         {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase="}},
        {"a data source on SQLite without a Database", "DataSourceName=Hospital\n", "[Hospital]\nDriver=SQLite3\n", "",
         "", "", {"DataSourceName=Hospital", "DataSource=Hospital", "Registered=yes", "SQLiteDatabase="}},
        // Not trusted with a connection string, the program opens its
        // default data source, and tells that one, not the file's text.
        {"a connection string in a settings file that others may change",
         "DataSourceName=Driver=SQLite3;Database=@T@/h.db\n", "", "", "", "",
         {"DataSourceName=Corvalenta", "DataSource=Corvalenta", "Registered=no", "SQLiteDatabase="}, 0, true},
        // A script reads each value to its line's end: none is told, and
        // why goes to standard error.
        {"a value holding a line end", "DataSourceName=Driver=SQLite3;Database=a\\nb.db\n", "", "", "", "",
         {"The data source cannot be told one value a line: DataSourceName holds a line end."}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QDir t(dir.path());
        for (const char* d : {"home", "work", "system"})
            ASSERT_TRUE(t.mkpath(QString::fromLatin1(d)));
        const auto write = [&](const char* name, const char* text) {
            QFile f(t.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(text).replace("@T@", QFile::encodeName(t.path())));
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        if (c.settings)
            write("corvalenta.ini", c.settings);
        if (c.othersMayChange) {
            ASSERT_TRUE(QFile::setPermissions(t.filePath(QStringLiteral("corvalenta.ini")),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther));
        }
        write("odbc.ini", c.userSources);
        write("system/odbc.ini", c.systemSources);
        write("system/odbcinst.ini", c.systemDrivers);
        write("home/.odbcinst.ini", c.userDrivers);
        QProcessEnvironment more;
        more.insert(QStringLiteral("HOME"), t.filePath(QStringLiteral("home")));
        more.insert(QStringLiteral("ODBCINI"), t.filePath(QStringLiteral("odbc.ini")));
        more.insert(QStringLiteral("ODBCSYSINI"), t.filePath(QStringLiteral("system")));
        const QString work = t.filePath(QStringLiteral("work"));
        const Ran r = runProgram({QStringLiteral("--data-source")}, t.filePath(QStringLiteral("corvalenta.ini")), more, work);
        QStringList says = c.says;
        says.replaceInStrings(QStringLiteral("@W@"), work).replaceInStrings(QStringLiteral("@T@"), t.path());
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // What is told goes to standard output, whole; a refusal to standard error.
        const QString said = says.join(QLatin1Char('\n')) + QLatin1Char('\n');
        EXPECT_EQ(r.out, c.code == 0 ? said : QString());
        EXPECT_EQ(r.err, c.code == 0 ? QString() : said);
        // Nothing was opened: no database made, in the folder or elsewhere.
        EXPECT_EQ(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        EXPECT_FALSE(QFileInfo::exists(t.filePath(QStringLiteral("h.db"))));
        EXPECT_FALSE(QFileInfo::exists(t.filePath(QStringLiteral("corvalenta.db"))));
    }
}

}  // namespace
