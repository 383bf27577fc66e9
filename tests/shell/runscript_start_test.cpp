// The run command's start of the program on a new machine, on each road:
// what the program's own check found is said before any window, a first day
// stopped part-way is offered as an empty database's is, a signal at the
// first day's password leaves the terminal's echo on, and a signal while
// the window's first box waits ends the window and its virtual screen.
#include "runscript_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tst::NewMachine;

const QByteArray NewHospital = "Su#pass1\nSu#pass1\n\nMaster#9\nMaster#9\nCITY GENERAL HOSPITAL\n12 Main Road\n"
                               "Chennai 600040\ncare@citygeneral.example\n";

class RunScriptStart : public NewMachine {
protected:
    // The database of the data source that run.sh registered.
    QString database() const { return home_ + QStringLiteral("/.local/share/corvalenta/corvalenta.db"); }
    QString program() const { return QDir(root_.path()).filePath(QStringLiteral("build/corvalenta")); }
    // Runs `work` on the data source's database, as the program reaches it.
    void onDatabase(const std::function<void()>& work)
    {
        db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;").arg(database()));
        work();
        db::D().R().disconnect();
        db::D().configure();
    }
    void noDisplay()
    {
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
};

// Without a display, on the virtual screen asked for, run.sh says what the
// program's check found before the window starts there: a database that
// lacks its master password; and one whose file is missing, where no
// window starts.
TEST_F(RunScriptStart, OnAVirtualScreenItSaysWhatTheCheckFoundBeforeTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_EQ(check().code, 2);
    ASSERT_EQ(run(program(), {QStringLiteral("--first-day")}, NewHospital).code, 0);
    noDisplay();
    onDatabase([] { tst::exec(QStringLiteral("delete from SUPwdM")); });
    const Run lacking = run(QStringLiteral("bash"), {runScript(), QStringLiteral("--virtual-screen")});
    const qsizetype lacks = lacking.out.indexOf(QStringLiteral("lacks a master password."));
    EXPECT_GE(lacks, 0) << lacking.out.toStdString();
    EXPECT_GT(lacking.out.indexOf(QStringLiteral("The window opens.")), lacks) << lacking.out.toStdString();

    ASSERT_TRUE(QFile::rename(database(), database() + QStringLiteral(".moved")));
    const Run missing = run(QStringLiteral("bash"), {runScript(), QStringLiteral("--virtual-screen")});
    const qsizetype named = missing.out.indexOf(QStringLiteral("The database file %1, which the data source").arg(database()));
    EXPECT_GE(named, 0) << missing.out.toStdString();
    EXPECT_TRUE(missing.out.contains(QStringLiteral("No database answered"))) << missing.out.toStdString();
    // ... and no window that would only say so to nobody.
    EXPECT_EQ(missing.out.indexOf(QStringLiteral("The window opens.")), -1) << missing.out.toStdString();
    EXPECT_GT(missing.out.indexOf(QStringLiteral("No desktop display here, and no database answered: the program does "
                                                 "not start on a screen nobody sees.")),
              named)
        << missing.out.toStdString();
    EXPECT_EQ(missing.code, 1) << missing.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(database())) << "a database was made in place of the missing one";
}

// A first day stopped once its first step was written leaves the tables
// with both passwords: run.sh offers to finish it as it offers an empty
// database its first day, and the finished database is then ready.
TEST_F(RunScriptStart, AFirstDayStoppedPartWayIsOfferedAsAnEmptyDatabaseIs)
{
    ASSERT_EQ(check().code, 2);
    onDatabase([] {
        tst::createSchema();
        tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(QStringLiteral("Su#pass1"))});
        tst::setMasterPassword(QStringLiteral("Master#9"));
    });
    const QString offer = QStringLiteral("Finish its first day now? [Y/n] ");

    const Run declined = inTerminal({{offer, QStringLiteral("n")}});
    EXPECT_TRUE(declined.out.contains(QStringLiteral("The database's first day is not finished"))) << declined.out.toStdString();
    EXPECT_TRUE(declined.out.contains(QStringLiteral("Later: corvalenta --first-day"))) << declined.out.toStdString();
    EXPECT_TRUE(declined.out.contains(QStringLiteral("The window opens."))) << declined.out.toStdString();

    const Run finished = inTerminal({{offer, QString()},
                                     {QStringLiteral("[Y/n] "), QString()},
                                     {QStringLiteral("Hospital's name: "), QStringLiteral("CITY GENERAL HOSPITAL")},
                                     {QStringLiteral("Address, first line: "), QStringLiteral("12 Main Road")},
                                     {QStringLiteral("Address, second line: "), QStringLiteral("Chennai 600040")},
                                     {QStringLiteral("E-mail: "), QStringLiteral("care@citygeneral.example")}});
    EXPECT_EQ(finished.code, 0) << finished.out.toStdString();
    EXPECT_TRUE(finished.out.contains(QStringLiteral("The database is ready: the program starts normally and prints "
                                                     "every paper.")))
        << finished.out.toStdString();
    EXPECT_EQ(check().code, 0);
}

