#pragma once

// What the driver and the connection ask of the guard of stored texts on
// SQLite (guard/sqliteguard.h), a library above this one, which fills the
// hooks once at start, before the first connection
// (db::guard::registerGuard), as the data environment registers its end
// routine (Connection::setBeforeConnecting). The SQLite ODBC driver runs on
// the program's SQLite library, so the guard sees every SQLite connection
// that the driver opens and puts it under its rules.
//
// A program that registered none connects to no database, on either
// engine: its first connection is refused in words that name the call it
// missed.

#include <QString>

#include <chrono>

namespace db {

struct GuardHooks {
    // Around the opening of one ODBC connection on this thread:
    // `beginOpening` puts every SQLite connection that the process opens
    // from now on under the guard's rules (safe more than once) and begins
    // to watch for the one the driver opens, giving back what `sealed` and
    // `endOpening` are handed; `sealed` gives the SQLite connection opened
    // since, with extension loading switched off again (null: the driver
    // runs on an SQLite library of its own, out of the rules' reach);
    // `endOpening` stops watching.
    void* (*beginOpening)() = nullptr;
    void* (*sealed)(void* opening) = nullptr;
    void (*endOpening)(void* opening) = nullptr;
    // The database file that a sealed connection has open as its main
    // database (an absolute path); empty for a temporary or in-memory one.
    QString (*openedFile)(void* connection) = nullptr;
    // Makes a sealed connection wait for another connection's lock up to
    // `timeout` (zero: not at all), giving up at once when the user cancels
    // or the thread's time limit has passed; it replaces the driver's wait.
    void (*waitForLocks)(void* connection, std::chrono::milliseconds timeout) = nullptr;
    // Whether the thread's last failed statement was ended because its wait
    // for another connection's lock ran out; asking clears it.
    bool (*lockWaitEnded)() = nullptr;
    // Whether an administrator's stored text runs on this thread: what it
    // prepares is not to be kept for a later statement.
    bool (*storedTextRunning)() = nullptr;
    // How far SQLite's memory has grown since the stored text of this thread
    // began (0 outside one): the rows the driver holds before it hands them
    // over, which count with the text's result against its bound.
    long long (*storedMemoryGrowth)() = nullptr;
};

// Registers the guard's hooks at start, before the first connection; a
// later call changes nothing.
void setGuardHooks(const GuardHooks& hooks);

// The hooks registered; null while none are.
const GuardHooks* guardHooks();

}  // namespace db
