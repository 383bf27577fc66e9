#include "guard/storedsql.h"

#include "common/characters.h"
#include "common/db/dberror.h"
#include "common/db/interrupt.h"
#include "common/db/names.h"
#include "common/db/odbcexec.h"
#include "common/db/resident.h"
#include "common/db/sqltext.h"
#include "common/programname.h"
#include "common/settings.h"
#include "guard/pgguard.h"
#include "guard/pgguardfunctions.h"
#include "guard/sqliteguard.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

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

DbError notOneStatement(const QString& sql)
{
    return DbError(errors::BadArgument, QStringLiteral("Only one statement may be run here: %1").arg(sql));
}

// The text as the server reads it before anything is bound: each "?"
// marker stands for a Null.
QString withNulls(const QString& text, const QVariantList& params)
{
    if (params.isEmpty())
        return text;
    QString out;
    for (const sql::Piece& p : sql::read(text, Engine::PostgreSQL)) {
        const QString piece = text.mid(p.begin, p.end - p.begin);
        out += p.kind == sql::Piece::Code ? QString(piece).replace(QLatin1Char('?'), QStringLiteral("NULL")) : piece;
    }
    return out;
}

DbError timedOut(const QString& sql, TimeLimit limit, const QString& what = QStringLiteral("query"))
{
    const auto seconds = timeLimit(limit).count() / 1000;
    return DbError(errors::QueryTimeout,
                   QStringLiteral("The %1 ran longer than %2, the limit of the setting %3, and was stopped: %4")
                       .arg(what,
                            seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds),
                            timeLimitKey(limit), sql.trimmed()));
}

DbError sizeRefusal(const odbc::ResultBound& bound, const QString& sql, StoredUse use)
{
    return DbError(errors::BadArgument,
                   bound.outgrew() == odbc::ResultBound::Outgrown::Rows
                       ? storedSizeRefusal(sql, use, StoredSize::Rows, StoredResultRows)
                       : storedSizeRefusal(sql, use, StoredSize::Memory, StoredResultBytes));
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
                if (bound.outgrew() != odbc::ResultBound::Outgrown::No)
                    throw sizeRefusal(bound, sql, use);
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

// The text with its "?" markers numbered ($1, $2, ...) as PostgreSQL's own
// statements mark their values.
QString numberedMarkers(const QString& text, const QVariantList& params)
{
    if (params.isEmpty())
        return text;
    QString out;
    int n = 0;
    for (const sql::Piece& p : sql::read(text, Engine::PostgreSQL)) {
        const QString piece = text.mid(p.begin, p.end - p.begin);
        if (p.kind != sql::Piece::Code) {
            out += piece;
            continue;
        }
        for (const QChar ch : piece)
            out += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(ch);
    }
    if (n != params.size())
        throw DbError(errors::BadArgument,
                      QStringLiteral("The query has %1 places for values, and %2 values were given: %3")
                          .arg(n)
                          .arg(params.size())
                          .arg(text));
    return out;
}

// A value as the text the server reads it from.
QVariant asText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull() ? QStringLiteral("") : v.toString();
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A name as PostgreSQL's XML mapping wrote it ("_x003F_column_x003F_"
// stands for "?column?").
QString unescapedName(const QString& xmlName)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4,8})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(xmlName); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += xmlName.mid(at, m.capturedStart() - at);
        const char32_t code = char32_t(m.captured(1).toUInt(nullptr, 16));
        out += QString::fromUcs4(&code, 1);
        at = m.capturedEnd();
    }
    return out + xmlName.mid(at);
}

