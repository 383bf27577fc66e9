#pragma once

// The loads and the saves of the user master ("User Master",
// shell/usermaster.h). Each runs on an open connection; a database failure
// throws db::DbError. The user names are the user directory's
// (schema/userdirectory.h), the right names it offers the catalogue's
// (shell/rightcatalogue.h).

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// A current user's row as the user master keeps it while the user is
// chosen: the department shown, and the stored password, never shown, kept
// to tell whether another workstation changed it meanwhile.
struct UserRow {
    QString department;
    QString password;
};

// The current row of a user; nothing when no current row has the name.
std::optional<UserRow> userRow(db::Connection& c, const QString& name);
// The department of a current user; nothing when no current row has the name.
std::optional<QString> userDepartment(db::Connection& c, const QString& name);
// The rights granted to a user, trimmed, each once, in the order they were granted.
QStringList userRights(db::Connection& c, const QString& name);

enum class UserSave { Saved, Duplicate, BlankPassword, TooLong };
// Replaces a user's current row: the password typed, stored as its hash, or
// the stored one when none is typed. In one transaction with the checks
// that a new user's name is not taken (Duplicate) and that a user without a
// stored password types one (BlankPassword); a password longer than the
// login box holds is refused before anything is read (TooLong). A refusal
// writes nothing.
UserSave saveUser(db::Connection& c, const QString& name, const QString& typedPassword, const QString& department,
                  bool isNew);
// The same for the user master's save of a user it showed: `shown` is the
// row userRow read when the user was chosen. Refused with
// db::ChangedElsewhere, before anything is written, when the user has no
// current row any more or another workstation changed its department or
// its password since.
UserSave saveUser(db::Connection& c, const QString& name, const QString& typedPassword, const QString& department,
                  const UserRow& shown);

// Replaces the rights of a user with `rights`, in their order.
void saveUserRights(db::Connection& c, const QString& name, const QStringList& rights);
// The same inside a save transaction of the caller's that locks UserMenuM
// and UserMaster (`--first-day` writes su's rights together with the
// hospital's details); nothing is committed or rolled back here.
void writeUserRights(db::Connection& c, const QString& name, const QStringList& rights);
// The user master's save of the rights it showed: `shown` as userRights
// read them when the user was chosen, `edited` the list as it stands now.
// Writes the rights granted now with only this user's own additions and
// removals laid over them: a right that another workstation granted or
// withdrew since, and this user left alone, stays as that workstation left
// it; a right both granted is granted once. The rights keep the order of
// `edited` (each in its position, new ones at its end), those granted
// elsewhere meanwhile after them. When the screen showed a current row of
// the user (`userShown`) and the user has none now, it is refused with
// db::ChangedElsewhere before anything is written.
void saveUserRights(db::Connection& c, const QString& name, const QStringList& shown, const QStringList& edited,
                    bool userShown);

// What the user master says of a user it showed and another workstation
// changed ("the user nurse1") and how to load it again.
QString shownUserWhat(const QString& name);
QString shownUserReload();

}  // namespace shell
