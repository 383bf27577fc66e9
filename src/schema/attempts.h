#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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
// row and Menu the time of the last one (see stampText). Times come from the
// database's clock (db::Dialect::clockText), never from the workstation's.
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

// What became of a password checked through guard().
struct Guarded {
    // More than 0: the name must wait this many seconds, and the password
    // was not checked at all.
    int waitSeconds = 0;
    // The password was checked and is right.
    bool accepted = false;
    // A wrong password whose failure the database refused to count (a
    // workstation that reaches only a standby, which only reads): the
    // database's message, for the refusal to show; empty otherwise.
    QString uncounted;
};

// Checks a password of the name with `isRight` (true when it is the right
// one), unless the name must wait. The wait is looked up and the failure
// counted in one step, under a write lock on the counts (SQLite: the file;
// PostgreSQL: UserMasterD), so that attempts made at once are counted one
// by one and none is checked while the name must wait: the failure is
// counted before the password is checked, and taken back (with the name's
// whole count) when it proves right. The check itself runs outside the
// lock, which it would otherwise hold for its whole cost. The same step
// forgets names that are no current user's once their lock-out is over.
// When the failure cannot be counted, the wait is still read and a right
// password still accepted, but a wrong one is refused with the database's
// message (Guarded::uncounted). Runs on the open connection, outside any
// transaction.
Guarded guard(db::Connection& open, Kind kind, const QString& name, const std::function<bool()>& isRight);

// The seconds left before the next attempt of the name may be checked; 0
// when it may be checked now. A database that cannot be asked (one not yet
// updated, for instance) makes no one wait.
int secondsToWait(db::Connection& open, Kind kind, const QString& name);

// The failures in a row of the name (0 when none, or when the database
// cannot be asked).
int failures(db::Connection& open, Kind kind, const QString& name);

// Forgets the failures of the name: after an accepted password, and when an
// administrator saves the user in User Master. Never throws.
void clear(db::Connection& open, Kind kind, const QString& name);
// Both kinds at once (User Master).
void clearAll(db::Connection& open, const QString& name);

// "Too many failed attempts ...", naming the wait.
QString waitMessage(int seconds);

// The stored time of a failure: UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ", as the
// database's clock gives it. Rows written by earlier versions hold the
// workstation's local time, "yyyy-MM-dd HH:mm:ss", and are read as that.
QString stampText(const QDateTime& at);
QDateTime stampTime(const QString& stored);

}  // namespace attempts
