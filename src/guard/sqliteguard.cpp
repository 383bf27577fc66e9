#include "guard/sqliteguard.h"

#include "common/db/interrupt.h"
#include "common/db/resident.h"
#include "guard/secrets.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <thread>
#include <utility>

namespace db::sqliteguard {

namespace {

using Clock = std::chrono::steady_clock;

// What the statements of one thread run under (see Scope and Opening).
struct ThreadState {
    Mode mode = Mode::Writable;
    bool limited = false;
    Clock::time_point deadline;
    bool stopped = false;
    QString refusal;
    bool capturing = false;
    sqlite3* opened = nullptr;
    // When the lock wait in progress began; the connection whose last wait
    // ran out, and when; whether a statement was ended because of it.
    Clock::time_point waitingSince;
    void* gaveUp = nullptr;
    Clock::time_point gaveUpAt;
    bool lockWaitEnded = false;
    // The connection whose progress handler a stopped lock wait has set to
    // look at every step, until it next does.
    void* hastened = nullptr;
    // A statement prepared since readText began alters a table.
    bool altered = false;
    // What SQLite's memory held when the stored scope began, and whether
    // a statement of it was stopped for taking more than StoredTextMemory.
    sqlite3_int64 memoryAtStart = 0;
    bool outgrew = false;
    // The process's resident memory then, and SQLite's growth at which it
    // is looked at next.
    long long residentAtStart = 0;
    sqlite3_int64 nextLook = 0;
    // The index that the statement being prepared creates (lower case):
    // SQLite asks to fill it as it asks for a REINDEX.
    std::string indexMade;
};

thread_local ThreadState state;

// The program's own tables, lower case; none until the program names them.
// Beside them the names of its indexes and the tables of its search index.
struct ProgramTables {
    std::mutex mutex;
    std::optional<std::set<std::string>> names;
    std::set<std::string> indexes;
    std::set<std::string> search;
};

ProgramTables& programTables()
{
    static ProgramTables tables;
    return tables;
}

std::string lowered(const char* name)
{
    std::string lower(name ? name : "");
    for (char& ch : lower)
        ch = char(tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// The functions SQLite itself defines, as a connection has them before any
// other code (the ODBC driver) has added its own: read from a connection to
// an in-memory database, opened before the rules are installed.
// (Made on first use: a worker process may open its connection while the
// program's statics are still being made.)
std::set<std::string>& ownFunctions()
{
    static std::set<std::string> names;
    return names;
}

// SQLite's own functions that reach native code: load_extension loads a
// library, fts3_tokenizer with two arguments takes a pointer to call.
bool reachesNativeCode(const char* name)
{
    return strcasecmp(name, "load_extension") == 0 || strcasecmp(name, "fts3_tokenizer") == 0;
}

void readOwnFunctions()
{
    // SQLite's internal functions too: its own ALTER TABLE runs statements
    // that call them (sqlite_rename_table, ...), and the authorizer sees
    // those calls. A text of ours or a user's cannot call them: SQLite
    // refuses them outside its own statements.
    for (const char* internal : {"sqlite_rename_column", "sqlite_rename_table", "sqlite_rename_test",
                                 "sqlite_drop_column", "sqlite_rename_quotefix"})
        ownFunctions().insert(internal);
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
        sqlite3_test_control(SQLITE_TESTCTRL_INTERNAL_FUNCTIONS, db);  // lists the internal ones as well
    if (!db || sqlite3_prepare_v2(db, "select name from pragma_function_list", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;  // then only those: every other function call is refused
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (name && !reachesNativeCode(name))
            ownFunctions().insert(lowered(name));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

bool functionAllowed(const char* name)
{
    return name && ownFunctions().count(lowered(name)) > 0;
}

QString text(const char* s) { return QString::fromUtf8(s ? s : ""); }

// Refuses the action, noting why when a stored text asked for it.
int refuse(const QString& why)
{
    if (state.mode != Mode::Writable && state.refusal.isEmpty())
        state.refusal = why;
    return SQLITE_DENY;
}

// Whether a stored text may make a table of this name, or alter or index it.
std::optional<QString> notOwnTable(const char* table)
{
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    if (!tables.names)
        return QStringLiteral("the program's own tables are not known here");
    if (tables.names->count(lowered(table)))
        return QStringLiteral("%1 is one of the program's own tables").arg(text(table));
    if (tables.indexes.count(lowered(table)))
        return QStringLiteral("%1 is the name of one of the program's own indexes").arg(text(table));
    return std::nullopt;
}

bool searchTable(const char* table)
{
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    return tables.search.count(lowered(table)) > 0;
}

int ownTableRefused(const char* table, const QString& what)
{
    if (const auto why = notOwnTable(table))
        return refuse(QStringLiteral("%1 (%2)").arg(what, *why));
    return SQLITE_OK;
}

// The tables in which SQLite keeps the schema: a CREATE TABLE or an ALTER
// TABLE writes them, and SQLite refuses any other write to them itself.
bool schemaTable(const char* table)
{
    const std::string t = lowered(table);
    return t == "sqlite_master" || t == "sqlite_temp_master" || t == "sqlite_schema" || t == "sqlite_temp_schema";
}

// A change of the rows of `table` by a stored statement, or by a trigger
// (`trigger` names it) that the statement fires: a stored text makes no
// trigger, so any is the program's own.
int changeRows(const char* table, const char* verb, const char* trigger)
{
    if (schemaTable(table))
        return SQLITE_OK;
    const QString name = text(table);
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || !secrets::changeable(name))
        return refuse(QStringLiteral("%1 the table %2").arg(QLatin1String(verb), name));
    // The search index follows RegM through the program's triggers alone:
    // a command written into it ('delete-all', 'rebuild') would empty it or
    // hold the workstation for as long as it reads the register.
    if (!trigger && searchTable(table))
        return refuse(QStringLiteral("write into %1, a table of the program's search index").arg(name));
    return SQLITE_OK;
}

// What a stored change statement may do beyond reading.
int storedChange(int action, const char* arg1, const char* arg2, const char* trigger)
{
    switch (action) {
    case SQLITE_INSERT:
        // SQLite names no column of an insert: a row of a numbered table
        // would bring its number.
        if (secrets::numbered(text(arg1)))
            return refuse(QStringLiteral("insert into %1, whose numbers the program continues").arg(text(arg1)));
        return changeRows(arg1, "insert into", trigger);
    case SQLITE_UPDATE:
        // SQLite names the row's own number "ROWID" however it is written
        // (rowid, oid, _rowid_): the search index finds a patient by it.
        if (strcasecmp(arg2 ? arg2 : "", "ROWID") == 0)
            return refuse(QStringLiteral("change the rowid of %1, the number SQLite keeps each row under").arg(text(arg1)));
        if (secrets::numberColumn(text(arg1), text(arg2)))
            return refuse(QStringLiteral("change %1.%2, a number the program continues").arg(text(arg1), text(arg2)));
        return changeRows(arg1, "update", trigger);
    case SQLITE_DELETE:
        return changeRows(arg1, "delete from", trigger);
    case SQLITE_CREATE_TABLE:
        return ownTableRefused(arg1, QStringLiteral("create the table %1").arg(text(arg1)));
    case SQLITE_ALTER_TABLE:
        state.altered = true;
        return ownTableRefused(arg2, QStringLiteral("alter the table %1").arg(text(arg2)));
    case SQLITE_CREATE_INDEX:
        // Tables, indexes, views and triggers share one set of names: an
        // index under a program table's name would keep the program from
        // making that table.
        if (const int refused = ownTableRefused(arg1, QStringLiteral("create the index %1").arg(text(arg1))))
            return refused;
        state.indexMade = lowered(arg1);
        return ownTableRefused(arg2, QStringLiteral("index the table %1").arg(text(arg2)));
    case SQLITE_REINDEX:
        // Asked by the CREATE INDEX of the same statement to fill its new
        // index; any other rebuilds indexes of the program's.
        if (!state.indexMade.empty() && lowered(arg1) == state.indexMade) {
            state.indexMade.clear();
            return SQLITE_OK;
        }
        return refuse(QStringLiteral("rebuild an index (REINDEX)"));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return refuse(QStringLiteral("begin or end a transaction or savepoint (it runs inside the program's own)"));
    case SQLITE_PRAGMA:
        return refuse(QStringLiteral("run PRAGMA %1").arg(text(arg1)));
    case SQLITE_CREATE_TRIGGER:
        return refuse(QStringLiteral("create a trigger"));
    case SQLITE_CREATE_VIEW:
        return refuse(QStringLiteral("create a view"));
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
        return refuse(QStringLiteral("create a temporary table, index, trigger or view"));
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
        return refuse(QStringLiteral("drop anything"));
    default:
        return refuse(QStringLiteral("run this kind of statement"));
    }
}

// The database an action names, as SQLite tells it: ALTER TABLE names it
// first, every other action third (null where none is named).
const char* databaseOf(int action, const char* arg1, const char* database)
{
    return action == SQLITE_ALTER_TABLE ? arg1 : database;
}

// A stored text works on the program's own database, "main", alone: a
// table made in the connection's temporary schema ("temp.LedgerM", made or
// renamed there) would stand in front of the program's own table for every
// later statement of the connection, which carries saves, rights and
// logins.
bool outsideMain(int action, const char* arg1, const char* database)
{
    switch (action) {
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
        return false;  // refused in their own words below
    default:
        break;
    }
    const char* db = databaseOf(action, arg1, database);
    if (!db || !*db || strcasecmp(db, "main") == 0)
        return false;
    // The schema's own table of "temp": making anything there is refused
    // as that making; renaming a table of "main" rewrites it.
    return action == SQLITE_ALTER_TABLE || !schemaTable(arg1);
}

int authorize(void*, int action, const char* arg1, const char* arg2, const char* database, const char* trigger)
{
    if (state.mode != Mode::Writable && outsideMain(action, arg1, database))
        return refuse(QStringLiteral("work in the database %1 (only in the program's own, main)")
                          .arg(text(databaseOf(action, arg1, database))));
    switch (action) {
    case SQLITE_FUNCTION:
        return functionAllowed(arg2) ? SQLITE_OK
                                     : refuse(QStringLiteral("call the function %1 (only SQLite's own functions)")
                                                  .arg(text(arg2)));
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return refuse(QStringLiteral("attach or detach a database"));
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // The register's search index (full-text tables) asks the data
        // version through a PRAGMA of its own when a statement first opens
        // it on a connection, as a change of RegM's names does through the
        // program's triggers: it only reads a counter, and sets nothing.
        if (!arg2 && strcasecmp(arg1 ? arg1 : "", "data_version") == 0)
            return SQLITE_OK;
        break;
    case SQLITE_READ:
        // An empty column is a read of the table's rows alone (count(*)):
        // it is refused only where the whole table is hidden.
        if (state.mode != Mode::Writable && !secrets::readable(text(arg1), text(arg2)))
            return refuse(secrets::readable(text(arg1), QString())
                              ? QStringLiteral("read %1.%2").arg(text(arg1), text(arg2))
                              : QStringLiteral("read the table %1").arg(text(arg1)));
        return SQLITE_OK;
    default:
        break;
    }
    switch (state.mode) {
    case Mode::Writable:
        return SQLITE_OK;
    case Mode::ReadOnly:
        return refuse(QStringLiteral("change anything (it may only read)"));
    case Mode::StoredChange:
        return storedChange(action, arg1, arg2, trigger);
    }
    return SQLITE_DENY;
}

// How often the progress handler looks at the time and the user's Cancel:
// every thousand steps of the virtual machine, a few microseconds apart,
// at no cost worth measuring.
constexpr int ProgressSteps = 1000;

// Whether the thread's work is to stop now: the user's Cancel, from the
// window that waits for this thread, or the time limit has passed.
bool stopNow()
{
    if (interrupt::requested())
        return true;
    if (state.limited && Clock::now() >= state.deadline) {
        state.stopped = true;
        return true;
    }
    return false;
}

// Whether a stored text has made SQLite's memory grow past its bound, or
// the process's memory (the allocator's own besides what SQLite asked of
// it), looked at every few megabytes that SQLite's grows.
bool tooMuchMemory()
{
    if (state.mode == Mode::Writable)
        return false;
    const sqlite3_int64 grown = sqlite3_memory_used() - state.memoryAtStart;
    if (grown <= StoredTextMemory) {
        if (state.residentAtStart <= 0 || grown < state.nextLook)
            return false;
        state.nextLook = grown + (4 << 20);
        if (residentBytes() - state.residentAtStart <= StoredTextMemory)
            return false;
    }
    state.outgrew = true;
    return true;
}

int progress(void* db)
{
    if (state.hastened == db) {
        state.hastened = nullptr;
        sqlite3_progress_handler(static_cast<sqlite3*>(db), ProgressSteps, progress, db);
        if (state.gaveUp == db) {
            state.gaveUp = nullptr;
            state.lockWaitEnded = true;
            return 1;
        }
    }
    return stopNow() || tooMuchMemory() ? 1 : 0;
}

// How long each connection waits for another's lock (waitForLocks).
struct LockWaits {
    std::mutex mutex;
    std::map<sqlite3*, std::chrono::milliseconds> timeouts;
};

LockWaits& lockWaits()
{
    static LockWaits waits;
    return waits;
}

// A wait for another connection's lock, in steps short enough that a
// cancel or the time limit ends it within a few milliseconds. The ODBC
// driver tries a statement that met a lock again until its own timeout
// has passed: a wait that ends early has the progress handler stop that
// try at its first step, so that the statement ends at once.
int waitForLock(void* data, int count)
{
    auto* db = static_cast<sqlite3*>(data);
    const Clock::time_point now = Clock::now();
    if (count == 0) {
        // The driver runs a statement that met a lock again and again until
        // its own timeout: once this wait has run out, the driver's tries
        // would hold the clerk as long again. The try is ended at its first
        // step, and the connection says it ended for the lock.
        if (state.gaveUp == db && now - state.gaveUpAt < std::chrono::milliseconds(250)) {
            state.hastened = db;
            sqlite3_progress_handler(db, 1, progress, db);
            return 0;
        }
        state.gaveUp = nullptr;
        state.waitingSince = now;
    }
    if (stopNow()) {
        state.hastened = db;
        sqlite3_progress_handler(db, 1, progress, db);
        return 0;
    }
    std::chrono::milliseconds timeout{0};
    {
        LockWaits& waits = lockWaits();
        std::lock_guard lock(waits.mutex);
        if (const auto it = waits.timeouts.find(db); it != waits.timeouts.end())
            timeout = it->second;
    }
    const auto left = state.waitingSince + timeout - now;
    if (left <= Clock::duration::zero()) {
        state.gaveUp = db;
        state.gaveUpAt = now;
        return 0;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(5)));
    return 1;
}

// printf() and format() as SQLite defines them, computed by SQLite's own
// on a private in-memory connection of the thread, once every width and
// precision of the format is known to fit the calling connection's
// longest text: SQLite writes a "%.*c" character one at a time, even
// past the longest text, so that one call could run for a minute.
class Formatter {
public:
    ~Formatter()
    {
        for (auto& [key, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    // The prepared call of `function` with `argc` arguments, or null.
    sqlite3_stmt* call(const char* function, int argc)
    {
        if (!db_ && sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
            return nullptr;
        sqlite3_stmt*& stmt = statements_[{function, argc}];
        if (!stmt) {
            std::string sql = std::string("select ") + function + "(";
            for (int i = 1; i <= argc; ++i)
                sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
            sqlite3_prepare_v2(db_, (sql + ")").c_str(), -1, &stmt, nullptr);
        }
        return stmt;
    }
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::pair<std::string, int>, sqlite3_stmt*> statements_;
};

// The first width or precision of a printf format (given as digits or as
// "*" taking the next argument, read as SQLite reads them) that is above
// `longest`; zero when none is.
long long widthAbove(sqlite3_value** argv, int argc, int longest)
{
    const auto* f = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int next = 1;
    for (; f && *f; ++f) {
        if (*f != '%')
            continue;
        if (*++f == '%')
            continue;
        for (; *f && (!isalpha(static_cast<unsigned char>(*f)) || *f == 'l'); ++f) {
            long long value = -1;
            if (*f == '*') {
                value = next < argc ? int(sqlite3_value_int64(argv[next++])) : 0;
                value = value < 0 ? -value : value;
            } else if (isdigit(static_cast<unsigned char>(*f))) {
                unsigned digits = 0;
                for (; isdigit(static_cast<unsigned char>(f[1])); ++f)
                    digits = digits * 10 + unsigned(*f - '0');
                value = (digits * 10 + unsigned(*f - '0')) & 0x7fffffff;
            }
            if (value > longest)
                return value;
        }
        if (!*f)
            break;
        if (*f != 'n')
            ++next;  // the value the conversion writes
    }
    return 0;
}

void boundedFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* function = static_cast<const char*>(sqlite3_user_data(ctx));
    const int longest = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (argc > 0) {
        if (const long long width = widthAbove(argv, argc, longest)) {
            const std::string message = std::string(function) + "(): a width or precision of " +
                                        std::to_string(width) + " is more than the longest text here (" +
                                        std::to_string(longest) + " bytes)";
            sqlite3_result_error(ctx, message.c_str(), -1);
            return;
        }
    }
    thread_local Formatter formatter;
    sqlite3_stmt* stmt = formatter.call(function, argc);
    if (!stmt) {
        sqlite3_result_error(ctx, formatter.db() ? sqlite3_errmsg(formatter.db()) : "out of memory", -1);
        return;
    }
    sqlite3_limit(formatter.db(), SQLITE_LIMIT_LENGTH, longest);
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(formatter.db()), -1);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void boundFormats(sqlite3* db)
{
    static const char printf[] = "printf";
    static const char format[] = "format";
    for (const char* name : {printf, format})
        sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<char*>(name),
                                   boundedFormat, nullptr, nullptr, nullptr);
}

int entryPoint(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_progress_handler(db, ProgressSteps, progress, db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (state.capturing)
        state.opened = db;
    return SQLITE_OK;
}

}  // namespace

void install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        readOwnFunctions();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(entryPoint));
    });
}

Opening::Opening() : previous_(state.opened)
{
    state.capturing = true;
    state.opened = nullptr;
}

Opening::~Opening()
{
    state.capturing = false;
    state.opened = static_cast<sqlite3*>(previous_);
}

void* Opening::sealed() const
{
    if (state.opened) {
        sqlite3_enable_load_extension(state.opened, 0);
        boundFormats(state.opened);
    }
    return state.opened;
}

QString openedFile(void* connection)
{
    const char* name = connection ? sqlite3_db_filename(static_cast<sqlite3*>(connection), "main") : nullptr;
    return QString::fromUtf8(name ? name : "");
}

void waitForLocks(void* connection, std::chrono::milliseconds timeout)
{
    auto* db = static_cast<sqlite3*>(connection);
    {
        LockWaits& waits = lockWaits();
        std::lock_guard lock(waits.mutex);
        waits.timeouts[db] = std::max(timeout, std::chrono::milliseconds(0));
    }
    sqlite3_busy_handler(db, waitForLock, db);
}

bool lockWaitEnded()
{
    return std::exchange(state.lockWaitEnded, false);
}

void setProgramTables(const QStringList& names)
{
    std::set<std::string> lower;
    for (const QString& n : names)
        lower.insert(lowered(n.toUtf8().constData()));
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    tables.names = std::move(lower);
}

void setProgramIndexes(const QStringList& indexes, const QStringList& searchTables)
{
    std::set<std::string> lowerIndexes, lowerSearch;
    for (const QString& n : indexes)
        lowerIndexes.insert(lowered(n.toUtf8().constData()));
    for (const QString& n : searchTables)
        lowerSearch.insert(lowered(n.toUtf8().constData()));
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    tables.indexes = std::move(lowerIndexes);
    tables.search = std::move(lowerSearch);
}

Scope::Scope(Mode mode, std::chrono::milliseconds limit, void* connection)
    : previousMode_(state.mode), previousLimited_(state.limited), previousDeadline_(state.deadline),
      previousStopped_(state.stopped), previousRefusal_(state.refusal), previousMemory_(state.memoryAtStart),
      previousOutgrew_(state.outgrew), previousResident_(state.residentAtStart), previousLook_(state.nextLook),
      connection_(mode != Mode::Writable ? connection : nullptr)
{
    state.mode = mode;
    state.limited = limit.count() > 0;
    state.deadline = Clock::now() + limit;
    state.stopped = false;
    state.refusal.clear();
    state.memoryAtStart = sqlite3_memory_used();
    state.outgrew = false;
    state.indexMade.clear();
    state.residentAtStart = mode != Mode::Writable ? residentBytes() : 0;
    state.nextLook = 0;
    if (auto* db = static_cast<sqlite3*>(connection_)) {
        previousLength_ = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, StoredTextLength);
        previousPattern_ = sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, StoredPatternLength);
    }
}

Scope::~Scope()
{
    if (auto* db = static_cast<sqlite3*>(connection_)) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, previousLength_);
        sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, previousPattern_);
    }
    state.mode = previousMode_;
    state.limited = previousLimited_;
    state.deadline = previousDeadline_;
    state.stopped = previousStopped_;
    state.refusal = previousRefusal_;
    state.memoryAtStart = previousMemory_;
    state.outgrew = previousOutgrew_;
    state.residentAtStart = previousResident_;
    state.nextLook = previousLook_;
}

