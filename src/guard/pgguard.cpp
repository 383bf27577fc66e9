#include "guard/pgguard.h"

#include "common/connstring.h"
#include "common/db/dberror.h"
#include "common/pair/primarywatch.h"
#include "common/programname.h"
#include "guard/pgguardcalls.h"
#include "guard/pgguardfunctions.h"
#include "guard/pgprotocol.h"
#include "guard/secrets.h"
#include "schema/secrets.h"

#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace db::guard {

namespace {

QString createRole(const QString& role)
{
    return QStringLiteral("do $d$ begin create role %1 nologin; "
                          "exception when duplicate_object or unique_violation then null; end $d$")
        .arg(role);
}

// The grants of the program's tables (and of the other tables the
// connecting role owns in its schema, a report's work tables of earlier
// versions): the reader reads them but the hidden columns, the writer also
// changes those that are not unchangeable, but inserts no row where the
// program continues a number and changes no such number, and makes tables
// beside them. One statement, so that a start pays one round trip for it.
QString grantsStatement()
{
    QStringList hiddenTables, hiddenColumns, unchangeable, numbered, numbers;
    for (const QString& t : secrets::hiddenTables())
        hiddenTables << literal(t.toLower());
    for (const auto& [t, c] : secrets::hiddenColumns())
        hiddenColumns << literal(t.toLower() + QLatin1Char('.') + c.toLower());
    for (const QString& t : secrets::unchangeableTables())
        unchangeable << literal(t.toLower());
    for (const auto& [t, c] : secrets::numberColumns()) {
        numbered << literal(t.toLower());
        numbers << literal(t.toLower() + QLatin1Char('.') + c.toLower());
    }
    return QStringLiteral(R"SQL(do $d$
declare
    t record;
    shown text;
    secret bigint;
begin
    for t in select c.oid, c.relname from pg_catalog.pg_class c
              where c.relnamespace = pg_catalog.current_schema()::regnamespace and c.relkind in ('r', 'p', 'v')
                and (pg_catalog.pg_has_role(c.relowner, 'member') and c.relowner <> (select oid from pg_catalog.pg_roles where rolname = 'corvalenta_writer'))
    loop
        execute pg_catalog.format('revoke all on %I from corvalenta_reader, corvalenta_writer', t.relname);
        continue when pg_catalog.lower(t.relname) = any (array[%1]::text[]);
        select pg_catalog.string_agg(pg_catalog.quote_ident(a.attname), ', ' order by a.attnum)
                   filter (where not s.hidden),
               pg_catalog.count(*) filter (where s.hidden)
          into shown, secret
          from pg_catalog.pg_attribute a,
               lateral (select pg_catalog.lower(t.relname) || '.' || pg_catalog.lower(a.attname) = any (array[%2]::text[])
                        as hidden) s
         where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped;
        if secret = 0 then
            execute pg_catalog.format('grant select on %I to corvalenta_reader, corvalenta_writer', t.relname);
        else
            execute pg_catalog.format('grant select (%s) on %I to corvalenta_reader, corvalenta_writer', shown, t.relname);
        end if;
        if pg_catalog.lower(t.relname) = any (array[%4]::text[]) then
            select pg_catalog.string_agg(pg_catalog.quote_ident(a.attname), ', ' order by a.attnum)
              into shown
              from pg_catalog.pg_attribute a
             where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
               and pg_catalog.lower(t.relname) || '.' || pg_catalog.lower(a.attname) <> all (array[%5]::text[]);
            execute pg_catalog.format('grant delete on %I to corvalenta_writer', t.relname);
            if shown is not null then
                execute pg_catalog.format('grant update (%s) on %I to corvalenta_writer', shown, t.relname);
            end if;
        elsif pg_catalog.lower(t.relname) <> all (array[%3]::text[]) then
            execute pg_catalog.format('grant insert, update, delete on %I to corvalenta_writer', t.relname);
        end if;
    end loop;
    execute pg_catalog.format('grant usage on schema %I to corvalenta_reader', pg_catalog.current_schema());
    execute pg_catalog.format('grant usage, create on schema %I to corvalenta_writer', pg_catalog.current_schema());
    execute pg_catalog.format('alter default privileges in schema %I grant select on tables to corvalenta_reader',
                              pg_catalog.current_schema());
    execute pg_catalog.format('alter default privileges in schema %I grant select, insert, update, delete on tables '
                              'to corvalenta_writer', pg_catalog.current_schema());
end
$d$)SQL")
        .arg(hiddenTables.join(QStringLiteral(", ")), hiddenColumns.join(QStringLiteral(", ")),
             unchangeable.join(QStringLiteral(", ")), numbered.join(QStringLiteral(", ")),
             numbers.join(QStringLiteral(", ")));
}

}  // namespace

