#include "schema/indexes.h"

#include "common/audience.h"
#include "common/db/dberror.h"
#include "common/db/dialect.h"
#include "common/db/names.h"
#include "common/pair/standby.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace schema {

namespace {

bool tryRun(db::Connection& c, const QString& sql, QStringList* failures = nullptr)
{
    try {
        c.execute(sql);
        return true;
    } catch (const db::DbError& e) {
        if (failures)
            *failures << QStringLiteral("%1: %2").arg(sql, e.description().trimmed());
        return false;
    }
}

// The B-tree indexes, each a statement that names it.
const char* const BTrees[] = {
    "create index if not exists RegM_Icode on RegM (Icode)",
    "create index if not exists RegD_ICode on RegD (ICode)",
    "create index if not exists RegD_RFIcode on RegD (RFIcode)",
    "create index if not exists LedgerM_ReceiptNo on LedgerM (ReceiptNo)",
    "create index if not exists LedgerM_Icode on LedgerM (Icode)",
    "create index if not exists RegSpecialD_RFIcode on RegSpecialD (RFIcode)",
    // The patient search lists the register in one of eight orders, ties
    // by number; an index per order lets a search that matches many
    // patients read them in that order and stop once its list is full.
    "create index if not exists RegM_Name on RegM (Name, Icode)",
    "create index if not exists RegM_DOB on RegM (DOB, Icode)",
    "create index if not exists RegM_Add1 on RegM (Add1, Icode)",
    "create index if not exists RegM_city on RegM (city, Icode)",
    "create index if not exists RegM_Company on RegM (Company, Icode)",
    "create index if not exists RegM_DOA on RegM (DOA, Icode)",
    "create index if not exists RegM_phone on RegM (phone, Icode)",
    // The rate masters keep every replaced rate as history: each save
    // and each bill finds a name's current rows, and each save its
    // transitional ones, without reading the history.
    "create index if not exists ServiceM_Name on ServiceM (Active, trim(Name))",
    "create index if not exists LabM1_Name on LabM1 (Active, trim(Name))",
    // A right is read at every click that needs one, and a name's failed
    // password attempts at every login.
    "create index if not exists UserMenuM_UserName on UserMenuM (UserName, Active)",
    "create index if not exists UserMasterD_Name on UserMasterD (Name, Code)",
};

QString postgresTrigramIndex(const QString& column) { return QStringLiteral("RegM_%1_trgm").arg(column); }

// The trigram tables of SQLite, one external-content FTS5 table per
// searched column of RegM (RegMName, RegMPhone, RegMAdd1), each fed by
// triggers. A drop of all tables removes RegM and its triggers but not
// these tables, so when the triggers have to be made anew the index is
// rebuilt from the rows RegM holds now; so is an index added to a register
// that already holds patients.
QString sqliteTrigramTable(const QString& column)
{
    return QStringLiteral("RegM") + column.left(1).toUpper() + column.mid(1);
}

void ensureSqliteTrigramIndex(db::Connection& c, const QString& column, QStringList& failures)
{
    const QString t = sqliteTrigramTable(column);
    if (!tryRun(c, QStringLiteral("create virtual table if not exists %1 using fts5(%2, content='RegM', tokenize='trigram')").arg(t, column),
                &failures))
        return;
    const bool triggersThere =
        c.execute(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'RegM' "
                                 "and name in ('%1_ai', '%1_ad', '%1_au')")
                      .arg(t))
            .number(0) == 3;
    if (triggersThere)
        return;
    const QString add = QStringLiteral("insert into %1(rowid, %2) values (new.rowid, new.%2);").arg(t, column);
    const QString remove = QStringLiteral("insert into %1(%1, rowid, %2) values ('delete', old.rowid, old.%2);").arg(t, column);
    tryRun(c, QStringLiteral("create trigger if not exists %1_ai after insert on RegM begin %2 end").arg(t, add), &failures);
    tryRun(c, QStringLiteral("create trigger if not exists %1_ad after delete on RegM begin %2 end").arg(t, remove), &failures);
    tryRun(c, QStringLiteral("create trigger if not exists %1_au after update of %2 on RegM begin %3 %4 end").arg(t, column, remove, add),
           &failures);
    tryRun(c, QStringLiteral("insert into %1(%1) values ('rebuild')").arg(t), &failures);
}

// The runs of a LIKE pattern's text between its wildcards that a trigram
// index can look up: three characters or more.
QStringList trigramRuns(const QString& text)
{
    QStringList runs;
    for (const QString& run : text.split(QRegularExpression(QStringLiteral("[%_]")), Qt::SkipEmptyParts))
        if (run.toUcs4().size() >= 3)
            runs << run;
    return runs;
}

