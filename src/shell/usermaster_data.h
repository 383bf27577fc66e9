#pragma once

// The loads and the saves of the user master ("User Master",
// shell/usermaster.h). Each runs on an open connection; a database failure
// throws db::DbError. The user names are the user directory's
// (common/userdirectory.h), the right names it offers the catalogue's
// (shell/rightcatalogue.h).

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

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

// Replaces the rights of a user with `rights`, in their order.
void saveUserRights(db::Connection& c, const QString& name, const QStringList& rights);

}  // namespace shell
