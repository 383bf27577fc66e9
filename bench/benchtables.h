#pragma once

#include "common/db/connection.h"
#include "schema/maintenance.h"
#include "schema/statements.h"

#include <stdexcept>

namespace bench {

// The program's tables and seed rows on an empty benchmark database; a
// failure ends the benchmark with the setup's own message.
inline void makeTables(db::Connection& c)
{
    const schema::UpdateResult res = schema::updateDatabase(c, schema::statementList(c.dialect(), schema::currentSeeds()));
    if (!res.ok)
        throw std::runtime_error(res.error.toStdString());
}

}  // namespace bench
