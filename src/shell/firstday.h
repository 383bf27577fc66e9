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
// loaded; otherwise what failed. The sections' and the bed-charge
// statements' lines run as stored statements (reports::runScript): while
// the guard of stored texts does not hold on the database (PostgreSQL
// before a superuser has run its statements), those two scripts are left
// for later and `waiting` says why (it is empty otherwise).
QString loadStarterKit(db::Connection& c, const QString& folder, QString& waiting);

// The questions and the work. Returns the exit code: 0 when the database
// is ready (or, holding the schema already, was left as it was);
// StoppedBySignal and the signal's number when Ctrl-C (SIGINT), SIGTERM or
// SIGHUP came while the database was written: the step under way is
// written whole, and the run stops there, saying what is still to do. On a
// database that holds the tables it asks for and writes only what of its
// work is missing there (su's empty password, su's rights, the hospital's
// details, the starter kit), and offers the kit again when nothing is.
inline constexpr int StoppedBySignal = 128;
int firstDayDialogue(const dialogue::Ask& ask, const dialogue::Say& say, const QString& kitFolder);

}  // namespace shell
