/*
 * Decides whether a name can stand as a recipient: it is trimmed, looked up among the users and
 * then measured.
 */
#include "messaging/recipients.h"

#include "common/characters.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "schema/userdirectory.h"

namespace messaging {

Recipient checkRecipient(const QString& name)
{
    const QString wanted = rt::trimBlanks(name);
    if (wanted.isEmpty())
        return Recipient::NotAUser;
    db::OpenScope r(db::D().R());
    if (!users::exists(*r, wanted))
        return Recipient::NotAUser;
    // Length is tested last, so an unknown twelve-character name is NotAUser, not TooLong.
    return rt::characterCount(wanted) > RecipientWidth ? Recipient::TooLong : Recipient::Ok;
}

}  // namespace messaging
