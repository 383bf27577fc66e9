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

QString notTheProgramsTable(db::Connection& c, const db::TableDef& table)
{
    if (c.dialect().engine == db::Engine::PostgreSQL) {
        const db::Recordset owner = c.execute(
            QStringLiteral("select pg_catalog.pg_get_userbyid(relowner) from pg_catalog.pg_class "
                           "where oid = pg_catalog.to_regclass(?)"),
            {table.name});
        const QString role = owner.rowCount() ? owner.text(0) : QString();
        if (role == db::guard::readerRole() || role == db::guard::writerRole())
            return QStringLiteral("it belongs to %1, the role of the administrators' stored statements, which made it")
                .arg(role);
    }
    const db::Recordset rs = c.execute(QStringLiteral("select * from %1 where 1 = 0").arg(table.name));
    QStringList found, wanted;
    for (int i = 0; i < rs.fieldCount(); ++i)
        found << rs.fieldName(i);
    for (const db::ColumnDef& col : table.columns)
        wanted << col.name;
    if (found.join(QLatin1Char(',')).compare(wanted.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("its columns are (%1) where the program's are (%2)")
        .arg(found.join(QStringLiteral(", ")), wanted.join(QStringLiteral(", ")));
}

void dropTable(db::Connection& c, const QString& table)
{
    db::WholeWork whole;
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
    // Update is no user's save: it runs to its end, however long a standby
    // makes its commit wait.
    db::WholeWork whole;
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
                if (const QString why = notTheProgramsTable(c, schema::table(s.createsTable)); !why.isEmpty()) {
                    result.failedPosition = p;
                    result.error = QStringLiteral("The database already holds a table %1, and it is not the program's "
                                                  "own: %2. Nothing was changed. Keep what it holds elsewhere if it "
                                                  "matters, rename or drop that table, and run Update again.")
                                       .arg(s.createsTable, why);
                    return result;
                }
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
    result.indexFailures = ensureIndexes(c);
    ensureGuard(c);
    return result;
}

QStringList programTableNames()
{
    QStringList names;
    for (const db::TableDef& t : tables())
        names << t.name;
    return names;
}

void protectProgramTables() { db::sqliteguard::setProgramTables(programTableNames() + sqliteIndexTables()); }

QStringList ensureGuard(db::Connection& c) { return db::guard::prepare(c, programTableNames()); }

void purgeTable(db::Connection& c, const QString& table)
{
    // Only the program's own table names reach the statement.
    const db::TableDef& t = schema::table(table);
    db::WholeWork whole;
    c.execute(QStringLiteral("delete from %1 where active = 'F' ").arg(t.name));
}

const QStringList& tablesKeptByDrop()
{
    static const QStringList kept{QStringLiteral("ReportD"), QStringLiteral("ReportM"), QStringLiteral("SystemC")};
    return kept;
}

}  // namespace schema