// The column type that a name of PostgreSQL's XML mapping of SQL types
// stands for, without its length or precision (a column of the query that
// has one fits it all the same).
QString columnType(const QString& xmlType)
{
    static const QHash<QString, QString> plain{
        {QStringLiteral("INTEGER"), QStringLiteral("integer")}, {QStringLiteral("SMALLINT"), QStringLiteral("smallint")},
        {QStringLiteral("BIGINT"), QStringLiteral("bigint")},   {QStringLiteral("REAL"), QStringLiteral("real")},
        {QStringLiteral("DOUBLE"), QStringLiteral("double precision")},
        {QStringLiteral("BOOLEAN"), QStringLiteral("boolean")}, {QStringLiteral("DATE"), QStringLiteral("date")},
        {QStringLiteral("XML"), QStringLiteral("xml")}};
    if (const auto it = plain.constFind(xmlType); it != plain.constEnd())
        return *it;
    const QStringList parts = xmlType.split(QLatin1Char('.'));
    if (parts.size() == 4 && (parts[0] == QLatin1String("UDT") || parts[0] == QLatin1String("Domain")))
        return quotedName(unescapedName(parts[2])) + QLatin1Char('.') + quotedName(unescapedName(parts[3]));
    const QString base = xmlType.section(QLatin1Char('_'), 0, 0);
    const bool withZone = xmlType.section(QLatin1Char('_'), 1, 1) == QLatin1String("WTZ");
    if (base == QLatin1String("CHAR"))
        return QStringLiteral("bpchar");
    if (base == QLatin1String("VARCHAR"))
        return QStringLiteral("character varying");
    if (base == QLatin1String("NUMERIC"))
        return QStringLiteral("numeric");
    if (base == QLatin1String("TIMESTAMP"))
        return withZone ? QStringLiteral("timestamp with time zone") : QStringLiteral("timestamp without time zone");
    if (base == QLatin1String("TIME"))
        return withZone ? QStringLiteral("time with time zone") : QStringLiteral("time without time zone");
    throw DbError(errors::BadArgument, QStringLiteral("A column of the query has a type the program cannot read: %1").arg(xmlType));
}

struct ResultColumn {
    QString name;
    QString type;
};

// The columns of a query as the server described them (query_to_xmlschema).
std::vector<ResultColumn> resultColumns(const QString& xmlSchema)
{
    std::vector<ResultColumn> out;
    QXmlStreamReader xml(xmlSchema);
    bool inRow = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("complexType"))
            inRow = xml.attributes().value(QLatin1String("name")) == QLatin1String("RowType");
        else if (xml.isEndElement() && xml.name() == QLatin1String("complexType"))
            inRow = false;
        else if (inRow && xml.isStartElement() && xml.name() == QLatin1String("element"))
            out.push_back({unescapedName(xml.attributes().value(QLatin1String("name")).toString()),
                           columnType(xml.attributes().value(QLatin1String("type")).toString())});
    }
    if (xml.hasError())
        throw DbError(errors::BadArgument, QStringLiteral("The server's description of the query cannot be read: %1").arg(xml.errorString()));
    return out;
}

// The guard's weakness on a connection, learnt once per physical
// connection: only a superuser can change it, and none works at the
// workstation.
void requireGuard(Connection& c)
{
    static std::mutex mutex;
    static QHash<const Connection*, int> sound;  // the physical connection found sound
    {
        std::lock_guard lock(mutex);
        if (sound.value(&c, -1) == c.physicalSerial())
            return;
    }
    QString weak;
    {
        interrupt::Pause pause;
        weak = guard::weakness(c);
    }
    if (!weak.isEmpty())
        throw DbError(errors::BadArgument, weak);
    std::lock_guard lock(mutex);
    sound.insert(&c, c.physicalSerial());
}

// The columns of a stored query as the server describes them, learnt once
// for each text until the schema changes: the query itself then runs in
// one statement, kept prepared on the connection.
class Descriptions {
public:
    std::optional<std::vector<ResultColumn>> find(const QString& key)
    {
        std::lock_guard lock(mutex_);
        if (generation_ != odbc::schemaGeneration()) {
            known_.clear();
            generation_ = odbc::schemaGeneration();
        }
        const auto it = known_.constFind(key);
        if (it == known_.constEnd())
            return std::nullopt;
        return *it;
    }
    void keep(const QString& key, const std::vector<ResultColumn>& columns)
    {
        std::lock_guard lock(mutex_);
        if (known_.size() > 1000)
            known_.clear();
        known_.insert(key, columns);
    }
    void forget(const QString& key)
    {
        std::lock_guard lock(mutex_);
        known_.remove(key);
    }

private:
    std::mutex mutex_;
    int generation_ = -1;
    QHash<QString, std::vector<ResultColumn>> known_;
};

Descriptions& descriptions()
{
    static Descriptions d;
    return d;
}

DbError guardMissing(const DbError& e)
{
    return DbError(errors::BadArgument,
                   QStringLiteral("Stored queries are not run: the database lacks the functions they run through (%1). "
                                  "An administrator of the PostgreSQL server runs, as a superuser in the program's "
                                  "database, the statements that \"%2\" prints.")
                       .arg(e.description(), programCommand(QStringLiteral("--guard-sql"))));
}

