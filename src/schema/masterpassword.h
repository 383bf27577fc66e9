#pragma once

#include "schema/attempts.h"

#include <QString>

namespace db {
class Connection;
}

// The installation's master password (report designer, right-name
// catalogue, every report definition). The database holds it, as the salted
// digest in the current SUPwdM row, so that every workstation asks for the
// same one and no user's own file can change it. A new database takes it
// from the setting MasterReportPassword of whoever creates it.
namespace schema {

// Whether the typed text is the master password. An empty text, and a
// database whose current row holds no master password (no row, an empty
// value, the digest of an empty text, or a value that is no digest: a plain
// one stored by an older installation), accept nothing. An earlier digest
// is replaced by the current one once its password has been typed.
// A wrong text counts against the logged-in user's name; while that name
// must wait (masterPasswordWait), nothing is accepted. Runs on the open
// connection.
bool isMasterPassword(db::Connection& open, const QString& typed);

// The same check, its failures counted against `countedAs` instead: a
// command on a terminal has nobody logged in, and counts against the user
// it acts for. Says whether the name had to wait (then nothing was checked)
// and why a wrong text could not be counted.
attempts::Guarded checkMasterPassword(db::Connection& open, const QString& typed, const QString& countedAs);

// "Too many failed password attempts ..." while the logged-in user's name
// must wait after failed master passwords; empty otherwise.
QString masterPasswordWait(db::Connection& open);

// Whether the database holds a master password at all (as a digest).
bool hasMasterPassword(db::Connection& open);

// Whether it holds none but a current row's value that is no digest: the
// master password of an older installation, stored as typed, which is no
// longer taken and is set again as a first one (`--master-password`).
bool holdsPlainMasterPassword(db::Connection& open);
// What is said of such a value.
QString plainMasterPasswordNotice();

// Replaces the master password: the current row is retired ('F') and a new
// current row holds the digest of the new password, in one transaction.
void storeMasterPassword(db::Connection& open, const QString& newPassword);

// The same as a change proved it: where a master password is set now, only
// while `current` (the one the change was proved against; empty for a first
// one) still opens it. The check and the store run in one transaction under the
// table's lock, so that of two administrators changing it at once the
// second learns of the first instead of overwriting it unseen. False:
// another workstation changed it since the proof, nothing stored.
bool replaceMasterPassword(db::Connection& open, const QString& current, const QString& newPassword);

}  // namespace schema
