#pragma once

// The PostgreSQL role that administrators' stored queries run as, and the
// two functions through which they run (see db::runReadOnly).
//
// The role, corvalenta_reader, logs in nowhere and may only read the
// program's tables: it may not signal other sessions, read the server's
// files, make replication slots or reload the configuration. A read-only
// transaction takes it on with SET LOCAL ROLE; the stored text then runs
// inside a function that the role owns and that runs as its owner
// (SECURITY DEFINER), because inside such a function PostgreSQL refuses to
// change the role again: set_config('role', ...) in the text would
// otherwise take back the connecting role, a superuser's included.
//
// Roles belong to the whole cluster, the functions and the grants to one
// database: the setup's Update makes the role when it is missing and the
// connecting role may make roles, and in every database makes the
// functions (schema corvalenta_guard, owned by the role) and grants the
// role SELECT on the program's tables.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace db::reader {

// The role's name.
QString role();

// Makes what stored queries need in the connected database, as far as the
// connecting role may: the role (when missing and the connecting role may
// make roles), membership in it for the connecting role, the schema of
// functions, SELECT on those of `tables` that exist in the current schema,
// and SELECT on the tables that the connecting role makes there later (a
// report's work table). Each step runs on its own, outside any transaction; what the
// engine refuses is passed over, and the guard then refuses stored queries
// with a message that says what to run. Returns the refusals' messages.
// Does nothing on other engines. Runs on an open connection that holds no
// transaction.
QStringList prepare(Connection& c, const QStringList& tables);

// Whether the connection's role is a PostgreSQL superuser (false on other
// engines).
bool connectedAsSuperuser(Connection& c);

// The role the connection logs in as (PostgreSQL), for messages.
QString connectedRole(Connection& c);

// What an administrator of the server runs, as a superuser, when the
// program's role may not make roles: the role and the membership of the
// program's role `member` in it; then the setup's Update.
QString administratorStatements(const QString& member);

// The message that says why stored queries are refused and what to run.
QString missingMessage(const QString& member);

// The warning shown at start when the program is connected as a superuser.
QString superuserWarning(const QString& role);

}  // namespace db::reader
