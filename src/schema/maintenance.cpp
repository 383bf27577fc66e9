/*
 * Compares a database with an ordered list of statements and runs those it still lacks; it also
 * drops single tables and purges them of superseded rows. The version a database has reached is a
 * position in that list, kept as text in one HospitalM row. updateDatabase reads it, runs what
 * follows in one transaction and writes the list's length back before the commit. Ahead of each
 * CREATE, the name checks decide whether it runs, is passed over or stops the run. Search indexes
 * and the registered follow-up step come after the commit, so trouble there no longer undoes the
 * tables.
 */
#include "schema/maintenance.h"

#include "common/db/dberror.h"
#include "common/db/dialect.h"
#include "common/db/transaction.h"
#include "common/pair/standby.h"
#include "common/runtime.h"
#include "schema/indexes.h"
#include "schema/secrets.h"
#include "schema/tables.h"

#include <atomic>

namespace schema {

namespace {

// Null until setAfterUpdate stores a step; updateDatabase then simply leaves the step out.
std::atomic<QStringList (*)(db::Connection&)> afterUpdate{nullptr};

}  // namespace

bool tableExists(db::Connection& c, const QString& table)
{
    return c.execute(c.dialect().tableExistsQuery(), {table}).rowCount() > 0;
}

QString notTheProgramsTable(db::Connection& c, const db::TableDef& table)
{
    // Ownership is checked before the columns, so a table made by one of the two roles is refused
    // even when its columns match. to_regclass gives null for a name it cannot resolve, which
    // leaves the role empty instead of raising an error.
    if (c.dialect().engine == db::Engine::PostgreSQL) {
        const db::Recordset owner = c.execute(
            QStringLiteral("select pg_catalog.pg_get_userbyid(relowner) from pg_catalog.pg_class "
                           "where oid = pg_catalog.to_regclass(?)"),
            {table.name});
        const QString role = owner.rowCount() ? owner.text(0) : QString();
        if (role == storedReaderRole() || role == storedWriterRole())
            return QStringLiteral("it belongs to %1, the role of the administrators' stored statements, which made it")
                .arg(role);
    }
    // The condition is never true, so no row is read, yet the result still carries the column
    // names.
    const db::Recordset rs = c.execute(QStringLiteral("select * from %1 where 1 = 0").arg(table.name));
    QStringList found, wanted;
    for (int i = 0; i < rs.fieldCount(); ++i)
        found << rs.fieldName(i);
    for (const db::ColumnDef& col : table.columns)
        wanted << col.name;
    // Order counts but case does not, since PostgreSQL reports unquoted names in lower case:
    // "code,name" matches "Code,Name", while "name,code" or one column more does not.
    if (found.join(QLatin1Char(',')).compare(wanted.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("its columns are (%1) where the program's are (%2)")
        .arg(found.join(QStringLiteral(", ")), wanted.join(QStringLiteral(", ")));
}

std::optional<ObjectInTheWay> objectInTheWay(db::Connection& c, const QString& table)
{
    // What makes CREATE TABLE fail under the name: on SQLite an index or a
    // view (a trigger's name is of another kind); on PostgreSQL any
    // relation of the schema (every name of pg_class shares one space) and
    // any type, since the table's own row type takes its name. PostgreSQL
    // folds the program's unquoted names to lower case.
    ObjectInTheWay o;
    if (c.dialect().engine == db::Engine::SQLite) {
        const db::Recordset rs = c.execute(QStringLiteral("select type, name from sqlite_master "
                                                          "where type in ('index', 'view') and lower(name) = lower(?)"),
                                           {table});
        if (rs.rowCount() == 0)
            return std::nullopt;
        o.kind = rs.text(0);
        o.name = rs.text(1);
        // SQLite renames neither an index nor a view.
        o.drop = QStringLiteral("drop %1 %2").arg(o.kind, o.name);
        return o;
    }
    // For any other engine no clash is looked for, and one would show only as the error of the
    // CREATE itself.
    if (c.dialect().engine != db::Engine::PostgreSQL)
        return std::nullopt;
    // Ordinary and partitioned tables ('r', 'p') are left out because tableExists and
    // notTheProgramsTable deal with them. In the second half, typrelid = 0 leaves out row types;
    // without it the program's own table would be reported as a type in its own way.
    const db::Recordset rs = c.execute(QStringLiteral(R"SQL(
select case c.relkind when 'i' then 'index' when 'I' then 'index' when 'S' then 'sequence' when 'v' then 'view'
                      when 'm' then 'materialized view' when 'f' then 'foreign table' when 'c' then 'type'
                      else 'relation' end, c.relname
  from pg_catalog.pg_class c
 where c.relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace
   and c.relname = pg_catalog.lower(?) and c.relkind not in ('r', 'p')
union all
select 'type', t.typname
  from pg_catalog.pg_type t
 where t.typnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace
   and t.typname = pg_catalog.lower(?) and t.typrelid = 0)SQL"),
                                       {table, table});
    if (rs.rowCount() == 0)
        return std::nullopt;
    o.kind = rs.text(0);
    o.name = rs.text(1);
    o.drop = QStringLiteral("drop %1 %2").arg(o.kind, o.name);
    // A new name that nothing of the schema bears yet, so that the statement runs as said.
    QString free = o.name + QStringLiteral("_old");
    // Tries name_old, then name_old2, name_old3 and so on, until neither pg_class nor pg_type
    // holds the name in the current schema. Both are asked because a renamed relation may clash
    // with either.
    for (int n = 2;; ++n) {
        const db::Recordset taken = c.execute(
            QStringLiteral("select (select count(*) from pg_catalog.pg_class where relname = ? "
                           "and relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace) + "
                           "(select count(*) from pg_catalog.pg_type where typname = ? "
                           "and typnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace)"),
            {free, free});
        if (taken.number(0) == 0)
            break;
        free = o.name + QStringLiteral("_old%1").arg(n);
    }
    o.rename = QStringLiteral("alter %1 %2 rename to %3").arg(o.kind, o.name, free);
    return o;
}

QString objectInTheWayMessage(const ObjectInTheWay& o, const QString& table)
{
    // Picks the article, as in "an index" but "a view"; the kind must not be empty, since its
    // first letter is read.
    const bool vowel = QStringLiteral("aeiou").contains(o.kind.front());
    const QString what = o.rename.isEmpty()
                             ? QStringLiteral("Drop it (%1)").arg(o.drop)
                             : QStringLiteral("Drop it (%1) or rename it (%2)").arg(o.drop, o.rename);
    return QStringLiteral("The database holds %1 %2 named %3 where the program's table %4 belongs; the program did not "
                          "make it. Nothing was changed. %5, then run Update again.")
        .arg(vowel ? QStringLiteral("an") : QStringLiteral("a"), o.kind, o.name, table, what);
}

bool seedPresent(db::Connection& c, const Statement& s)
{
    return s.present && s.present(c);
}

void dropTable(db::Connection& c, const QString& table)
{
    db::WholeWork whole;
    // When the table is absent, its index tables are left alone too.
    if (!tableExists(c, table))
        return;
    c.execute(QStringLiteral("drop table ") + schema::table(table).name);
    dropIndexTablesOf(c, table);
}

int storedVersion(db::Connection& c)
{
    // Selecting from a missing table would raise an error, so a new database is caught here and
    // starts from 0, which makes updateDatabase run the list from position 1.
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
    // The row must exist by now, as an update that matches none changes nothing. That is why
    // updateDatabase calls this after the statements have run.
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
    // Positions count from 1 and the vector from 0. With 40 stored and 43 statements, positions 1
    // to 40 are only reported to onPosition, 41 to 43 are worked through, and 43 is stored.
    for (int p = 1; p <= int(list.size()); ++p) {
        if (onPosition)
            onPosition(p);
        if (p <= result.fromVersion)
            continue;
        const Statement& s = list[size_t(p - 1)];
        try {
            if (!s.createsTable.isEmpty()) {
                // Returning from inside the loop leaves the transaction uncommitted, so earlier
                // positions of this run are undone as well; the "Nothing was changed" in both
                // messages depends on that.
                if (const std::optional<ObjectInTheWay> o = objectInTheWay(c, s.createsTable)) {
                    result.failedPosition = p;
                    result.error = objectInTheWayMessage(*o, s.createsTable);
                    return result;
                }
            }
            // A seed passed over still counts towards the version, so later runs do not come back
            // to it.
            if (seedPresent(c, s)) {
                result.present << p;
                continue;
            }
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
    // A failure here belongs to no statement, so failedPosition stays 0 and only the error text is
    // set.
    try {
        storeVersion(c, result.toVersion);
        tx.commit();
    } catch (const db::DbError& e) {
        result.error = e.description();
        return result;
    }
    result.ok = true;
    // The run already counts as successful here: indexes that could not be made are listed in the
    // result without clearing ok.
    result.indexFailures = ensureIndexes(c);
    // The pointer is loaded once, so the one tested is the one called.
    if (const auto step = afterUpdate.load())
        step(c);
    return result;
}

QStringList programTableNames()
{
    QStringList names;
    for (const db::TableDef& t : tables())
        names << t.name;
    return names;
}

void registerTables() { db::setLockOrder(lockOrder()); }

// Replaces any step registered earlier; a null pointer switches the step off.
void setAfterUpdate(QStringList (*step)(db::Connection& c)) { afterUpdate.store(step); }

void purgeTable(db::Connection& c, const QString& table)
{
    // Only the program's own table names reach the statement.
    const db::TableDef& t = schema::table(table);
    db::WholeWork whole;
    // The table needs an active column. Rows where it is null stay, because the comparison is not
    // true for them.
    c.execute(QStringLiteral("delete from %1 where active = 'F' ").arg(t.name));
}

const QStringList& tablesKeptByDrop()
{
    // HospitalM is not among these, so once it is dropped storedVersion gives 0 and the next
    // Update starts at position 1, passing over the CREATE of each kept table that proves to be
    // the program's own.
    static const QStringList kept{QStringLiteral("ReportD"), QStringLiteral("ReportM"), QStringLiteral("SystemC")};
    return kept;
}

}  // namespace schema
