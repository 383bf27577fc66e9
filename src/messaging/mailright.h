#pragma once

#include <QString>

// The one right under which a user reads and sends mail: it opens the inbox
// from the menu, and every mail window and the main window's quick messages
// act under it. It is asked again at every click, so that a right withdrawn
// in User Master while the windows stay open stops the next one.
namespace messaging {

inline const QString MailBoxRight = QStringLiteral("Mail Box");

// Asked first by every click of an open mail window that reads or writes
// mail (load the inbox, open a mail, delete, reply, send, the sent view and
// the trash, compose) and by the quick messages' send and delete. Without
// the right it shows "Right Not Assigned: Mail Box" (a database that cannot
// be asked: its failure), and the caller does nothing. Nobody logged in
// passes: each action then refuses in its own words ("Please Login to use
// Messaging") or lists nothing, as the windows do between two logins.
bool mailBoxAtClick();

// Whether the user now logged in may not see mail: every mail window then
// closes (nobody logged in keeps it open, empty). Asked as the user changes,
// where nobody clicked: no box, and a database that cannot say closes them.
bool mailBoxRefused();

}  // namespace messaging
