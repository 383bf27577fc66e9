#include "guard/pgguard.h"

#include "common/connstring.h"
#include "common/db/dberror.h"
#include "common/pair/primarywatch.h"
#include "common/programname.h"
#include "guard/pgguardcalls.h"
#include "guard/secrets.h"
#include "schema/secrets.h"

#include <QRegularExpression>

#include <functional>

namespace db::guard {

namespace {

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Written into every function of the guard: weakness() finds a guard made
// by an earlier version of the program (whose change procedure ran every
// statement of a text, or let a text change the session's settings, or
// whose read sent a result of any size, or whose read and change failed on
// a prepared text that a twice-cancelled run left behind) by its lack.
const QString Made = QStringLiteral("-- corvalenta_guard 6");

// The name under which the guard's functions prepare a stored text for the
// one run of it (a prepared statement lets the server read each value, given
// as a literal of no type, as the column it meets wants). The program's own
// statements never take it; a stored text can neither see it nor the
// program's (pg_prepared_statements is not theirs to read) and cannot
// prepare, run or let go of any.
const QString Prepared = QStringLiteral("corvalenta_guard_text");

// The statement that prepares the text under that name: one statement, as
// the server reads it, exactly when the text is one query or one change of
// rows (PREPARE takes nothing else).
QString preparing() { return QStringLiteral("'prepare %1 as ' || q").arg(Prepared); }

// Whether the text is one statement that PREPARE takes, as the server reads
// it, without running any of it: the server opens a cursor only on one
// statement that returns rows, so for the PREPARE of the text it always
// says why not, naming the command PREPARE (untranslated, in a sentence of
// the server's language) when it reads one statement, and no command when
// it reads several. Sets `said` to that sentence; a text the server cannot
// read as the PREPARE of a query or a change of rows fails with the
// server's error (a syntax error for the making of a table, say).
QString readingAsOne()
{
    return QStringLiteral(R"SQL(
    begin
        open c for execute %1;
    exception when invalid_cursor_definition then
        get stacked diagnostics said = message_text;
    end;)SQL")
        .arg(preparing());
}

// The check that follows it: `said` named PREPARE.
const QString NotReadAsOne = QStringLiteral("coalesce(pg_catalog.strpos(said, 'PREPARE'), 0) = 0");

// The values as the prepared statement's EXECUTE takes them: literals of no
// type, in the order of the text's $1, $2, ...
const QString ValuesList = QStringLiteral(R"SQL(
    if coalesce(pg_catalog.cardinality(p), 0) > 0 then
        v := '(' || (select pg_catalog.string_agg(pg_catalog.quote_nullable(x), ', ' order by i)
                       from pg_catalog.unnest(p) with ordinality as u(x, i)) || ')';
    end if;)SQL");

// Lets go of the prepared text, wherever the run stopped. (The text took
// no lock for the session: the stored roles may take no advisory lock, see
// pgguardcalls.h, nor let go of one the workstation holds.)
QString letGo()
{
    return QStringLiteral(R"SQL(begin
            execute 'deallocate %1';
        exception when invalid_sql_statement_name then
            null;
        end;)SQL")
        .arg(Prepared);
}

// Seeds the session's random numbers (random(), setseed) anew from the
// server's strong source, which no text can seed: a text that seeded them,
// or read enough of them to know the generator's state, cannot fix or
// foretell those of a later text or statement of the session. Run before
// and after each text.
const QString Reseed = QStringLiteral(
    "perform pg_catalog.setseed(('x' || pg_catalog.translate(pg_catalog.gen_random_uuid()::text, '-', ''))"
    "::bit(64)::bigint / 9223372036854775808.0);");

// What a stored text's run may take of the server's memory, set by the
// guard's functions for the run (their SET clause, which PostgreSQL sets
// back when they end; a text cannot change a setting: see pgguardcalls.h):
// each sort, hash and materialised set of its plan keeps at most 16 MB in
// memory (a hash no more, hash_mem_multiplier 1) and writes the rest to a
// temporary file, and an index it makes takes at most 64 MB to build,
// whatever the server's or the workstation's own settings say.
// (temp_buffers serves only temporary tables, which no stored text may
// make.)
const QString MemoryBounds =
    QStringLiteral("set work_mem = '16MB' set hash_mem_multiplier = 1 set maintenance_work_mem = '64MB'");

// Which command a text is, as the server itself reads it, without running
// any of it: the server opens a cursor only on one statement that returns
// rows; for anything else it says why not, naming the statement's command
// (untranslated, in a sentence of the server's language) or saying that
// the text holds several. The command is read out of that sentence by
// comparing it with the server's sentence for PREPARE. Null for several
// statements; a text the server cannot read fails with the server's error.
// (The guard asks it only of a text that PREPARE does not take.)
QString commandFunction()
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.command(t text) returns text
language plpgsql as $f$
%1
declare
    c refcursor;
    said text;
    known text;
    at integer;
    tail integer;
begin
    begin
        open c for execute t;
        close c;
        return 'SELECT';
    exception when invalid_cursor_definition then
        get stacked diagnostics said = message_text;
    end;
    begin
        open c for execute 'prepare corvalenta_guard_probe as select';
    exception when invalid_cursor_definition then
        get stacked diagnostics known = message_text;
    end;
    at := pg_catalog.strpos(known, 'PREPARE');
    tail := pg_catalog.length(known) - at - 6;
    if at > 0 and pg_catalog.length(said) > at - 1 + tail
       and pg_catalog.left(said, at - 1) = pg_catalog.left(known, at - 1)
       and pg_catalog.right(said, tail) = pg_catalog.right(known, tail) then
        return pg_catalog.substr(said, at, pg_catalog.length(said) - (at - 1) - tail);
    end if;
    return null;
end
$f$)SQL")
        .arg(Made);
}