// The server's refusal of a query's result larger than guard::ReadRows,
// in the words of the workstation's own bound, which is the same.
static_assert(guard::ReadRows == StoredResultRows);
DbError tooManyRows(const QString& sql)
{
    return DbError(errors::BadArgument, storedSizeRefusal(sql, StoredUse::Query, StoredSize::Rows, StoredResultRows));
}

// Whether the call of the guard's function failed because the database
// lacks it, not because of what the text itself names (a schema, a
// function or a table that does not exist fails with the same SQLSTATE):
// the server names the guard's schema, and, where the connection can still
// ask, the guard is found weak there now.
bool guardFunctionMissing(Connection& c, const DbError& e)
{
    const QString& state = e.sqlState();
    if ((state != QLatin1String("3F000") && state != QLatin1String("42883") && state != QLatin1String("42P01")) ||
        !e.description().contains(QLatin1String("corvalenta_guard")))
        return false;
    if (c.inTransaction())
        return true;  // the failed call ended the caller's transaction: nothing more can be asked
    interrupt::Pause pause;
    try {
        return !guard::weakness(c).isEmpty();
    } catch (const DbError&) {
        return true;
    }
}

// The values of a stored text as the guard's functions take them.
QVariantList guardValues(const QString& marked, const QVariantList& params, QStringList& places)
{
    QVariantList values{marked};
    for (const QVariant& p : params) {
        places << QStringLiteral("?");
        values << asText(p);
    }
    return values;
}

// A stored query's rows on PostgreSQL come a piece at a time through a
// cursor: the driver would otherwise take the whole result into memory
// (twice over, its own copy and the client library's) before the first row
// is counted. The server runs the text once, to its end (guard::ReadRows
// rows at most), before the first piece comes; the workstation holds the
// rows gathered and one piece of about PieceBytes, and stops once they
// outgrow the bound or the time limit has passed, whatever the result would
// have grown to. A fee lookup's one row comes in the first piece.
const QString Cursor = QStringLiteral("corvalenta_stored");
constexpr std::size_t PieceBytes = 2 << 20;
constexpr int FirstPiece = 1000;
constexpr int LargestPiece = 50000;

Recordset fetchedInPieces(Connection& c, const QString& select, const QVariantList& values, const QString& sql,
                          TimeLimit limit, std::chrono::steady_clock::time_point started)
{
    const auto allowed = timeLimit(limit);
    const long long resident = residentBytes();
    const bool own = !c.inTransaction();
    if (own)
        c.beginTransaction();
    try {
        c.execute(QStringLiteral("declare %1 no scroll cursor for %2").arg(Cursor, select), values);
        Gathering gathered;
        for (int rows = FirstPiece;;) {
            if (allowed.count() > 0 && std::chrono::steady_clock::now() - started >= allowed)
                throw timedOut(sql, limit);
            int got = 0;
            {
                odbc::ResultBound bound(std::size_t(StoredResultRows - gathered.rows()), std::size_t(StoredResultBytes),
                                        gathered.bytes(), resident);
                try {
                    const Recordset piece = c.execute(QStringLiteral("fetch forward %1 from %2").arg(rows).arg(Cursor));
                    got = piece.rowCount();
                    gathered.add(piece);
                } catch (const DbError&) {
                    if (bound.outgrew() != odbc::ResultBound::Outgrown::No)
                        throw sizeRefusal(bound, sql, StoredUse::Query);
                    throw;
                }
            }
            if (gathered.bytes() > std::size_t(StoredResultBytes))
                throw DbError(errors::BadArgument,
                              storedSizeRefusal(sql, StoredUse::Query, StoredSize::Memory, StoredResultBytes));
            if (got < rows)
                break;
            rows = int(std::clamp<std::size_t>(PieceBytes * std::size_t(gathered.rows()) / std::max<std::size_t>(gathered.bytes(), 1),
                                               FirstPiece, LargestPiece));
        }
        if (own)
            c.rollback();  // the cursor goes with the transaction
        else
            c.execute(QStringLiteral("close %1").arg(Cursor));
        return gathered.result();
    } catch (...) {
        if (own)
            c.rollback();
        throw;
    }
}

