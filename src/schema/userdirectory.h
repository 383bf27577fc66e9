#pragma once

// The users of the installation (table UserMaster), as the screens that
// address or list them read it. Each takes an open connection.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace users {

// The current users' names, trimmed, in the order the database returns them
// (a list that keeps them sorted sorts them with db::sortedIgnoringCase).
QStringList names(db::Connection& c);

// Whether a current user has this name (both trimmed).
bool exists(db::Connection& c, const QString& name);

}  // namespace users
