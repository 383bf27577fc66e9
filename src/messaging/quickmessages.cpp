#include "messaging/quickmessages.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace messaging {

void sendQuickMessage(const QString& from, const QString& to, const QString& text)
{
    db::OpenScope r(db::D().R());
    db::insertRow(*r, schema::table(QStringLiteral("MessageM")),
                  {QStringLiteral("T"), QStringLiteral("INS"), 1, text, to, QStringLiteral("N"), QStringLiteral("O"), from,
                   Clock::today()});
}

QStringList quickMessagesFor(const QString& user)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select UserID, Message from MessageM where Active = 'T' and ToUser = ? order by DateUp"), {user});
    QStringList items;
    for (; !rs.eof(); rs.next())
        items << rs.textOr(0) + QStringLiteral(" : ") + rs.textOr(1);
    return items;
}

void clearQuickMessages(const QString& user)
{
    db::OpenScope r(db::D().R());
    r->execute(QStringLiteral("update MessageM set Active = 'F' where Active = 'T' and ToUser = ?"), {user});
}

}  // namespace messaging
