#pragma once

#include "common/db/tabledef.h"

#include <vector>

namespace schema {

// The 60 tables of the database, each with its columns in their stored order.
const std::vector<db::TableDef>& tables();

// A table by name, whatever the letter case; throws db::DbError (number
// errors::BadArgument from common/db/dberror.h) for an unknown name.
const db::TableDef& table(const QString& name);

}  // namespace schema
