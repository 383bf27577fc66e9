#pragma once

// The workstation's record of the reads of stored queries that the server
// keeps for it on PostgreSQL (pgprotocol.h: the guard's read prepares a
// text it is told to keep, under a name the workstation gives). One record
// a session of the server (a physical connection), the most recently used
// first: every name the server may hold for the session stands in it, so
// that the count and the bytes of what it holds are bounded, whatever run
// failed, was refused or stopped at its time limit. A name the record holds
// is told to the server to keep; once the run succeeded, a read not yet
// measured is measured there (its bytes of the server's memory) and let go
// at once when it takes more than KeptTextBytes; the least recently used
// are let go when the record outgrows KeptTexts or KeptBytes. A read that
// the server lacks though the record names it is made again by read; one
// the record names that the server lacks costs nothing.

#include "common/db/connection.h"

#include <QString>

namespace db::pgstored {

// The name under which the server keeps the read of a text, as read runs
// it: `typed` (its values marked as casts), its measured columns' `shape`,
// the `cap` of a row and its number of values, and the guard's version.
QString keptName(const QString& typed, const QString& shape, long long cap, int values);

// Before a run that keeps its read under `name`: the name is the most
// recently used of the connection's session.
void beforeKeptRun(Connection& c, const QString& name);

// After that run: measures a read the run made (or may have made) where the
// run succeeded, and lets it go where it failed (outside a transaction; in
// one, it stays recorded until a later run measures it or lets it go).
// False when the read takes more than KeptTextBytes: the server let it go,
// and the text is not to be kept again.
bool afterKeptRun(Connection& c, const QString& name, bool succeeded);

}  // namespace db::pgstored
