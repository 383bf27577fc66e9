#pragma once

#include "common/dialogue.h"

#include <QString>

// `corvalenta --su-password`: gives su a new password from a terminal, for
// the day su cannot log in (a password was chosen longer than the login box
// holds, or it is forgotten). Whoever runs it proves the right to with su's
// current password, typed whole as it was chosen, or with the master
// password; a wrong answer counts as a failed login of su.
namespace shell {

struct SuPasswordChange {
    QString proof;        // su's current password, or the master password
    QString newPassword;  // at most as long as the login box holds
};

// Empty when changed; otherwise why nothing was changed.
QString changeSuPassword(const SuPasswordChange& change);

// The questions on a terminal. Returns the exit code.
int suPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say);

}  // namespace shell
