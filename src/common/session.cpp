#include "common/session.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"

namespace {
QString currentUser;
QStringList currentRights;

void change(const QString& userId, const QStringList& rights)
{
    if (userId == currentUser && rights == currentRights)
        return;
    currentUser = userId;
    currentRights = rights;
    emit Session::events()->userChanged();
}
}  // namespace

const QString& Session::userId() { return currentUser; }
const QStringList& Session::rights() { return currentRights; }
bool Session::hasRight(const QString& rightName)
{
    if (currentUser.isEmpty())
        return false;
    db::Connection& r = db::D().R();
    try {
        if (r.isOpen())
            return hasRight(r, rightName);
        db::OpenScope scope(r);
        return hasRight(r, rightName);
    } catch (const db::DbError&) {
        return false;
    }
}

bool Session::hasRight(db::Connection& open, const QString& rightName)
{
    if (currentUser.isEmpty())
        return false;
    // Names as the login matches them: a right stored with trailing blanks
    // is the same right.
    try {
        return open
                   .execute(QStringLiteral("select count(*) from UserMenuM where Active = 'T' and UserName = ? and trim(Name) = ?"),
                            {currentUser, rightName})
                   .number(0) > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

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
