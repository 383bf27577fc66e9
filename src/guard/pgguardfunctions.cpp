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
// text's error on whole, or whose read sent a row of any size and a text
// ending in a semicolon without its row limit, or whose read took no
// `once`) by its lack.
const QString Made = QStringLiteral("-- corvalenta_guard 9");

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

// Whether `preparation` (the PREPARE of a text) is one statement, as the
// server reads it, without running any of it: the server opens a cursor
// only on one statement that returns rows, so for the PREPARE it always
// says why not, naming the command PREPARE (untranslated, in a sentence of
// the server's language) when it reads one statement, and no command when
// it reads several. Sets `said` to that sentence; a text the server cannot
// read as the PREPARE of a query or a change of rows fails with the
// server's error (a syntax error for the making of a table, say).
QString readingAsOne(const QString& preparation)
{
    return QStringLiteral(R"SQL(
    begin
        open c for execute %1;
    exception when invalid_cursor_definition then
        get stacked diagnostics said = message_text;
    end;)SQL")
        .arg(preparation);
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
// and after each text, from the two halves of one strong value drawn as
// the function begins (SeedVariables), so that what a text learns of the
// first seed tells nothing of the second.
const QString SeedVariables = QStringLiteral(R"SQL(
    seed text := pg_catalog.translate(pg_catalog.gen_random_uuid()::text, '-', '');
    seeded text;)SQL");

QString reseed(const char* half)
{
    return QStringLiteral("seeded := pg_catalog.setseed(('x' || pg_catalog.%1(seed, 15))::bit(60)::bigint::float8 "
                          "/ 1152921504606846976.0::float8)::text;")
        .arg(QLatin1String(half));
}

const QString SeedBefore = reseed("left");
const QString SeedAfter = reseed("right");

// What a stored text's run may take of the server's memory, set by the
// guard's functions for the run (their SET clause, which PostgreSQL sets
// back when they end; a text cannot change a setting: see pgguardcalls.h):
// each sort, hash and materialised set of its plan keeps at most 16 MB
// (SortMemory) in memory (a hash no more, hash_mem_multiplier 1) and
// writes the rest to a temporary file, and an index it makes takes at most
// 64 MB to build, whatever the server's or the workstation's own settings
// say. (temp_buffers serves only temporary tables, which no stored text may
// make.)
// No notice or warning of a text reaches the workstation either (a
// function may repeat one for every row). And the server's process looks
// at its client every second while a text runs: one that the workstation
// let go of at its time limit (interrupt.h) ends the process at its next
// look, not only when it has done the text's work and sends the rows.
// The temporary files of a run (a query's sorts and rows, beyond what each
// keeps in memory; an index's build) take at most 1 GB of the server's
// disk (temp_file_limit, which the roles may set: setupStatements).
// A cursor of the guard's plans for the whole of its rows, as a query's
// plan is, not for the first of them.
const QString SortMemory = QStringLiteral("16MB");
const QString RunBounds = QStringLiteral("set work_mem = '%1' set hash_mem_multiplier = 1 "
                                         "set maintenance_work_mem = '64MB' set temp_file_limit = '1GB' "
                                         "set client_min_messages = error set client_connection_check_interval = '1s' "
                                         "set cursor_tuple_fraction = 1")
                                  .arg(SortMemory);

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

QString boundedErrors(const QString& first = QString())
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
                            e_detail = pg_exception_detail, e_hint = pg_exception_hint;%4
    if e_detail <> '' and e_hint <> '' then
        raise exception using errcode = e_state, message = %1, detail = %2, hint = %3;
    elsif e_detail <> '' then
        raise exception using errcode = e_state, message = %1, detail = %2;
    elsif e_hint <> '' then
        raise exception using errcode = e_state, message = %1, hint = %3;
    end if;
    raise exception using errcode = e_state, message = %1;)SQL")
        .arg(message, detail, hint, first);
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

// The columns of a query and the types the server reads its values as
// ($1, $2, ... in `m`; `q` is the same text with a Null for each), without
// running it: the columns as query_to_xmlschema describes them, and each
// value's type as the server's plan of the text shows a Null of it (the
// stored roles may not read the session's prepared statements). The text
// must be one statement that reads as a subquery, as read runs it. The work
// runs inside a block that is then undone whole (CV900: CV000 would stand
// for every code of the class CV): whatever the text did to the session
// goes with it. The transaction is read-only while the function runs.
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
        raise sqlstate 'CV900';
    exception when sqlstate 'CV900' then
        null;
    when others or query_canceled then
        %12
        raise;
    end;
    %7
    return next;%9
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), SeedBefore, NotOneStatement, RunBounds, NotReadAsOne, SeedAfter,
             ErrorVariables, boundedErrors(SeedAfter))
        .arg(SeedVariables, Prepared, letGo(), readingAsOne(QStringLiteral("w")));
}

