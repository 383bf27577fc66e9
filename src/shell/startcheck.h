#pragma once

#include "common/dialogue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class OneStandbyWait;
}

// `corvalenta --check`: what the main window's start-up finds, told on a
// terminal without a window, and whether the program is ready to print.
namespace shell {

// The start-up notice's own words: the main window shows them and
// `--check` says them, for the same findings.
namespace startwords {
inline const QString NotConnected = QStringLiteral("Database not connected. Check - corvalenta");
inline const QString ErrorNumber = QStringLiteral("ERROR No.: ");
inline const QString ProgramOlder = QStringLiteral("Executable FILE IS OLD. Check with Administrator");
inline const QString DatabaseOlder =
    QStringLiteral("Please update the database to the correct version and restart the program");
}  // namespace startwords

// How the main window starts on what it finds, and what `--check` says it
// would show: normally, or with the notice of a database it cannot use
// (none reached, one made by a newer program, or one older than the program
// or empty, which "Initialise Database" sets up).
enum class StartState { Normal, DatabaseOlder, DatabaseNewer, NoConnection };

// What a workstation finds on its database at start.
struct StartFindings {
    QString dataSource;         // the setting DataSourceName (its password left out)
    // What the main window warns of at start when other users may read or
    // change the settings file (InstallSettings::exposureWarning); empty
    // when they may not.
    QString settingsExposure;
    bool connected = false;
    QString errorNumber, errorText;  // why the connection failed
    QString engine;             // "SQLite", "PostgreSQL", or the engine's own name
    QString superuserRole;      // the PostgreSQL role connected as, when it is a superuser
    QString server;             // the PostgreSQL server reached (of those the data source names)
    bool standby = false;       // ... a standby, which only reads: no writable server answered
    QString writeRefusal;       // ... writable, but so is another server of the list, or it is an old primary
    // ... waits at each commit for a synchronous standby and none answers:
    // the standby names it waits for (see db::synchronousStandby); empty otherwise.
    QString unansweredStandby;
    bool empty = false;         // no table of the program at all
    bool hospitalTable = false; // the database holds HospitalM
    bool versionStored = false; // ... and in it the row of the version
    int storedVersion = 0;
    int programVersion = 0;
    std::optional<QString> hospitalName;
    enum class Su { Missing, WithoutPassword, WithPassword } su = Su::Missing;
    // Logins of su refused since the last accepted one, or since su was set
    // up or last saved (which forget them).
    int suRefusedLogins = 0;
    // su has logged in since su was set up or last saved.
    bool suLoggedInSinceSaved = false;
    // How su's password is stored. Only the current digest was surely made
    // from a password short enough for the login box; the earlier one was
    // made when any length was taken. What is no digest (an older
    // installation's reversible form) opens nothing.
    enum class SuForm { Current, EarlierDigest, NotADigest } suForm = SuForm::Current;
    // Refused, and stored in the earlier digest: su may hold a password that
    // the login box cannot take.
    bool suMayNotFit() const { return su == Su::WithPassword && suForm == SuForm::EarlierDigest && suRefusedLogins > 0; }
    // su's password is no digest: no password logs su in until it is set again.
    bool suLockedOut() const { return su == Su::WithPassword && suForm == SuForm::NotADigest; }
    // The rights of the catalogue (MenuM), and those of them su does not
    // hold: screens su cannot open until they are given in "User Master"
    // (or by `--first-day`, which gives every one when asked to).
    int suRightCount = 0;
    QStringList suRightsMissing;
    // Why the setting SuPassword would not seed a new database's su.
    QString suSettingRefusal;
    bool masterPassword = false;
    bool plainMasterPassword = false;  // none, but an older installation's plain one (which opens nothing)
    QStringList undefinedDocuments;  // printed documents without a definition
    int bedStatements = 0;
    // PostgreSQL: what keeps the guard of stored texts from holding (empty
    // when it holds); reports and bed charges are refused until it does.
    QString guardWeakness;
    // The search indexes the database lacks (schema::missingIndexes): the
    // searches are slow, nothing else; the next start makes them.
    QStringList missingIndexes;

