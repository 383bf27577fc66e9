#pragma once

#include <QString>

// Who may receive a quick message or a mail. Both tables keep the recipient
// in a ten-character column, while user names may be longer.
namespace messaging {

// The longest recipient name a message or mail row can hold (ToUser).
constexpr int RecipientWidth = 10;

enum class Recipient {
    Ok,
    NotAUser,  // no current user bears the name (an empty name included)
    TooLong,   // a current user whose name does not fit ToUser
};

// Checks a picked or typed recipient, blanks around it removed: it must be
// the name of a current user and fit the ToUser column. A longer name is
// never cut, since the cut name could be another user's.
Recipient checkRecipient(const QString& name);

}  // namespace messaging
