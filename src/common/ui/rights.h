#pragma once

#include <QString>

class QWidget;

namespace db {
class Connection;
}

// Rights asked at the moment of the click. A window may outlive the login
// that opened it: the user logged in now is the one who acts.
namespace ui {

// Whether the user logged in now holds the right: read from the database
// at every check (one indexed read), not from the login's list, so that
// a right taken away in User Master stops at the user's next click. No
// user holds no right; a database that cannot be asked (a server that did
// not answer in time, a connection lost) answers with its failure, thrown,
// so that the click is refused in the words of what went wrong, not as a
// right the user lacks. The first
// form asks on the forms' connection R (used as it is when a handler
// has it open); the second on an open connection of the caller's.
bool hasRight(const QString& rightName);
bool hasRight(db::Connection& open, const QString& rightName);

// Whether the user logged in now holds the right. A save, remove or grant
// asks this first; without the right it shows "Right Not Assigned: " and the
// right's name (a database that cannot be asked: its failure), and the
// caller writes nothing.
bool rightAssigned(const QString& right);

// Closes the window whenever the logged-in user changes (every login
// attempt first withdraws the earlier user), for windows whose state belongs
// to the user who opened them.
void closeOnUserChange(QWidget* window);

}  // namespace ui
