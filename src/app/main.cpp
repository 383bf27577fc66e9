#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"
#include "shell/masterpasswordchange.h"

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

// One line from the terminal; a secret one is read with the echo off.
QString askOnTerminal(const QString& prompt, bool secret)
{
    std::fputs(prompt.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    termios before{};
    const bool quiet = secret && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
    if (quiet) {
        termios noEcho = before;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string line;
    std::getline(std::cin, line);
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        std::fputs("\n", stdout);
    }
    return QString::fromLocal8Bit(line.c_str());
}

// Sets or changes the installation's master password, on the terminal.
int masterPasswordCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvalenta"));
    db::D().configure();
    return shell::masterPasswordDialogue(askOnTerminal, [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--master-password") == 0)
        return masterPasswordCommand(argc, argv);

    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalenta"));
    QApplication::setQuitOnLastWindowClosed(true);

    registerForms();
    db::D().configure();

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
