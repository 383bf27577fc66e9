#include "guard/pgguardfunctions.h"

namespace db::guard::functions {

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
// a prepared text that a twice-cancelled run left behind, or that passed a
// text's error on whole) by its lack.
const QString Made = QStringLiteral("-- corvalenta_guard 7");

namespace {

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
// No notice or warning of a text reaches the workstation either (a
// function may repeat one for every row). And the server's process looks
// at its client every second while a text runs: one that the workstation
// let go of at its time limit (interrupt.h) ends the process at its next
// look, not only when it has done the text's work and sends the rows.
// The temporary files of a run (a query's sorts and rows, beyond the 16 MB
// each keeps in memory; an index's build) take at most 1 GB of the
// server's disk (temp_file_limit, which the roles may set: setupStatements).
const QString RunBounds = QStringLiteral("set work_mem = '16MB' set hash_mem_multiplier = 1 "
                                         "set maintenance_work_mem = '64MB' set temp_file_limit = '1GB' "
                                         "set client_min_messages = error set client_connection_check_interval = '1s'");

// What an error of a stored text brings to the workstation and leaves in the
// server's log: PostgreSQL quotes a value of any size in its message (up to
// 1 GB: "invalid input syntax for type integer: "xxx..."), so the guard's
// functions catch every error of theirs and raise it again with its message
// cut to StoredMessageChars characters and its detail and hint to a quarter
// of that, its SQLSTATE as it was. An error caught so is neither sent nor
// logged; the server still builds the whole message once.
constexpr int StoredMessageChars = 2000;

const QString ErrorVariables = QStringLiteral(R"SQL(
    e_state text;
    e_message text;
    e_detail text;
    e_hint text;)SQL");

QString boundedErrors()
{
    const auto cut = [](const QString& value, int chars) {
        // (octet_length: the characters of a text of hundreds of megabytes
        // take seconds to count.)
        return QStringLiteral("case when pg_catalog.octet_length(%1) > %2 then pg_catalog.left(%1, %2) || ' ...' else %1 end")
            .arg(value)
            .arg(chars);
    };
    const QString message = cut(QStringLiteral("e_message"), StoredMessageChars);
    const QString detail = cut(QStringLiteral("e_detail"), StoredMessageChars / 4);
    const QString hint = cut(QStringLiteral("e_hint"), StoredMessageChars / 4);
    return QStringLiteral(R"SQL(
exception when others or query_canceled then
    get stacked diagnostics e_state = returned_sqlstate, e_message = message_text,
                            e_detail = pg_exception_detail, e_hint = pg_exception_hint;
    if e_detail <> '' and e_hint <> '' then
        raise exception using errcode = e_state, message = %1, detail = %2, hint = %3;
    elsif e_detail <> '' then
        raise exception using errcode = e_state, message = %1, detail = %2;
    elsif e_hint <> '' then
        raise exception using errcode = e_state, message = %1, hint = %3;
    end if;
    raise exception using errcode = e_state, message = %1;)SQL")
        .arg(message, detail, hint);
}

// Which command a text is, as the server itself reads it, without running
// any of it: the server opens a cursor only on one statement that returns
// rows; for anything else it says why not, naming the statement's command
// (untranslated, in a sentence of the server's language) or saying that
// the text holds several. The command is read out of that sentence by
// comparing it with the server's sentence for PREPARE. Null for several
// statements; a text the server cannot read fails with the server's error.
// (The guard asks it only of a text that PREPARE does not take.)
}  // namespace

QString command()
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
namespace {

QString pinnedPath(const QString& schema) { return quotedName(schema) + QStringLiteral(", pg_temp"); }

const QString NotOneStatement = QStringLiteral(
    "raise exception 'Only one statement may be run here: %', q using errcode = 'CV001';");

}  // namespace

// The query runs inside a block that is then undone whole (CV900: CV000
// would stand for every code of the class CV): whatever the text did to
// the session (a lock of the transaction's, say) goes with it, while the
// rows it returned stay returned. The transaction is read-only while the
// function runs.
QString describe(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.describe(q text) returns xml
language plpgsql security definer set search_path = %2 set transaction_read_only = on %5 as $f$
%1
declare
    c refcursor;
    said text;
    d xml;%8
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
    return d;%9
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), readingAsOne(), NotOneStatement, RunBounds, NotReadAsOne, Reseed,
             ErrorVariables, boundedErrors());
}

// The rows past ReadRows are not even made: the text runs as a subquery
// under a LIMIT of one row more, where the server reads it so (a text that
// ends in a semicolon runs as it is), and a result of more rows is refused
// (CV002) before any of it leaves the server. The function runs the text
// once, to its end, keeping 16 MB of its rows in memory and the rest in a
// temporary file (RunBounds, whose temp_file_limit bounds the file); the
// workstation then fetches them through a cursor a piece at a time and
// counts their bytes against its own bound.
QString read(const QString& schema)
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.read(q text, p text[]) returns setof record
language plpgsql security definer set search_path = %2 set transaction_read_only = on %8 as $f$
%1
declare
    c refcursor;
    said text;
    v text := '';
    n bigint;%13
begin
    %9%3
    if %10 then
        %4
    end if;%5
    begin
        -- A run the user's time limit cancelled twice (once in the text, once
        -- as its handler let go) may have left the prepared text behind.
        %7
        begin
            execute 'prepare %6 as select * from (' || q || E'\n) corvalenta_guard_rows limit %11';
        exception when syntax_error then
            execute %12;
        end;
        return query execute 'execute %6' || v;
        get diagnostics n = row_count;
        if n > %14 then
            raise exception 'The query returned more than %14 rows.' using errcode = 'CV002';
        end if;
        raise sqlstate 'CV900';
    exception when sqlstate 'CV900' then
        null;
    when others or query_canceled then
        %7
        %9
        raise;
    end;
    execute 'deallocate %6';
    %9%15
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), readingAsOne(), NotOneStatement, ValuesList, Prepared, letGo(), RunBounds,
             Reseed)
        .arg(NotReadAsOne, QString::number(ReadRows + 1), preparing(), ErrorVariables, QString::number(ReadRows),
             boundedErrors());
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
    tag text;
    v text := '';%11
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
    %9%12
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), preparing(), NotOneStatement, ValuesList, Prepared, letGo(), RunBounds,
             Reseed)
        .arg(NotReadAsOne, ErrorVariables, boundedErrors());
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
