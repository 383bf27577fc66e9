#pragma once

#include <QString>

// The stored form of a password (UserMaster.Password, char(20); the report
// definitions' passwords; the master password's row) and the comparison of
// secrets, in one place for every screen that checks a password.
//
// Passwords are stored as a salted PBKDF2-HMAC-SHA256 digest: a marker
// that names the number of rounds, 8 characters of salt and 11 of digest, 20
// in all. "*" is the form made now (CurrentRounds); "$", 20,000 rounds, the
// form of earlier versions, is still read, and replaced by the current one
// once its password has been typed (the login, the master password).
// Nothing else is ever compared with a typed password: a value that is no
// digest (older installations kept the users' passwords in a reversible
// form, "R" and three digits a character, and the master password and the
// reports' as typed) could be read back by whoever reads the table, or
// written there by whoever may change it, so it opens nothing and has to be
// set again.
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
// Whether a typed password, whole, matches its stored form: false for
// whatever is no digest (isDigest).
bool verify(const QString& stored, const QString& typed);
// Whether a stored form is the digest that hash() makes now; an earlier
// digest is replaced by it once its password has been typed.
bool isCurrentDigest(const QString& stored);

// Whether a stored value is a digest (either form).
bool isDigest(const QString& stored);
// Whether a stored value holds something that is no digest (blanks around
// it aside): a password an older installation stored readable, which opens
// nothing. An empty value is not: a report definition without a password
// keeps its password empty.
bool isPlain(const QString& stored);
// Report definitions keep their passwords empty or as a digest (either form).
// The value to store for a password field: empty stays empty, a digest is
// kept unchanged, anything else becomes its digest.
QString storedForm(const QString& value);
// Whether a typed password (taken exactly as typed) opens a definition whose
// stored value is `stored`: empty opens with empty, a digest with its
// password, a plain value (isPlain) with none.
bool matchesStoredForm(const QString& stored, const QString& typed);

}  // namespace password
