#include "guard/pgguardfunctions.h"

#include "guard/pgguardsql.h"
#include "guard/pgprotocol.h"

namespace db::guard::functions {

using namespace parts;

// Written into every function of the guard: weakness() finds a guard made
// by an earlier version of the program (whose change procedure ran every
// statement of a text, or let a text change the session's settings, or
// whose read sent a result of any size, or whose read and change failed on
// a prepared text that a twice-cancelled run left behind, or that passed a
// text's error on whole, or whose read sent a row of any size and a text
// ending in a semicolon without its row limit, or whose read took no
// `once`, or whose read kept a text's plan and the record of what it kept
// in a setting that a text could read and a failed run set back, or whose
// functions the roles of stored texts could call) by its lack.
const QString Made = QStringLiteral("-- corvalenta_guard 10");

namespace {

// The values as the prepared statement's EXECUTE takes them: literals of no
// type, in the order of the text's $1, $2, ...
const QString ValuesList = QStringLiteral(R"SQL(
    if coalesce(pg_catalog.cardinality(p), 0) > 0 then
        v := '(' || (select pg_catalog.string_agg(pg_catalog.quote_nullable(x), ', ' order by i)
                       from pg_catalog.unnest(p) with ordinality as u(x, i)) || ')';
    end if;)SQL");

// Sets `tag` to the command that the text `q` is, as the server itself
// reads it, without running any of it: the server opens a cursor only on
// one statement that returns rows; for anything else it says why not,
// naming the statement's command (untranslated, in a sentence of the
// server's language) or saying that the text holds several. The command is
// read out of that sentence by comparing it with the server's sentence for
// PREPARE. Null for several statements; a text the server cannot read
// fails with the server's error. (change asks it only of a text that
// PREPARE does not take.) It stands inside change itself: no role that
// runs a stored text may call a function of the guard.
const QString CommandOfText = QStringLiteral(R"SQL(
        begin
            open c for execute q;
            close c;
            tag := 'SELECT';
        exception when invalid_cursor_definition then
            get stacked diagnostics said = message_text;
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
                tag := pg_catalog.substr(said, at, pg_catalog.length(said) - (at - 1) - tail);
            end if;
        end;)SQL");

}  // namespace

// The columns of a query and the types the server reads its values as
// ($1, $2, ... in `m`; `q` is the same text with a Null for each), without
// running it: the columns as query_to_xmlschema describes them, and each
// value's type as the server's plan of the text shows a Null of it (the
// stored roles may not read the session's prepared statements). The text
// must be one statement that reads as a subquery, as read runs it. The work
// runs inside a block that is then undone whole (states::Undone): whatever
// the text did to the session goes with it. The transaction is read-only while the function runs.
QString describe(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.describe(q text, m text, n integer)
returns table (columns xml, parameters json)
language plpgsql security definer set search_path = %2 set transaction_read_only = on %5 as $f$
%1
declare
    c refcursor;
    said text;
    w text := '';
    v text := '';
    j json;
    k integer;%8%10
begin
    %3
    for k in 1 .. coalesce(n, 0) loop
        w := w || ', $' || k;
        v := v || case when k > 1 then ', null' else '(null' end;
    end loop;
    w := 'prepare %11 as select r.*' || w || ' from (' || m || E'\n) as r';%13
    if %6 then
        %4
    end if;
    begin
        columns := pg_catalog.query_to_xmlschema(q, true, false, '');
        parameters := '[]';
        if n > 0 then
            %12
            execute w;
            execute 'explain (verbose, costs off, format json) execute %11' || v || ')' into j;
            %12
            select pg_catalog.json_agg(case when o like 'NULL::%' then pg_catalog.substr(o, 7) else 'text' end
                                       order by i) into parameters
              from pg_catalog.json_array_elements_text(j -> 0 -> 'Plan' -> 'Output') with ordinality as x(o, i)
             where i > pg_catalog.json_array_length(j -> 0 -> 'Plan' -> 'Output') - n;
        end if;
        raise sqlstate '%14';
    exception when sqlstate '%14' then
        null;
    when others or query_canceled then
        %12
        raise;
    end;
    %7
    return next;%9
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), SeedBefore, notOneStatement(), RunBounds, NotReadAsOne, SeedAfter,
             ErrorVariables, boundedErrors(SeedAfter))
        .arg(SeedVariables, Prepared, letGo(), readingAsOne(QStringLiteral("w")), states::Undone);
}

// A change statement's rows must stay, so its block is not undone: what it
// leaves besides them is refused instead, or needs no setting back. It
// cannot change a setting or take an advisory lock (pgguardcalls.h); the
// procedure's own settings (its search_path and RunBounds) go back when
// it ends; a large object it made is refused, and undone with the
// transaction. Tables are made and altered by their own statement (they
// cannot be prepared, and take no values), when the server reads the text
// as one statement of those kinds; any other command is refused, and so is
// CREATE TABLE ... AS EXECUTE, which would run a statement the session
// keeps prepared. A text of no values runs as it is (it is one statement,
// as the server read it above): only SELECT ... INTO, which PL/pgSQL runs
// no other way, is prepared and run like a text with values.
QString change(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace procedure corvalenta_guard.change(q text, p text[])
language plpgsql security definer set search_path = %2 %8 as $f$
%1
declare
    c refcursor;
    said text;
    known text;
    at integer;
    tail integer;
    tag text;
    v text := '';%11%13
begin
    %9
    begin
        open c for execute %3;
    exception when invalid_cursor_definition then
        get stacked diagnostics said = message_text;
    when syntax_error then%15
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
            raise;
        end;
        execute 'deallocate %6';
    end if;
    if exists (select from pg_catalog.pg_largeobject_metadata where lomowner = 'corvalenta_writer'::pg_catalog.regrole) then
        raise exception 'A stored statement may not make a large object: %', q
            using errcode = 'insufficient_privilege';
    end if;
    %14%12
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), preparing(), notOneStatement(), ValuesList, Prepared, letGo(), RunBounds,
             SeedBefore)
        .arg(NotReadAsOne, ErrorVariables, boundedErrors(SeedAfter), SeedVariables)
        .arg(SeedAfter, CommandOfText);
}

namespace {

const QString Stored = QStringLiteral("current_user in ('corvalenta_reader', 'corvalenta_writer')");

}  // namespace

QString refuseCommand()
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
QString refuseTable(const QStringList& programTables, const QStringList& programIndexes)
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
    -- from dropping that table or changing its columns. Nor anything of an
    -- extension (a function of pg_trgm in a default, its operator class in
    -- an index), which could then not be updated or dropped.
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
                                                       'information_schema'::pg_catalog.regnamespace)))
         or exists (select from pg_catalog.pg_depend x
                     where x.classid = d.refclassid and x.objid = d.refobjid and x.deptype = 'e'))
     limit 1;
    if used is not null then
        raise exception 'A stored statement may not make % use %: a table of its own may use no table or type of the program''s, nor anything of an extension, which could then not be changed or dropped.', used, taken
            using errcode = 'insufficient_privilege';
    end if;
end
$f$)SQL")
        .arg(Stored, Made, names.join(QStringLiteral(", ")), indexes.join(QStringLiteral(", ")));
}

}  // namespace db::guard::functions