bool isProgramTable(const QString& name)
{
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    return tables.names && tables.names->count(lowered(name.toUtf8().constData())) > 0;
}

bool isProgramIndex(const QString& name)
{
    ProgramTables& tables = programTables();
    std::lock_guard lock(tables.mutex);
    return tables.indexes.count(lowered(name.toUtf8().constData())) > 0;
}

Reading readText(void* connection, const QString& sql)
{
    auto* db = static_cast<sqlite3*>(connection);
    Reading r;
    const QByteArray utf8 = sql.toUtf8();
    const char* const end = utf8.constData() + utf8.size();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // What the rules refuse while SQLite reads belongs to the reading.
    const QString refusal = state.refusal;
    state.refusal.clear();
    state.altered = false;
    state.indexMade.clear();
    r.prepared = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) == SQLITE_OK;
    if (!r.prepared) {
        r.refusal = state.refusal;
        r.error = text(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    r.altersTable = state.altered;
    // Past the first statement, SQLite finds nothing but blanks, comments
    // and empty statements, or there is another one.
    while (r.prepared && tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &rest);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            r.several = true;
            break;
        }
        if (!rest || rest <= tail)
            break;
        tail = rest;
    }
    state.refusal = refusal;
    return r;
}

bool Scope::stopped() const { return state.stopped; }

bool Scope::outgrew() const { return state.outgrew; }

QString Scope::refusal() const { return state.refusal; }

bool storedTextRunning() { return state.mode != Mode::Writable; }

long long storedMemoryGrowth()
{
    return state.mode == Mode::Writable ? 0 : std::max<long long>(0, sqlite3_memory_used() - state.memoryAtStart);
}

}  // namespace db::sqliteguard
