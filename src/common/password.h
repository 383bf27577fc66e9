#pragma once

#include <QString>

// The stored form of a password (UserMaster.Password, char(20); the report
// definitions' passwords; the master password's row) and the comparison of
// secrets, in one place for every screen that checks a password.
//
// Passwords are stored as a salted PBKDF2-HMAC-SHA256 digest: a marker
// that names the number of rounds, 8 characters of salt and 11 of digest, 20
// in all. "*" is the form made now (CurrentRounds); "$", 20,000 rounds, the
// form of earlier versions, is still read. Databases written by older
// installations may hold a reversible form instead ("R" and three digits per
// character, first six characters only); the whole typed password must
// equal what it holds. Whatever is not the current digest is replaced by it
// once its password has been typed (the login, the master password).
namespace password {

// The login box's Password holds this many characters: a longer password
// could never be typed there, so nothing that sets a user's password takes
// one.
inline constexpr int LoginLength = 10;
// What a person is told of a password longer than the login box holds;
// empty when it fits.
QString loginLengthRefusal(const QString& password);

// The rounds of the current digest: one check costs about 0.1 s, which a
// login affords and which makes every guess as dear to whoever copies the
// table. bench/password_bench measured 2.6 to 4.5 million rounds a second
// on one core of the development machine (a virtual AMD EPYC).
inline constexpr int CurrentRounds = 350000;

// The stored form of a new password.
QString hash(const QString& password);
// Whether a typed password, whole, matches its stored form (any kind).
bool verify(const QString& stored, const QString& typed);
// Whether a stored form is the old reversible one.
bool isLegacy(const QString& stored);
// Whether a stored form is the digest that hash() makes now; any other is
// replaced by it once its password has been typed.
bool isCurrentDigest(const QString& stored);

// The old reversible form, kept to read what older installations stored.
QString encodeLegacy(const QString& password);
QString decodeLegacy(const QString& stored);

// Whether two secrets are equal, comparing their digests byte by byte
// whatever the first difference, so that the time taken tells nothing.
bool sameSecret(const QString& typed, const QString& secret);

// Report definitions keep their passwords empty, as a digest (the form of
// hash(), or the earlier "$" form), or, when stored by older installations,
// as plain text.
// Whether a stored value is a digest (either form).
bool isDigest(const QString& stored);
// The value to store for a password field: empty stays empty, a digest is
// kept unchanged, anything else becomes its digest.
QString storedForm(const QString& value);
// Whether a typed password (taken exactly as typed) opens a definition whose
// stored value is `stored`: empty opens with empty, a digest with its
// password, a plain value with that value once its blanks are trimmed.
bool matchesStoredForm(const QString& stored, const QString& typed);

}  // namespace password
