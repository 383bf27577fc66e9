/*
 * Builds the SQL that confines stored texts on PostgreSQL to two roles without login, one that
 * reads and one that also changes rows, and puts it in place. A text runs inside security definer
 * routines that these roles own, so their grants decide what it reaches, while event triggers
 * refuse other schema commands. setupStatements lists everything in order of dependency; prepare
 * runs the whole list as a superuser, or only renews the grants as a plain role once both roles
 * exist. A last check reads the catalogs and words what is still lacking.
 */
#include "common/db/pgguard.h"

#include "common/db/dberror.h"
#include "common/db/secrets.h"
#include "common/programname.h"

#include <QCryptographicHash>

#include <functional>

namespace db::guard {

namespace {

// Quotes inside are doubled, so a"b becomes "a""b". A quoted name also keeps its case, which
// PostgreSQL would otherwise fold to lower case.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The same doubling for a string constant: it's becomes 'it''s'.
QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A text runs as a statement that the session prepares once and keeps
// under a name of its own (preparedName), so that a text run again is not
// read and analysed again (the caller lets it go when its tables changed
// since). Its values are literals of no type, as the ODBC driver passes a
// text, so that the server reads each as the column it meets wants. At
// most a hundred are kept. A text's advisory locks are let go with it,
// whatever becomes of it, so that no stored text leaves the workstation's
// session holding a lock that others wait for. `run` is how the prepared
// statement runs (return query execute, or execute).
QString runBody(const QString& run, const QString& unpreparable = QStringLiteral("raise;"))
{
    // Relies on s, v and n from declarations() and on the routine's parameters q and p. With p =
    // {a,NULL}, v becomes ('a', NULL) and is put after the statement's name; an empty or null p
    // leaves v empty, as an execute without values needs. At the limit of a hundred, all kept
    // statements go at once, not just the oldest. "others" does not catch a cancel in plpgsql, so
    // query_canceled is named too, or a cancelled text would keep its locks. The unlock frees
    // every session-level advisory lock of the session, not only those the text took.
    return QStringLiteral(R"SQL(
    begin
        if not exists (select from pg_catalog.pg_prepared_statements where name = s) then
            if (select pg_catalog.count(*) from pg_catalog.pg_prepared_statements
                 where name like 'corvalenta\_guard\_%') >= 100 then
                for n in select name from pg_catalog.pg_prepared_statements where name like 'corvalenta\_guard\_%' loop
                    execute 'deallocate ' || n;
                end loop;
            end if;
            begin
                execute 'prepare ' || s || ' as ' || q;
            exception when syntax_error then
                %2
            end;
        end if;
        if coalesce(pg_catalog.cardinality(p), 0) > 0 then
            v := '(' || (select pg_catalog.string_agg(pg_catalog.quote_nullable(x), ', ' order by i)
                           from pg_catalog.unnest(p) with ordinality as u(x, i)) || ')';
        end if;
        %1 'execute ' || s || v;
    exception when others or query_canceled then
        perform pg_catalog.pg_advisory_unlock_all();
        raise;
    end;
    perform pg_catalog.pg_advisory_unlock_all();)SQL")
        .arg(run, unpreparable);
}

QString declarations(const QString& prefix)
{
    // The name is the prefix and 32 hex digits, 50 characters with the prefixes used here, which
    // stays below the 63 bytes at which PostgreSQL cuts a name.
    return QStringLiteral(R"SQL(declare
    s text := '%1' || pg_catalog.md5(q);
    v text := '';
    n text;)SQL")
        .arg(prefix);
}

QString describeFunction()
{
    // Gives the columns of q as an XML schema, without its rows. The read-only setting is local to
    // the transaction, not to the function, so later writes in the same transaction are refused as
    // well.
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.describe(q text) returns xml
language plpgsql security definer as $f$
begin
    perform pg_catalog.set_config('transaction_read_only', 'on', true);
    return pg_catalog.query_to_xmlschema(q, true, false, '');
end
$f$)SQL");
}

QString readFunction()
{
    // The prefix has to be the one preparedName uses for Kind::Read, or the name computed there
    // would not be that of the statement kept by the server.
    const QString prefix = QStringLiteral("corvalenta_guard_r");
    // As it returns setof record, the calling query must list the columns and their types, as in
    // "as t(a integer)", and they must match what the text returns. "return query" only collects
    // rows and does not leave the function, so the unlocking at the end of runBody still runs
    // after it.
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.read(q text, p text[]) returns setof record
language plpgsql security definer as $f$
%1
begin
    perform pg_catalog.set_config('transaction_read_only', 'on', true);%2
end
$f$)SQL")
        .arg(declarations(prefix), runBody(QStringLiteral("return query execute")));
}