Recordset readOnlyOnPostgres(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    requireGuard(c);
    const QString described = withNulls(sql, params);
    const QString marked = numberedMarkers(sql, params);
    const QString key = c.dataSource() + QLatin1Char('\n') + described;
    QStringList places;
    const QVariantList values = guardValues(marked, params, places);
    interrupt::Deadline deadline(timeLimit(limit));
    const auto started = std::chrono::steady_clock::now();
    try {
        for (int attempt = 0;; ++attempt) {
            std::optional<std::vector<ResultColumn>> columns = descriptions().find(key);
            if (!columns) {
                // The server reads the text as one query without running it
                // (a text of several statements, or one that writes, is
                // refused here).
                columns = resultColumns(
                    c.execute(QStringLiteral("select corvalenta_guard.describe(?)"), {described}).value(0).toString());
                if (columns->empty())
                    throw DbError(errors::BadArgument, QStringLiteral("The query returns no columns: %1").arg(sql));
                descriptions().keep(key, *columns);
            }
            QStringList outputs, definitions;
            for (std::size_t i = 0; i < columns->size(); ++i) {
                outputs << QStringLiteral("c%1 as %2").arg(i + 1).arg(quotedName((*columns)[i].name));
                definitions << QStringLiteral("c%1 %2").arg(i + 1).arg((*columns)[i].type);
            }
            const QString select = QStringLiteral("select %1 from corvalenta_guard.read(?, array[%2]::text[]) as t(%3)")
                                       .arg(outputs.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")),
                                            definitions.join(QStringLiteral(", ")));
            try {
                return fetchedInPieces(c, select, values, sql, limit, started);
            } catch (const DbError& e) {
                // The tables changed since the text was described.
                if (attempt == 0 && e.sqlState() == QLatin1String("42804")) {
                    descriptions().forget(key);
                    continue;
                }
                throw;
            }
        }
    } catch (const DbError& e) {
        if (deadline.expired())
            throw timedOut(sql, limit);
        if (guardFunctionMissing(c, e))
            throw guardMissing(e);
        if (e.sqlState() == QLatin1String("CV001"))
            throw notOneStatement(sql);
        if (e.sqlState() == QLatin1String("CV002"))
            throw tooManyRows(sql);
        throw;
    }
}

void changeOnPostgres(Connection& c, const QString& text, const QVariantList& params, TimeLimit limit)
{
    requireGuard(c);
    QStringList places;
    const QString marked = numberedMarkers(text, params);
    const QVariantList values = guardValues(marked, params, places);
    const QString call =
        QStringLiteral("call corvalenta_guard.change(?, array[%1]::text[])").arg(places.join(QStringLiteral(", ")));
    interrupt::Deadline deadline(timeLimit(limit));
    try {
        c.execute(call, values);
    } catch (const DbError& e) {
        if (deadline.expired())
            throw timedOut(text, limit, QStringLiteral("statement"));
        if (guardFunctionMissing(c, e))
            throw guardMissing(e);
        if (e.sqlState() == QLatin1String("CV001"))
            throw notOneStatement(text);
        throw;
    }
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

QString storedSizeRefusal(const QString& sql, StoredUse use, StoredSize size, long long limit)
{
    const QString what = use == StoredUse::Query ? QStringLiteral("query") : QStringLiteral("statement");
    const QString megabytes = QString::number(limit >> 20);
    if (size == StoredSize::Rows)
        return QStringLiteral("The stored %1 returned more than %2 rows, the most the program takes from one, and "
                              "was stopped: %3")
            .arg(what, QString::number(limit), sql.trimmed());
    return QStringLiteral("The stored %1 took more than %2 MB of the workstation's memory, the most one may take, "
                          "and was stopped: %3")
        .arg(what, megabytes, sql.trimmed());
}

QString timeLimitKey(TimeLimit limit)
{
    return limit == TimeLimit::Lookup ? QStringLiteral("QueryTimeLimit") : QStringLiteral("ReportTimeLimit");
}

int timeLimitDefault(TimeLimit limit) { return limit == TimeLimit::Lookup ? 5 : 30; }

std::chrono::milliseconds timeLimit(TimeLimit limit)
{
    // The whole seconds the value begins with, so that a remark written
    // after them ("10 ; seconds") does not undo the setting.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch m =
        leading.match(InstallSettings::value(timeLimitKey(limit), timeLimitDefault(limit)).toString());
    return std::chrono::seconds(m.hasMatch() ? m.captured(1).toInt() : timeLimitDefault(limit));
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
        return readOnlyOnPostgres(c, sql, params, limit);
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
            changeOnPostgres(c, text, params, limit);
    } catch (const DbError& e) {
        throw bounded(e);
    }
    // Tables it made or altered: what was learnt of them before is let go.
    if (odbc::changesSchema(text, c.dialect().engine))
        odbc::noteSchemaChange();
}

}  // namespace db
