/*
 * Sets up, on PostgreSQL only, the role that stored queries run as, and words the messages about
 * it. The steps of prepare depend on each other: the role, membership in it, the schema and
 * functions, the last made while acting as the role, then the read grants made as the connecting
 * role again. A refused step adds its message to one list and the rest go on, but without the role
 * nothing further is tried.
 */
#include "common/db/readerrole.h"

#include "common/db/dberror.h"

#include <functional>

namespace db::reader {

namespace {


// Doubles the quotes inside the name and wraps it in quotes: a"b becomes "a""b" and stays one
// identifier.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The two functions, made as the role so that the role owns them. The
// stored text runs inside them; with values to bind it is prepared there
// and run with each value as a literal of no type, as the ODBC driver
// passes a text, so that the server reads it as the column it meets wants.
const char* const DescribeFunction = R"SQL(
create or replace function corvalenta_guard.describe(q text) returns xml
language plpgsql security definer as $f$
begin
    return pg_catalog.query_to_xmlschema(q, true, false, '');
end
$f$)SQL";

// With p null or empty the text runs as it is. Otherwise the values 5 and null give execute
// corvalenta_guard_q('5', NULL), in array order. Prepared statements belong to the session and
// outlive a rollback, so one left by a failed run is dropped before the name is used again.
const char* const ReadFunction = R"SQL(
create or replace function corvalenta_guard.read(q text, p text[]) returns setof record
language plpgsql security definer as $f$
begin
    if coalesce(pg_catalog.cardinality(p), 0) = 0 then
        return query execute q;
        return;
    end if;
    if exists (select from pg_catalog.pg_prepared_statements where name = 'corvalenta_guard_q') then
        deallocate corvalenta_guard_q;
    end if;
    execute 'prepare corvalenta_guard_q as ' || q;
    return query execute 'execute corvalenta_guard_q(' ||
        (select pg_catalog.string_agg(pg_catalog.quote_nullable(v), ', ' order by i)
           from pg_catalog.unnest(p) with ordinality as u(v, i)) || ')';
    deallocate corvalenta_guard_q;
end
$f$)SQL";

}  // namespace

QString role() { return QStringLiteral("corvalenta_reader"); }