// The text runs once, to its end, as a subquery under a LIMIT of one row
// more than ReadRows (a text that ends in a semicolon, which the server
// cannot read so, is refused: no text runs without the limit); a result of
// more rows is refused (CV002) before any of it leaves the server, and the
// rows past ReadRows are not even made. Its rows stay in the function's
// result for the workstation's cursor to fetch: that result is begun while
// work_mem is 64 kB, so that it keeps next to nothing in memory and the rest
// in a temporary file that temp_file_limit bounds (the workstation's cursor
// holds the same rows in memory again, under the session's own work_mem);
// the text's own plan then runs with SortMemory.
//
// Where `once` is given, the workstation expects a result small enough to
// take whole as read's own (at most `once` rows of at most `cap` bytes):
// the rows go straight to it, with no cursor around them. A result that is
// larger, or has a larger row, is refused (CV004) before any of it leaves,
// and the workstation runs the text again through its cursor. A result the
// workstation expects `small` begins in memory (under SortMemory): it saves
// the small result a step. A larger one begins under 64 kB as above, which
// is also the faster: its rows go to the temporary file and back in large
// writes, where one in memory copies each row apart.
//
// The values of the text come as texts (`p`), the text naming each as a
// cast to the type describe found (`($1::integer)`).
//
// The text with its measure around it (below) is read and planned once a
// session, not at every run: it is prepared, under a name made of its
// digest (160 bits of SHA-256), together with a twin that returns none of its rows (the typed
// empty result that begins the function's result under 64 kB). The
// server takes the PREPARE of it only as one statement (as describe
// checks); a prepared text that the tables outgrew (its columns changed)
// is prepared anew, once. The session keeps the names it prepared in the
// setting corvalenta_guard.prepared, which no text can change (see
// pgguardcalls.h), and at most PreparedTexts of them: the oldest is let go
// first. A statement prepared by a run that then failed is let go at once.
// The setting goes back with a transaction that failed and the statements
// do not: one it does not name is found when it is prepared again, one it
// names that is gone is prepared again. The stored roles can neither run nor see these statements (a text
// runs only as a query here, and as one statement of rows or tables in
// change, where EXECUTE is refused); the workstation's own role could run
// one, with its own rights, which are more than the text's.
//
// As the rows are made, each is measured: its values' bytes as text, those
// of `shape`'s columns ('t' a text, 'b' binary data, which goes as twice
// its bytes in hexadecimal, 'o' any other type whose size varies, by its
// text; a column of another letter has a size the workstation knows). A row
// of LargestRow bytes or more is refused there (CV003), before any row leaves;
// one larger than `cap` advances the random numbers, which the function
// seeded itself and no text can seed back: afterwards the transaction's
// setting corvalenta_guard.over says whether any row was larger than cap
// (or the text drew random numbers: it says so then too), and ready takes
// the rows a piece at a time, each measured. The measure of a row that no
// row outgrows costs nothing: a text of fixed-size columns is not measured.
//
// The text stands in a subquery of its own (offset 0), which the server
// plans apart from the measure around it: otherwise it would put each of
// the text's columns in place of every mention of it in the measure, and a
// column of constants (repeat('x', 700000000)) would be made once for each,
// at the planning already.
//
// The run is a block that is then undone whole (CV900: CV000 would stand
// for every code of the class CV): whatever the text did to the
// transaction (a lock it took, a large object it made) goes with it, while
// the rows it returned stay returned.
QString read(const QString& schema)
{
    // Lets go of the two statements of a text, each apart: one may be gone
    // while the other stands (a name that is no statement's passes).
    const auto letGoOfRead = [](const QString& name) {
        return QStringLiteral(R"SQL(
        begin
            execute 'deallocate ' || pg_catalog.quote_ident(%1);
        exception when invalid_sql_statement_name or syntax_error then
            null;
        end;
        begin
            execute 'deallocate ' || pg_catalog.quote_ident(%1 || 'e');
        exception when invalid_sql_statement_name or syntax_error then
            null;
        end;)SQL")
            .arg(name);
    };
    // A row too large makes set_byte's index past its one byte (array
    // subscript error, which no query of rows makes otherwise); a statement
    // this run prepared goes with the run, unless the run is to come again
    // through a cursor (CV004).
    const QString refuseRow = QStringLiteral(R"SQL(
    if fresh and e_state <> 'CV004' then%1
    end if;
    if e_state = '2202E' and pg_catalog.strpos(e_message, '0..0') > 0 then
        raise exception 'The query returned a row larger than the workstation takes.' using errcode = 'CV003';
    end if;)SQL")
                                  .arg(letGoOfRead(QStringLiteral("h")));
    // Makes the two prepared statements of the text, w checked as one
    // statement first: PL/pgSQL's EXECUTE would run each of several. (w is
    // then whole, with no quote or comment left open: as the subquery of
    // the twin it is one statement too.)
    const QString prepare = QStringLiteral(R"SQL(
        %1
        if %2 then
            %3
        end if;
        begin
            execute 'prepare ' || h || t || ' as ' || w;
        exception when duplicate_prepared_statement then
            null;
        end;
        begin
            execute 'prepare ' || h || 'e' || t || ' as select * from (' || w || E'\n) as r where false';
        exception when duplicate_prepared_statement then
            null;
        end;
        fresh := true;
        known := pg_catalog.btrim(known || ' ' || h);
        if pg_catalog.length(known) > %4 * (pg_catalog.length(h) + 1) then%5
            known := pg_catalog.substr(known, pg_catalog.strpos(known, ' ') + 1);
        end if;
        execute 'set corvalenta_guard.prepared = ' || pg_catalog.quote_literal(known);)SQL")
                                .arg(readingAsOne(QStringLiteral("'prepare ' || h || t || ' as ' || w")), NotReadAsOne,
                                     NotOneStatement, QString::number(PreparedTexts),
                                     letGoOfRead(QStringLiteral("pg_catalog.split_part(known, ' ', 1)")));
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.read(q text, p text[], shape text, cap bigint, once bigint, small boolean)
returns setof record
language plpgsql security definer set search_path = %2 set transaction_read_only = on %3 as $f$
%1
declare
    c refcursor;
    said text;
    a text := '';
    s text := '0::bigint';
    w text;
    h text;
    t text := '';
    v text := '';
    known text;
    fresh boolean := false;
    tries integer := 0;
    n bigint;
    k integer;
    e double precision;%4%5
begin
    %6
    e := pg_catalog.random();
    %6
    if pg_catalog.current_setting('corvalenta_guard.over', true) = 'on' then
        set local corvalenta_guard.over = '';
    end if;
    for k in 1 .. coalesce(pg_catalog.length(shape), 0) loop
        a := a || case when k > 1 then ', c' else 'c' end || k;
        s := s || case pg_catalog.substr(shape, k, 1)
                      when 't' then ' + coalesce(pg_catalog.octet_length(r.c' || k || '), 0)'
                      when 'b' then ' + coalesce(2 * pg_catalog.octet_length(r.c' || k || ') + 2, 0)'
                      when 'o' then ' + coalesce(pg_catalog.octet_length(r.c' || k || '::text), 0)'
                      else '' end;
    end loop;
    for k in 1 .. coalesce(pg_catalog.cardinality(p), 0) loop
        t := t || case when k > 1 then ', text' else '(text' end;
        v := v || case when k > 1 then ', ' else '(' end || pg_catalog.quote_nullable(p[k]);
    end loop;
    if t <> '' then
        t := t || ')';
        v := v || ')';
    end if;
    w := 'select * from (select * from (' || q || E'\n) as q offset 0) as r(' || a || ') where case when ' || s || ' <= ' || cap
         || ' then true else pg_catalog.set_byte(''0''::bytea, ((' || s || ') / %11)::integer, 0) is not null'
         || ' and pg_catalog.random() >= 0 end limit %7';
    h := 'corvalenta_guard_r' || pg_catalog.left(pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(w || t, 'UTF8')), 'hex'), 40);
    known := coalesce(pg_catalog.current_setting('corvalenta_guard.prepared', true), '');
    loop
        if pg_catalog.strpos(known, h) = 0 then%12
        end if;
        begin
            if not small then
                set local work_mem = '64kB';
                return query execute 'execute ' || h || 'e' || v;
                set local work_mem = '%8';
            end if;
            return query execute 'execute ' || h || v;
            get diagnostics n = row_count;
            if n > %13 then
                raise exception 'The query returned more than %13 rows.' using errcode = 'CV002';
            end if;
            raise sqlstate 'CV900';
        exception when sqlstate 'CV900' then
            exit;
        when feature_not_supported or syntax_error then
            -- The tables changed under the prepared text ("cached plan
            -- must not change result type"), or it is gone though the
            -- setting names it (a transaction that let go of the oldest
            -- failed, and the setting went back: "EXECUTE query does not
            -- return tuples", the only syntax error that `execute` of a
            -- prepared text can meet): it is prepared anew, once.
            tries := tries + 1;
            if tries > 1 then
                raise;
            end if;
%15
            known := pg_catalog.array_to_string(pg_catalog.array_remove(pg_catalog.string_to_array(known, ' '), h), ' ');
        end;
    end loop;
    if pg_catalog.random() <> e then
        if once is not null then
            raise exception 'The query returned a row larger than expected.' using errcode = 'CV004';
        end if;
        set local corvalenta_guard.over = 'on';
    end if;
    if n > once then
        raise exception 'The query returned more than % rows.', once using errcode = 'CV004';
    end if;
    %9%10
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), RunBounds, ErrorVariables, SeedVariables, SeedBefore,
             QString::number(ReadRows + 1), SortMemory, SeedAfter)
        .arg(boundedErrors(SeedAfter + refuseRow), QString::number(LargestRow), prepare, QString::number(ReadRows),
             letGoOfRead(QStringLiteral("h")));
}

