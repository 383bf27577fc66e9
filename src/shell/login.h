#pragma once

#include <QString>
#include <QStringList>

// The login checks, and the stamps that a login and a logout leave on the
// user's row. The main window shows the outcome; this holds no window.
namespace login {

enum class Outcome {
    UnknownUser,    // "UnAuthorised User..."
    WrongPassword,  // "Incorrect Password..."
    NoRights,       // "Rights Not Assigned ...": accepted, but no right granted
    Accepted,
    Waiting,        // too many failures of the name: not checked until the wait is over
    // The user's password is stored in no digest of the program's (an
    // older installation's reversible form, or nothing): no typed password
    // opens it, and it must be set again.
    NotADigest,
};

struct Attempt {
    Outcome outcome = Outcome::UnknownUser;
    QStringList rights;  // the granted right names, trimmed, in the order the database returns them
    int waitSeconds = 0; // Waiting: how long before the name may try again
    // UnknownUser, WrongPassword: the database's message when the failure
    // could not be counted (a workstation that reaches only a standby),
    // which the refusal shows instead of its own.
    QString uncounted;
    // The name as typed without blanks around it: the user's name, for the
    // session and the messages that name the user.
    QString name;
};

// Checks a typed name and password against the current UserMaster row of
// that name and reads the user's rights; the name is the typed one without
// blanks around it, on either engine (a name is stored so). A database
// failure while looking the user up counts as an unknown user; while reading
// the rights, as no rights. A refused password counts against the name in
// the database; while the name must wait, the password is not checked at
// all (see attempts::guard). An accepted password clears the count, and a
// password stored in the earlier digest is replaced by the current one. A
// stored form that is no digest is compared with nothing: the attempt is
// refused (and counted) as NotADigest.
Attempt check(const QString& name, const QString& password);

// Whether the attempt logged the user in (with or without rights).
bool loggedIn(const Attempt& attempt);

// On every current row of the name: Code the time of day, DateLogin today, Icode 1.
// A login's stamps, and its counts in check, are no save: on a primary
// whose synchronous standby does not answer they are kept at once, and the
// login waits for no standby (db::Bookkeeping).
void recordLogin(const QString& name);
// On every current row of the name: Datelogout today, Icode 0, kept as a
// login's stamp is. Throws on failure.
void recordLogout(const QString& name);

// The message shown for a refused or rightless attempt; empty when accepted.
QString message(const Attempt& attempt);

// What a user whose stored password is no digest is told: that no password
// is taken for it and who sets it again where (su: --su-password on a
// terminal; anybody else: "User Master").
QString notADigestMessage(const QString& name);

}  // namespace login
