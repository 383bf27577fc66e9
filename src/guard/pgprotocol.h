#pragma once

// What the workstation (pgstored) and the guard's functions on the server
// (pgguardfunctions, pgguardread) say to each other about a stored query on
// PostgreSQL: the codes of the guard's refusals, the bounds both sides
// count with, how read measures a column, read's arguments and the names
// under which the server keeps the read of a text. Each is written here
// once; both sides build their text from it.

#include "guard/storedbounds.h"

#include <QString>
#include <QStringList>

namespace db::guard {

// The SQLSTATEs of the guard's own refusals (class CV, which PostgreSQL
// leaves to applications).
namespace states {
// A text is more than one statement as the server reads it.
inline const QString NotOneStatement = QStringLiteral("CV001");
// A query made more rows than ReadRows.
inline const QString TooManyRows = QStringLiteral("CV002");
// A query's rows take more than the workstation holds (a row of LargestRow
// or more, or a result over the workstation's bound).
inline const QString TooLarge = QStringLiteral("CV003");
// A query expected whole in one statement (read's `once`) returned more
// rows or a wider row than expected: the workstation runs it again through
// its cursor.
inline const QString Outgrown = QStringLiteral("CV004");
// Raised and caught inside the guard's functions to undo a block whole
// (CV000 would stand for every code of the class).
inline const QString Undone = QStringLiteral("CV900");
}  // namespace states

// The most rows a stored query returns from the server: read refuses a
// larger result (TooManyRows) before any of it leaves the server. The
// workstation's own bound on a stored query's result.
constexpr int ReadRows = StoredResultRows;

// The largest row of a stored query, in the bytes of its values as text,
// that the server lets leave: read refuses a larger one as it is made
// (TooLarge), before any row leaves. The driver holds a value of that size
// up to four times over while it comes (its socket buffer, its result, its
// copy of it, the recordset's): a quarter of the workstation's bound.
constexpr long long LargestRow = StoredResultBytes / 4;

// A stored query whose last run returned at most this many rows (a fee
// query, a lookup) is small: read begins its result in memory, which saves
// the small a step, and the workstation sends it through the driver's
// prepared round trip. A larger result begins under 64 kB (see read) and
// comes through the driver's simple round trip, each the faster for its
// kind.
constexpr long long SmallRows = 1000;

// How read measures each column of a query's rows (read's `shape`, a letter
// a column).
namespace measures {
constexpr char Text = 't';    // its bytes
constexpr char Binary = 'b';  // twice its bytes and two, as it goes in hexadecimal
constexpr char Other = 'o';   // the bytes of its value as text
constexpr char Fixed = 'f';   // not measured: the workstation knows its most bytes
}  // namespace measures

// The read and parse of the stored queries a session of the server keeps
// (read prepares each text it is told to keep; its plan is made afresh at
// every run and kept by none): at most KeptTexts texts, each of at most
// KeptTextBytes of the server's memory (a text whose read takes more is let
// go at once and never kept again), and at most KeptBytes together. The
// workstation keeps the record of them, the most recently used first
// (pgstored), and tells the server which to let go.
constexpr int KeptTexts = 32;
constexpr long long KeptTextBytes = 2LL << 20;
constexpr long long KeptBytes = 16LL << 20;

// The name under which the server keeps the read of a text: this prefix and
// 40 hexadecimal digits (a digest of the text as read runs it); its twin
// that returns no row takes one more letter, "e".
inline const QString KeptPrefix = QStringLiteral("corvalenta_guard_r");
// The same as a POSIX regular expression, for the server's checks.
inline const QString KeptPattern = QStringLiteral("^corvalenta_guard_r[0-9a-f]{40}$");

// read's arguments, in their order, as the function is made and called:
// the text (its values marked $1, $2, ... as casts of texts), the values as
// texts, the shape, the cap of a row's measured bytes, the rows expected
// whole in one statement (Null: through the workstation's cursor), whether
// the result is small, the name under which its read is kept, and whether
// to keep it past this run.
inline const QString ReadArguments =
    QStringLiteral("q text, p text[], shape text, cap bigint, once bigint, small boolean, h text, keep boolean");
inline const QString ReadSignature =
    QStringLiteral("corvalenta_guard.read(text, text[], text, bigint, bigint, boolean, text, boolean)");
// The arguments after the values' array, as the workstation writes them.
QString readTail(const QString& shape, long long cap, const QString& once, bool small, const QString& name, bool keep);

// kept: lets go of the kept reads named `gone`, and says how many bytes of
// the server's memory the read kept under `h` takes (letting it go when it
// takes more than `most`). Run by the workstation's own role.
inline const QString KeptSignature = QStringLiteral("corvalenta_guard.kept(text, bigint, text[])");

// A name or a text as PostgreSQL reads it back, quoted.
QString quotedName(const QString& name);
QString literal(const QString& text);
// Texts as one literal array of text.
QString literalArray(const QStringList& texts);

}  // namespace db::guard
