#pragma once

// Which functions of the PostgreSQL server an administrator's stored text
// may call (see pgguard.h): the guard's roles may call every function that
// PostgreSQL marks immutable or stable, which by its own contract neither
// writes nor changes the session, but the statistics of the tables
// (pg_stat_get_*) and the session's prepared statements and cursors; and of
// the volatile ones only those of AllowedVolatile, and what the server says
// of its own state (in recovery or not, its WAL position, its standbys),
// which every connecting role reads to tell a primary from its standby. Every other function that
// SQL can call, in any schema of the program's database (the server's own,
// and those of the extensions there, pg_trgm's set_limit among them), is
// taken from PUBLIC and from the two roles and given to the connecting role,
// which the program's own statements need (it is the usual form of
// PostgreSQL for a function not everyone may call). So a stored text cannot
// write the server's WAL (pg_logical_emit_message), change a setting
// (set_config, set_limit), notify another session, take an advisory lock,
// signal a session, or read what the statistics say of the users' tables.
//
// An allow list rather than a list of what is refused: a function that a
// later version of the server or of an extension brings is refused until
// someone has judged it, and the guard counts as weak while the stored roles
// may call one (forbiddenCallable), so that stored texts are refused until
// the guard's statements are run again.

#include <QString>
#include <QStringList>

namespace db::guard::calls {

// The volatile functions the stored roles may call, as PostgreSQL names
// them (those the server lacks are passed over): the random numbers (which
// the guard seeds anew after each text) and the clock, a wait (which the
// time limit ends), the sequences (whose own privileges decide), the large
// objects (their writes stay in the transaction, which the guard undoes or
// refuses) and the XML of a query (which runs it as the caller, inside the
// same transaction).
const QStringList& allowedVolatile();

// What the server says of itself, which every role that connects reads to
// tell a primary from its standby (--check, the watch of the pair, a save
// that waits for the standby): none writes or changes the session, and
// none tells anything of the users' tables. Callable by every role.
const QStringList& serversState();

// The statement, run by a superuser, that takes every function the stored
// roles may not call from PUBLIC and from them, and gives it to the
// connecting role `caller` (a quoted name).
QString setupStatement(const QString& caller);

// A select of one row: how many functions the stored roles may call that
// they should not, and the first few of them by name.
QString forbiddenCallable();

}  // namespace db::guard::calls