// The rows of the FTS5 table that hold a run, counted up to `cap`; the run
// is looked up as one quoted phrase, its trigrams side by side.
qint64 sqliteRunCount(db::Connection& c, const QString& table, const QString& phrase, qint64 cap)
{
    return qint64(c.execute(QStringLiteral("select count(*) from (select rowid from %1 where %1 match ? limit ?) s").arg(table),
                            {phrase, cap})
                      .number(0));
}

QString ftsPhrase(QString run)
{
    return QLatin1Char('"') + run.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The planner's estimate of the rows a statement returns, from the first
// line of its plan ("... rows=N width=..."), when the plan gives one.
std::optional<qint64> plannedRows(db::Connection& c, const QString& sql, const QVariantList& params)
{
    db::Recordset plan = c.execute(QStringLiteral("explain ") + sql, params);
    static const QRegularExpression rows(QStringLiteral("rows=(\\d+)"));
    const QRegularExpressionMatch m = rows.match(plan.rowCount() ? plan.textOr(0) : QString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// What ensureIndexes makes, by name and kind ("index", and on SQLite the
// "table" and "trigger"s of each trigram index).
struct Wanted {
    QString name;
    QString kind;
};

std::vector<Wanted> wantedObjects(db::Engine engine)
{
    std::vector<Wanted> wanted;
    for (const char* sql : BTrees)
        wanted.push_back({QString::fromLatin1(sql).section(QLatin1Char(' '), 5, 5), QStringLiteral("index")});
    for (const QString& column : trigramColumns()) {
        if (engine == db::Engine::PostgreSQL) {
            wanted.push_back({postgresTrigramIndex(column), QStringLiteral("index")});
        } else if (engine == db::Engine::SQLite) {
            wanted.push_back({sqliteTrigramTable(column), QStringLiteral("table")});
            for (const char* suffix : {"_ai", "_ad", "_au"})
                wanted.push_back({sqliteTrigramTable(column) + QLatin1String(suffix), QStringLiteral("trigger")});
        }
    }
    if (engine == db::Engine::Other)
        wanted.clear();
    return wanted;
}

// The kinds of the objects the database holds in the program's schema, by
// their names in lower case (names compare ignoring case there; PostgreSQL
// folds the unquoted names to lower case).
QHash<QString, QStringList> objectKinds(db::Connection& c)
{
    db::Recordset rs = c.execute(
        c.dialect().engine == db::Engine::SQLite
            ? QStringLiteral("select lower(name), type from sqlite_master")
            : QStringLiteral("select c.relname, case c.relkind when 'i' then 'index' when 'I' then 'index' "
                             "when 'r' then 'table' when 'p' then 'table' when 'v' then 'view' "
                             "when 'm' then 'materialized view' when 'S' then 'sequence' when 'f' then 'foreign table' "
                             "else 'type' end from pg_class c where c.relnamespace = current_schema()::regnamespace"));
    QHash<QString, QStringList> kinds;
    for (; !rs.eof(); rs.next())
        kinds[rs.text(0).toLower()] << rs.text(1);
    return kinds;
}

QString withArticle(const QString& kind)
{
    return (kind.startsWith(QLatin1Char('i')) ? QStringLiteral("an ") : QStringLiteral("a ")) + kind;
}

}  // namespace

QStringList programIndexNames()
{
    QStringList names;
    for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL})
        for (const Wanted& w : wantedObjects(engine))
            if (w.kind != QLatin1String("table") && !names.contains(w.name))
                names << w.name;
    return names;
}

QStringList sqliteSearchTables()
{
    QStringList names;
    for (const QString& column : trigramColumns())
        names << sqliteTrigramTable(column);
    return names;
}

const QStringList& trigramColumns()
{
    static const QStringList columns{QStringLiteral("Name"), QStringLiteral("phone"), QStringLiteral("Add1")};
    return columns;
}

