#pragma once

// The right names that can be granted (table MenuM), as the Menu Master
// shows them and the User Master offers them. Runs on an open connection; a
// database failure throws db::DbError.

#include "common/db/connection.h"

#include <QStringList>

namespace shell {

// The right names of the catalogue (MenuM), in the order the table returns them.
QStringList rightCatalogue(db::Connection& c);

}  // namespace shell
