/*
 * Decides whether the logged-in user may use mail, at a click or when the user changes; an empty
 * user id skips the right check in both.
 */
#include "messaging/mailright.h"

#include "common/db/dberror.h"
#include "common/session.h"
#include "common/ui/rights.h"

namespace messaging {

bool mailBoxAtClick()
{
    if (Session::userId().isEmpty())
        return true;
    return ui::rightAssigned(MailBoxRight);
}

bool mailBoxRefused()
{
    if (Session::userId().isEmpty())
        return false;
    try {
        return !ui::hasRight(MailBoxRight);
    } catch (const db::DbError&) {
        return true;
    }
}

}  // namespace messaging
