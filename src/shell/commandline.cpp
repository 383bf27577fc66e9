/*
 * Turns the program's arguments into one Command or a refusal, and builds the texts for help,
 * version and a missing display. The rows of Options drive both sides: readCommandLine matches
 * arguments against them through optionOf and spells, and usageText prints them grouped by their
 * command. Nothing here runs a command, prints or exits; the caller gets a value or a string back.
 */
#include "shell/commandline.h"

#include "schema/statements.h"

#include <algorithm>

#ifndef CORVALENTA_VERSION
#define CORVALENTA_VERSION "unknown"
#endif

namespace shell {

namespace {

// Command::Window marks a row as an option of the window: readCommandLine lets such rows come
// together, and usageText puts them under their own heading.
constexpr ProgramOption Options[] = {
    {"--check", nullptr, nullptr, Command::Check, "says what the window would find and whether all is ready"},
    {"--first-day", nullptr, nullptr, Command::FirstDay, "makes an empty database ready, asking on this terminal"},
    {"--su-password", nullptr, nullptr, Command::SuPassword, "gives su a new password, proven by su's or the master one"},
    {"--master-password", nullptr, nullptr, Command::MasterPassword, "sets or changes the master password"},
    {"--guard-sql", nullptr, nullptr, Command::GuardSql, "prints the SQL that guards stored queries on PostgreSQL"},
    {"--data-source", nullptr, nullptr, Command::DataSource, "prints for scripts the data source and its SQLite file"},
    {"-platform", nullptr, "NAME", Command::Window, "opens the window on Qt's platform NAME (xcb, wayland, ...)"},
    {"-display", nullptr, "DISPLAY", Command::Window, "opens the window on the X display DISPLAY"},
    {"--help", "-h", nullptr, Command::Help, "prints this text and ends"},
    {"--version", nullptr, nullptr, Command::Version, "prints the program's version and ends"},
};

// Compares the whole argument, case included, so "-platform=xcb" matches no row. "--platform"
// matches "-platform", but "---check" matches nothing.
bool spells(const ProgramOption& o, const QString& argument)
{
    if (argument == QLatin1String(o.name) || (o.shortName && argument == QLatin1String(o.shortName)))
        return true;
    // Qt reads its own options with two dashes too.
    return o.command == Command::Window && argument == QLatin1Char('-') + QLatin1String(o.name);
}

const ProgramOption* optionOf(const QString& argument)
{
    // Bound by reference, as the address returned must be that of the row in Options; a copy's
    // would dangle.
    for (const ProgramOption& o : Options)
        if (spells(o, argument))
            return &o;
    return nullptr;
}

QString refusalOf(const QString& argument)
{
    // A lone "-" or an empty string is called an unexpected argument, "-x" an unknown option.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'))
               ? QStringLiteral("unknown option %1").arg(argument)
               : QStringLiteral("unexpected argument %1").arg(argument);
}

QString spelling(const ProgramOption& o)
{
    QString text = o.shortName ? QStringLiteral("%1, %2").arg(QLatin1String(o.shortName), QLatin1String(o.name))
                               : QLatin1String(o.name);
    if (o.value)
        text += QLatin1Char(' ') + QLatin1String(o.value);
    return text;
}

}  // namespace

std::span<const ProgramOption> programOptions()
{
    return Options;
}

CommandLine readCommandLine(const QStringList& arguments)
{
    CommandLine line;
    QString command;  // as it was typed
    // The command read so far stays in the result: "--check foo" returns Command::Check with a
    // refusal, so a caller must test the refusal first.
    const auto refuse = [&](const QString& why) {
        line.refusal = why;
        return line;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const ProgramOption* o = optionOf(argument);
        // A command runs alone: a window's option beside it, a second
        // command, or --help after it would be left unheeded without a word.
        if (!command.isEmpty())
            return refuse(QStringLiteral("%1 takes no other argument: %2").arg(command, argument));
        // Tested after the check for an earlier command but before the one on position: "-platform
        // xcb --help" gives the help, "--check --help" is refused.
        if (o && (o->command == Command::Help || o->command == Command::Version)) {
            line.command = o->command;
            return line;
        }
        if (!o)
            return refuse(refusalOf(argument));
        if (o->command != Command::Window) {
            // Only window options can stand before this point, so "-platform xcb --check" is
            // refused, naming "-platform".
            if (i > 0)
                return refuse(QStringLiteral("%1 takes no other argument: %2").arg(argument, arguments[0]));
            command = argument;
            line.command = o->command;
            continue;
        }
        // The increment steps over the value unread, so in "-platform --help" the second word is
        // taken as NAME. When the option comes last, i reaches the size and the line is refused;
        // `argument` still refers to the option itself.
        if (o->value && ++i == arguments.size())
            return refuse(QStringLiteral("%1 needs a value: %1 %2").arg(argument, QLatin1String(o->value)));
    }
    return line;
}

QString usageText()
{
    // The widest spelling sets where the descriptions start: "--master-password" has 17
    // characters, so "--check" is padded with 10 blanks.
    qsizetype column = 0;
    for (const ProgramOption& o : Options)
        column = std::max(column, spelling(o).size());
    // The number returned is an index into `headings`, so the two must change together, as must
    // the loop's bound of 3.
    const auto kindOf = [](const ProgramOption& o) {
        return o.command == Command::Window ? 1 : o.command == Command::Help || o.command == Command::Version ? 2 : 0;
    };
    const char* headings[] = {"Commands, each run alone, on this terminal, without a window:",
                              "Options of the window:", "About the program:"};
    QString text = QStringLiteral("Usage: corvalenta COMMAND\n"
                                  "       corvalenta [WINDOW OPTION]...\n"
                                  "Without a command, starts the program's window on the desktop display.\n");
    for (int kind = 0; kind < 3; ++kind) {
        text += QStringLiteral("\n%1\n").arg(QLatin1String(headings[kind]));
        for (const ProgramOption& o : Options)
            if (kindOf(o) == kind)
                text += QStringLiteral("  %1  %2\n").arg(spelling(o).leftJustified(column), QLatin1String(o.does));
    }
    // Written by hand, unlike the rows above: a changed exit code, such as UsageExit, must be
    // changed here too.
    text += QStringLiteral("\n"
                           "Exit status: 0 when done (for --check: ready), 1 when not (not ready), 2 when\n"
                           "the command line is refused or --check finds an empty database; --check also\n"
                           "exits 3 when no database answers, 4 when only a standby does, 5 when the\n"
                           "database's first day is not finished (--first-day finishes it), and 6 when no\n"
                           "save can be made (two servers take saves, or the one reached is an old primary).\n");
    return text;
}

QString noDisplayText(const QString& qtSaid)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    // An empty variable counts as unset. When both are set, DISPLAY is the one named.
    const QString where =
        display.isEmpty() && wayland.isEmpty()
            ? QStringLiteral("no display is named here (DISPLAY and WAYLAND_DISPLAY are not set)")
            : QStringLiteral("the display %1 does not answer").arg(display.isEmpty() ? wayland : display);
    QString text = QStringLiteral("corvalenta: the window needs a desktop display, and %1, so it does not start.\n"
                                  "Start it on a desktop of this machine, or from another machine over SSH with X "
                                  "forwarding (ssh -X); run.sh --virtual-screen starts it on a virtual screen that "
                                  "nobody sees.\n"
                                  "Its commands (--check, --first-day and the others) need none: corvalenta --help "
                                  "lists them.\n")
                       .arg(where);
    // A blank reason adds no line, which avoids an empty "(Qt: )".
    if (!qtSaid.trimmed().isEmpty())
        text += QStringLiteral("(Qt: %1)\n").arg(qtSaid.trimmed());
    return text;
}

QString programVersionText()
{
    return QStringLiteral("corvalenta %1 (database schema version %2)\n")
        .arg(QLatin1String(CORVALENTA_VERSION))
        .arg(schema::SchemaVersion);
}

}  // namespace shell
