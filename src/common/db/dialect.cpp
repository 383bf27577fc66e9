/*
 * Maps a DBMS name to an engine and gives the SQL texts and bound values that suit it. The Dialect
 * methods work from the engine field and their arguments, except that textFetchedAsUtf8 asks the
 * locale and lockStatements uses the process-wide table order. That order is kept behind a mutex:
 * setLockOrder fills it, and inLockOrder sorts by name alone while it is unset.
 */
#include "common/db/dialect.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <langinfo.h>
#include <limits>
#include <mutex>
#include <optional>

namespace db {

Dialect Dialect::forDbmsName(const QString& dbmsName)
{
    // A name that matches neither test stays Engine::Other, which shares SQLite's result where a
    // method tests only for PostgreSQL, and PostgreSQL's where it tests only for SQLite.
    Dialect d;
    if (dbmsName.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        d.engine = Engine::SQLite;
    else if (dbmsName.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
        d.engine = Engine::PostgreSQL;
    return d;
}

QString Dialect::typeName(const ColumnDef& column) const
{
    switch (column.type) {
    case ColumnType::Char:
        // PostgreSQL ignores trailing blanks when it compares char(n) values, so a column whose
        // own blanks count becomes varchar there: width 8 gives varchar(8), elsewhere char(8).
        if (column.keepsBlanks && engine == Engine::PostgreSQL)
            return QStringLiteral("varchar(%1)").arg(column.width);
        return QStringLiteral("char(%1)").arg(column.width);
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::Float:
        return QStringLiteral("float");
    case ColumnType::DateTime:
        return engine == Engine::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("datetime");
    }
    return {};
}

QString Dialect::createTable(const TableDef& table) const
{
    QStringList cols;
    for (const ColumnDef& c : table.columns) {
        cols << columnSql(c.name) + QLatin1Char(' ') + typeName(c);
    }
    // One arg call fills both markers in a single pass, so a percent sign and digit inside a name
    // is not taken for a marker.
    return QStringLiteral("create table %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

bool Dialect::textFetchedAsUtf8() const
{
    if (engine == Engine::SQLite)
        return true;
    if (engine != Engine::PostgreSQL)
        return false;  // another driver's 8-bit texts are in its own character set
    // This is the codeset of the locale in force at the call, so the answer follows setlocale.
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

// The second argument of current_setting turns an unknown setting into null instead of an error;
// the test in the block depends on it.
QStringList Dialect::sessionStatements() const
{
    if (engine == Engine::PostgreSQL)
        return {QStringLiteral("set statement_timeout = 0"), QStringLiteral("set lock_timeout = '30s'"),
                QStringLiteral("set standard_conforming_strings = on"),
                // A statement kept prepared is planned for its values at each
                // run: the generic plan that the server switches to after a
                // few runs guesses how many rows a typed text matches, and
                // for a common name reads and sorts the whole register where
                // the plan for the value walks an index. A server older than
                // 12 has no such setting and is left as it is. (By SET: the
                // guard of stored texts leaves set_config to the role it was
                // made for.)
                QStringLiteral("do $$ begin if pg_catalog.current_setting('plan_cache_mode', true) is not null then "
                               "set plan_cache_mode = force_custom_plan; end if; end $$")};
    return {};
}

QString Dialect::tableExistsQuery() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("select name from sqlite_master where type = 'table' and lower(name) = lower(?)");
    // Only the current schema counts: a table of the same name in another schema does not make
    // this one exist.
    return QStringLiteral("select table_name from information_schema.tables "
                          "where table_schema = current_schema() and lower(table_name) = lower(?)");
}

QString Dialect::unpaddedLike(const QString& column, const QString& pattern) const
{
    // A char(5) value "AB" is stored with three blanks after it: the pattern "AB" matches it only
    // after the cast, "AB%" either way. The pattern is examined here, not written in, so the
    // caller must bind that same pattern to the marker.
    if (engine == Engine::PostgreSQL && !paddingNeutral(pattern))
        return column + QStringLiteral("::text like ?");
    return column + QStringLiteral(" like ?");
}

QString Dialect::unindexed(const QString& column) const
{
    // A unary plus leaves the value unchanged but makes the term an expression, which an index on
    // the plain column cannot serve.
    return engine == Engine::SQLite ? QLatin1Char('+') + column : column;
}

bool paddingNeutral(const QString& pattern)
{
    if (!pattern.endsWith(QLatin1Char('%')) || pattern.contains(QLatin1Char('_')) || pattern.contains(QLatin1Char('\\')))
        return false;
    // Steps back over the closing "%"s to the character before them. "Smith%%" stops at "h" and is
    // neutral; "Smith %" stops at the blank and is not, since the padding after "Smith" would
    // match it. A pattern of "%"s alone matches everything and is neutral.
    qsizetype end = pattern.size();
    while (end > 0 && pattern[end - 1] == QLatin1Char('%'))
        --end;
    return end == 0 || !pattern[end - 1].isSpace();
}

namespace {

struct LockOrder {
    std::mutex mutex;
    // Empty until an order is told; an order told as an empty list still counts as set.
    std::optional<QStringList> first;
};

LockOrder& lockOrder()
{
    static LockOrder order;
    return order;
}

// Hands out a copy, so callers sort without holding the mutex.
std::optional<QStringList> firstLocked()
{
    LockOrder& order = lockOrder();
    std::lock_guard lock(order.mutex);
    return order.first;
}

}  // namespace

// A later call replaces the order, and saves already under way may then lock in the old one.
void setLockOrder(const QStringList& first)
{
    LockOrder& order = lockOrder();
    std::lock_guard lock(order.mutex);
    order.first = first;
}

bool lockOrderSet() { return firstLocked().has_value(); }

QStringList inLockOrder(const QStringList& tables)
{
    const QStringList first = firstLocked().value_or(QStringList());
    const auto rank = [&](const QString& t) {
        for (int i = 0; i < first.size(); ++i)
            if (t.compare(first[i], Qt::CaseInsensitive) == 0)
                return i;
        // Tables outside the told order share the rank after its last entry, so the sort below
        // falls back to their names.
        return int(first.size());
    };
    // With the order Bill, Stock, the tables ward, Stock, bill, WARD lose the second ward, rank 2,
    // 1, 0 and come out as bill, Stock, ward. The spelling kept is the caller's first.
    QStringList out;
    for (const QString& t : tables)
        if (!out.contains(t, Qt::CaseInsensitive))
            out << t;
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QStringList Dialect::lockStatements(const QStringList& tables) const
{
    QStringList out;
    // PostgreSQL accepts LOCK TABLE only inside a transaction and holds the locks until it ends,
    // so the caller must have begun one.
    if (engine != Engine::PostgreSQL || tables.isEmpty())
        return out;
    // One statement for all: the server takes the tables one by one in the
    // order named, and the save pays one round trip for its locks.
    out << QStringLiteral("lock table %1 in share row exclusive mode").arg(inLockOrder(tables).join(QStringLiteral(", ")));
    return out;
}

QString Dialect::clockText() const
{
    // clock_timestamp moves on during a transaction, where now() would stay at its start. Both
    // engines' texts have a fixed width, so comparing them as text compares the times.
    if (engine == Engine::PostgreSQL)
        return QStringLiteral("to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
}

QString Dialect::dateLiteral(const QDate& d) const
{
    const QString text = QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    return engine == Engine::PostgreSQL ? QStringLiteral("DATE ") + text : text;
}

std::optional<Dialect::BoundNumber> Dialect::boundNumber(const QString& number) const
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = number.trimmed();
    // Accepts "5.", ".5" and "1e3"; an empty text or "1,5" gives no value.
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    const bool pg = engine == Engine::PostgreSQL;
    if (whole.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // "42" fits 32 bits and "3000000000" only 64. A whole number too long for 64 bits leaves
        // ok false and falls through to the decimal case below.
        if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return BoundNumber{pg ? QStringLiteral("CAST(? AS integer)") : QStringLiteral("?"),
                               pg ? QVariant(t) : QVariant(int(n))};
        if (ok)
            return BoundNumber{pg ? QStringLiteral("CAST(? AS bigint)") : QStringLiteral("?"),
                               pg ? QVariant(t) : QVariant(n)};
    }
    // The digits go to PostgreSQL as text, so numeric keeps them exactly; the double used
    // otherwise may round.
    if (pg)
        return BoundNumber{QStringLiteral("CAST(? AS numeric)"), QVariant(t)};
    return BoundNumber{QStringLiteral("?"), QVariant(t.toDouble())};
}

}  // namespace db
