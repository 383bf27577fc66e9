#pragma once

// What an SQLite connection of this process may do, whoever opened it: the
// SQLite ODBC driver runs on the SQLite library the program links, so every
// connection it opens passes through here before the driver sees it.
//
// - No statement on any connection calls a function that SQLite itself does
//   not define (the driver adds blob_export and blob_import, which read and
//   write files), nor load_extension or fts3_tokenizer, which reach native
//   code; ATTACH (and with it VACUUM INTO), which creates files, is refused;
//   extension loading is off and the connection is defensive (no writable
//   schema, no raw page writes).
// - While a stored scope (ReadOnly or StoredChange) lives on a thread, a
//   statement that thread prepares is an administrator's stored text:
//   it reads no column and no table that db::secrets hides, and
//   - ReadOnly: it may only read: SELECT, reading columns, recursive
//     common table expressions and those functions;
//   - StoredChange: it may also insert, update and delete rows of any
//     table but those db::secrets keeps unchangeable (and insert no row
//     into a table whose numbers the program continues, nor change such a
//     number: db::secrets::numberColumns), create tables and alter and
//     index tables that are not the program's own (see setProgramTables),
//     and make no table or index under the name of one or of one of the
//     program's indexes (tables, indexes, views and triggers share one set
//     of names, so such an object would keep the program from making its
//     own; a table renamed to such a name is found by
//     db::executeStoredChange, since SQLite tells its rules only the old
//     name); it writes nothing into the search's index but through the
//     program's own triggers (setProgramIndexes); no trigger, view,
//     temporary object, drop, PRAGMA (but the data version, which the
//     search index reads when a statement first opens it on a connection),
//     ANALYZE, REINDEX (but the filling of the index it makes), virtual
//     table, and no BEGIN, COMMIT, ROLLBACK, SAVEPOINT or RELEASE: it runs
//     inside its caller's transaction, or as one statement of its own.
//   In either mode it names nothing outside the program's own database,
//   "main": nothing of the connection's temporary schema is read, made,
//   renamed or written (a table there would stand in front of the
//   program's table of the same name for every later statement of the
//   connection), and no row's own number (its rowid) is changed.
//   Anything else is refused when the statement is prepared. Such a
//   statement is never kept prepared for a later run (odbc::Session), so
//   a statement the program prepared under its own rules never serves a
//   stored text, nor the other way round. On the connection it runs on,
//   no string or blob may then grow past StoredTextLength bytes and no
//   LIKE or GLOB pattern past StoredPatternLength, so that no single call
//   of a built-in function runs long between two looks at the time limit.
//   And SQLite's memory, or the process's, may not grow more than
//   StoredTextMemory while the scope lives: the statement is then stopped
//   (Scope::outgrew).
// - While a scope with a time limit lives on a thread, a statement that
//   runs on that thread stops once the limit has passed, and its locks go
//   with it; so does every statement of a thread whose work the user has
//   cancelled (db::Interrupt). A wait for another connection's lock
//   (waitForLocks) ends at either too.
//
// The refusals come from SQLite when a statement is prepared ("not
// authorized"), so they hold whatever the text looks like; the scope
// tells what was refused, so that the author reads why.

#include <QStringList>

#include <chrono>