// Making and altering tables cannot be prepared: such a text runs as it is
// (it takes no values).
QString changeProcedure()
{
    const QString prefix = QStringLiteral("corvalenta_guard_c");
    // Both patterns skip leading blanks and comments and look at the first word; \M ends it, so
    // "created" is not taken for "create". The first sends create and alter straight to execute,
    // with the same unlocking as runBody on success and on failure. The second is asked only after
    // prepare met a syntax error: "drop table t" gets the refusal, while "insert int t" begins
    // with an allowed word and keeps the server's own message.
    return QStringLiteral(R"SQL(create or replace procedure corvalenta_guard.change(q text, p text[])
language plpgsql security definer as $f$
%1
begin
    if q ~* '^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*(create|alter)\M' then
        begin
            execute q;
        exception when others or query_canceled then
            perform pg_catalog.pg_advisory_unlock_all();
            raise;
        end;
        perform pg_catalog.pg_advisory_unlock_all();
        return;
    end if;%2
end
$f$)SQL")
        .arg(declarations(prefix),
             runBody(QStringLiteral("execute"),
                     QStringLiteral(R"SQL(if q !~* '^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*(select|insert|update|delete|with|values|merge)\M' then
                    raise exception 'A stored statement may read, insert, update and delete rows and make and alter tables, nothing else: %', q
                        using errcode = 'insufficient_privilege';
                end if;
                raise;)SQL")));
}

// Inside a security definer routine current_user is the routine's owner, so this holds while a
// stored text runs and not for the session's own statements. The trigger functions that use it
// must not become security definer themselves, or they would see their own owner instead of the
// role running the command.
const QString Stored = QStringLiteral("current_user in ('corvalenta_reader', 'corvalenta_writer')");

QString refuseCommandFunction()
{
    // Runs before the command does anything. A stored "create view" passes the first-word test of
    // change(), but its tag CREATE VIEW is not in the list, so it is refused here. arg() fills
    // only %1; the lone % stays for plpgsql's raise, which puts the tag there.
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.refuse_command() returns event_trigger
language plpgsql as $f$
begin
    if %1 and tg_tag not in ('CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO', 'ALTER TABLE', 'CREATE INDEX') then
        raise exception 'A stored statement may not run %: it may change the rows of the program''s tables and make and alter tables of its own, nothing else.', tg_tag
            using errcode = 'insufficient_privilege';
    end if;
end
$f$)SQL")
        .arg(Stored);
}

QString refuseTemporaryFunction()
{
    // A new table's schema is known only once the command has run, so this belongs to
    // ddl_command_end; raising there undoes the command. Temporary schemas have names such as
    // pg_temp_3, and the backslash makes the underscore match only itself.
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.refuse_temporary() returns event_trigger
language plpgsql as $f$
begin
    if %1 and exists (select from pg_catalog.pg_event_trigger_ddl_commands() c
                       where c.schema_name like 'pg\_temp%') then
        raise exception 'A stored statement may not make a temporary table: it would hide a table of the program from the workstation''s later statements.'
            using errcode = 'insufficient_privilege';
    end if;
end
$f$)SQL")
        .arg(Stored);
}

QString createRole(const QString& role)
{
    // PostgreSQL has no "create role if not exists", so a role already there is caught as
    // duplicate_object, and one that another session makes at the same moment as unique_violation.
    return QStringLiteral("do $d$ begin create role %1 nologin; "
                          "exception when duplicate_object or unique_violation then null; end $d$")
        .arg(role);
}

