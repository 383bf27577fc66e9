#include "schema/indexes.h"

#include "common/db/dberror.h"

#include <QRegularExpression>

#include <algorithm>

namespace schema {

namespace {

bool tryRun(db::Connection& c, const QString& sql)
{
    try {
        c.execute(sql);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// The name index of SQLite: an external-content FTS5 table over RegM.Name,
// fed by triggers. A drop of all tables removes RegM and its triggers but
// not this table, so when the triggers have to be made anew the index is
// rebuilt from the rows RegM holds now.
void ensureSqliteNameIndex(db::Connection& c)
{
    if (!tryRun(c, QStringLiteral("create virtual table if not exists RegMName using fts5(Name, content='RegM', tokenize='trigram')")))
        return;
    const bool triggersThere =
        c.execute(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'RegM' "
                                 "and name in ('RegMName_ai', 'RegMName_ad', 'RegMName_au')"))
            .number(0) == 3;
    if (triggersThere)
        return;
    tryRun(c, QStringLiteral("create trigger if not exists RegMName_ai after insert on RegM begin "
                             "insert into RegMName(rowid, Name) values (new.rowid, new.Name); end"));
    tryRun(c, QStringLiteral("create trigger if not exists RegMName_ad after delete on RegM begin "
                             "insert into RegMName(RegMName, rowid, Name) values ('delete', old.rowid, old.Name); end"));
    tryRun(c, QStringLiteral("create trigger if not exists RegMName_au after update of Name on RegM begin "
                             "insert into RegMName(RegMName, rowid, Name) values ('delete', old.rowid, old.Name); "
                             "insert into RegMName(rowid, Name) values (new.rowid, new.Name); end"));
    tryRun(c, QStringLiteral("insert into RegMName(RegMName) values ('rebuild')"));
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
qint64 sqliteRunCount(db::Connection& c, const QString& phrase, qint64 cap)
{
    return qint64(c.execute(QStringLiteral("select count(*) from (select rowid from RegMName where RegMName match ? limit ?) s"),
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

}  // namespace

std::optional<NameLookup> lookUpName(db::Connection& c, const QString& text, qint64 cap)
{
    const QStringList runs = trigramRuns(text);
    if (runs.isEmpty())
        return std::nullopt;
    try {
        switch (c.dialect().engine) {
        case db::Engine::SQLite: {
            // The run that the fewest names hold narrows the search most; the
            // search then tests each of its rows against the whole pattern.
            std::optional<NameLookup> best;
            for (const QString& run : runs) {
                const QString phrase = ftsPhrase(run);
                const qint64 n = sqliteRunCount(c, phrase, cap);
                if (!best || n < best->matches)
                    best = NameLookup{QStringLiteral("rowid in (select rowid from RegMName where RegMName match ?)"), phrase,
                                      false, n};
            }
            return best;
        }
        case db::Engine::PostgreSQL: {
            // The index is on Name::text: the name without its padding blanks.
            NameLookup l{QStringLiteral("Name::text like ?"), QLatin1Char('%') + text + QLatin1Char('%'), true, 0};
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

void ensureIndexes(db::Connection& c)
{
    static const char* const btrees[] = {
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
    };
    for (const char* sql : btrees)
        tryRun(c, QString::fromLatin1(sql));
    switch (c.dialect().engine) {
    case db::Engine::SQLite:
        ensureSqliteNameIndex(c);
        break;
    case db::Engine::PostgreSQL:
        tryRun(c, QStringLiteral("create extension if not exists pg_trgm"));
        tryRun(c, QStringLiteral("create index if not exists RegM_Name_trgm on RegM using gin ((Name::text) gin_trgm_ops)"));
        break;
    case db::Engine::Other:
        break;
    }
}

void dropIndexTablesOf(db::Connection& c, const QString& table)
{
    if (c.dialect().engine == db::Engine::SQLite && table.compare(QLatin1String("RegM"), Qt::CaseInsensitive) == 0)
        tryRun(c, QStringLiteral("drop table if exists RegMName"));
}

}  // namespace schema