QString readerRole() { return schema::storedReaderRole(); }

QString writerRole() { return schema::storedWriterRole(); }

QStringList setupStatements(const QString& caller, const QString& schema, const QStringList& programTables,
                            const QStringList& programIndexes)
{
    const QString who = quotedName(caller);
    const QString where = quotedName(schema);
    QStringList s;
    s << createRole(readerRole()) << createRole(writerRole());
    // (Only when needed: every database's setup meets the same two roles.)
    for (const QString& role : {readerRole(), writerRole()})
        s << QStringLiteral("do $d$ begin if exists (select from pg_catalog.pg_roles where rolname = '%1' and "
                            "(rolcanlogin or rolsuper or rolcreatedb or rolcreaterole or rolreplication or rolbypassrls)) "
                            "then alter role %1 nologin nosuperuser nocreatedb nocreaterole noreplication nobypassrls; "
                            "end if; end $d$")
                 .arg(role);
    // Nobody may take either role on, and neither is a member of any role.
    s << QStringLiteral(R"SQL(do $d$
declare m record;
begin
    for m in select r.rolname as granted, u.rolname as member
               from pg_catalog.pg_auth_members a
               join pg_catalog.pg_roles r on r.oid = a.roleid
               join pg_catalog.pg_roles u on u.oid = a.member
              where r.rolname in ('corvalenta_reader', 'corvalenta_writer')
                 or u.rolname in ('corvalenta_reader', 'corvalenta_writer')
    loop
        execute pg_catalog.format('revoke %I from %I cascade', m.granted, m.member);
    end loop;
end
$d$)SQL");
    // The bound of a run's temporary files, which the guard's functions set
    // as the roles that own them.
    s << QStringLiteral("grant set on parameter temp_file_limit to corvalenta_reader, corvalenta_writer");
    s << QStringLiteral("create schema if not exists corvalenta_guard")
      << QStringLiteral("alter schema corvalenta_guard owner to current_user")
      << QStringLiteral("revoke all on schema corvalenta_guard from public")
      // Only the workstation may name anything of the guard: the roles of
      // stored texts run inside its functions, and call none of them.
      << QStringLiteral("revoke all on schema corvalenta_guard from corvalenta_reader, corvalenta_writer")
      << QStringLiteral("grant usage on schema corvalenta_guard to %1").arg(who)
      // What an earlier version made under other names.
      << QStringLiteral("drop event trigger if exists corvalenta_guard_temporary")
      << QStringLiteral("drop function if exists corvalenta_guard.refuse_temporary()")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[], bigint, bigint)")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[], text, bigint)")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[], text, bigint, bigint)")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[], text, bigint, bigint, boolean)")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[])")
      << QStringLiteral("drop function if exists corvalenta_guard.describe(text)")
      << QStringLiteral("drop function if exists corvalenta_guard.command(text)")
      << functions::describe(schema) << functions::read(schema) << functions::change(schema)
      << functions::ready() << functions::done() << functions::kept()
      // The functions that run a stored text run as its role (SECURITY
      // DEFINER), which owns them for that alone: it may not call them.
      << QStringLiteral("alter function corvalenta_guard.describe(text, text, integer) owner to corvalenta_reader")
      << QStringLiteral("alter function %1 owner to corvalenta_reader").arg(ReadSignature)
      << QStringLiteral("alter procedure corvalenta_guard.change(text, text[]) owner to corvalenta_writer")
      // The steps around the workstation's cursor, and the measure of what
      // the server keeps for it, run as the workstation: they belong to the
      // schema's owner.
      << QStringLiteral("alter function corvalenta_guard.ready(refcursor, integer, bigint, bigint) owner to current_user")
      << QStringLiteral("alter function corvalenta_guard.done(refcursor) owner to current_user")
      << QStringLiteral("alter function %1 owner to current_user").arg(KeptSignature)
      // kept reads the session's own memory contexts, which PostgreSQL
      // keeps from every role but the superusers and pg_read_all_stats.
      << QStringLiteral("grant execute on function pg_catalog.pg_get_backend_memory_contexts() to %1").arg(who);
    for (const QString& routine : {QStringLiteral("function corvalenta_guard.describe(text, text, integer)"),
                                   QStringLiteral("function ") + ReadSignature,
                                   QStringLiteral("procedure corvalenta_guard.change(text, text[])"),
                                   QStringLiteral("function corvalenta_guard.ready(refcursor, integer, bigint, bigint)"),
                                   QStringLiteral("function corvalenta_guard.done(refcursor)"),
                                   QStringLiteral("function ") + KeptSignature})
        s << QStringLiteral("revoke all on %1 from public, corvalenta_reader, corvalenta_writer").arg(routine)
          << QStringLiteral("grant execute on %1 to %2").arg(routine, who);
    // What only the workstation may call.
    s << calls::setupStatement(who);
    s << functions::refuseCommand() << functions::refuseTable(programTables, programIndexes)
      << QStringLiteral("revoke all on function corvalenta_guard.refuse_command() from public")
      << QStringLiteral("revoke all on function corvalenta_guard.refuse_table() from public")
      << QStringLiteral("drop event trigger if exists corvalenta_guard_command")
      << QStringLiteral("create event trigger corvalenta_guard_command on ddl_command_start "
                        "execute function corvalenta_guard.refuse_command()")
      << QStringLiteral("drop event trigger if exists corvalenta_guard_table")
      << QStringLiteral("create event trigger corvalenta_guard_table on ddl_command_end "
                        "execute function corvalenta_guard.refuse_table()")
      // The tables a report makes are read by its queries.
      << QStringLiteral("alter default privileges for role corvalenta_writer in schema %1 "
                        "grant select on tables to corvalenta_reader")
             .arg(where)
      // The tables the connecting role makes later are stored texts' too,
      // until the next start gives them the grants of their kind.
      << QStringLiteral("alter default privileges for role %1 in schema %2 grant select on tables to corvalenta_reader")
             .arg(who, where)
      << QStringLiteral("alter default privileges for role %1 in schema %2 grant select, insert, update, delete "
                        "on tables to corvalenta_writer")
             .arg(who, where)
      << grantsStatement();
    return s;
}