// The guard's own name lookups go through the program's schema only (and
// pg_catalog, always first): a connecting role that put a schema of its own
// in front could otherwise have the guard call its functions or operators
// with the guard's roles.
QString pinnedPath(const QString& schema) { return quotedName(schema) + QStringLiteral(", pg_temp"); }

const QString NotOneStatement = QStringLiteral(
    "raise exception 'Only one statement may be run here: %', q using errcode = 'CV001';");

// The query runs inside a block that is then undone whole (CV900: CV000
// would stand for every code of the class CV): whatever the text did to
// the session (a lock of the transaction's, say) goes with it, while the
// rows it returned stay returned. The transaction is read-only while the
// function runs.
QString describeFunction(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.describe(q text) returns xml
language plpgsql security definer set search_path = %2 set transaction_read_only = on %5 as $f$
%1
declare
    c refcursor;
    said text;
    d xml;
begin%3
    if %6 then
        %4
    end if;
    begin
        d := pg_catalog.query_to_xmlschema(q, true, false, '');
        raise sqlstate 'CV900';
    exception when sqlstate 'CV900' then
        null;
    end;
    %7
    return d;
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), readingAsOne(), NotOneStatement, MemoryBounds, NotReadAsOne, Reseed);
}

// The rows a query returns are counted as they are handed on: the one past
// ReadRows is refused (CV002), and so is the one that brings the result past
// what the workstation may take (ReadBytes: the rows in their text form,
// and the largest four times over besides), CV003; so no larger result
// leaves the server (which keeps 16 MB of a query's rows in memory and the
// rest in a temporary file meanwhile: MemoryBounds). Asked for at most
// `piece_rows` rows and `piece_bytes` bytes (the workstation takes a result
// whole when it is that small), the function stops as soon as the result
// is larger (CV004), and the workstation fetches it again in pieces.
QString readFunction(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.read(q text, p text[], piece_rows bigint, piece_bytes bigint) returns setof record
language plpgsql security definer set search_path = %2 set transaction_read_only = on %8 as $f$
%1
declare
    c refcursor;
    said text;
    v text := '';
    r record;
    n bigint := 0;
    b bigint := 0;
    w bigint := 0;
    one bigint;
begin
    %9%3
    if %10 then
        %4
    end if;%5
    begin
        -- A run the user's time limit cancelled twice (once in the text, once
        -- as its handler let go) may have left the prepared text behind.
        %7
        execute %11;
        for r in execute 'execute %6' || v loop
            n := n + 1;
            if n > %12 then
                raise exception 'The query returned more than %12 rows.' using errcode = 'CV002';
            end if;
            one := coalesce(pg_catalog.octet_length(r::text), 0);
            b := b + one;
            w := greatest(w, one);
            if b + 4 * w > %13 then
                raise exception 'The query returned more than %13 bytes.' using errcode = 'CV003';
            end if;
            if n > piece_rows or b > piece_bytes then
                raise exception 'The query returned more than one piece.' using errcode = 'CV004';
            end if;
            return next r;
        end loop;
        raise sqlstate 'CV900';
    exception when sqlstate 'CV900' then
        null;
    when others or query_canceled then
        %7
        %9
        raise;
    end;
    execute 'deallocate %6';
    %9
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), readingAsOne(), NotOneStatement, ValuesList, Prepared, letGo(),
             MemoryBounds, Reseed)
        .arg(NotReadAsOne, preparing(), QString::number(ReadRows), QString::number(ReadBytes));
}

