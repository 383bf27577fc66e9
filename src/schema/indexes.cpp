#include "schema/indexes.h"

#include "common/db/dberror.h"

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

}  // namespace

void ensureIndexes(db::Connection& c)
{
    static const char* const btrees[] = {
        "create index if not exists RegM_Icode on RegM (Icode)",
        "create index if not exists RegD_ICode on RegD (ICode)",
        "create index if not exists RegD_RFIcode on RegD (RFIcode)",
        "create index if not exists LedgerM_ReceiptNo on LedgerM (ReceiptNo)",
        "create index if not exists LedgerM_Icode on LedgerM (Icode)",
        "create index if not exists RegSpecialD_RFIcode on RegSpecialD (RFIcode)",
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
