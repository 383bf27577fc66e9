#pragma once

// The saves of the right-name catalogue ("Menu Master", shell/menumaster.h);
// its list is read by shell/rightcatalogue.h. Each runs on an open
// connection; a database failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace shell {

// Adds a right name to the catalogue, and retires a name's rows (blanks
// around it ignored), as the Menu Master's list showed the name: once for
// each of `listed`, the remarks of its listings as the list read them. Each
// listing is one row of the catalogue, so a save acts on the rows the list
// showed (db::saveAsShown): a listing another workstation added meanwhile
// stays, one it removed stays removed, and a name added on two workstations
// at once is listed once (the same listing) when both typed the same
// remarks, the later save refused (ChangedElsewhere) when they differ,
// compared with the listings added since the list was loaded, never with
// one it showed; a name saved again over its own listing is listed twice.
void addRightName(db::Connection& c, const QString& name, const QString& remarks, const QStringList& listed);
void removeRightName(db::Connection& c, const QString& name, const QStringList& listed);

}  // namespace shell
