#pragma once

#include "messaging/recipients.h"

#include <QString>
#include <QStringList>

// Quick messages: one-line notes between users, one MessageM row each,
// listed for their recipient until the recipient clears them all.
namespace messaging {

// Stores a message from `from` to `to` (text as typed, apostrophes and all).
void sendQuickMessage(const QString& from, const QString& to, const QString& text);
// The recipient's current messages, oldest first: "sender : text".
QStringList quickMessagesFor(const QString& user);
// Marks every current message to the user as removed ('F').
void clearQuickMessages(const QString& user);

}  // namespace messaging