// A change statement's rows must stay, so its block is not undone: what it
// leaves besides them is refused instead, or needs no setting back. It
// cannot change a setting or take an advisory lock (pgguardcalls.h); the
// procedure's own settings (its search_path and MemoryBounds) go back when
// it ends; a large object it made is refused, and undone with the
// transaction. Tables are made and altered by their own statement (they
// cannot be prepared, and take no values), when the server reads the text
// as one statement of those kinds; any other command is refused, and so is
// CREATE TABLE ... AS EXECUTE, which would run a statement the session
// keeps prepared. A text of no values runs as it is (it is one statement,
// as the server read it above): only SELECT ... INTO, which PL/pgSQL runs
// no other way, is prepared and run like a text with values.
QString changeProcedure(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace procedure corvalenta_guard.change(q text, p text[])
language plpgsql security definer set search_path = %2 %8 as $f$
%1
declare
    c refcursor;
    said text;
    tag text;
    v text := '';
begin
    %9
    begin
        open c for execute %3;
    exception when invalid_cursor_definition then
        get stacked diagnostics said = message_text;
    when syntax_error then
        tag := corvalenta_guard.command(q);
        if tag is not null and tag !~ '^(CREATE|ALTER) ' and tag <> 'SELECT INTO' then
            raise exception 'A stored statement may read, insert, update and delete rows and make and alter tables, nothing else: %', q
                using errcode = 'insufficient_privilege';
        end if;
        if tag not in ('CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO', 'ALTER TABLE', 'CREATE INDEX') then
            raise exception 'A stored statement may not run %: it may change the rows of the program''s tables and make and alter tables of its own, nothing else.', tag
                using errcode = 'insufficient_privilege';
        end if;
        -- CREATE TABLE ... AS EXECUTE names a prepared statement: the word
        -- itself, wherever it stands, refuses the text.
        if tag = 'CREATE TABLE AS' and q ~* '\mexecute\M' then
            raise exception 'A stored statement may not run EXECUTE: it may change the rows of the program''s tables and make and alter tables of its own, nothing else.'
                using errcode = 'insufficient_privilege';
        end if;
    end;
    if tag is null then
        if %10 then
            %4
        end if;
        tag := 'PREPARE';
    end if;%5
    if tag <> 'PREPARE' or (v = '' and pg_catalog.strpos(pg_catalog.lower(q), 'into') = 0) then
        execute q;
    else
        %7
        execute %3;
        begin
            execute 'execute %6' || v;
        exception when others or query_canceled then
            %7
            %9
            raise;
        end;
        execute 'deallocate %6';
    end if;
    if exists (select from pg_catalog.pg_largeobject_metadata where lomowner = 'corvalenta_writer'::pg_catalog.regrole) then
        raise exception 'A stored statement may not make a large object: %', q
            using errcode = 'insufficient_privilege';
    end if;
    %9
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), preparing(), NotOneStatement, ValuesList, Prepared, letGo(), MemoryBounds,
             Reseed)
        .arg(NotReadAsOne);
}

const QString Stored = QStringLiteral("current_user in ('corvalenta_reader', 'corvalenta_writer')");

QString refuseCommandFunction()
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.refuse_command() returns event_trigger
language plpgsql set search_path = pg_catalog, pg_temp as $f$
%2
begin
    if %1 and tg_tag not in ('CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO', 'ALTER TABLE', 'CREATE INDEX') then
        raise exception 'A stored statement may not run %: it may change the rows of the program''s tables and make and alter tables of its own, nothing else.', tg_tag
            using errcode = 'insufficient_privilege';
    end if;
end
$f$)SQL")
        .arg(Stored, Made);
}

