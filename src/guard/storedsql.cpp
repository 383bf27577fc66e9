#include "guard/storedsql.h"

#include "common/characters.h"
#include "common/db/dberror.h"
#include "common/db/interrupt.h"
#include "common/db/names.h"
#include "common/db/odbcexec.h"
#include "common/db/schemachanges.h"
#include "common/db/sqltext.h"
#include "guard/pgstored.h"
#include "guard/sqliteguard.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <optional>

namespace db {

namespace {

void letGoOfMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The most of an engine's words about a stored text that the workstation
// keeps and shows: PostgreSQL's server cuts its own far below it before
// they leave it (pgguard.cpp), SQLite's quote at most a value of
// sqliteguard::StoredTextLength; what is past it says nothing more a
// reader could use.
constexpr int StoredMessageChars = 8000;

DbError bounded(const DbError& e)
{
    if (rt::characterCount(e.description()) <= StoredMessageChars)
        return e;
    DbError cut(e.number(), rt::cutToWidth(e.description(), StoredMessageChars) + QStringLiteral(" ..."), e.sqlState());
    if (e.connectionLost())
        cut.setConnectionLost();
    return cut;
}

// A stored text as the rules of sqliteguard refused it, with SQLite's words.
DbError refusedByRules(const QString& what, const QString& refusal, const QString& sql, const DbError& e)
{
    return DbError(e.number(),
                   QStringLiteral("A stored %1 may not %2: %3\n(%4)").arg(what, refusal, sql.trimmed(), e.description()),
                   e.sqlState());
}

// The SQLite ODBC driver rewrites a text wherever it finds a "{" outside
// what it takes for quoted text (sql::driverSigns): an ODBC escape such as
// {d '2024-01-31'} or {fn ucase(x)} loses its braces, its keyword and
// whatever stands before its first quote, so that what SQLite read as one
// literal could run as statements of their own. The driver cannot be told
// not to (it answers SQL_ATTR_NOSCAN with "not supported"), and it changes
// nothing else of a text, nor anything inside its quotes: so a stored text
// holds no "{" where code stands, and handed over as sql::forDriver writes
// it, the driver runs exactly the text SQLite read.
QString escapeRefusal(const QString& sql, StoredUse use)
{
    if (!sql::rewrittenByDriver(sql, Engine::SQLite))
        return {};
    return QStringLiteral("A stored %1 may not hold the character { outside a quoted text, a name or a comment (the "
                          "SQLite ODBC driver takes it for the start of an escape such as {d ...} or {fn ...} and "
                          "would run another text than the one checked): %2")
        .arg(use == StoredUse::Query ? QStringLiteral("query") : QStringLiteral("statement"), sql.trimmed());
}

// The tables that the SQLite connection holds under a name of the program's
// tables or indexes, by the names it holds them under, in every schema it
// has (the program's own and the connection's temporary one: ATTACH is
// refused on every connection).
QStringList programTablesPresent(Connection& c)
{
    QStringList present;
    for (const QString& t : firstColumn(c.execute(QStringLiteral(
             "select name from sqlite_master where type = 'table' "
             "union all select name from sqlite_temp_master where type = 'table'"))))
        if (sqliteguard::isProgramTable(t) || sqliteguard::isProgramIndex(t))
            present << t;
    return present;
}

// What the connection's temporary schema holds: nothing of a stored text's
// may stay there, since a table of it would stand in front of the
// program's table of the same name for every later statement of the
// connection (saves, rights, logins). sqliteguard refuses every such
// making; this is the look after the text that holds however it came.
QStringList temporaryObjects(Connection& c)
{
    return firstColumn(c.execute(QStringLiteral("select type || ' ' || name from sqlite_temp_master")));
}

// Runs an administrator's text on SQLite under the rules of sqliteguard's
// `mode` (a query, with writing switched off too, or a statement that
// changes rows), within its time limit and its bounds of size; a refusal
// says what the rules refused. Nothing of a text runs unless SQLite itself
// read it first, as exactly the text the driver will run, to its end.
Recordset storedOnSqlite(Connection& c, const QString& sql, const QVariantList& params, sqliteguard::Mode mode,
                         TimeLimit limit)
{
    const bool query = mode == sqliteguard::Mode::ReadOnly;
    const QString what = query ? QStringLiteral("query") : QStringLiteral("statement");
    const QString whats = query ? QStringLiteral("queries") : QStringLiteral("statements");
    const StoredUse use = query ? StoredUse::Query : StoredUse::Change;
    if (!c.underSqliteGuard())
        throw DbError(errors::BadArgument,
                      QStringLiteral("Stored %1 are not run: the SQLite ODBC driver does not run on the program's "
                                     "SQLite library, so nothing would keep them from writing files or loading code.")
                          .arg(whats));
    if (const QString refusal = escapeRefusal(sql, use); !refusal.isEmpty())
        throw DbError(errors::BadArgument, refusal);
    // What SQLite reads and judges is what the driver runs: the text as the
    // driver reads it alike (its markers where SQLite's are).
    const QString text = sql::forDriver(sql, Engine::SQLite);
    sqliteguard::Reading reading;
    bool lookStopped = false;
    {
        sqliteguard::Scope look(mode, timeLimit(limit), c.sqliteConnection());
        reading = sqliteguard::readText(c.sqliteConnection(), text);
        lookStopped = look.stopped();
    }
    // What cannot be read is not run: the verdict below would be no one's.
    if (!reading.prepared) {
        if (interrupt::requested())
            throw interrupt::cancelledError();
        if (lookStopped)
            throw timedOut(sql, limit, what);
        if (!reading.refusal.isEmpty())
            throw refusedByRules(what, reading.refusal, sql, DbError(errors::BadArgument, reading.error));
        throw DbError(errors::BadArgument, QStringLiteral("SQLite cannot read the stored %1 as it is written (%2), "
                                                          "so none of it was run: %3")
                                               .arg(what, reading.error, sql.trimmed()));
    }
    if (reading.several)
        throw notOneStatement(sql);
    // A change runs inside a savepoint, so that whatever stops it leaves
    // nothing of it done. SQLite tells its rules a renamed table's old name
    // only: a table renamed to one of the program's tables' names is found
    // once it stands there, and the statement is undone.
    std::optional<QStringList> programTables;
    if (reading.altersTable)
        programTables = programTablesPresent(c);
    if (!query)
        c.execute(QStringLiteral("SAVEPOINT corvalenta_stored"));
    const auto setBack = [&c, query](bool undo) {
        interrupt::Pause pause;  // the connection is set back even after a cancel
        if (query) {
            endStrayTransaction(c);
            c.execute(QStringLiteral("PRAGMA query_only = OFF"));
            return;
        }
        const auto undoAll = [&c] {
            try {
                c.execute(QStringLiteral("ROLLBACK TO corvalenta_stored"));
                c.execute(QStringLiteral("RELEASE corvalenta_stored"));
            } catch (const DbError&) {
                // No savepoint left to undo: a statement stopped by its time
                // limit or the user's Cancel rolls back the whole
                // transaction around it, savepoint and all.
            }
            // Outside a transaction of the caller's, none of it stays open.
            endStrayTransaction(c);
        };
        if (undo) {
            undoAll();
            return;
        }
        try {
            c.execute(QStringLiteral("RELEASE corvalenta_stored"));
        } catch (const DbError&) {
            // Not committed (another workstation's lock): undone, so that
            // no transaction of it stays open.
            undoAll();
            throw;
        }
    };
    if (query)
        c.execute(QStringLiteral("PRAGMA query_only = ON"));
    Recordset rs;
    try {
        {
            sqliteguard::Scope scope(mode, timeLimit(limit), c.sqliteConnection());
            odbc::ResultBound bound(StoredResultRows, StoredResultBytes);
            try {
                rs = c.execute(text, params);
            } catch (const DbError& e) {
                if (scope.stopped())
                    throw timedOut(sql, limit, what);
                if (scope.outgrew())
                    throw DbError(errors::BadArgument, storedSizeRefusal(sql, use, StoredSize::Memory,
                                                                         sqliteguard::StoredTextMemory));
                refuseIfOutgrown(bound, sql, use);
                if (interrupt::isCancelled(e) || scope.refusal().isEmpty())
                    throw;
                throw refusedByRules(what, scope.refusal(), sql, e);
            }
        }
        // The looks after the text are the program's own statements.
        if (!query) {
            if (const QStringList left = temporaryObjects(c); !left.isEmpty())
                throw DbError(errors::BadArgument,
                              QStringLiteral("A stored statement may not leave a temporary object behind (%1): it "
                                             "would hide the program's tables from the workstation's later "
                                             "statements: %2")
                                  .arg(left.join(QStringLiteral(", ")), sql.trimmed()));
        }
        if (programTables) {
            for (const QString& t : programTablesPresent(c))
                if (!programTables->contains(t, Qt::CaseInsensitive))
                    throw DbError(errors::BadArgument,
                                  QStringLiteral("A stored statement may not make a table named %1 (%1 is %2): %3")
                                      .arg(t,
                                           sqliteguard::isProgramTable(t)
                                               ? QStringLiteral("one of the program's own tables")
                                               : QStringLiteral("the name of one of the program's own indexes"),
                                           sql.trimmed()));
        }
    } catch (...) {
        setBack(true);
        throw;
    }
    setBack(false);
    return rs;
}

}  // namespace

QString storedTextRefusal(const QString& sql, Engine engine, StoredUse use)
{
    const sql::Kind kind = sql::kindOf(sql, engine).kind;
    if (kind == sql::Kind::Several)
        return notOneStatement(sql).description();
    if (kind != sql::Kind::Session)
        return engine == Engine::SQLite ? escapeRefusal(sql, use) : QString();
    return use == StoredUse::Query
               ? QStringLiteral("Only a single SELECT statement may be stored and run: %1").arg(sql)
               : QStringLiteral("A stored statement may read, insert, update and delete rows and make and alter "
                                "tables, nothing else: %1")
                     .arg(sql);
}

Recordset executeStoredSelect(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    if (!sql::isSingleQuery(sql, c.dialect().engine)) {
        // What the author can mend says so; anything else is not a query.
        const QString escape = c.dialect().engine == Engine::SQLite ? escapeRefusal(sql, StoredUse::Query) : QString();
        throw DbError(errors::BadArgument,
                      escape.isEmpty() ? QStringLiteral("Only a single SELECT statement may be stored and run: %1").arg(sql)
                                       : escape);
    }
    return executeReadOnly(c, sql, params, limit);
}

// The engine's own guard of executeReadOnly, without the text check in
// front of it: whatever the text holds, it runs only as one statement that
// writes nothing, or not at all. No header of the program declares it, so
// that nothing of the program runs a stored text past the check; the tests
// declare it, to show that the engine holds without the check.
Recordset runReadOnly(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    try {
        if (c.dialect().engine == Engine::SQLite)
            return storedOnSqlite(c, sql, params, sqliteguard::Mode::ReadOnly, limit);
        return pgstored::readOnly(c, sql, params, limit);
    } catch (const DbError& e) {
        // A query stopped on its way (at its bound, its time limit) may
        // have made the heap grow by as much: it goes back to the system at
        // once, not at the next query that would reuse it.
        letGoOfMemory();
        throw bounded(e);
    }
}

Recordset executeReadOnly(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    if (const QString refusal = storedTextRefusal(sql, c.dialect().engine, StoredUse::Query); !refusal.isEmpty())
        throw DbError(errors::BadArgument, refusal);
    return runReadOnly(c, sql, params, limit);
}

void endStrayTransaction(Connection& c)
{
    // On PostgreSQL no stored text can open one (the guard runs exactly one
    // statement, and no BEGIN); a ROLLBACK sent there would only make the
    // ODBC driver forget the statements it keeps prepared on the server.
    if (c.inTransaction() || c.dialect().engine != Engine::SQLite)
        return;
    interrupt::Pause pause;
    try {
        c.execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // None was open.
    }
}

void executeStoredChange(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    const QString text = sql.trimmed();
    if (text.isEmpty())
        throw DbError(errors::BadArgument, QStringLiteral("An empty stored statement cannot be run."));
    if (const QString refusal = storedTextRefusal(text, c.dialect().engine, StoredUse::Change); !refusal.isEmpty())
        throw DbError(errors::BadArgument, refusal);
    try {
        if (c.dialect().engine == Engine::SQLite)
            storedOnSqlite(c, text, params, sqliteguard::Mode::StoredChange, limit);
        else
            pgstored::change(c, text, params, limit);
    } catch (const DbError& e) {
        throw bounded(e);
    }
    // Tables it made or altered: what was learnt of them before is let go.
    if (odbc::changesSchema(text, c.dialect().engine))
        odbc::noteSchemaChange(text, c.dialect().engine);
}

}  // namespace db
