#include "common/session.h"

namespace {
QString currentUser;
QStringList currentRights;
}

const QString& Session::userId() { return currentUser; }
const QStringList& Session::rights() { return currentRights; }
bool Session::hasRight(const QString& rightName) { return currentRights.contains(rightName); }

void Session::login(const QString& userId, const QStringList& rights)
{
    currentUser = userId;
    currentRights = rights;
}

void Session::logout()
{
    currentUser.clear();
    currentRights.clear();
}