namespace db::sqliteguard {

// Makes every SQLite connection opened from now on in this process come
// under the rules above. Safe to call more than once.
void install();

// Around the opening of one ODBC connection: the SQLite connection that
// the driver opened under it on this thread, if the driver runs on the
// program's SQLite library (null otherwise: the rules do not reach it).
class Opening {
public:
    Opening();
    ~Opening();
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
    // The connection opened, with extension loading switched off again
    // (the driver switches it on after the connection was opened).
    void* sealed() const;

private:
    void* previous_;
};

// The database file that `connection` (one that Opening::sealed gave) has
// open as its main database, as SQLite names it (an absolute path); empty
// for a temporary or in-memory database.
QString openedFile(void* connection);

// Makes `connection` (one that Opening::sealed gave) wait for another
// connection's lock as its driver would, up to `timeout` (zero: not at
// all), in steps of a few milliseconds, and give up at once when the
// user cancels or the thread's time limit has passed: the statement then
// ends as stopped or cancelled, not as locked. Called after the driver
// has set its own wait, which this one replaces.
void waitForLocks(void* connection, std::chrono::milliseconds timeout);

// Whether the thread's last failed statement was ended because its wait
// for another connection's lock had run out (the driver's own tries after
// it are not waited for); asking clears it.
bool lockWaitEnded();

// The tables that are the program's own: no stored text may create a
// table of such a name, alter it or index it. Until the program has
// named them, a stored text may create, alter and index no table at all.
// Names compare ignoring case.
void setProgramTables(const QStringList& names);

// The names of the program's own indexes (and on SQLite of the triggers and
// tables of its search index), under which no stored text may make a table
// or an index either; and the tables of the search index, which a stored
// text may not write into (the program's triggers keep them in step with
// RegM). Names compare ignoring case.
void setProgramIndexes(const QStringList& indexes, const QStringList& searchTables);

// The longest string or blob, and LIKE or GLOB pattern, while a stored
// text runs: far above any value of the program's tables (255 characters
// at most). The slowest single calls these allow, in processor time
// (bench/stored_text_bench): trim() of the longest text with the largest
// set of characters that fits, 0.17 seconds; GLOB with a pattern of
// character classes, 0.1; LIKE with the longest pattern, 0.05; instr()
// and replace() with a needle half as long, 0.005. (At 100,000 bytes the
// trim() took 2.5 seconds.)
// printf() and format() on every connection refuse a width or precision
// above the longest text: SQLite repeats a "%.*c" character one at a time
// even past the longest text, 45 seconds for a precision of 2,000,000,000.
constexpr int StoredTextLength = 30000;
constexpr int StoredPatternLength = 1000;

// How far SQLite's memory may grow while a stored text runs. The SQLite
// ODBC driver keeps every row of a query in SQLite's memory before it hands
// the first one over (a query of short rows built by a recursive common
// table expression took over 200 MB within its five seconds, one of rows of
// 20,000 characters 2.8 GB); a sort or a large intermediate table goes to
// temporary files instead. A report of 100,000 rows of 200 characters takes
// about a tenth of it. The progress handler looks at SQLite's memory as it
// looks at the time, and every few megabytes of it at the process's
// resident memory (what the allocator holds besides); what it sees is the
// whole process's, so the work of another thread counts too: hence the
// bound far above any real query. The same bound as the workstation's on a
// stored query's result (db::StoredResultBytes), which counts SQLite's
// growth with the rows it hands over (storedMemoryGrowth).
constexpr long long StoredTextMemory = 256LL << 20;

enum class Mode { Writable, ReadOnly, StoredChange };

// Whether `name` is one of the program's own tables (setProgramTables),
// ignoring case.
bool isProgramTable(const QString& name);
// Whether `name` is one of setProgramIndexes' `indexes`, ignoring case.
bool isProgramIndex(const QString& name);

// How SQLite itself reads an administrator's text on `connection` (one
// that Opening::sealed gave), without running any of it: prepared under
// the thread's rules (a stored Scope's), and let go at once.
struct Reading {
    // SQLite prepared the first statement. Otherwise nothing else below is
    // known, and the text is not to run: why, in the words of the rules
    // (as Scope::refusal) when they refused it, and in SQLite's own.
    bool prepared = false;
    QString refusal;
    QString error;
    // Another statement follows the first.
    bool several = false;
    // The first statement alters a table (a rename among other things).
    bool altersTable = false;
};
Reading readText(void* connection, const QString& sql);

// The rules for the statements this thread prepares and runs while the
// scope lives. A limit of zero is none. `connection` is the one the stored
// text runs on (Opening::sealed): its lengths are lowered while the scope
// lives in a stored mode, and set back after it however it ends.
class Scope {
public:
    Scope(Mode mode, std::chrono::milliseconds limit, void* connection = nullptr);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Whether the limit stopped a statement.
    bool stopped() const;
    // Whether a statement was stopped for making SQLite's memory grow past
    // StoredTextMemory.
    bool outgrew() const;
    // What the rules refused first while the scope lived, as "read
    // UserMaster.Password" or "create a trigger"; empty when nothing was.
    QString refusal() const;

private:
    Mode previousMode_;
    bool previousLimited_;
    std::chrono::steady_clock::time_point previousDeadline_;
    bool previousStopped_;
    QString previousRefusal_;
    long long previousMemory_;
    bool previousOutgrew_;
    long long previousResident_;
    long long previousLook_;
    void* connection_;
    int previousLength_ = -1;
    int previousPattern_ = -1;
};

// Whether a stored scope lives on this thread: what it prepares is an
// administrator's text, not to be kept for a later statement.
bool storedTextRunning();

// How far SQLite's memory has grown since the stored scope of this thread
// began (0 outside one): the rows the driver holds of a stored query before
// it hands them over, which count with the query's result against the
// workstation's bound (db::StoredResultBytes).
long long storedMemoryGrowth();

}  // namespace db::sqliteguard