// An answer typed at run.sh's question across the second it waits for its
// line at a time is taken whole: what reached run.sh before the second was
// up (a line ended with Ctrl-D, or every key on a terminal that passes keys
// on one at a time) is kept, so that "n" stays "not now".
TEST_F(RunScriptStart, AnAnswerTypedAcrossTheQuestionsSecondsIsTakenWhole)
{
    ASSERT_EQ(check().code, 2);
    const struct {
        const char* how;
        const char* terminal;
        QByteArray typed;
    } cases[] = {{"n and Ctrl-D", "", "n\x04"}, {"a terminal that passes every key on", "stty -icanon; ", "n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(root_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                           QString::fromLatin1(c.terminal) + QStringLiteral("bash ") + runScript(),
                                           QStringLiteral("/dev/null")});
        QString out;
        const auto waitFor = [&](const QStringList& texts) {
            const QDeadlineTimer deadline(60000);
            const auto seen = [&] {
                return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return out.contains(t); });
            };
            while (!seen() && !deadline.hasExpired() && p.waitForReadyRead(int(deadline.remainingTime())))
                out += QString::fromLocal8Bit(p.readAll());
            return seen();
        };
        ASSERT_TRUE(waitFor({QStringLiteral("[Y/n] ")})) << out.toStdString();
        p.write(c.typed);
        ASSERT_TRUE(p.waitForBytesWritten(10000));
        QThread::msleep(1500);  // past the second that run.sh waits for its line at a time
        p.write("\n");
        EXPECT_TRUE(waitFor({QStringLiteral("Later: "), QStringLiteral("Password of su: ")})) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Later: corvalenta --first-day"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("Password of su: "))) << out.toStdString();
        p.kill();
        p.waitForFinished(30000);
    }
}

// The terminal that run.sh asks its question on hangs up (its window is
// closed): run.sh ends by SIGHUP, with 129, though the terminal takes no
// more of what it says.
TEST_F(RunScriptStart, ATerminalThatHangsUpAtTheQuestionEndsRunShBySighup)
{
    ASSERT_EQ(check().code, 2);
    // Made before the fork: the child only changes folder and starts run.sh.
    const QByteArray folder = QFile::encodeName(root_.path());
    const QByteArray script = QFile::encodeName(runScript());
    std::vector<QByteArray> environment;
    for (const QString& e : env_.toStringList())
        environment.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char bash[] = "bash";
    char* argv[] = {bash, const_cast<char*>(script.constData()), nullptr};
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(folder.constData()) == 0)
            ::execve("/bin/bash", argv, envp.data());
        ::_exit(127);
    }
    QByteArray out;
    const QDeadlineTimer asked(60000);
    while (!out.contains("[Y/n] ") && !asked.hasExpired()) {
        pollfd p{terminal, POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 200) > 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
    }
    EXPECT_TRUE(out.contains("[Y/n] ")) << out.toStdString();
    ::close(terminal);
    int status = 0;
    const QDeadlineTimer ended(30000);
    while (::waitpid(pid, &status, WNOHANG) == 0 && !ended.hasExpired())
        QThread::msleep(50);
    if (!ended.hasExpired() || ::waitpid(pid, &status, WNOHANG) == pid) {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP) << out.toStdString();
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "run.sh went on after its terminal hung up";
    }
}

