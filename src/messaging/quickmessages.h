#pragma once

#include "messaging/recipients.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Quick messages: one-line notes between users, one MessageM row each,
// listed for their recipient until the recipient clears them.
namespace messaging {

// One message as the recipient's list shows it, with the columns that the
// list does not show: a message has no number of its own, and it is known
// by all of them.
struct QuickMessage {
    QString code;
    int icode = 0;
    QString text;
    QString to;
    QString allUser;
    QString priority;
    QString from;
    QDate day;

    // What the list shows: "sender : text".
    QString item() const;
    bool operator==(const QuickMessage&) const = default;
};

// Stores a message from `from` to `to` (text as typed, apostrophes and all).
void sendQuickMessage(const QString& from, const QString& to, const QString& text);
// The recipient's current messages, oldest first.
QList<QuickMessage> quickMessages(const QString& user);
// Marks removed ('F') the user's current messages that the list showed
// (`shown`, as quickMessages read them), and no other: a message that
// arrived after the list was drawn stays current, even one alike in every
// column to a message shown. A shown message already removed elsewhere is
// passed over. Throws on a database failure.
void clearQuickMessages(const QString& user, const QList<QuickMessage>& shown);

}  // namespace messaging

Q_DECLARE_METATYPE(messaging::QuickMessage)
