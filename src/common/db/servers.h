#pragma once

#include "common/db/dberror.h"

#include <QString>

#include <chrono>

// A data source may name a PostgreSQL primary and its standbys (the
// driver's `Servername=h1,h2;Port=p1,p2`, or one port for all, handed to
// libpq whole).
// libpq then takes the first server, in the order given, that suits the
// connection (`target_session_attrs`, given through the driver's `pqopt`):
// R wants the writable one, and C reads from a standby when the
// installation lets it. The SQLite driver ignores the attribute.
namespace db {

// Which server of a data source a connection takes.
enum class ServerChoice {
    Primary,        // the writable one; a standby only while none is writable, to read
    PreferStandby,  // a standby when one is up, else the primary
};

// libpq's name for the choice ("read-write", "prefer-standby"), and the
// one that takes any server that answers.
QString sessionTarget(ServerChoice choice);
inline QString anySessionTarget() { return QStringLiteral("any"); }

// The connection string with `target_session_attrs=target` in its `pqopt`
// (and the other libpq options that the string or its data source give
// there kept). A target that the string or the data source set itself is
// replaced: the program decides which server each connection needs. A
// Port or Servername list longer than the driver keeps goes into `pqopt`
// as libpq's `port` or `host`, and the driver's own attribute is emptied.
QString withSessionTarget(const QString& connectionString, const QString& target);

// The libpq options of a `pqopt` value ("{a=1 b=2}" or "a=1 b=2") with
// target_session_attrs set to `target`.
QString pqoptWithTarget(const QString& pqopt, const QString& target);

// The ini files in which unixODBC looks for data sources and drivers, as
// it resolves them (`odbcinst -j` names most of them). Every reader of
// those files in the program goes through this one answer, so that the
// program never finds another data source than the driver manager does.
struct OdbcFiles {
    // ODBCINI when not empty; else .odbc.ini in the account's home as the
    // password file gives it (not HOME).
    QString userDataSources;
    // odbc.ini in ODBCSYSINI, or in /etc.
    QString systemDataSources;
    // .odbcinst.ini in HOME.
    QString userDrivers;
    // ODBCINSTINI (or odbcinst.ini) in ODBCSYSINI, or in /etc.
    QString systemDrivers;
};
OdbcFiles odbcFiles();

// A value of a named data source as unixODBC keeps it (user, then system
// data sources); empty when there is none.
QString dataSourceValue(const QString& dataSource, const QString& key);

// The file of the data sources in which a data source is registered (the
// user's, else the system's); empty when none has it.
QString dataSourceFile(const QString& dataSource);

// The user's data-source file when it exists and unixODBC reads nothing of
// it: unixODBC opens that file for writing (to make it when it is missing)
// before it reads it, and passes over one it cannot open so: on a
// read-only file system, or for any user but root one that its owner may
// not write. `why` then gets the system's reason. Empty otherwise.
QString unreadDataSourceFile(QString* why = nullptr);

// The data source that a connection string takes its values from (its
// DSN); empty when it names none.
QString namedDataSource(const QString& connectionString);

// The SQLite database file that a connection string names, its Database or
// its data source's, as an absolute path: a relative one is taken from the
// current folder, as SQLite's driver takes it. Empty when none is named.
QString sqliteDatabaseFile(const QString& connectionString);

// Whether unixODBC knows a data source of this name (among the user's or
// the system's data sources).
bool knowsDataSource(const QString& dataSource);

// A value of a connection string, or else of the data source that it
// names (DSN=...); empty when neither has it.
QString connectionValue(const QString& connectionString, const char* key);

// How long the SQLite ODBC driver waits for another connection's lock on a
// connection of this string: its Timeout in milliseconds, or the driver's
// own default when none is given.
constexpr int SqliteDriverLockWait = 100000;
std::chrono::milliseconds sqliteLockWait(const QString& connectionString);

// Whether a connection string reaches the PostgreSQL driver: its Driver, or
// its data source's, names it or a driver whose library is psqlODBC's. The
// driver's own options (its logs, libpq's `pqopt`) go into such strings
// only: another driver may read an attribute it does not know as part of
// its database's name.
bool namesPostgresDriver(const QString& connectionString);

// Whether a connection string reaches SQLite's ODBC driver: its Driver, or
// its data source's, names SQLite, or a driver whose library is SQLite's
// driver's (libsqlite3odbc, libsqliteodbc).
bool namesSqliteDriver(const QString& connectionString);

// How long the making of a connection may take at most, all the servers
// of the data source together: the connection time-out.
constexpr int ConnectionSeconds = 15;

// A PostgreSQL server as every message of the program names it: the host
// as the data source lists it (a name, an address or a socket folder) and
// its port (5432 when none is given): "db1.hospital.lan (port 5432)".
QString serverName(const QString& host, const QString& port);

// A connection that a PostgreSQL server refused because it is starting,
// stopping, recovering or only reads, or that found no server running, in
// the program's words: which server, that nothing of the work was done and
// nothing saved, and to try again shortly; the driver's own words follow
// for the administrator. Any other failure comes back as it is.
DbError refusedConnection(const DbError& e);

// What a save is told on a workstation that reaches only a standby, which
// it names; and what a report's change statement is told on the report
// connection that reads from a standby.
QString standbyRefusal(const QString& server);
QString reportStandbyRefusal(const QString& server);

}  // namespace db
