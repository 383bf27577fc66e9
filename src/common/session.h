#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Tells open forms that the current user has changed (a login attempt first
// withdraws the earlier user, then names the new one).
class SessionEvents : public QObject {
    Q_OBJECT
signals:
    void userChanged();
};

namespace db {
class Connection;
}

// The current-user context: the user of the last accepted login and the
// right names granted then (the fast menu's list). It outlives the main
// window, since working forms stay open after it closes and still stamp
// their rows with this user.
class Session {
public:
    static const QString& userId();
    static const QStringList& rights();  // "Login" besides the right names granted at the login
    // Whether the current user holds the right now: read from the database
    // at every check (one indexed read), not from the login's list, so that
    // a right taken away in User Master stops at the user's next click. No
    // user, and a database that cannot be asked, hold no right. The first
    // form asks on the forms' connection R (used as it is when a handler
    // has it open); the second on an open connection of the caller's.
    static bool hasRight(const QString& rightName);
    static bool hasRight(db::Connection& open, const QString& rightName);

    static void login(const QString& userId, const QStringList& rights);
    static void logout();

    // Emits userChanged() after every login or logout that changes the
    // user or the rights.
    static SessionEvents* events();
};
