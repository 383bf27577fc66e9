#pragma once

// How an administrator's stored text runs on PostgreSQL, for
// db::executeReadOnly and db::executeStoredChange (storedsql.h): through the
// guard's functions (pgguardfunctions.h), as the role of stored texts.
//
// A query whose last run's rows fitted the first piece (a fee query, a
// parameter's lookup, a report of some hundred thousand rows run before)
// runs as one statement on the guard's function read, whose result comes
// whole; the server refuses it before any row leaves when its result
// outgrew that piece or its rows the size they were (states::Outgrown), and it runs
// again as a first run does. A first run, and a larger result, come in one
// round trip when its rows fit one piece, and the server runs it once
// whatever its size. The workstation sends, as one query, four statements: it declares its cursor (corvalenta_stored, held
// past the transaction) on the guard's function read, which runs the text
// once, to its end, and measures each row as it is made; ready runs it and
// says whether every row was as small as the workstation expected; a fetch
// takes as many rows as fit the first piece (FirstPieceBytes) at that size;
// done
// closes the cursor when nothing is left. A larger result goes on fetching
// from the same cursor, a piece of PieceBytes at a time, and a result with
// a row larger than expected comes in the pieces that ready measured row by
// row on the server, where a result the workstation could not hold is
// refused before any of it leaves. So the workstation holds at most the
// rows gathered (StoredResultBytes) and the driver's copy of one piece
// (PieceBytes; the first, larger, while nothing else is held) at once,
// and no row twice: the rows of each piece are
// appended to the result as they come (Gathering). What was learnt of a text
// (its columns, the types of its values, the size of its rows) is kept for
// its next run until the schema changes.

#include "common/db/connection.h"
#include "guard/storedbounds.h"

#include <QVariantList>

namespace db::pgstored {

// The bytes of the driver's copy of one piece of a stored query's rows, as
// the server measures them: their values as text and about PerValueBytes
// for each value besides. The driver holds a piece about twice (the client
// library's result and its own copy of it) beside the rows gathered, before
// the workstation counts any of it: 4 MB keeps that within a few megabytes
// of the bound, while a piece of that size still costs its round trip only
// a small part of its time.
constexpr long long PieceBytes = 4LL << 20;
// The first piece, which the driver holds while nothing else of the result
// is held yet, may be larger: as many rows as fit FirstPieceBytes where no
// row is larger than expected. A result of that size (a report of a
// hundred thousand rows) then comes whole in the round trip that runs it,
// and the server need not keep the rest of it for the cursor (which would
// copy every row once more when the round trip's transaction ends).
constexpr long long FirstPieceBytes = 32LL << 20;
constexpr long long PerValueBytes = 40;

Recordset readOnly(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit);
// How many times the process has had the server describe a stored query (a
// round trip of its own before the query runs), for the tests and the
// benchmark.
int descriptionsMade();
void change(Connection& c, const QString& text, const QVariantList& params, TimeLimit limit);

}  // namespace db::pgstored