// The first day that run.sh offers, ended at its first password, with its
// echo off: Ctrl-C in the terminal, or SIGTERM to run.sh's process number.
// run.sh ends by the signal and the next command in that terminal finds
// the echo on.
TEST_F(RunScriptStart, ASignalAtTheFirstDaysPasswordLeavesTheTerminalsEchoOn)
{
    ASSERT_EQ(check().code, 2);
    const QString pidFile = QDir(root_.path()).filePath(QStringLiteral("run.pid"));
    const struct {
        const char* how;
        int sig;
    } cases[] = {{"Ctrl-C", SIGINT}, {"SIGTERM", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(pidFile);
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(root_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The terminal's shell survives Ctrl-C, and then asks for its terminal's settings.
        p.start(QStringLiteral("script"),
                {QStringLiteral("-qec"),
                 QStringLiteral("trap : INT; bash -c 'echo $$ >%1; exec bash %2'; echo \"run.sh ended: $?\"; stty -a")
                     .arg(pidFile, runScript()),
                 QStringLiteral("/dev/null")});
        QString out;
        const auto waitFor = [&](const QString& text) {
            const QDeadlineTimer deadline(60000);
            while (!out.contains(text) && !deadline.hasExpired() && p.waitForReadyRead(int(deadline.remainingTime())))
                out += QString::fromLocal8Bit(p.readAll());
            return out.contains(text);
        };
        ASSERT_TRUE(waitFor(QStringLiteral("Make it ready now"))) << out.toStdString();
        p.write("\n");
        ASSERT_TRUE(waitFor(QStringLiteral("Password of su: "))) << out.toStdString();
        QThread::msleep(300);  // the echo goes off as the question shows
        if (c.sig == SIGINT) {
            p.write("\x03");
        } else {
            QFile pid(pidFile);
            ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
            ASSERT_EQ(::kill(pid_t(pid.readAll().trimmed().toInt()), SIGTERM), 0);
        }
        ASSERT_TRUE(waitFor(QStringLiteral("run.sh ended: "))) << out.toStdString();
        ASSERT_TRUE(p.waitForFinished(30000)) << out.toStdString();
        out += QString::fromLocal8Bit(p.readAll());
        EXPECT_TRUE(out.contains(QStringLiteral("run.sh ended: %1").arg(128 + c.sig))) << out.toStdString();
        const QString settings = out.mid(out.indexOf(QStringLiteral("run.sh ended: ")));
        EXPECT_TRUE(settings.contains(QRegularExpression(QStringLiteral("\\secho\\s")))) << settings.toStdString();
        EXPECT_FALSE(settings.contains(QRegularExpression(QStringLiteral("\\s-echo\\s")))) << settings.toStdString();
    }
}

// run.sh --virtual-screen starts the window itself, whose start shows a box
// first (its settings file may be changed by others): stopped by its
// process number while that box waits on the screen nobody sees, the
// program closes the box unanswered and ends, once, and run.sh stops the
// virtual screen and ends by the signal.
TEST_F(RunScriptStart, ASignalWhileTheWindowsFirstBoxWaitsEndsItAndItsVirtualScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "no Xvfb or xwininfo";
    ASSERT_EQ(check().code, 2);
    ASSERT_EQ(run(program(), {QStringLiteral("--first-day")}, NewHospital).code, 0);
    // The window itself, on the virtual screen's display.
    tst::writeScript(program(), "exec \"" PROGRAM "\" \"$@\"\n");
    noDisplay();
    env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString settingsFolder = home_ + QStringLiteral("/.config/corvalenta");
    {
        QFile settings(settingsFolder + QStringLiteral("/corvalenta.ini"));
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("PrintCommand=lp -o raw t.prn\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(settingsFolder).constData(), 0777), 0);

    QProcess p;
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("setsid"), {QStringLiteral("bash"), runScript(), QStringLiteral("--virtual-screen")});
    QString out;
    const QRegularExpression onScreen(QStringLiteral("On the virtual screen :(\\d+)"));
    const QDeadlineTimer started(60000);
    while (!onScreen.match(out).hasMatch() && !started.hasExpired() && p.waitForReadyRead(int(started.remainingTime())))
        out += QString::fromLocal8Bit(p.readAll());
    const QString display = onScreen.match(out).captured(1);
    ASSERT_FALSE(display.isEmpty()) << out.toStdString();
    // run.sh's children: the virtual screen and the program. Whatever of
    // them is left is not left behind, whatever fails.
    std::vector<pid_t> children;
    const std::unique_ptr<std::vector<pid_t>, void (*)(std::vector<pid_t>*)> leftovers(&children, [](std::vector<pid_t>* pids) {
        for (const pid_t pid : *pids)
            if (::kill(pid, 0) == 0)
                ::kill(pid, SIGKILL);
    });
    QString authority;
    const QDeadlineTimer found(30000);
    while (authority.isEmpty() && !found.hasExpired()) {
        children = tst::childrenOf(p.processId());
        for (const pid_t pid : children) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() !=
                QFileInfo(QStringLiteral(PROGRAM)).canonicalFilePath())
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly))
                for (const QByteArray& v : environ.readAll().split('\0'))
                    if (v.startsWith("XAUTHORITY="))
                        authority = QString::fromLocal8Bit(v.mid(11));
        }
        if (authority.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(authority.isEmpty()) << "the program did not start\n" << out.toStdString();
    // The box of the start waits on the virtual screen: a window of the
    // boxes' title, "Corvalenta".
    QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
    x.insert(QStringLiteral("XAUTHORITY"), authority);
    QString windows;
    const QDeadlineTimer shown(60000);
    while (!windows.contains(QStringLiteral("\"Corvalenta\": (")) && !shown.hasExpired()) {
        QProcess w;
        w.setProcessEnvironment(x);
        w.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"),
                                             QStringLiteral(":") + display});
        w.waitForFinished(10000);
        windows = QString::fromLocal8Bit(w.readAllStandardOutput());
        QThread::msleep(200);
    }
    ASSERT_TRUE(windows.contains(QStringLiteral("\"Corvalenta\": ("))) << windows.toStdString();
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);

    ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
    EXPECT_TRUE(p.waitForFinished(30000)) << "the program went on after its box closed";
    out += QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << out.toStdString();
    for (const pid_t pid : children)
        EXPECT_NE(::kill(pid, 0), 0) << pid << " is still running";
    EXPECT_FALSE(QFileInfo::exists(socket));
    ::chmod(QFile::encodeName(settingsFolder).constData(), 0700);
}

}  // namespace