// The grants of the program's tables (and of the other tables the
// connecting role owns in its schema, a report's work tables of earlier
// versions): the reader reads them but the hidden columns, the writer also
// changes those that are not unchangeable, and makes tables beside them.
// One statement, so that a start pays one round trip for it.
QString grantsStatement()
{
    // Names are compared in lower case on both sides: here when the lists are built, and in the
    // statement through lower() on the catalog's names.
    QStringList hiddenTables, hiddenColumns, unchangeable;
    for (const QString& t : secrets::hiddenTables())
        hiddenTables << literal(t.toLower());
    // A pair such as (Users, Pin) becomes 'users.pin', the form the statement puts together from
    // the table's and the column's name.
    for (const auto& [t, c] : secrets::hiddenColumns())
        hiddenColumns << literal(t.toLower() + QLatin1Char('.') + c.toLower());
    for (const QString& t : secrets::unchangeableTables())
        unchangeable << literal(t.toLower());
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
        if pg_catalog.lower(t.relname) <> all (array[%3]::text[]) then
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
             unchangeable.join(QStringLiteral(", ")));
}

}  // namespace

// The SQL texts here also spell both role names out, so changing one in these functions alone
// would create a role that no grant or routine knows.
QString readerRole() { return QStringLiteral("corvalenta_reader"); }

