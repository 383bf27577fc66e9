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
};

struct Attempt {
    Outcome outcome = Outcome::UnknownUser;
    QStringList rights;  // the granted right names, trimmed, in the order the database returns them
};

// Checks a typed name (as typed, untrimmed) and password against the current
// UserMaster row of that name and reads the user's rights. A database
// failure while looking the user up counts as an unknown user; while reading
// the rights, as no rights.
Attempt check(const QString& name, const QString& password);

// On every current row of the name: Code the time of day, DateLogin today, Icode 1.
void recordLogin(const QString& name);
// On every current row of the name: Datelogout today, Icode 0. Throws on failure.
void recordLogout(const QString& name);

// The message shown for a refused or rightless attempt; empty when accepted.
QString message(Outcome outcome);

}  // namespace login