// The first step after the workstation declared its cursor `c` on read:
// runs the query (the cursor's first move) and sets the cursor back to its
// start. Where every row was no larger than read's cap, the workstation's
// fetch of as many rows as fit its piece takes the first piece: '' is
// returned. Otherwise the rows are measured one by one, as text, here on
// the server: a result the workstation could not hold (more than `room`
// bytes, or a row that with the rows before it would take more than room
// while it comes: four times its size) is refused (CV003) before any of it
// leaves; else the cursor is left past its end (so that the workstation's
// fetch takes nothing) and the transaction's setting
// corvalenta_guard.parked says so, and the pieces are returned: the
// largest row's bytes, then the rows of each piece, a piece no more than
// `piece` bytes as the driver holds them (`ncols` values of about 40 bytes
// each besides their text), or one row.
QString ready()
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.ready(c refcursor, ncols integer, room bigint, piece bigint)
returns text
language plpgsql set search_path = pg_catalog, pg_temp as $f$
%1
declare
    r record;
    s bigint;
    kept bigint := 0;
    held bigint := 0;
    rows bigint := 0;
    biggest bigint := 0;
    plan text := '';
begin
    if pg_catalog.current_setting('corvalenta_guard.parked', true) = 'on' then
        set local corvalenta_guard.parked = '';
    end if;
    move forward 1 in c;
    move absolute 0 in c;
    if pg_catalog.current_setting('corvalenta_guard.over', true) is distinct from 'on' then
        return '';
    end if;
    loop
        fetch c into r;
        exit when not found;
        s := pg_catalog.octet_length(r::text);
        if s > biggest then
            biggest := s;
        end if;
        if kept + 4 * s > room then
            raise exception 'The query returned more than the workstation takes.' using errcode = 'CV003';
        end if;
        kept := kept + s + 8 * ncols;
        s := s + 40 * ncols;
        if rows > 0 and held + s > piece then
            plan := plan || ' ' || rows;
            rows := 0;
            held := 0;
        end if;
        rows := rows + 1;
        held := held + s;
    end loop;
    set local corvalenta_guard.parked = 'on';
    return biggest || plan || ' ' || rows;
end
$f$)SQL")
        .arg(Made);
}

// The step after the workstation's fetch: whether the cursor holds more rows
// (or was left for the pieces by ready); one that holds no more is closed,
// in the same round trip.
QString done()
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.done(c refcursor) returns boolean
language plpgsql set search_path = pg_catalog, pg_temp as $f$
%1
begin
    if pg_catalog.current_setting('corvalenta_guard.parked', true) = 'on' then
        return true;
    end if;
    move forward 1 in c;
    if not found then
        close c;
        return false;
    end if;
    move backward 1 in c;
    return true;
end
$f$)SQL")
        .arg(Made);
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
    v text := '';%11%13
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
        .arg(Made, pinnedPath(schema), preparing(), NotOneStatement, ValuesList, Prepared, letGo(), RunBounds,
             SeedBefore)
        .arg(NotReadAsOne, ErrorVariables, boundedErrors(SeedAfter), SeedVariables)
        .arg(SeedAfter);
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
