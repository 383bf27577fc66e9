/*
 * Hands the guard's functions and the schema's name lists to the layers that use them later; only
 * prepareForProgram is given a connection to work on.
 */
#include "guard/registration.h"

#include "common/db/guardhooks.h"
#include "guard/pgguard.h"
#include "guard/sqliteguard.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"

namespace db::guard {

void registerGuard()
{
    schema::registerTables();
    sqliteguard::setProgramTables(schema::programTableNames() + schema::sqliteIndexTables());
    sqliteguard::setProgramIndexes(schema::programIndexNames(), schema::sqliteSearchTables());
    GuardHooks hooks;
    // The Opening travels as a bare void pointer, so sealed and endOpening must get exactly what
    // this returned, and endOpening must get it once, since it deletes it.
    hooks.beginOpening = []() -> void* {
        sqliteguard::install();
        return new sqliteguard::Opening;
    };
    hooks.sealed = [](void* opening) { return static_cast<sqliteguard::Opening*>(opening)->sealed(); };
    hooks.endOpening = [](void* opening) { delete static_cast<sqliteguard::Opening*>(opening); };
    hooks.openedFile = sqliteguard::openedFile;
    hooks.waitForLocks = sqliteguard::waitForLocks;
    hooks.lockWaitEnded = sqliteguard::lockWaitEnded;
    hooks.storedTextRunning = sqliteguard::storedTextRunning;
    hooks.storedMemoryGrowth = sqliteguard::storedMemoryGrowth;
    setGuardHooks(hooks);
    schema::setAfterUpdate(prepareForProgram);
}

QStringList prepareForProgram(Connection& c)
{
    // Unlike the list given to sqliteguard, this one leaves out schema::sqliteIndexTables().
    return prepare(c, schema::programTableNames(), schema::programIndexNames());
}

}  // namespace db::guard
