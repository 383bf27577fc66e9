#include "common/db/sqliteguard.h"

#include "common/db/interrupt.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>

namespace db::sqliteguard {

namespace {

using Clock = std::chrono::steady_clock;

// What the statements of one thread run under (see Scope and Opening).
struct ThreadState {
    Mode mode = Mode::Writable;
    bool limited = false;
    Clock::time_point deadline;
    bool stopped = false;
    bool capturing = false;
    sqlite3* opened = nullptr;
};

thread_local ThreadState state;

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
        if (name && !reachesNativeCode(name)) {
            std::string lower(name);
            for (char& ch : lower)
                ch = char(tolower(static_cast<unsigned char>(ch)));
            ownFunctions().insert(lower);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

bool functionAllowed(const char* name)
{
    if (!name)
        return false;
    std::string lower(name);
    for (char& ch : lower)
        ch = char(tolower(static_cast<unsigned char>(ch)));
    return ownFunctions().count(lower) > 0;
}

int authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    (void)arg1;
    switch (action) {
    case SQLITE_FUNCTION:
        return functionAllowed(arg2) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return state.mode == Mode::ReadOnly ? SQLITE_DENY : SQLITE_OK;
    }
}

int progress(void*)
{
    // The user's Cancel, from the window that waits for this thread.
    if (interrupt::requested())
        return 1;
    if (state.limited && Clock::now() >= state.deadline) {
        state.stopped = true;
        return 1;
    }
    return 0;
}

int entryPoint(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    // Looked at every thousand steps of the virtual machine: a few
    // microseconds apart, at no cost worth measuring.
    sqlite3_progress_handler(db, 1000, progress, nullptr);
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
    if (state.opened)
        sqlite3_enable_load_extension(state.opened, 0);
    return state.opened;
}

Scope::Scope(Mode mode, std::chrono::milliseconds limit)
    : previousMode_(state.mode), previousLimited_(state.limited), previousDeadline_(state.deadline),
      previousStopped_(state.stopped)
{
    state.mode = mode;
    state.limited = limit.count() > 0;
    state.deadline = Clock::now() + limit;
    state.stopped = false;
}

Scope::~Scope()
{
    state.mode = previousMode_;
    state.limited = previousLimited_;
    state.deadline = previousDeadline_;
    state.stopped = previousStopped_;
}

bool Scope::stopped() const { return state.stopped; }

}  // namespace db::sqliteguard
