#pragma once

#include "common/attempts.h"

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
// value, the digest of an empty text), accept nothing. A plain value stored
// by an older installation is accepted once and replaced by its digest.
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

// Whether the database holds a master password at all.
bool hasMasterPassword(db::Connection& open);

// Replaces the master password: the current row is retired ('F') and a new
// current row holds the digest of the new password, in one transaction.
void storeMasterPassword(db::Connection& open, const QString& newPassword);

}  // namespace schema
