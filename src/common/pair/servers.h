#pragma once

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

// How long the making of a connection may take at most, all the servers
// of the data source together: the connection time-out.
constexpr int ConnectionSeconds = 15;

// A PostgreSQL server as every message of the program names it: the host
// as the data source lists it (a name, an address or a socket folder) and
// its port (5432 when none is given): "db1.hospital.lan (port 5432)".
QString serverName(const QString& host, const QString& port);

// What a save is told on a workstation that reaches only a standby, which
// it names; and what a report's change statement is told on the report
// connection that reads from a standby.
QString standbyRefusal(const QString& server);
QString reportStandbyRefusal(const QString& server);

}  // namespace db
