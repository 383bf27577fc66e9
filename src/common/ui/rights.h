#pragma once

#include <QString>

class QWidget;

// Rights asked at the moment of the click. A window may outlive the login
// that opened it: the user logged in now is the one who acts.
namespace ui {

// Whether the user logged in now holds the right. A save, remove or grant
// asks this first; without the right it shows "Right Not Assigned: " and the
// right's name, and the caller writes nothing.
bool rightAssigned(const QString& right);

// Closes the window whenever the logged-in user changes (every login
// attempt first withdraws the earlier user), for windows whose state belongs
// to the user who opened them.
void closeOnUserChange(QWidget* window);

}  // namespace ui
