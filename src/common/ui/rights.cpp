/*
 * Checks the session user's rights with a fresh count of active UserMenuM rows, and closes windows
 * when that user changes. rightAssigned turns a refusal or a database failure into a message box
 * and false.
 */
#include "common/ui/rights.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/session.h"
#include "common/ui/msgbox.h"

#include <QWidget>

namespace ui {

bool hasRight(const QString& rightName)
{
    if (Session::userId().isEmpty())
        return false;
    db::Connection& r = db::D().R();
    if (r.isOpen())
        return hasRight(r, rightName);
    db::OpenScope scope(r);
    return hasRight(r, rightName);
}

// Only the stored name is trimmed; rightName is bound as given. Duplicate rows still count as one
// right held.
bool hasRight(db::Connection& open, const QString& rightName)
{
    if (Session::userId().isEmpty())
        return false;
    // Names as the login matches them: a right stored with trailing blanks
    // is the same right.
    return open
               .execute(QStringLiteral("select count(*) from UserMenuM where Active = 'T' and UserName = ? and trim(Name) = ?"),
                        {Session::userId(), rightName})
               .number(0) > 0;
}

bool rightAssigned(const QString& right)
{
    try {
        if (!Session::userId().isEmpty() && hasRight(right))
            return true;
    } catch (const db::DbError& e) {
        // Returning here keeps a failed query from also being reported as a missing right.
        msgBox(e.description());
        return false;
    }
    msgBox(QStringLiteral("Right Not Assigned: ") + right);
    return false;
}

void closeOnUserChange(QWidget* window)
{
    // With window as context, the connection ends when it is destroyed.
    QObject::connect(Session::events(), &SessionEvents::userChanged, window, [window] { window->close(); });
}

}  // namespace ui
