#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

// Failed password attempts, counted per user name in the database so that
// every workstation sees them: a name that keeps failing has to wait longer
// and longer before its next attempt is even checked, and after many
// failures it is locked out for a while. A password can then not be guessed
// at the speed of the machine, from one workstation or from several.
//
// The counts live in UserMasterD (per-user rows that nothing else uses):
// Code the kind of password, Name the user name, Icode the failures in a
// row and Menu the time of the last one.
namespace attempts {

enum class Kind {
    Login,           // a user's own password at the login
    MasterPassword,  // the master password, counted for the user who types it
};

// No wait for the first failures; then a wait that doubles with each
// failure; from LockOutFailures on, a lock-out after every failure.
inline constexpr int FreeFailures = 5;
inline constexpr int FirstWaitSeconds = 5;
inline constexpr int LongestWaitSeconds = 300;
inline constexpr int LockOutFailures = 20;
inline constexpr int LockOutSeconds = 15 * 60;

// The wait after this many failures in a row.
int waitAfter(int failures);

// The seconds left before the next attempt of the name may be checked, at
// `now`; 0 when it may be checked now. A database that cannot be asked (one
// not yet updated, for instance) makes no one wait.
int secondsToWait(db::Connection& open, Kind kind, const QString& name);

// The failures in a row of the name (0 when none, or when the database
// cannot be asked).
int failures(db::Connection& open, Kind kind, const QString& name);

// Counts one more failure of the name, at the clock's now. Never throws: a
// count that cannot be written must not stop the refusal being shown.
void recordFailure(db::Connection& open, Kind kind, const QString& name);

// Forgets the failures of the name: after an accepted password, and when an
// administrator saves the user in User Master. Never throws.
void clear(db::Connection& open, Kind kind, const QString& name);
// Both kinds at once (User Master).
void clearAll(db::Connection& open, const QString& name);

// "Too many failed attempts ...", naming the wait.
QString waitMessage(int seconds);

}  // namespace attempts
