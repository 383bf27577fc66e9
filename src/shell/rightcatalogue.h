#pragma once

// The right names that can be granted (table MenuM), as the Menu Master
// shows them and the User Master offers them. Runs on an open connection; a
// database failure throws db::DbError.

#include "common/db/connection.h"

#include <QList>
#include <QStringList>

namespace shell {

// The right names of the catalogue (MenuM), in the order the table returns them.
QStringList rightCatalogue(db::Connection& c);

// The catalogue's listings as the Menu Master keeps them: each name with
// its listing's remarks, which tell two listings of one name apart.
struct RightListing {
    QString name, remarks;
};
QList<RightListing> rightListings(db::Connection& c);

}  // namespace shell
