// The program's command line, as an administrator types it on a terminal
// where no display is (over SSH, say): --help and a mistyped option answer
// without a window, and every option that the usage text names is one the
// program runs.
#include "common/settings.h"
#include "shell/commandline.h"
#include "shell/startcheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1;
    QString out, err;
};

// The built program run with `arguments` and nothing on its standard input,
// with no display of any kind, on the installation whose settings file is
// `settings`.
Ran runProgram(const QStringList& arguments, const QString& settings)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(display));
    env.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(PROGRAM), arguments);
    Ran r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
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
    Ran run(const QStringList& arguments)
    {
        QFile::remove(database());
        return runProgram(arguments, settings_);
    }

    QTemporaryDir dir_;
    QString settings_;
};

// --help and --version answer at once; what the program does not take is
// refused with the usage text, and nothing else starts.
TEST_F(ProgramCommandLine, WhatItDoesNotTakeIsRefusedWithTheUsageAndNoWindow)
{
    const QString usage = shell::usageText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^corvalenta \\d+\\.\\d+\\.\\d+ \\(database schema version 112\\)\n$"))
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
        {{"--check", "--help"}, 0, usage, {}},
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
        const Ran r = run(c.arguments);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(QFile::exists(database())) << "the program went to its database";
    }
}

// Each command of the usage text runs on its own, on the terminal, where no
// display is: on an empty database each says so (or, --guard-sql, that the
// database is no PostgreSQL one).
TEST_F(ProgramCommandLine, EveryCommandOfTheUsageRunsWithoutADisplay)
{
    const QString empty = shell::emptyDatabaseAdvice().section(QLatin1Char(':'), 0, 0);
    const struct {
        const char* option;
        int code;
        QString says;
    } cases[] = {
        {"--check", shell::EmptyDatabaseExit, empty},
        {"--first-day", 1, QStringLiteral("No answer: the input ended. Nothing was changed.")},
        {"--su-password", 1, empty},
        {"--master-password", 1, empty},
        {"--guard-sql", 1, QStringLiteral("is no PostgreSQL database")},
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
        EXPECT_TRUE(r.out.contains(c.says)) << r.out.toStdString();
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

}  // namespace