void runSetupStatement(Connection& c, const QString& statement)
{
    for (int attempt = 1;; ++attempt) {
        try {
            c.execute(statement);
            return;
        } catch (const DbError& e) {
            if (attempt == 5 || !e.description().contains(QLatin1String("tuple concurrently updated")))
                throw;
            QThread::msleep(50 * attempt);
        }
    }
}

QStringList prepare(Connection& c, const QStringList& tables, const QStringList& indexes)
{
    QStringList refused;
    if (c.dialect().engine != Engine::PostgreSQL)
        return refused;
    const auto attempt = [&](const QString& statement) {
        try {
            runSetupStatement(c, statement);
        } catch (const DbError& e) {
            refused << e.description();
        }
    };
    // The grants are made again from the program's own tables at every
    // start, so no start waits for a synchronous standby to confirm them: a
    // standby that does not answer would hold every workstation's start for
    // as long as it is away, and a grant lost with its primary is made
    // again at the next start on the server that takes over.
    struct KeptHere {
        Connection& c;
        explicit KeptHere(Connection& conn) : c(conn)
        {
            try {
                c.execute(QStringLiteral("set synchronous_commit = local"));
            } catch (const DbError&) {
                // The statements below say what the server answers.
            }
        }
        ~KeptHere()
        {
            try {
                c.execute(QStringLiteral("reset synchronous_commit"));
            } catch (const DbError&) {
                // A connection lost since is made afresh with the default.
            }
        }
    } keptHere(c);
    bool superuser = false;
    QString caller, schema;
    try {
        superuser = connectedAsSuperuser(c);
        const Recordset me = c.execute(QStringLiteral("select session_user, current_schema()"));
        caller = me.text(0);
        schema = me.text(1);
    } catch (const DbError& e) {
        return {e.description()};
    }
    if (superuser) {
        for (const QString& statement : setupStatements(caller, schema, tables, indexes))
            attempt(statement);
        return refused;
    }
    // Without the roles there is nothing to grant to; weakness() says what to run.
    try {
        if (c.execute(QStringLiteral("select count(*) from pg_catalog.pg_roles "
                                     "where rolname in ('corvalenta_reader', 'corvalenta_writer')"))
                .number(0) < 2)
            return refused;
    } catch (const DbError& e) {
        return {e.description()};
    }
    attempt(grantsStatement());
    return refused;
}

