#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/maintenance.h"
#include "shell/firstday.h"
#include "shell/formlist.h"
#include "shell/masterpasswordchange.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"

#include "common/ui/application.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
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
int command(int argc, char** argv, const char* name)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvalenta"));
    db::D().configure();
    schema::protectProgramTables();
    int code = 0;
    if (std::strcmp(name, "--check") == 0)
        code = shell::startCheck(sayOnTerminal);
    else if (std::strcmp(name, "--first-day") == 0)
        code = shell::firstDayDialogue(askOnTerminal, sayOnTerminal, shell::siteDataFolder());
    else if (std::strcmp(name, "--su-password") == 0)
        code = shell::suPasswordDialogue(askOnTerminal, sayOnTerminal);
    else if (std::strcmp(name, "--guard-sql") == 0)
        code = shell::guardStatements(sayOnTerminal);
    else
        code = shell::masterPasswordDialogue(askOnTerminal, sayOnTerminal);
    // The kept connections go while the driver that made them is still there.
    db::D().R().disconnect();
    db::D().C().disconnect();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        for (const char* name : {"--check", "--first-day", "--master-password", "--su-password", "--guard-sql"})
            if (std::strcmp(argv[1], name) == 0)
                return command(argc, argv, name);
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
        ui::msgBox(QStringLiteral("Database not connected. Check - corvalenta\nERROR No.: %1\n%2")
                       .arg(e.number(), e.description()));
    }
    return 0;
}
