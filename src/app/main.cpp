#include "common/audience.h"
#include "common/odbcini.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "shell/commandline.h"
#include "shell/datasourcefacts.h"
#include "shell/firstday.h"
#include "shell/formlist.h"
#include "shell/masterpasswordchange.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"

#include "common/ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal as it was before a secret was asked with its echo off: a
// signal that ends the program at that prompt (Ctrl-C, SIGTERM, SIGHUP)
// puts it back first, so that what is typed next in that terminal shows.
termios echoing{};
volatile std::sig_atomic_t echoOff = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void echoBackAndEnd(int sig)
{
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &echoing);
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, "\n", 1);  // the prompt's line ends
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // ends the program once this handler returns
}

// While it lives, a signal ends the program with the terminal's echo put
// back. A signal that the program was started to ignore (SIGINT, in the
// background of a script: run.sh passes SIGTERM on instead) stays ignored.
class EchoBackOnSignal {
public:
    explicit EchoBackOnSignal(const termios& before)
    {
        echoing = before;
        struct sigaction sa {};
        sa.sa_handler = echoBackAndEnd;
        sigemptyset(&sa.sa_mask);
        for (const int sig : EndingSignals)
            sigaddset(&sa.sa_mask, sig);
        for (size_t i = 0; i < std::size(EndingSignals); ++i) {
            sigaction(EndingSignals[i], nullptr, &before_[i]);
            if (before_[i].sa_handler != SIG_IGN)
                sigaction(EndingSignals[i], &sa, nullptr);
        }
        echoOff = 1;
    }
    ~EchoBackOnSignal()
    {
        echoOff = 0;
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            sigaction(EndingSignals[i], &before_[i], nullptr);
    }
    EchoBackOnSignal(const EchoBackOnSignal&) = delete;
    EchoBackOnSignal& operator=(const EchoBackOnSignal&) = delete;

private:
    struct sigaction before_[std::size(EndingSignals)] {};
};

