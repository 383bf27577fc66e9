#pragma once

#include <QString>
#include <QStringList>

#include <span>

// What `corvalenta` takes on its command line. One table lists every
// option: the program runs what it names, and its usage text (`--help`) is
// made from the same rows, so that neither can name an option the other
// does not know.
namespace shell {

// What the program does for a command line.
enum class Command {
    Window,  // the main window, on the desktop display
    Check,
    FirstDay,
    SuPassword,
    MasterPassword,
    GuardSql,
    DataSource,
    Help,
    Version,
};

struct ProgramOption {
    const char* name;       // "--check"
    const char* shortName;  // another spelling ("-h"); null when none
    const char* value;      // the word of the value that follows it ("NAME"); null when it takes none
    Command command;        // what it runs; Command::Window for the window's own options
    const char* does;       // its line in the usage text
};

// Every option, in the order the usage text lists them.
std::span<const ProgramOption> programOptions();

// A command line read: what to run, or why nothing runs.
struct CommandLine {
    Command command = Command::Window;
    // Not empty when the line is refused: "unknown option --x" and the like.
    QString refusal;
};

// Reads the arguments (without the program's name). A command stands alone:
// anything after it is refused, --help too, as is any argument the table
// does not name. The window's options (Qt's, which Qt itself then reads)
// may come together. --help and --version anywhere else end the reading:
// what follows them is not looked at.
CommandLine readCommandLine(const QStringList& arguments);

// The text of `--help`, each option on one line with what it does; it ends
// with a line end.
QString usageText();

// The text of `--version`: the program's version and the database schema
// version it makes and expects; it ends with a line end.
QString programVersionText();

// What the program says when the window finds no display to open on (none
// named by DISPLAY or WAYLAND_DISPLAY, or the one named does not answer):
// where the window can start instead, and that the commands need none.
// `qtSaid` is Qt's own reason, added for the administrator; it ends with a
// line end.
QString noDisplayText(const QString& qtSaid);
inline constexpr int NoDisplayExit = 1;

// The exit code of a refused command line.
inline constexpr int UsageExit = 2;

}  // namespace shell
