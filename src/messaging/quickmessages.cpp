/*
 * Stores, lists and clears short notes kept as MessageM rows. A sent note starts in state 'T',
 * quickMessages reads the rows in that state for one user, and clearQuickMessages moves the ones
 * that were shown to 'F'. Since rows carry no identity, the list read by quickMessages must be
 * handed back unchanged: its hidden columns are what finds the rows again.
 */
#include "messaging/quickmessages.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "messaging/shownrows.h"
#include "schema/tables.h"

namespace messaging {

namespace {

const db::TableDef& messageTable() { return schema::table(QStringLiteral("MessageM")); }

ShownRow shownRow(const QString& user, const QuickMessage& m)
{
    ShownRow row;
    row.table = &messageTable();
    // ToUser is matched against the user passed in, not against m.to, so a list can clear nothing
    // but rows addressed to that user.
    row.texts = {{QStringLiteral("ToUser"), user},          {QStringLiteral("Code"), m.code},
                 {QStringLiteral("Message"), m.text},       {QStringLiteral("AllUser"), m.allUser},
                 {QStringLiteral("Priority"), m.priority},  {QStringLiteral("UserID"), m.from}};
    row.numberColumn = QStringLiteral("ICode");
    row.number = m.icode;
    row.dayColumn = QStringLiteral("DateUp");
    row.day = m.day;
    return row;
}

}  // namespace

QString QuickMessage::item() const { return from + QStringLiteral(" : ") + text; }

void sendQuickMessage(const QString& from, const QString& to, const QString& text)
{
    db::OpenScope r(db::D().R());
    db::insertRow(*r, messageTable(),
                  {{QStringLiteral("Active"), QStringLiteral("T")},
                   {QStringLiteral("Code"), QStringLiteral("INS")},
                   {QStringLiteral("ICode"), 1},
                   {QStringLiteral("Message"), text},
                   {QStringLiteral("ToUser"), to},
                   {QStringLiteral("AllUser"), QStringLiteral("N")},
                   {QStringLiteral("Priority"), QStringLiteral("O")},
                   {QStringLiteral("UserID"), from},
                   {QStringLiteral("DateUp"), Clock::today()}});
}

QList<QuickMessage> quickMessages(const QString& user)
{
    db::OpenScope r(db::D().R());
    // Blanks are trimmed both from the column and from the parameter, so padding in either does
    // not hide a message.
    db::Recordset rs = r->execute(QStringLiteral("select UserID, Message, Code, ICode, ToUser, AllUser, Priority, DateUp "
                                                 "from MessageM where Active = 'T' and trim(ToUser) = ? order by DateUp"),
                                  {rt::trimBlanks(user)});
    QList<QuickMessage> messages;
    for (; !rs.eof(); rs.next()) {
        QuickMessage m;
        m.from = rs.textOr(0);
        m.text = rs.textOr(1);
        m.code = rs.textOr(2);
        // A Null number reads 0, which agrees with the coalesce(..., 0) used to find the row
        // again.
        m.icode = rs.isNull(3) ? 0 : int(rs.number(3));
        m.to = rs.textOr(4);
        m.allUser = rs.textOr(5);
        m.priority = rs.textOr(6);
        // A Null date becomes an invalid day, which the later search turns into an "is null"
        // condition.
        m.day = rs.isNull(7) ? QDate() : rs.dateOr(7);
        messages << m;
    }
    return messages;
}

void clearQuickMessages(const QString& user, const QList<QuickMessage>& shown)
{
    if (shown.isEmpty())
        return;
    db::OpenScope r(db::D().R());
    // Marking may delete rows and insert them anew, so all groups share one transaction that is
    // committed after the last of them.
    db::SaveTransaction tx(*r, {QStringLiteral("MessageM")});
    // Messages alike in every column are one group: as many of its rows are
    // removed as the list showed.
    QList<QuickMessage> seen;
    for (const QuickMessage& m : shown) {
        // With A, A, B shown, the first A marks two rows, the second is skipped and B marks one.
        // Without the skip the second A would mark two more, perhaps ones that arrived later.
        if (seen.contains(m))
            continue;
        seen << m;
        markAsShown(*r, shownRow(user, m), QStringLiteral("F"), int(shown.count(m)));
    }
    tx.commit();
}

}  // namespace messaging
