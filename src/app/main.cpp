#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/maintenance.h"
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
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// One line from the terminal, or from standard input when it is fed by a
// script; a secret one is read with the echo off. A null text when the
// input has ended.
QString askOnTerminal(const QString& prompt, bool secret)
{
    // The echo goes off before the question shows, so that nothing typed
    // after it is shown, or thrown away by the switch.
    termios before{};
    const bool quiet = secret && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
    if (quiet) {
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

// The commands an administrator runs on a terminal, without a window.
int command(int argc, char** argv, shell::Command which)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvalenta"));
    db::D().configure();
    schema::protectProgramTables();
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
        code = shell::guardStatements(sayOnTerminal);
        break;
    case shell::Command::MasterPassword:
        code = shell::masterPasswordDialogue(askOnTerminal, sayOnTerminal);
        break;
    case shell::Command::DataSource:
        code = shell::tellDataSource(sayOnTerminal);
        break;
    case shell::Command::Window:
    case shell::Command::Help:
    case shell::Command::Version:
        break;
    }
    // The kept connections go while the driver that made them is still there.
    db::D().R().disconnect();
    db::D().C().disconnect();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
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

    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalenta"));
    QApplication::setQuitOnLastWindowClosed(true);

    registerForms();
    db::D().configure();
    schema::protectProgramTables();

    if (ui::forms().has(QStringLiteral("Form1"))) {
        ui::forms().show(QStringLiteral("Form1"));
        return app.exec();
    }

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
