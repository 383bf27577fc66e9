/*
 * Login and logout both replace the one shared user and rights through change(), which stays
 * silent when neither differs.
 */
#include "common/session.h"

namespace {
QString currentUser;
QStringList currentRights;

void change(const QString& userId, const QStringList& rights)
{
    if (userId == currentUser && rights == currentRights)
        return;
    // Both are stored before the signal, so a slot reading userId() or rights() gets the new
    // values.
    currentUser = userId;
    currentRights = rights;
    emit Session::events()->userChanged();
}
}  // namespace

const QString& Session::userId() { return currentUser; }
const QStringList& Session::rights() { return currentRights; }
void Session::login(const QString& userId, const QStringList& rights)
{
    change(userId, rights);
}

void Session::logout()
{
    change(QString(), QStringList());
}

SessionEvents* Session::events()
{
    static SessionEvents e;
    return &e;
}
