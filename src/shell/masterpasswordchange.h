#pragma once

#include "common/dialogue.h"

#include <QString>

// How an administrator sets or changes the installation's master password
// (`corvalenta --master-password`). It lives in the database; a new database
// takes it from the setting MasterReportPassword of whoever creates it.
namespace shell {

struct MasterPasswordChange {
    QString current;       // the master password now set
    QString userName;      // while none is set: a user who holds "User Master"
    QString userPassword;  // and that user's password
    QString newPassword;
};

// Checks the right to change it (the new password aside): the current
// master password, its failures counted for su (nobody is logged in on a
// terminal), or, while the database holds none, a user who holds "User
// Master" and logs in with a password that is not empty. While the name
// must wait after its failures, nothing is checked and the wait is said.
// Empty when proven; otherwise why nothing is changed.
QString proveMasterPasswordChange(const MasterPasswordChange& change);

// Changes the master password once the change is proven. Empty when
// changed; otherwise the reason nothing was changed.
QString changeMasterPassword(const MasterPasswordChange& change);

// The questions on a terminal: the current master password (or the user),
// checked at once, then the new one twice. Returns the exit code.
int masterPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say);

}  // namespace shell