QString weakness(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return {};
    // Every function of the guard as this version makes it (Made), owned as
    // it must be.
    const Recordset rs = c.execute(QStringLiteral(R"SQL(select
    coalesce((select rolsuper from pg_catalog.pg_roles where rolname = session_user), false),
    (select count(*) from pg_catalog.pg_roles where rolname in ('corvalenta_reader', 'corvalenta_writer')
        and not rolsuper and not rolcanlogin),
    (select count(*) from pg_catalog.pg_proc p
       join pg_catalog.pg_namespace n on n.oid = p.pronamespace
       join pg_catalog.pg_roles o on o.oid = p.proowner
      where n.nspname = 'corvalenta_guard' and p.prosecdef and pg_catalog.strpos(p.prosrc, %1) > 0
        and ((p.proname in ('describe', 'read') and o.rolname = 'corvalenta_reader')
          or (p.proname = 'change' and o.rolname = 'corvalenta_writer'))),
    (select count(*) from pg_catalog.pg_event_trigger e join pg_catalog.pg_proc f on f.oid = e.evtfoid
      where e.evtname in ('corvalenta_guard_command', 'corvalenta_guard_table') and e.evtenabled <> 'D'
        and pg_catalog.strpos(f.prosrc, %1) > 0),
    (select count(*) from pg_catalog.pg_roles r
      where r.rolname in ('corvalenta_reader', 'corvalenta_writer')
        and pg_catalog.pg_has_role(session_user, r.oid, 'member')),
    coalesce((select pg_catalog.pg_has_role(session_user, n.nspowner, 'member')
                  or o.rolname in ('corvalenta_reader', 'corvalenta_writer')
                from pg_catalog.pg_namespace n join pg_catalog.pg_roles o on o.oid = n.nspowner
               where n.nspname = 'corvalenta_guard'), false),
    current_database(),
    (select count(*) from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
      where n.nspname = 'corvalenta_guard' and p.proname in ('describe', 'read', 'change', 'ready', 'done', 'kept')
        and pg_catalog.has_schema_privilege(session_user, n.oid, 'usage')
        and pg_catalog.has_function_privilege(session_user, p.oid, 'execute')),
    (select count(*) from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
      join pg_catalog.pg_roles o on o.oid = p.proowner
      where n.nspname = 'corvalenta_guard' and p.proname in ('kept', 'ready', 'done') and not p.prosecdef
        and pg_catalog.strpos(p.prosrc, %1) > 0
        and o.rolname not in ('corvalenta_reader', 'corvalenta_writer')),
    (select count(*) from pg_catalog.pg_roles r where r.rolname in ('corvalenta_reader', 'corvalenta_writer')
        and pg_catalog.has_parameter_privilege(r.oid, 'temp_file_limit', 'SET')),
    (select count(*) from pg_catalog.pg_roles r, pg_catalog.pg_namespace n
      where r.rolname in ('corvalenta_reader', 'corvalenta_writer') and n.nspname = 'corvalenta_guard'
        and (pg_catalog.has_schema_privilege(r.oid, n.oid, 'usage')
             or exists (select from pg_catalog.pg_proc p where p.pronamespace = n.oid
                         and pg_catalog.has_function_privilege(r.oid, p.oid, 'execute')))),
    pg_catalog.has_function_privilege(session_user, 'pg_catalog.pg_get_backend_memory_contexts()', 'execute'))SQL")
                                       .arg(literal(functions::Made)));
    // The functions they may not call (pgguardcalls.h): one that an
    // extension brought since the guard was made counts too.
    const Recordset forbidden = c.execute(calls::forbiddenCallable());
    const bool superuser = rs.value(0).toBool();
    QStringList lacking;
    if (rs.number(1) < 2)
        lacking << QStringLiteral("the roles corvalenta_reader and corvalenta_writer are missing");
    else if (rs.number(2) < 3 || rs.number(8) < 3)
        lacking << QStringLiteral("the functions of the schema corvalenta_guard are missing or not as the program makes them");
    else if (rs.number(9) < 2)
        lacking << QStringLiteral("the roles corvalenta_reader and corvalenta_writer may not set the bound of a stored "
                                  "text's temporary files (temp_file_limit)");
    else if (forbidden.number(0) > 0)
        lacking << QStringLiteral("the roles of stored texts may call %1 function(s) that write outside the "
                                  "transaction, change the session or read the statistics of the tables (%2%3)")
                       .arg(forbidden.text(0), forbidden.textOr(1),
                            forbidden.number(0) > 3 ? QStringLiteral(", ...") : QString());
    if (rs.number(3) < 2)
        lacking << QStringLiteral("its event triggers are missing or disabled");
    if (rs.number(2) == 3 && (rs.number(7) < 6 || !rs.value(11).toBool()))
        lacking << QStringLiteral("the role \"%1\" may not call its functions").arg(connectedRole(c));
    if (rs.number(10) > 0)
        lacking << QStringLiteral("the roles corvalenta_reader and corvalenta_writer may call its functions");
    if (!superuser && rs.number(4) > 0)
        lacking << QStringLiteral("the role \"%1\" may take the role of a stored text on").arg(connectedRole(c));
    if (!superuser && rs.value(5).toBool())
        lacking << QStringLiteral("the schema corvalenta_guard belongs to a role that could change it");
    if (lacking.isEmpty())
        return {};
    return QStringLiteral("Stored queries and statements are not run on this database: %1, so nothing would keep "
                          "them to the program's tables. An administrator of the PostgreSQL server runs, once, as a "
                          "superuser in the program's database %2 the statements that \"%3\" prints (for example: %4); "
                          "the program's next start does the rest.")
        .arg(lacking.join(QStringLiteral("; ")), rs.text(6), programCommand(QStringLiteral("--guard-sql")),
             setupCommand(c.dataSource(), rs.text(6)));
}