QString preparedName(Kind kind, const QString& text)
{
    // Must give the same name as declarations() does on the server. The server's md5 reads the
    // text in the database's encoding, so the two agree for any text where that is UTF-8; the text
    // must also be passed exactly as it was hashed.
    return (kind == Kind::Read ? QStringLiteral("corvalenta_guard_r") : QStringLiteral("corvalenta_guard_c")) +
           QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
QString writerRole() { return QStringLiteral("corvalenta_writer"); }

QStringList setupStatements(const QString& caller, const QString& schema)
{
    // Both names stand as identifiers in the statements below, so they are quoted here once and
    // put in as they are.
    const QString who = quotedName(caller);
    const QString where = quotedName(schema);
    // The order matters: the roles come before whatever names them, the schema before its
    // functions, the functions before their owners and triggers. Each statement can run again on a
    // database already set up, through "if not exists", "create or replace" or a drop ahead of the
    // create.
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
    // A security definer routine has the rights of its owner, so the owner changes are what bind a
    // text to the reader's or the writer's grants; left with the superuser that creates it, a
    // routine would run texts with no limit. Taking the schema over matters where it already
    // existed under another owner.
    s << QStringLiteral("create schema if not exists corvalenta_guard")
      << QStringLiteral("alter schema corvalenta_guard owner to current_user")
      << QStringLiteral("revoke all on schema corvalenta_guard from public")
      << QStringLiteral("grant usage on schema corvalenta_guard to %1, corvalenta_reader, corvalenta_writer").arg(who)
      << describeFunction() << readFunction() << changeProcedure()
      << QStringLiteral("alter function corvalenta_guard.describe(text) owner to corvalenta_reader")
      << QStringLiteral("alter function corvalenta_guard.read(text, text[]) owner to corvalenta_reader")
      << QStringLiteral("alter procedure corvalenta_guard.change(text, text[]) owner to corvalenta_writer");
    // PostgreSQL lets everyone execute a new routine by default, so that right is taken from
    // public before the connecting role gets its own.
    for (const QString& routine : {QStringLiteral("function corvalenta_guard.describe(text)"),
                                   QStringLiteral("function corvalenta_guard.read(text, text[])"),
                                   QStringLiteral("procedure corvalenta_guard.change(text, text[])")})
        s << QStringLiteral("revoke all on %1 from public").arg(routine)
          << QStringLiteral("grant execute on %1 to %2").arg(routine, who);
    // An event trigger cannot be created with "or replace", hence the drop before each. Once they
    // exist, the triggers also fire for the later schema commands of this list, and let them
    // through because the current user is then neither of the two roles. The grants come last,
    // when both roles are sure to have been tried.
    s << refuseCommandFunction() << refuseTemporaryFunction()
      << QStringLiteral("revoke all on function corvalenta_guard.refuse_command() from public")
      << QStringLiteral("revoke all on function corvalenta_guard.refuse_temporary() from public")
      << QStringLiteral("drop event trigger if exists corvalenta_guard_command")
      << QStringLiteral("create event trigger corvalenta_guard_command on ddl_command_start "
                        "execute function corvalenta_guard.refuse_command()")
      << QStringLiteral("drop event trigger if exists corvalenta_guard_temporary")
      << QStringLiteral("create event trigger corvalenta_guard_temporary on ddl_command_end "
                        "execute function corvalenta_guard.refuse_temporary()")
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

QStringList prepare(Connection& c, const QStringList& tables)
{
    (void)tables;
    // Holds the server's message for each statement that failed; an empty list means that nothing
    // was refused, or that there was nothing to do.
    QStringList refused;
    if (c.dialect().engine != Engine::PostgreSQL)
        return refused;
    // A failure is noted and the next statement still tried. This needs each statement to commit
    // by itself: inside an open transaction PostgreSQL would refuse everything after the first
    // error.
    const auto attempt = [&](const QString& statement) {
        try {
            c.execute(statement);
        } catch (const DbError& e) {
            refused << e.description();
        }
    };
    bool superuser = false;
    QString caller, schema;
    // session_user is the role that logged in, which a "set role" does not change. If these
    // lookups fail there is no name to grant to, so nothing further is tried.
    try {
        superuser = connectedAsSuperuser(c);
        const Recordset me = c.execute(QStringLiteral("select session_user, current_schema()"));
        caller = me.text(0);
        schema = me.text(1);
    } catch (const DbError& e) {
        return {e.description()};
    }
    // The full list already ends with the grants, so the superuser's way returns before the single
    // grants statement below.
    if (superuser) {
        for (const QString& statement : setupStatements(caller, schema))
            attempt(statement);
        return refused;
    }
    // Without the roles there is nothing to grant to; weakness() says what to run.
    try {
        // A count of 0 or 1 means the grants would fail on a role that does not exist; that is no
        // refusal, so the list goes back empty.
        if (c.execute(QStringLiteral("select count(*) from pg_catalog.pg_roles "
                                     "where rolname in ('corvalenta_reader', 'corvalenta_writer')"))
                .number(0) < 2)
            return refused;
    } catch (const DbError& e) {
        return {e.description()};
    }
    // A plain role may still grant on the tables it owns, so tables made since the last run get
    // the grants of their kind here.
    attempt(grantsStatement());
    return refused;
}

QString weakness(Connection& c)
{
    // An empty text means that nothing is lacking, or that the engine is another one. Unlike
    // prepare, this lets a DbError from its queries through to the caller.
    if (c.dialect().engine != Engine::PostgreSQL)
        return {};
    // One row answers everything, read below by position from 0 to 7, so a column added in the
    // middle would shift the later ones. A routine counts at position 2 only if it is security
    // definer and has the right owner. The coalesce at position 5 makes a missing schema false, so
    // it is told as missing functions and not also as a wrong owner.
    const Recordset rs = c.execute(QStringLiteral(R"SQL(select
    coalesce((select rolsuper from pg_catalog.pg_roles where rolname = session_user), false),
    (select count(*) from pg_catalog.pg_roles where rolname in ('corvalenta_reader', 'corvalenta_writer')
        and not rolsuper and not rolcanlogin),
    (select count(*) from pg_catalog.pg_proc p
       join pg_catalog.pg_namespace n on n.oid = p.pronamespace
       join pg_catalog.pg_roles o on o.oid = p.proowner
      where n.nspname = 'corvalenta_guard' and p.prosecdef
        and ((p.proname in ('describe', 'read') and o.rolname = 'corvalenta_reader')
          or (p.proname = 'change' and o.rolname = 'corvalenta_writer'))),
    (select count(*) from pg_catalog.pg_event_trigger
      where evtname in ('corvalenta_guard_command', 'corvalenta_guard_temporary') and evtenabled <> 'D'),
    (select count(*) from pg_catalog.pg_roles r
      where r.rolname in ('corvalenta_reader', 'corvalenta_writer')
        and pg_catalog.pg_has_role(session_user, r.oid, 'member')),
    coalesce((select pg_catalog.pg_has_role(session_user, n.nspowner, 'member')
                  or o.rolname in ('corvalenta_reader', 'corvalenta_writer')
                from pg_catalog.pg_namespace n join pg_catalog.pg_roles o on o.oid = n.nspowner
               where n.nspname = 'corvalenta_guard'), false),
    current_database(),
    (select count(*) from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
      where n.nspname = 'corvalenta_guard' and p.proname in ('describe', 'read', 'change')
        and pg_catalog.has_schema_privilege(session_user, n.oid, 'usage')
        and pg_catalog.has_function_privilege(session_user, p.oid, 'execute')))SQL"));
    // A superuser counts as a member of every role, so the tests of membership and of the schema's
    // owner would always hit and are skipped for it.
    const bool superuser = rs.value(0).toBool();
    QStringList lacking;
    // The functions cannot have the right owners while a role is missing, so only the first cause
    // is named. With one role of the two there, number(1) is 1 and the roles are reported.
    if (rs.number(1) < 2)
        lacking << QStringLiteral("the roles corvalenta_reader and corvalenta_writer are missing");
    else if (rs.number(2) < 3)
        lacking << QStringLiteral("the functions of the schema corvalenta_guard are missing or not as the program makes them");
    if (rs.number(3) < 2)
        lacking << QStringLiteral("its event triggers are missing or disabled");
    // Asked only when all three routines are in place; otherwise the count of callable ones would
    // fall short for a reason already listed.
    if (rs.number(2) == 3 && rs.number(7) < 3)
        lacking << QStringLiteral("the role \"%1\" may not call its functions").arg(connectedRole(c));
    if (!superuser && rs.number(4) > 0)
        lacking << QStringLiteral("the role \"%1\" may take the role of a stored text on").arg(connectedRole(c));
    // True when the session's role is the schema's owner or a member of it, or when the reader or
    // the writer owns the schema.
    if (!superuser && rs.value(5).toBool())
        lacking << QStringLiteral("the schema corvalenta_guard belongs to a role that could change it");
    if (lacking.isEmpty())
        return {};
    // All three values go in with one arg() call, so a percent sign in a role's or database's name
    // is not taken for a place to fill. The joined reasons read as one sentence, parted by
    // semicolons.
    return QStringLiteral("Stored queries and statements are not run on this database: %1, so nothing would keep "
                          "them to the program's tables. An administrator of the PostgreSQL server runs, once, as a "
                          "superuser in the program's database %2 the statements that \"%3\" prints (for example: %3 | "
                          "sudo -u postgres psql -d %2); the program's next start does the rest.")
        .arg(lacking.join(QStringLiteral("; ")), rs.text(6), programCommand(QStringLiteral("--guard-sql")));
}

bool connectedAsSuperuser(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return false;
    // Asks about the role that logged in, so a superuser that has switched to a plain role with
    // "set role" still counts as one. No row is read as not a superuser.
    const Recordset rs = c.execute(QStringLiteral("select rolsuper from pg_catalog.pg_roles where rolname = session_user"));
    return rs.rowCount() && rs.value(0).toBool();
}

QString connectedRole(Connection& c)
{
    if (c.dialect().engine != Engine::PostgreSQL)
        return {};
    // The same session_user that prepare grants to, so the messages name the role that the setup
    // concerns.
    return c.execute(QStringLiteral("select session_user")).text(0);
}

QString superuserWarning(const QString& role)
{
    // Only words the warning; whether `role` is a superuser is not looked at here, so the caller
    // has to have asked connectedAsSuperuser first.
    return QStringLiteral("The program is connected to the database as \"%1\", a superuser of the PostgreSQL server: "
                          "whoever uses this workstation can do anything to every database of the server. Connect "
                          "workstations as a plain role that owns the program's tables and nothing else.")
        .arg(role);
}

}  // namespace db::guard
