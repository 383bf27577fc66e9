#pragma once

#include <QString>

// The stored form of a user's password (UserMaster.Password, char(20)).
//
// Passwords are stored as a salted PBKDF2-HMAC-SHA256 digest: "$", 8
// characters of salt and 11 of digest, 20 in all. Databases written by older
// installations hold a reversible form instead ("R" and three digits per
// character, first six characters only); it is still accepted at login and
// is replaced by the digest at the user's next save.
namespace password {

// The stored form of a new password.
QString hash(const QString& password);
// Whether a typed password matches its stored form (either kind).
bool verify(const QString& stored, const QString& typed);
// Whether a stored form is the old reversible one.
bool isLegacy(const QString& stored);

// The old reversible form, kept to read what older installations stored.
QString encodeLegacy(const QString& password);
QString decodeLegacy(const QString& stored);

}  // namespace password
