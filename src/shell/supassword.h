#pragma once

#include "common/dialogue.h"

#include <QString>

// `corvalenta --su-password`: gives su a new password from a terminal, for
// the day su cannot log in (a password was chosen longer than the login box
// holds, or it is forgotten). Whoever runs it proves the right to with su's
// current password, typed whole as it was chosen, or with the master
// password; a wrong answer counts as a failed login of su.
namespace shell {

// Checks the proof: su's current password (a login of su, counted and made
// to wait as one) or the master password (its failures counted for su, so
// that su's own refused logins never hold it back). Empty when proven;
// otherwise why nothing is changed.
QString proveSuPasswordChange(const QString& proof);

// Stores su's new password, once the proof is taken. Empty when stored;
// otherwise why nothing was changed.
QString storeSuPassword(const QString& newPassword);

// The questions on a terminal: the proof, checked at once, then the new
// password twice. Returns the exit code.
int suPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say);

}  // namespace shell
