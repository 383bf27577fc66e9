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

// Changes the master password when the current one is given, or, while the
// database holds none, when the user given holds "User Master" and logs in
// with a password that is not empty. Empty when changed; otherwise the
// reason nothing was changed.
QString changeMasterPassword(const MasterPasswordChange& change);

// The questions on a terminal. Returns the exit code.
int masterPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say);

}  // namespace shell
