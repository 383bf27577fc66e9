// A command that asks a secret on its terminal, with the terminal's echo
// off, ended at that prompt by Ctrl-C, SIGTERM or SIGHUP: the program ends
// by the signal, and leaves the terminal as it found it, its echo on, so
// that what is typed next in that shell shows.
#include "support/schemadb.h"

#include "common/db/dataenv.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The program run with `argument` on a pseudo-terminal of its own, which it
// holds as its controlling terminal, as a command typed into a shell does:
// what it writes is read from the terminal, and keys are typed into it.
class OnTerminal {
public:
    OnTerminal(const QString& argument, const QString& settings, const QString& home)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const std::string slave = ::ptsname(master_);
        const std::string program = PROGRAM;
        const std::string arg = argument.toStdString();
        // Everything the child needs is made before the fork.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("CORVALENTA_SETTINGS=", 0) != 0 && v.rfind("HOME=", 0) != 0)
                env.push_back(v);
        }
        env.push_back("CORVALENTA_SETTINGS=" + settings.toStdString());
        env.push_back("HOME=" + home.toStdString());
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);  // the controlling terminal of its new session
            if (fd < 0)
                ::_exit(127);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (fd > 2)
                ::close(fd);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int sig : {SIGINT, SIGTERM, SIGHUP})
                std::signal(sig, SIG_DFL);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
    }
    ~OnTerminal()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }
    OnTerminal(const OnTerminal&) = delete;
    OnTerminal& operator=(const OnTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads what it writes until `text` has come; false after 30 seconds.
    bool waitFor(const QString& text)
    {
        const QDeadlineTimer deadline(30000);
        while (!said.contains(text)) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            said += QString::fromLocal8Bit(buffer, int(n));
        }
        return true;
    }
    void type(const QByteArray& keys) { ASSERT_EQ(::write(master_, keys.constData(), size_t(keys.size())), keys.size()); }

    // Waits for the program's end: its status as waitpid gives it, or -1
    // after 30 seconds.
    int end()
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            // What it still writes is read, so that it never waits for room.
            char buffer[4096];
            pollfd p{master_, POLLIN, 0};
            const ssize_t n = ::poll(&p, 1, 100) > 0 ? ::read(master_, buffer, sizeof buffer) : 0;
            if (n > 0)
                said += QString::fromLocal8Bit(buffer, int(n));
            else
                ::usleep(20000);
        }
        return -1;
    }

    // The terminal's echo, as the next command in that shell would find it.
    bool echoes() const
    {
        termios t{};
        return ::tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO);
    }

    QString said;

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

class PromptSignal : public tst::SqliteTest {};

TEST_F(PromptSignal, EndsTheCommandWithTheTerminalsEchoOn)
{
    const struct {
        const char* command;
        bool schema;         // the database holds the tables, su's and the master password
        const char* prompt;  // the first secret asked
        const char* how;
        int sig;
    } cases[] = {
        {"--first-day", false, "Password of su: ", "Ctrl-C", SIGINT},
        {"--first-day", false, "Password of su: ", "SIGTERM", SIGTERM},
        {"--first-day", false, "Password of su: ", "SIGHUP", SIGHUP},
        {"--su-password", true, "su's current password", "Ctrl-C", SIGINT},
        {"--master-password", true, "Current master password: ", "SIGTERM", SIGTERM},
    };
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral("corvalenta.ini"));
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDataSourceName=" + connectionString().toUtf8() + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The database file is there, empty.
    tst::scalar(QStringLiteral("select 1"));
    bool made = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.how);
        if (c.schema && !made) {
            made = true;
            tst::createSchema();
            tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
                      {tst::digestOf(QStringLiteral("Su#pass1"))});
            tst::setMasterPassword(QStringLiteral("Master#9"));
        }
        db::D().R().disconnect();
        OnTerminal t(QString::fromLatin1(c.command), settings, home.path());
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitFor(QString::fromLatin1(c.prompt))) << t.said.toStdString();
        // The echo goes off as the question shows.
        const QDeadlineTimer off(5000);
        while (t.echoes() && !off.hasExpired())
            ::usleep(10000);
        ASSERT_FALSE(t.echoes()) << "the secret is asked with the echo on";
        if (c.sig == SIGINT)
            t.type("\x03");  // Ctrl-C, as the terminal sends it to the command
        else
            ASSERT_EQ(::kill(t.pid(), c.sig), 0);
        const int status = t.end();
        ASSERT_NE(status, -1) << "still running\n" << t.said.toStdString();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status << "\n" << t.said.toStdString();
        EXPECT_TRUE(t.echoes()) << "the terminal was left without its echo";
    }
}

}  // namespace
