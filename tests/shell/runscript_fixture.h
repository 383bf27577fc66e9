#pragma once

// The run command in a throw-away folder: a copy of run.sh whose install
// and build steps are done, and a new machine's user with no data source,
// settings file or database yet.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace tst {

inline int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

inline void writeScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/usr/bin/env bash\n" + text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The processes whose parent is `parent` (run.sh's children: the program,
// the virtual screen).
inline std::vector<pid_t> childrenOf(qint64 parent)
{
    std::vector<pid_t> children;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.push_back(pid_t(pid.toInt()));
    }
    return children;
}

// A copy of the run command whose install and build steps are done, with
// the program built beside the tests, on a machine whose user has no data
// source, no settings file and no database yet. The window itself is not
// opened: in its place the program's stand-in says that it would open.
class NewMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir r(root_.path());
        for (const char* d : {"scripts", "build", "home", "pathbin"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
        writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
        writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "echo \"built: $*\"\n");
        writeScript(r.filePath(QStringLiteral("build/corvalenta")),
                    "case \"${1:-}\" in --check|--first-day|--su-password|--master-password|--data-source) exec \"" PROGRAM
                    "\" \"$@\";; esac\necho \"The window opens.\"\n");
        home_ = r.filePath(QStringLiteral("home"));
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"CORVALENTA_SETTINGS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "CORVALENTA_TEST_PG"})
            env_.remove(QString::fromLatin1(name));
        env_.insert(QStringLiteral("HOME"), home_);
        env_.insert(QStringLiteral("ODBCINI"), home_ + QStringLiteral("/.odbc.ini"));
        env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        // The link that run.sh makes goes on this PATH, not the machine's.
        env_.insert(QStringLiteral("CORVALENTA_BIN_DIR"), r.filePath(QStringLiteral("pathbin")));
        env_.insert(QStringLiteral("PATH"),
                    r.filePath(QStringLiteral("pathbin")) + QLatin1Char(':') + env_.value(QStringLiteral("PATH")));
    }

    struct Run {
        int code = -1;
        QString out;
    };
    Run run(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(root_.path());
        p.start(program, args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    QString runScript() const { return QDir(root_.path()).filePath(QStringLiteral("scripts/run.sh")); }
    Run check() { return run(QStringLiteral("bash"), {runScript(), QStringLiteral("--check")}); }

    // Starts run.sh in a pseudo-terminal of `script`, its output and errors
    // in one channel, as a person's terminal shows them.
    void startInTerminal(QProcess& p)
    {
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(root_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("script"), {QStringLiteral("-qec"), QStringLiteral("bash ") + runScript(),
                                           QStringLiteral("/dev/null")});
    }

    // run.sh in a terminal (a pseudo-terminal of `script`): each answer is
    // typed once its question has been asked, as a person types it.
    Run inTerminal(const std::vector<std::pair<QString, QString>>& conversation)
    {
        QProcess p;
        startInTerminal(p);
        QString out;
        qsizetype from = 0;
        for (const auto& [question, answer] : conversation) {
            for (;;) {
                const qsizetype at = out.indexOf(question, from);
                if (at >= 0) {
                    from = at + question.size();
                    break;
                }
                if (!p.waitForReadyRead(60000))
                    return {-1, out + QStringLiteral("\n[no question: ") + question + QLatin1Char(']')};
                out += QString::fromLocal8Bit(p.readAll());
            }
            p.write((answer + QLatin1Char('\n')).toLocal8Bit());
        }
        p.waitForFinished(60000);
        out += QString::fromLocal8Bit(p.readAll());
        return {p.exitCode(), out};
    }

    QTemporaryDir root_;
    QString home_;
    QProcessEnvironment env_;
};

// The answers of a new hospital's first day, in the order they are asked.
inline const std::vector<std::pair<QString, QString>> FirstDayAnswers = {
    {"Password of su: ", "Su#pass1"},
    {"Password of su again: ", "Su#pass1"},
    {"[Y/n] ", ""},
    {"Master password: ", "Master#9"},
    {"Master password again: ", "Master#9"},
    {"Hospital's name: ", "CITY GENERAL HOSPITAL"},
    {"Address, first line: ", "12 Main Road"},
    {"Address, second line: ", "Chennai 600040"},
    {"E-mail: ", "care@citygeneral.example"},
};

}  // namespace tst
