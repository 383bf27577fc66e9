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

// The same for the Menu Master, whose list showed the name `listed` times
// (blanks around it ignored): when another workstation has added or
// removed the name since, the catalogue holds it another number of times,
// and the save is refused with db::ChangedElsewhere before anything is
// written. So a name added elsewhere meanwhile is not added a second time,
// and a name removed elsewhere meanwhile is said to be gone.
void addRightName(db::Connection& c, const QString& name, const QString& remarks, int listed);
void removeRightName(db::Connection& c, const QString& name, int listed);

}  // namespace shell