// What a stored statement made or altered: no temporary table (it would
// hide a table of the program from the workstation's later statements),
// and no object under the name of one of the program's tables, whether or
// not the database holds that table yet (Update would otherwise take it
// for the program's, or stop at it): no table, view, index, sequence (a
// serial or identity column's among them) or type, made anew, as the
// result of a query, as a constraint's index or by a rename (ALTER TABLE
// renames any relation, and a constraint's rename its index). Every such
// object the stored roles own counts, so none is overlooked however a
// command came to make or rename it: only the stored roles make objects
// they own, and none may make one of another's (an index of the program's
// tables takes their owner). Triggers, functions and types of their own are
// refused as commands (refuse_command).
QString refuseTableFunction(const QStringList& programTables, const QStringList& programIndexes)
{
    QStringList names, indexes;
    for (const QString& t : programTables)
        names << literal(t.toLower());
    for (const QString& t : programIndexes)
        indexes << literal(t.toLower());
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.refuse_table() returns event_trigger
language plpgsql set search_path = pg_catalog, pg_temp as $f$
%2
declare
    stored oid[];
    taken text;
    kind text;
    whose text;
    used text;
begin
    if not %1 then
        return;
    end if;
    if exists (select from pg_catalog.pg_event_trigger_ddl_commands() c
                where c.schema_name like 'pg\_temp%') then
        raise exception 'A stored statement may not make a temporary table: it would hide a table of the program from the workstation''s later statements.'
            using errcode = 'insufficient_privilege';
    end if;
    stored := array(select oid from pg_catalog.pg_roles where rolname in ('corvalenta_reader', 'corvalenta_writer'));
    select r.relname,
           case r.relkind when 'r' then 'a table' when 'p' then 'a table' when 'v' then 'a view'
                          when 'm' then 'a materialized view' when 'f' then 'a foreign table'
                          when 'S' then 'a sequence' when 'c' then 'a type' else 'an index' end,
           case when pg_catalog.lower(r.relname) = any (array[%3]::text[]) then 'tables' else 'indexes' end
      into taken, kind, whose
      from pg_catalog.pg_class r
     where r.relowner = any (stored)
       and (pg_catalog.lower(r.relname) = any (array[%3]::text[]) or pg_catalog.lower(r.relname) = any (array[%4]::text[]))
     order by r.relkind <> 'r', r.relname
     limit 1;
    if taken is null then
        select t.typname, 'a type',
               case when pg_catalog.lower(t.typname) = any (array[%3]::text[]) then 'tables' else 'indexes' end
          into taken, kind, whose
          from pg_catalog.pg_type t
         where t.typowner = any (stored)
           and (pg_catalog.lower(t.typname) = any (array[%3]::text[]) or pg_catalog.lower(t.typname) = any (array[%4]::text[]))
         limit 1;
    end if;
    if taken is not null then
        raise exception 'A stored statement may not make % named %: it is the name of one of the program''s %.', kind, taken, whose
            using errcode = 'insufficient_privilege';
    end if;
    -- Nothing of theirs may use a table or a type that is not theirs (a
    -- column of a program table's row type, a default, check or index
    -- expression that names one): PostgreSQL would then keep the program
    -- from dropping that table or changing its columns.
    select pg_catalog.pg_describe_object(d.classid, d.objid, d.objsubid),
           pg_catalog.pg_describe_object(d.refclassid, d.refobjid, 0)
      into used, taken
      from pg_catalog.pg_depend d
     where d.deptype = 'n'
       and ((d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_class o where o.oid = d.objid and o.relowner = any (stored)))
         or (d.classid = 'pg_catalog.pg_attrdef'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_attrdef a join pg_catalog.pg_class o on o.oid = a.adrelid
                          where a.oid = d.objid and o.relowner = any (stored)))
         or (d.classid = 'pg_catalog.pg_constraint'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_constraint k join pg_catalog.pg_class o on o.oid = k.conrelid
                          where k.oid = d.objid and o.relowner = any (stored)))
         or (d.classid = 'pg_catalog.pg_type'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_type o where o.oid = d.objid and o.typowner = any (stored))))
       and ((d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_class o where o.oid = d.refobjid and o.relowner <> all (stored)
                            and o.relnamespace not in ('pg_catalog'::pg_catalog.regnamespace,
                                                       'information_schema'::pg_catalog.regnamespace)))
         or (d.refclassid = 'pg_catalog.pg_type'::pg_catalog.regclass
             and exists (select from pg_catalog.pg_type o where o.oid = d.refobjid and o.typowner <> all (stored)
                            and o.typnamespace not in ('pg_catalog'::pg_catalog.regnamespace,
                                                       'information_schema'::pg_catalog.regnamespace))))
     limit 1;
    if used is not null then
        raise exception 'A stored statement may not make % use %: a table of its own may use no table or type of the program''s, which could then not be changed or dropped.', used, taken
            using errcode = 'insufficient_privilege';
    end if;