    // The verdict on the reading: the one rule for the window and `--check`.
    StartState state() const;
    // The main window would start normally (no notice).
    bool startsNormally() const { return state() == StartState::Normal; }
    // ... and every paper prints with the hospital's heading and its charges,
    // and saves reach a writable server.
    bool ready() const;
    // The database holds the program's tables but lacks what `--first-day`
    // writes after them (su's password, the hospital's details, the
    // starter kit's papers and bed-charge statements): a first day stopped
    // part-way, or a database set up by "Initialise Database". `--first-day`
    // asks for and writes only that.
    bool firstDayUnfinished() const;
};

// Opens the installation's data source on connection R and reads what the
// start decides on: whether it answers (or why not), the superuser role it
// connects as, the version it holds and, when the window would start
// normally, the hospital's name. The main window starts on these findings;
// nothing else is read, so that a fault only `--check` looks for never keeps
// the window from starting.
StartFindings startFindings();

// ... the same reading, and on the same opening what printing, su and saves
// need: what `--check` says.
StartFindings examineDatabase();

// The lines that `--check` prints for the findings, the last one the
// verdict: the start-up notice's own text when the window would show it.
QStringList checkLines(const StartFindings& f);

// Runs the check and says its lines; 0 when ready, 2 when the database is
// empty (none of the program's tables), 3 when no database answered (the
// program reads and writes nothing), 4 when only a standby answered
// (nothing can be saved), 5 when its first day is unfinished
// (firstDayUnfinished), 6 when the server reached takes saves but every
// save is refused there (writeRefusal: two servers take saves, or it is an
// old primary), 1 when the database answers but lacks something else.
int startCheck(const dialogue::Say& say);
inline constexpr int EmptyDatabaseExit = 2;
inline constexpr int NoDatabaseExit = 3;
inline constexpr int StandbyOnlyExit = 4;
inline constexpr int FirstDayUnfinishedExit = 5;
inline constexpr int NoSavesExit = 6;

// What a command-line path says of an empty database: how to set it up.
QString emptyDatabaseAdvice();

// `corvalenta --guard-sql`: says the statements that a server
// administrator runs as a superuser in the program's PostgreSQL database so
// that stored texts run under the guard (db::guard), all of them or none,
// for a program that reads them (psql); 0 when said. Why they cannot be
// said goes to `refuse` instead, and the exit code is 1.
int guardStatements(const dialogue::Say& say, const dialogue::Say& refuse);

// What a terminal command says when the database does not answer: the
// start-up notice's words, the error's number and description, and where
// the connection's settings are kept: the settings file, and the odbc.ini
// of the data source it names.
QStringList notConnectedLines(const QString& number, const QString& description);

// The saves of a command on a terminal, where someone waits for each
// question: whether the server's synchronous standby answers is learnt once,
// at the start, so that a standby that does not answer is waited for by the
// command's first save only, not by the counts and stamps before each
// question (db::OneStandbyWait); what no standby confirmed is said in the
// words a screen says it of a save.
class TerminalSaves {
public:
    TerminalSaves();
    ~TerminalSaves();
    TerminalSaves(const TerminalSaves&) = delete;
    TerminalSaves& operator=(const TerminalSaves&) = delete;
    // When no standby confirmed what the command stored, says that `what`
    // ("su's new password") is kept on the primary alone.
    void sayUnconfirmed(const dialogue::Say& say, const QString& what) const;
    // Before the save of `what`: when the standby was found not to answer,
    // says that the save waits for it, and how long at most, as the wait
    // begins.
    void sayWaitAhead(const dialogue::Say& say, const QString& what) const;

private:
    std::unique_ptr<db::OneStandbyWait> oneWait_;
    bool standbyAnswers_ = true;
    QString server_;
};

// Whether a terminal command can go on: the database answers and holds
// `table`. Otherwise it says why (the connection's error, or the advice for
// an empty database) and the command ends with exit code 1.
bool databaseHolds(const dialogue::Say& say, const QString& table);

}  // namespace shell