namespace {

// A word as a shell reads it back: quoted where it holds more than letters,
// digits and the few signs a path or a host name has.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

}  // namespace

QString setupCommand(const QString& dataSource, const QString& database)
{
    const primary::Listed first = primary::listedServers(connectionString(dataSource)).value(0);
    const QString port = first.port.isEmpty() ? QStringLiteral("5432") : first.port;
    const QString host = first.host;
    const bool here = host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
                      host == QLatin1String("::1") || host.startsWith(QLatin1Char('/'));
    if (here)
        return QStringLiteral("%1 | runuser -u postgres -- psql%2 -p %3 -d %4")
            .arg(programCommand(QStringLiteral("--guard-sql")),
                 host.startsWith(QLatin1Char('/')) ? QStringLiteral(" -h ") + shellWord(host) : QString(),
                 shellWord(port), shellWord(database));
    return QStringLiteral("%1 | psql -h %2 -p %3 -U postgres -d %4")
        .arg(programCommand(QStringLiteral("--guard-sql")), shellWord(host), shellWord(port), shellWord(database));
}

bool connectedAsSuperuser(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return false;
    const Recordset rs = c.execute(QStringLiteral("select rolsuper from pg_catalog.pg_roles where rolname = session_user"));
    return rs.rowCount() && rs.value(0).toBool();
}

QString connectedRole(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return {};
    return c.execute(QStringLiteral("select session_user")).text(0);
}

QString superuserWarning(const QString& role)
{
    return QStringLiteral("The program is connected to the database as \"%1\", a superuser of the PostgreSQL server: "
                          "whoever uses this workstation can do anything to every database of the server. Connect "
                          "workstations as a plain role that owns the program's tables and nothing else.")
        .arg(role);
}

}  // namespace db::guard
