#pragma once

#include "common/db/dberror.h"

class QSqlError;

namespace db {

// A failure that Qt's SQL module reports, with the driver's native number
// and its own words (Qt's when the driver gives none).
DbError toDbError(const QSqlError& e);

}  // namespace db
