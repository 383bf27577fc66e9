#include "schema/maintenance.h"

#include "common/db/dberror.h"
#include "common/db/pgguard.h"
#include "common/db/sqliteguard.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/indexes.h"
#include "schema/tables.h"

namespace schema {

bool tableExists(db::Connection& c, const QString& table)
{
    return c.execute(c.dialect().tableExistsQuery(), {table}).rowCount() > 0;
}

void dropTable(db::Connection& c, const QString& table)
{
    if (!tableExists(c, table))
        return;
    c.execute(QStringLiteral("drop table ") + schema::table(table).name);
    dropIndexTablesOf(c, table);
}

int storedVersion(db::Connection& c)
{
    if (!tableExists(c, QStringLiteral("HospitalM")))
        return 0;
    const std::optional<QString> text = storedVersionText(c);
    if (!text || text->isNull())
        return 0;
    return int(rt::roundHalfEven(rt::val(*text)));
}

std::optional<QString> storedVersionText(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select security from hospitalm where name = 'Zem Security Setup'"));
    if (rs.rowCount() == 0)
        return std::nullopt;
    return rs.textOr(0);
}

void storeVersion(db::Connection& c, int version)
{
    c.execute(QStringLiteral("update HospitalM set security = ? where name = 'Zem Security Setup'"),
              {rt::plainNumber(version)});
}

UpdateResult updateDatabase(db::Connection& c, const std::vector<Statement>& list,
                            const std::function<void(int)>& onPosition)
{
    UpdateResult result;
    result.toVersion = int(list.size());
    result.fromVersion = storedVersion(c);
    db::SaveTransaction tx(c);
    for (int p = 1; p <= int(list.size()); ++p) {
        if (onPosition)
            onPosition(p);
        if (p <= result.fromVersion)
            continue;
        const Statement& s = list[size_t(p - 1)];
        try {
            if (!s.createsTable.isEmpty() && tableExists(c, s.createsTable)) {
                result.skipped << s.createsTable;
                continue;
            }
            c.execute(s.sql, s.params);
        } catch (const db::DbError& e) {
            result.failedPosition = p;
            result.error = e.description();
            return result;  // the transaction rolls back
        }
    }
    try {
        storeVersion(c, result.toVersion);
        tx.commit();
    } catch (const db::DbError& e) {
        result.error = e.description();
        return result;
    }
    result.ok = true;
    ensureIndexes(c);
    ensureGuard(c);
    return result;
}

void protectProgramTables()
{
    QStringList names;
    for (const db::TableDef& t : tables())
        names << t.name;
    db::sqliteguard::setProgramTables(names + sqliteIndexTables());
}

QStringList ensureGuard(db::Connection& c)
{
    QStringList names;
    for (const db::TableDef& t : tables())
        names << t.name;
    return db::guard::prepare(c, names);
}

void purgeTable(db::Connection& c, const QString& table)
{
    // Only the program's own table names reach the statement.
    const db::TableDef& t = schema::table(table);
    c.execute(QStringLiteral("delete from %1 where active = 'F' ").arg(t.name));
}

const QStringList& tablesKeptByDrop()
{
    static const QStringList kept{QStringLiteral("ReportD"), QStringLiteral("ReportM"), QStringLiteral("SystemC")};
    return kept;
}

}  // namespace schema
