/*
 * Reads, sends and trashes messages stored as rows of MessageD, where the Active column decides
 * the box: T is the recipient's inbox, D the trash. Sending inserts a row with T, and trashing
 * marks it D instead of deleting it. The Mail values read for a box are also what trashMail uses
 * to find the row again, so a change in how a field is read affects that match too. Expected
 * refusals of a send come back as a SendOutcome, while a mail that can no longer be trashed as
 * shown is thrown as db::ChangedElsewhere.
 */
#include "messaging/mail.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "messaging/recipients.h"
#include "messaging/shownrows.h"
#include "schema/tables.h"

namespace messaging {

namespace {

const db::TableDef& mailTable() { return schema::table(QStringLiteral("MessageD")); }

}  // namespace

QString notLoggedInText() { return QStringLiteral("Please Login to use Messaging"); }
QString emptyMailText() { return QStringLiteral("Subject and Message Cannot be Empty"); }
QString selectUserText() { return QStringLiteral("Select the User First"); }

QList<Mail> mailsFor(const QString& user, MailBox box)
{
    QList<Mail> mails;
    // The queries compare with trimmed columns, so the name must be trimmed as well; a blank one
    // yields an empty list without a query.
    const QString name = rt::trimBlanks(user);
    if (name.isEmpty())
        return mails;
    db::OpenScope r(db::D().R());
    const QString columns = QStringLiteral(
        "select Priority, UserID, MSubject, DateUp, TimeUP, Message, ToUser, Code, ICode, AllUser from MessageD ");
    // Sent goes by the sender and takes both T and D, so a mail stays listed there after its
    // recipient trashes it. Rows are ordered by day alone, which leaves the order within one day
    // open.
    db::Recordset rs =
        box == MailBox::Sent
            ? r->execute(columns + QStringLiteral("where Active in ('T', 'D') and trim(UserID) = ? order by DateUp"), {name})
            : r->execute(columns + QStringLiteral("where Active = ? and trim(ToUser) = ? order by DateUp"),
                         {box == MailBox::Inbox ? QStringLiteral("T") : QStringLiteral("D"), name});
    for (; !rs.eof(); rs.next()) {
        Mail m;
        // The indexes follow the select list, not the order of these assignments: ToUser is column
        // 6, for example.
        m.priority = rs.textOr(0);
        m.from = rs.textOr(1);
        m.to = rs.textOr(6);
        m.subject = rs.textOr(2);
        // A null day gives an invalid QDate and an empty text. The QDate is kept beside the text
        // because trashMail matches on the day itself.
        m.day = rs.isNull(3) ? QDate() : rs.date(3);
        m.date = rs.isNull(3) ? QString() : rt::dateText(m.day);
        m.time = rs.textOr(4);
        // A char column comes back padded with blanks on PostgreSQL: drop
        // them, and keep what the body begins with.
        m.body = rs.isNull(5) ? QString() : rt::withoutTrailingBlanks(rs.value(5).toString());
        m.code = rs.textOr(7);
        m.icode = rs.isNull(8) ? 0 : int(rs.number(8));
        m.allUser = rs.textOr(9);
        mails << m;
    }
    return mails;
}

SendOutcome sendMail(const QString& from, const Draft& draft)
{
    if (from.isEmpty())
        return {Refusal::NotLoggedIn, notLoggedInText()};
    if (draft.subject.isEmpty() || draft.body.isEmpty())
        return {Refusal::Empty, emptyMailText()};
    const QString to = rt::trimBlanks(draft.to);
    switch (checkRecipient(to)) {
    case Recipient::NotAUser:
        return {Refusal::NoSuchRecipient, selectUserText()};
    case Recipient::TooLong:
        return {Refusal::RecipientTooLong,
                QStringLiteral("%1 cannot receive mail: a recipient's name may have at most %2 characters.")
                    .arg(to)
                    .arg(RecipientWidth)};
    case Recipient::Ok:
        break;
    }
    // Code and ICode are the same for every mail sent here, so they cannot tell two mails apart.
    // Priority is cut to its column beforehand, whereas a subject or body is passed whole to the
    // check below.
    const db::Row row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("INS")},
                      {QStringLiteral("ICode"), 1},
                      {QStringLiteral("MSubject"), draft.subject},
                      {QStringLiteral("Message"), draft.body},
                      {QStringLiteral("ToUser"), to},
                      {QStringLiteral("AllUser"), QStringLiteral("N")},
                      {QStringLiteral("Priority"), schema::cutToColumn(draft.priority, QStringLiteral("MessageD"), QStringLiteral("Priority"))},
                      {QStringLiteral("UserID"), from},
                      {QStringLiteral("DateUp"), Clock::today()},
                      {QStringLiteral("TimeUP"), rt::timeText(Clock::time())}};
    try {
        // Named as the compose window names its boxes.
        db::checkRow(mailTable(), row, {{QStringLiteral("MSubject"), QStringLiteral("Subject")}});
    } catch (const db::DbError& e) {
        return {Refusal::TooWide, e.description()};
    }
    // This stands outside the try, so a database failure during the insert reaches the caller as
    // an exception, not as a refusal.
    db::OpenScope r(db::D().R());
    db::insertRow(*r, mailTable(), row);
    return {};
}

void trashMail(const QString& user, const Mail& shown)
{
    ShownRow row;
    row.table = &mailTable();
    // The row is matched on its contents as well as its codes, since mails share the codes
    // sendMail writes.
    row.texts = {{QStringLiteral("ToUser"), user},        {QStringLiteral("Code"), shown.code},
                 {QStringLiteral("MSubject"), shown.subject}, {QStringLiteral("Message"), shown.body},
                 {QStringLiteral("AllUser"), shown.allUser},  {QStringLiteral("Priority"), shown.priority},
                 {QStringLiteral("UserID"), shown.from},      {QStringLiteral("TimeUP"), shown.time}};
    row.numberColumn = QStringLiteral("ICode");
    row.number = shown.icode;
    row.dayColumn = QStringLiteral("DateUp");
    row.day = shown.day;
    db::OpenScope r(db::D().R());
    db::SaveTransaction tx(*r, {QStringLiteral("MessageD")});
    // Zero means no inbox row still matches what was shown. The count then looks for the same mail
    // under D, to report whether it went to the trash or is simply gone. The throw leaves before
    // the commit.
    if (markAsShown(*r, row, QStringLiteral("D"), 1) == 0) {
        const bool trashed = countAsShown(*r, row, QStringLiteral("D")) > 0;
        throw db::ChangedElsewhere(
            QStringLiteral("the mail \"%1\" from %2").arg(rt::trimBlanks(shown.subject), rt::trimBlanks(shown.from)),
            {db::changeText(QStringLiteral("where it is"), QStringLiteral("the inbox"),
                            trashed ? QStringLiteral("the trash") : QString())},
            QStringLiteral("press Mail Box to load the inbox again"));
    }
    tx.commit();
}

QString replySubject(const QString& subject)
{
    // The prefix uses 4 of the 35, so a subject of 33 plain letters loses its last two. An earlier
    // prefix is not looked for: "Re: Rota" becomes "Re: Re: Rota".
    return rt::cutToWidth(QStringLiteral("Re: ") + rt::trimBlanks(subject), 35);
}

}  // namespace messaging