end
$f$)SQL")
        .arg(Stored, Made, names.join(QStringLiteral(", ")), indexes.join(QStringLiteral(", ")));
}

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
    s << QStringLiteral("create schema if not exists corvalenta_guard")
      << QStringLiteral("alter schema corvalenta_guard owner to current_user")
      << QStringLiteral("revoke all on schema corvalenta_guard from public")
      << QStringLiteral("grant usage on schema corvalenta_guard to %1, corvalenta_reader, corvalenta_writer").arg(who)
      // What an earlier version made under other names.
      << QStringLiteral("drop event trigger if exists corvalenta_guard_temporary")
      << QStringLiteral("drop function if exists corvalenta_guard.refuse_temporary()")
      << QStringLiteral("drop function if exists corvalenta_guard.read(text, text[])")
      << commandFunction() << describeFunction(schema) << readFunction(schema) << changeProcedure(schema)
      << QStringLiteral("alter function corvalenta_guard.describe(text) owner to corvalenta_reader")
      << QStringLiteral("alter function corvalenta_guard.read(text, text[], bigint, bigint) owner to corvalenta_reader")
      << QStringLiteral("alter procedure corvalenta_guard.change(text, text[]) owner to corvalenta_writer")
      << QStringLiteral("revoke all on function corvalenta_guard.command(text) from public")
      << QStringLiteral("grant execute on function corvalenta_guard.command(text) to corvalenta_reader, corvalenta_writer");
    for (const QString& routine : {QStringLiteral("function corvalenta_guard.describe(text)"),
                                   QStringLiteral("function corvalenta_guard.read(text, text[], bigint, bigint)"),
                                   QStringLiteral("procedure corvalenta_guard.change(text, text[])")})
        s << QStringLiteral("revoke all on %1 from public").arg(routine)
          << QStringLiteral("grant execute on %1 to %2").arg(routine, who);
    // What only the workstation may call.
    s << calls::setupStatement(who);
    s << refuseCommandFunction() << refuseTableFunction(programTables, programIndexes)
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

QStringList prepare(Connection& c, const QStringList& tables, const QStringList& indexes)
{
    QStringList refused;
    if (c.dialect().engine != Engine::PostgreSQL)
        return refused;
    const auto attempt = [&](const QString& statement) {
        try {
            c.execute(statement);
        } catch (const DbError& e) {
            refused << e.description();
        }
    };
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
      where n.nspname = 'corvalenta_guard' and p.proname in ('describe', 'read', 'change')
        and pg_catalog.has_schema_privilege(session_user, n.oid, 'usage')
        and pg_catalog.has_function_privilege(session_user, p.oid, 'execute')),
    (select count(*) from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
      where n.nspname = 'corvalenta_guard' and p.proname = 'command' and not p.prosecdef
        and pg_catalog.strpos(p.prosrc, %1) > 0))SQL")
                                       .arg(literal(Made)));
    // The functions they may not call (pgguardcalls.h): one that an
    // extension brought since the guard was made counts too.
    const Recordset forbidden = c.execute(calls::forbiddenCallable());
    const bool superuser = rs.value(0).toBool();
    QStringList lacking;
    if (rs.number(1) < 2)
        lacking << QStringLiteral("the roles corvalenta_reader and corvalenta_writer are missing");
    else if (rs.number(2) < 3 || rs.number(8) < 1)
        lacking << QStringLiteral("the functions of the schema corvalenta_guard are missing or not as the program makes them");
    else if (forbidden.number(0) > 0)
        lacking << QStringLiteral("the roles of stored texts may call %1 function(s) that write outside the "
                                  "transaction, change the session or read the statistics of the tables (%2%3)")
                       .arg(forbidden.text(0), forbidden.textOr(1),
                            forbidden.number(0) > 3 ? QStringLiteral(", ...") : QString());
    if (rs.number(3) < 2)
        lacking << QStringLiteral("its event triggers are missing or disabled");
    if (rs.number(2) == 3 && rs.number(7) < 3)
        lacking << QStringLiteral("the role \"%1\" may not call its functions").arg(connectedRole(c));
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
