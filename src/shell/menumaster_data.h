#pragma once

// The saves of the right-name catalogue ("Menu Master", shell/menumaster.h);
// its list is read by shell/rightcatalogue.h. Each runs on an open
// connection; a database failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>

namespace shell {

// Adds a right name to the catalogue.
void addRightName(db::Connection& c, const QString& name, const QString& remarks);
// Retires every current catalogue row of the name (blanks around it ignored).
void removeRightName(db::Connection& c, const QString& name);

}  // namespace shell