QStringList prepare(Connection& c, const QStringList& tables)
{
    QStringList refused;
    if (c.dialect().engine != Engine::PostgreSQL)
        return refused;
    // Turns a DbError into an entry of refused and returns false; other exceptions pass through.
    // With no transaction open, a refused statement does not block the following ones.
    const auto attempt = [&](const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const DbError& e) {
            refused << e.description();
            return false;
        }
    };

    bool superuser = false, createRole = false, exists = false, member = false;
    if (!attempt([&] {
            const Recordset me = c.execute(QStringLiteral("select rolsuper, rolcreaterole from pg_catalog.pg_roles "
                                                          "where rolname = current_user"));
            superuser = me.rowCount() && me.value(0).toBool();
            createRole = me.rowCount() && me.value(1).toBool();
            exists = c.execute(QStringLiteral("select 1 from pg_catalog.pg_roles where rolname = ?"), {role()}).rowCount() > 0;
        }))
        return refused;

    // Another database of the cluster may be making it at the same moment.
    if (!exists && (superuser || createRole))
        exists = attempt([&] {
            c.execute(QStringLiteral("do $d$ begin create role %1 nologin; "
                                     "exception when duplicate_object or unique_violation then null; end $d$")
                          .arg(role()));
        });
    // The steps below need the role as owner or grantee. The list is still empty when the
    // connecting role had no right to make it, so an empty result does not prove that the role
    // exists.
    if (!exists)
        return refused;
    // A superuser can take on any role without membership; others try the grant only when they are
    // not members yet.
    if (!superuser) {
        attempt([&] {
            member = c.execute(QStringLiteral("select pg_catalog.pg_has_role(current_user, ?, 'member')"), {role()})
                         .value(0)
                         .toBool();
        });
        if (!member)
            member = attempt([&] { c.execute(QStringLiteral("grant %1 to current_user").arg(role())); });
    }

    if (superuser || member) {
        attempt([&] {
            c.execute(QStringLiteral("create schema if not exists corvalenta_guard authorization %1").arg(role()));
        });
        attempt([&] {
            // A function belongs to the role that creates it, and security definer runs it as its
            // owner, so both are made while acting as the reader.
            c.execute(QStringLiteral("set role %1").arg(role()));
            try {
                c.execute(QString::fromUtf8(DescribeFunction));
                c.execute(QString::fromUtf8(ReadFunction));
                // PostgreSQL lets everyone execute a new function until this is revoked; the owner
                // keeps its right.
                c.execute(QStringLiteral("revoke all on function corvalenta_guard.describe(text) from public"));
                c.execute(QStringLiteral("revoke all on function corvalenta_guard.read(text, text[]) from public"));
            } catch (...) {
                // Going back before the rethrow keeps the grants below running as the connecting
                // role after a failure here.
                c.execute(QStringLiteral("reset role"));
                throw;
            }
            c.execute(QStringLiteral("reset role"));
        });
    }

    QString schema;
    attempt([&] {
        // Quoted by the server, as it goes into the statements unchanged. With no current schema
        // the Null makes text throw, schema stays empty and the default privileges are skipped.
        schema = c.execute(QStringLiteral("select quote_ident(current_schema())")).text(0);
        if (schema != QLatin1String("public"))
            c.execute(QStringLiteral("grant usage on schema %1 to %2").arg(schema, role()));
    });
    // Tables that this role makes later (a report's work table) can be read too.
    if (!schema.isEmpty())
        attempt([&] {
            c.execute(QStringLiteral("alter default privileges in schema %1 grant select on tables to %2").arg(schema, role()));
        });
    attempt([&] {
        QStringList granted;
        // The plain name is compared with the list, the quoted one goes into the grant. Listed
        // tables that the schema lacks drop out, since naming one would fail the whole statement.
        Recordset rs = c.execute(QStringLiteral("select table_name, quote_ident(table_name) from information_schema.tables "
                                                "where table_schema = current_schema()"));
        for (; !rs.eof(); rs.next())
            if (tables.contains(rs.text(0), Qt::CaseInsensitive))
                granted << rs.text(1);
        if (!granted.isEmpty())
            c.execute(QStringLiteral("grant select on %1 to %2").arg(granted.join(QStringLiteral(", ")), role()));
    });
    return refused;
}

bool connectedAsSuperuser(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return false;
    // After a set role session_user is still the login role, while current_user is not.
    const Recordset rs = c.execute(QStringLiteral("select rolsuper from pg_catalog.pg_roles where rolname = session_user"));
    return rs.rowCount() && rs.value(0).toBool();
}

QString connectedRole(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return {};
    return c.execute(QStringLiteral("select session_user")).text(0);
}

QString administratorStatements(const QString& member)
{
    return QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT %1 TO %2;").arg(role(), quotedName(member));
}

// The name stands plain in the sentence and quoted in the statements. One arg call fills all
// places in a single pass, so a %1 within a name is not taken for a placeholder.
QString missingMessage(const QString& member)
{
    return QStringLiteral("Stored queries are not run: the role %1, which they run as, does not exist on the "
                          "PostgreSQL server, or the role \"%2\" may not take it on. An administrator of the server "
                          "runs, as a superuser: %3 and then the setup's Update.")
        .arg(role(), member, administratorStatements(member));
}

QString superuserWarning(const QString& role)
{
    return QStringLiteral("The program is connected to the database as \"%1\", a superuser of the PostgreSQL server: "
                          "whoever uses this workstation can do anything to every database of the server. Connect "
                          "workstations as a plain role that owns the program's tables and nothing else.")
        .arg(role);
}

}  // namespace db::reader
