#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Mail between users: one MessageD row per mail, kept once, for its
// recipient ('T' in the inbox, 'D' in the trash; trashed mail is never
// purged). A mail has no number: it is known by all its values.
namespace messaging {

// The inbox and the trash hold the mail the user received; Sent lists the
// mail the user sent, wherever its recipient keeps it now.
enum class MailBox { Inbox, Trash, Sent };

// One mail as the lists show it: every text trimmed, except the body,
// which keeps its leading blanks.
struct Mail {
    QString priority;
    QString from;
    QString to;
    QString subject;
    QString date;  // dd/MM/yyyy
    QString time;  // HH:mm:ss
    QString body;
    // The columns no list shows, read with the others: a mail has no number,
    // and Delete finds it by all of them.
    QString code;
    int icode = 0;
    QString allUser;
    QDate day;
};

// The user's mail in one box, oldest date first; nothing for an empty user.
QList<Mail> mailsFor(const QString& user, MailBox box);

// What the compose window sends: its boxes as they read.
struct Draft {
    QString to;
    QString subject;
    QString body;
    QString priority;  // "Low", "Normal", "High": its first character is stored
};

enum class Refusal { None, NotLoggedIn, Empty, NoSuchRecipient, RecipientTooLong, TooWide };

struct SendOutcome {
    Refusal refusal = Refusal::None;
    QString message;  // the text to show when refused
};

// Sends a mail from the user: refused when nobody is logged in, when the
// subject or the body is empty (blanks count as text), when the recipient
// is no current user or too long a name for the row, or when the subject or
// the body is too long for its column; otherwise one row is stored, dated
// and timed now. Nothing is written when refused. Throws on a database failure.
SendOutcome sendMail(const QString& from, const Draft& draft);

// Moves to the trash the mail of the user's inbox that the inbox showed
// (`shown`, as mailsFor read it): the one whose every column holds what it
// held then, blanks around the texts ignored. A mail of the same subject
// and time that differs in anything else stays in the inbox, and of two
// mails alike in everything one goes. When the mail is no longer in the
// inbox (trashed at another workstation meanwhile) nothing is written and
// db::ChangedElsewhere says so. Throws on a database failure.
void trashMail(const QString& user, const Mail& shown);

// The subject of an answer: "Re: " and the subject without blanks around
// it, cut to 35 characters.
QString replySubject(const QString& subject);

// The texts the mail windows show.
QString notLoggedInText();
QString emptyMailText();
QString selectUserText();

}  // namespace messaging
