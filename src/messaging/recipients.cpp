#include "messaging/recipients.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"

namespace messaging {

Recipient checkRecipient(const QString& name)
{
    const QString wanted = rt::trimBlanks(name);
    if (wanted.isEmpty())
        return Recipient::NotAUser;
    db::OpenScope r(db::D().R());
    const db::Recordset rs =
        r->execute(QStringLiteral("select count(*) from UserMaster where Active = 'T' and trim(Name) = ?"), {wanted});
    if (rs.number(0) == 0)
        return Recipient::NotAUser;
    return wanted.size() > RecipientWidth ? Recipient::TooLong : Recipient::Ok;
}

}  // namespace messaging
