#pragma once

#include <QString>

#include <functional>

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
// database holds none, when the user given holds "User Master". Empty when
// changed; otherwise the reason nothing was changed.
QString changeMasterPassword(const MasterPasswordChange& change);

// The questions on a terminal. `ask` shows a prompt and returns the answer
// (a secret one is not echoed); `say` shows a line. Returns the exit code.
using Ask = std::function<QString(const QString& prompt, bool secret)>;
using Say = std::function<void(const QString& line)>;
int masterPasswordDialogue(const Ask& ask, const Say& say);

}  // namespace shell
