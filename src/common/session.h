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

// The current-user context: the user of the last accepted login and the
// right names granted then (the fast menu's list). It outlives the main
// window, since working forms stay open after it closes and still stamp
// their rows with this user.
class Session {
public:
    static const QString& userId();
    static const QStringList& rights();  // "Login" besides the right names granted at the login
    static void login(const QString& userId, const QStringList& rights);
    static void logout();

    // Emits userChanged() after every login or logout that changes the
    // user or the rights.
    static SessionEvents* events();
};