std::optional<TextLookup> lookUpText(db::Connection& c, const QString& column, const QString& text, qint64 cap)
{
    const QStringList runs = trigramRuns(text);
    if (runs.isEmpty() || !trigramColumns().contains(column))
        return std::nullopt;
    try {
        switch (c.dialect().engine) {
        case db::Engine::SQLite: {
            // The run that the fewest rows hold narrows the search most; the
            // search then tests each of its rows against the whole pattern.
            const QString table = sqliteTrigramTable(column);
            std::optional<TextLookup> best;
            for (const QString& run : runs) {
                const QString phrase = ftsPhrase(run);
                const qint64 n = sqliteRunCount(c, table, phrase, cap);
                if (!best || n < best->matches)
                    best = TextLookup{column, QStringLiteral("rowid in (select rowid from %1 where %1 match ?)").arg(table), phrase,
                                      false, n};
            }
            return best;
        }
        case db::Engine::PostgreSQL: {
            // The index is on the text without its padding blanks. The search
            // compares the name so; the other columns it compares padded,
            // which is the same only for a pattern that no padding blank can
            // change.
            const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
            if (column != QLatin1String("Name") && !db::paddingNeutral(pattern))
                return std::nullopt;
            TextLookup l{column, column + QStringLiteral("::text like ?"), pattern, true, 0};
            const std::optional<qint64> n = plannedRows(c, QStringLiteral("select 1 from RegM where ") + l.condition, {l.value});
            if (!n)
                return std::nullopt;
            l.matches = std::min(cap, *n);
            return l;
        }
        case db::Engine::Other:
            break;
        }
    } catch (const db::DbError&) {
        // No index to ask (an engine without trigrams, say): the search goes another way.
    }
    return std::nullopt;
}

QStringList ensureIndexes(db::Connection& c)
{
    // However long a standby makes them wait, the indexes are made whole.
    db::WholeWork whole;
    QStringList failures;
    // A name of the program's index that something else holds: the engine
    // would pass over the index ("if not exists") or fail at every start,
    // and the searches and logins would read whole tables unseen.
    try {
        const std::vector<Wanted> wanted = wantedObjects(c.dialect().engine);
        const QHash<QString, QStringList> there = wanted.empty() ? QHash<QString, QStringList>() : objectKinds(c);
        bool missing = false;
        for (const Wanted& w : wanted) {
            const QStringList kinds = there.value(w.name.toLower());
            missing = missing || !kinds.contains(w.kind);
            for (const QString& kind : kinds)
                if (kind != w.kind)
                    failures << QStringLiteral("The database holds %1 named %2 where the program's %3 belongs; the "
                                               "program did not make it. Drop it or rename it, and the program makes "
                                               "its %3 at its next start.")
                                    .arg(withArticle(kind), w.name, w.kind);
        }
        // Where every one stands, nothing is made again: a role that owns
        // none of them, or a server that only reads, would be refused each
        // and say so of indexes that are there.
        if (!wanted.empty() && !missing)
            return failures;
    } catch (const db::DbError& e) {
        failures << e.description();
    }
    for (const char* sql : BTrees)
        tryRun(c, QString::fromLatin1(sql), &failures);
    switch (c.dialect().engine) {
    case db::Engine::SQLite:
        for (const QString& column : trigramColumns())
            ensureSqliteTrigramIndex(c, column, failures);
        break;
    case db::Engine::PostgreSQL:
        if (!tryRun(c, QStringLiteral("create extension if not exists pg_trgm"), &failures))
            break;  // each trigram index would fail for the same reason
        for (const QString& column : trigramColumns())
            tryRun(c, QStringLiteral("create index if not exists %1 on RegM using gin ((%2::text) gin_trgm_ops)")
                          .arg(postgresTrigramIndex(column), column),
                   &failures);
        break;
    case db::Engine::Other:
        break;
    }
    return failures;
}

QStringList missingIndexes(db::Connection& c)
{
    QStringList missing;
    const std::vector<Wanted> wanted = wantedObjects(c.dialect().engine);
    if (wanted.empty())
        return missing;
    const QHash<QString, QStringList> there = objectKinds(c);
    for (const Wanted& w : wanted)
        if (!there.value(w.name.toLower()).contains(w.kind))
            missing << w.name;
    return missing;
}

QString indexFailureNotice(const QStringList& failures)
{
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Not every index of the patient search and the bills could be made, so those searches read "
                          "whole tables and may be slow; nothing else is affected. The program tries again at its next "
                          "start. %1:\n%2")
        .arg(db::toReader(QStringLiteral("Tell the administrator what the database said"),
                          QStringLiteral("What the database said")),
             failures.join(QLatin1Char('\n')));
}

QStringList sqliteIndexTables()
{
    QStringList names;
    for (const QString& column : trigramColumns()) {
        const QString t = sqliteTrigramTable(column);
        names << t;
        // The tables in which FTS5 keeps the index.
        for (const char* shadow : {"_data", "_idx", "_docsize", "_config", "_content"})
            names << t + QLatin1String(shadow);
    }
    return names;
}

void dropIndexTablesOf(db::Connection& c, const QString& table)
{
    if (c.dialect().engine == db::Engine::SQLite && table.compare(QLatin1String("RegM"), Qt::CaseInsensitive) == 0)
        for (const QString& column : trigramColumns())
            tryRun(c, QStringLiteral("drop table if exists ") + sqliteTrigramTable(column));
}

}  // namespace schema
