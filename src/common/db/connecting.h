#pragma once

#include "common/db/dberror.h"
#include "common/db/interrupt.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the making of a physical connection needs besides Qt's driver: the
// checks that the database reached is the data source's, and the wait for
// a server that does not answer, bounded and said.
namespace db {

// Why a data source setting cannot be handed to Qt's driver: it holds
// ".dsn", which Qt takes for the name of a file data source. Empty when it
// can.
QString fileDataSourceRefusal(const QString& handed);

// Why no connection may be made on this connection string: a file of
// unixODBC's that it reads is one that others could change, or none that
// could be read (db::odbcFilesRefusal); the data source it takes its
// values from is registered in a user's file that unixODBC reads nothing
// of (db::unreadDataSourceFile), so the driver would get none of them
// (SQLite's driver opens an empty temporary database in place of the data
// source's); or it is on SQLite's driver and names no database file, or
// names one that is not there. Empty when nothing stands in the way.
QString dataSourceRefusal(const QString& connectionString);

// Whether a connection may make the SQLite database file its data source
// names where there is none. Off by default: a missing file is a path
// mistyped or a disk not mounted, and SQLite's driver would make an empty
// database in its place, which the program would take for a new hospital's.
// A new database is made by whoever sets up the data source (run.sh makes
// the file; --first-day, asked to, lets the driver make it), and by tests
// and benchmarks in their scratch folders.
void setNewDatabaseFileAllowed(bool allowed);
// Why the SQLite database file of a connection string is missing, in words
// naming it and its folder; empty when it is there, or the string names no
// file on SQLite's driver.
QString missingDatabaseFile(const QString& connectionString);
bool newDatabaseFileAllowed();

// Why an SQLite connection made on this connection string must not be used:
// the file SQLite has open (`opened`; empty for a temporary or in-memory
// database, which is never a data source's) is not the database file that
// the data source names, or it names none. Empty when it is.
QString otherDatabaseRefusal(const QString& connectionString, const QString& opened);

// Keeps psqlODBC's logs off until the process ends, whatever the driver's
// own setting; every connection of the program asks for it once it knows
// the engine is PostgreSQL. The string is one that reached the driver.
void keepPostgresLogsOff(const QString& connectionString);

// Where the program says, while a connection waits for a server, what it
// waits for (a terminal's standard error); called on a thread of its own.
// None by default: nothing is said.
void setWaitNotice(void (*notice)(const QString& line));

// Says, through the wait notice, that a statement of the windows' thread
// has waited WaitNoticeAfter for the server named.
void sayStatementWait(const QString& server);

// How long a connection waits before it says what it waits for.
constexpr std::chrono::seconds WaitNoticeAfter{3};

// One making of a connection to the PostgreSQL servers of a connection
// string, which may take several tries (the writable server, then any):
// together they wait ConnectionSeconds at most, each server of the list
// its share of what is left (libpq waits for each in turn), and after
// WaitNoticeAfter the wait notice names the servers waited for. On the
// windows' thread a signal that ends the program lets go of the wait, and
// no try begins after it (interrupt::endWindowWaits): the making fails at
// once.
class ConnectionWait {
public:
    explicit ConnectionWait(const QString& connectionString);
    ~ConnectionWait();
    ConnectionWait(const ConnectionWait&) = delete;
    ConnectionWait& operator=(const ConnectionWait&) = delete;
    // The login time-out of the next try, in whole seconds (libpq takes 2
    // at least); 0 when no time is left for one.
    int trySeconds() const;

private:
    std::chrono::steady_clock::time_point began_;
    int servers_ = 1;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread notice_;
    interrupt::WindowConnecting windowConnecting_;
};

// A connection that a PostgreSQL server refused because it is starting,
// stopping, recovering or only reads, or that found no server running, in
// the program's words: which server, that nothing of the work was done and
// nothing saved, and to try again shortly; the driver's own words follow
// for the administrator. Any other failure comes back as it is.
DbError refusedConnection(const DbError& e);

}  // namespace db
