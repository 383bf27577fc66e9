#pragma once

// The bounds of an administrator's stored text, which every engine's path
// keeps: its time limit, the size of its result, and the words that say a
// text outgrew them or was not one statement.

#include "common/db/dberror.h"

#include <QString>

#include <chrono>

namespace db::odbc {
class ResultBound;
}

namespace db {

// How long an administrator's stored query may run before it is stopped:
// fee queries and parameter lookups (setting QueryTimeLimit), or the
// queries of a report, the designer's check and row browser included
// (setting ReportTimeLimit). Whole seconds; 0 is no limit.
enum class TimeLimit { Lookup, Report };
QString timeLimitKey(TimeLimit limit);
int timeLimitDefault(TimeLimit limit);
std::chrono::milliseconds timeLimit(TimeLimit limit);

// What an administrator's stored text is for: a query that only reads (an
// out-patient fee query, a parameter's lookup, a report's query, the
// designer's check and row browser), or a statement that changes rows (a
// line of a report's statement lists, a "BED CALCULATE" statement).
enum class StoredUse { Query, Change };

// The most an administrator's stored query brings into the workstation: far
// above any real report (a year's journal of a busy hospital is some
// 100,000 rows of a few hundred bytes), far below what would stall the
// workstation. The bytes are the workstation's memory, measured as the
// process's own: the values as the recordset keeps them (a text in UTF-8
// with where it ends, a number in its 4 or 8 bytes, binary data by its
// size), what SQLite's memory grew by meanwhile (the driver holds every row
// of a query there before the first is fetched: sqliteguard::StoredTextMemory),
// and the growth of the process's resident memory, whichever is more
// (odbc::ResultBound). On PostgreSQL the server makes no more rows than
// that and refuses a row too large to take before it leaves (pgstored.h);
// the rows come in pieces bounded in bytes, counted as they come.
constexpr int StoredResultRows = 1000000;
constexpr long long StoredResultBytes = 256LL << 20;

// What a stored text outgrew: the rows of its result, the workstation's
// memory (its result, or SQLite's while it runs).
enum class StoredSize { Rows, Memory };

// The one message for a stored text stopped for its size, on either engine
// and at either end, `limit` being the number of rows or of bytes that it
// outgrew: "The stored query returned more than 1000000 rows, the most the
// program takes from one, and was stopped: ...", "The stored query took
// more than 256 MB of the workstation's memory, the most one may take, and
// was stopped: ...".
QString storedSizeRefusal(const QString& sql, StoredUse use, StoredSize size, long long limit);

// The errors of a stored text stopped at its bounds: its size, in the words
// above; its time limit ("The query ran longer than 5 seconds, the limit of
// the setting QueryTimeLimit, and was stopped: ..."; `what` names a
// "statement" otherwise); more than one statement ("Only one statement may
// be run here: ...").
DbError sizeRefused(const QString& sql, StoredUse use, StoredSize size);
// Throws sizeRefused for the bound a run outgrew; returns when it held.
void refuseIfOutgrown(const odbc::ResultBound& bound, const QString& sql, StoredUse use);
DbError timedOut(const QString& sql, TimeLimit limit, const QString& what = QStringLiteral("query"));
DbError notOneStatement(const QString& sql);

}  // namespace db
