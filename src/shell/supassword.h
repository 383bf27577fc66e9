#pragma once

#include "common/dialogue.h"

#include <QString>

// `corvalenta --su-password`: gives su a new password from a terminal, for
// the day su cannot log in (a password was chosen longer than the login box
// holds, it is forgotten, or an older installation stored it in no digest).
// Whoever runs it proves the right to with su's current password, typed
// whole as it was chosen, or with the master password (see
// suPasswordProvable); a wrong answer counts as a failed login of su.
namespace shell {

// Checks the proof: su's current password (a login of su, counted and made
// to wait as one) or the master password (its failures counted for su, so
// that su's own refused logins never hold it back). Empty when proven;
// otherwise why nothing is changed.
QString proveSuPasswordChange(const QString& proof);

// Whether anything proves the right to change su's password: su's own
// password stored as a digest, or a master password. Neither is there on
// the database of an older installation whose su password was kept in a
// form that can be read back (or not at all) and whose master password as
// typed (or not at all): those prove nothing that reaching the database
// does not, and no proof is asked. Throws db::DbError.
bool suPasswordProvable();

// Stores su's new password, once the proof is taken. Empty when stored;
// otherwise why nothing was changed.
QString storeSuPassword(const QString& newPassword);

// The questions on a terminal: the proof, checked at once, then the new
// password twice. Returns the exit code.
int suPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say);

}  // namespace shell
