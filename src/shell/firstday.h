#pragma once

#include "common/dialogue.h"

#include <QString>

namespace db {
class Connection;
}

// `corvalenta --first-day`: makes a new, empty database ready in one step,
// on a terminal (or fed from standard input): the program's tables and
// seeds as the setup's Update makes them, su's password and the master
// password, the hospital's details as "Hospital Details" saves them, and the
// starter kit of report definitions, voucher sections and bed-charge
// statements.
namespace shell {

// The starter kit beside the program: <program folder>/site-data.
QString siteDataFolder();

// The kit's script of bed-charge statements for the engine of `c`; empty
// for an engine the kit has none for.
QString bedCalculateScriptFor(const db::Connection& c);

// Loads every report definition of the kit, the voucher sections of type
// "In Patient" that payments against an admission take (where the database
// lacks them) and the bed-charge statements of the database's own engine,
// each script in one transaction, on the open connection `c`. Empty when
// loaded; otherwise what failed.
QString loadStarterKit(db::Connection& c, const QString& folder);

// The questions and the work. Returns the exit code: 0 when the database
// is ready (or, holding the schema already, was left as it was).
int firstDayDialogue(const dialogue::Ask& ask, const dialogue::Say& say, const QString& kitFolder);

}  // namespace shell