// One line from the terminal, or from standard input when it is fed by a
// script; a secret one is read with the echo off. A null text when the
// input has ended.
QString askOnTerminal(const QString& prompt, bool secret)
{
    // The echo goes off before the question shows, so that nothing typed
    // after it is shown, or thrown away by the switch.
    termios before{};
    const bool quiet = secret && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
    std::optional<EchoBackOnSignal> echoBack;
    if (quiet) {
        echoBack.emplace(before);
        termios noEcho = before;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::fputs(prompt.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
        echoBack.reset();
    }
    if (quiet || !isatty(STDIN_FILENO))
        std::fputs("\n", stdout);  // the answer's line end was not shown
    if (!got)
        return {};
    const QString answer = QString::fromLocal8Bit(line.c_str());
    return answer.isNull() ? QStringLiteral("") : answer;  // an empty line is an answer, unlike the end
}

void sayOnTerminal(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Refusals and warnings, and what the program waits for: on standard
// error, so that a program that reads a command's output (psql reading
// --guard-sql) gets none of them.
void tellOnTerminal(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// While the window's application is made: what Qt says of its platform
// (the display) is held back, to be said in the program's words should Qt
// give up on it; everything else passes on at once.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
QList<HeldMessage> heldMessages;

void whileTheWindowStarts(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QByteArray category(context.category ? context.category : "");
    if (type == QtFatalMsg) {
        // No platform could be made: Qt would abort (exit 134) with advice
        // to reinstall the program.
        QStringList said;
        for (const HeldMessage& m : heldMessages)
            said << m.text;
        std::fputs(shell::noDisplayText(said.join(QStringLiteral("; "))).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(shell::NoDisplayExit);
    }
    if (category.startsWith("qt.qpa.")) {
        heldMessages.append({type, category, text});
        return;
    }
    qtHandler(type, context, text);
}

// The held messages go on as Qt would have said them, once the window's
// application stands.
void windowStarted()
{
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& m : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qtHandler(m.type, context, m.text);
    }
}

// unixODBC opens the user's file of data sources for writing before it
// reads it, and so makes an empty one where there was none (a user who
// runs the program before setting up a data source of his own): the file
// the program found missing is missing again when it ends, unless
// something was written into it meanwhile.
class NoEmptyDataSourceFile {
public:
    NoEmptyDataSourceFile() : path_(db::odbcFiles().userDataSources), existed_(QFileInfo::exists(path_)) {}
    ~NoEmptyDataSourceFile()
    {
        const QFileInfo now(path_);
        if (!existed_ && !path_.isEmpty() && now.isFile() && !now.isSymLink() && now.size() == 0)
            QFile::remove(path_);
    }
    NoEmptyDataSourceFile(const NoEmptyDataSourceFile&) = delete;
    NoEmptyDataSourceFile& operator=(const NoEmptyDataSourceFile&) = delete;

private:
    QString path_;
    bool existed_;
};

// The commands an administrator runs on a terminal, without a window.
int command(int argc, char** argv, shell::Command which)
{
    QCoreApplication app(argc, argv);
    const NoEmptyDataSourceFile noEmptyFile;
    QCoreApplication::setApplicationName(QStringLiteral("Corvalenta"));
    // The administrator is the one at the terminal.
    db::setAdministratorReads(true);
    db::setWaitNotice(tellOnTerminal);
    db::D().configure();
    db::guard::registerGuard();
    int code = 0;
    switch (which) {
    case shell::Command::Check:
        code = shell::startCheck(sayOnTerminal);
        break;
    case shell::Command::FirstDay:
        code = shell::firstDayDialogue(askOnTerminal, sayOnTerminal, shell::siteDataFolder());
        break;
    case shell::Command::SuPassword:
        code = shell::suPasswordDialogue(askOnTerminal, sayOnTerminal);
        break;
    case shell::Command::GuardSql:
        code = shell::guardStatements(sayOnTerminal, tellOnTerminal);
        break;
    case shell::Command::MasterPassword:
        code = shell::masterPasswordDialogue(askOnTerminal, sayOnTerminal);
        break;
    case shell::Command::DataSource:
        code = shell::tellDataSource(sayOnTerminal, tellOnTerminal);
        break;
    case shell::Command::Window:
    case shell::Command::Help:
    case shell::Command::Version:
        break;
    }
    // The kept connections go while the driver that made them is still there.
    db::D().R().disconnect();
    db::D().C().disconnect();
    // Stopped by a signal once its step was written, it ends as the signal
    // ends a program, so that the shell that started it (run.sh) stops too.
    if (which == shell::Command::FirstDay && code > shell::StoppedBySignal) {
        std::signal(code - shell::StoppedBySignal, SIG_DFL);
        std::raise(code - shell::StoppedBySignal);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    // What the program makes (a new database, its journals, report output,
    // the settings) holds patients' data or leads to it: its own user's
    // alone from the first byte, whoever started it.
    ::umask(077);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Read before anything of Qt's is made: --help, and a mistyped option,
    // must answer where no display is.
    const shell::CommandLine line = shell::readCommandLine(arguments);
    if (!line.refusal.isEmpty()) {
        std::fputs(QStringLiteral("corvalenta: %1\n\n%2").arg(line.refusal, shell::usageText()).toLocal8Bit().constData(),
                   stderr);
        return shell::UsageExit;
    }
    switch (line.command) {
    case shell::Command::Help:
        std::fputs(shell::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    case shell::Command::Version:
        std::fputs(shell::programVersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case shell::Command::Window:
        break;
    default:
        return command(argc, argv, line.command);
    }

    qtHandler = qInstallMessageHandler(whileTheWindowStarts);
    ui::Application app(argc, argv);
    const NoEmptyDataSourceFile noEmptyFile;
    windowStarted();
    QApplication::setApplicationName(QStringLiteral("Corvalenta"));
    db::setWaitNotice(tellOnTerminal);
    QApplication::setQuitOnLastWindowClosed(true);

    registerForms();
    db::D().configure();
    db::guard::registerGuard();

    if (ui::forms().has(QStringLiteral("Form1")))
        return app.start(QStringLiteral("Form1"));

    // Until the main window is there, say whether the data source answers.
    try {
        db::OpenScope r(db::D().R());
        ui::msgBox(QStringLiteral("Connected to the data source %1.").arg(InstallSettings::dataSourceName()));
    } catch (const db::DbError& e) {
        ui::msgBox(shell::startwords::NotConnected + QLatin1Char('\n') + shell::startwords::ErrorNumber + e.number() +
                   QLatin1Char('\n') + e.description());
    }
    return 0;
}
