#include "guard/pgguardfunctions.h"

#include "guard/pgguardsql.h"
#include "guard/pgprotocol.h"

namespace db::guard::functions {

using namespace parts;

namespace {

// Lets go of the two statements under which a text's read is kept, each
// apart: one may be gone while the other stands (a name that is no
// statement's passes).
QString letGoOfRead(const QString& name)
{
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
}

// Refuses a name that is not one of a kept read's (the workstation names
// them; no other statement of the session may be run or let go of here).
QString keptNameOnly(const QString& name)
{
    return QStringLiteral(R"SQL(
    if %1 is null or %1 !~ %2 then
        raise exception 'Not the name of a stored query''s kept read: %', %1 using errcode = 'invalid_parameter_value';
    end if;)SQL")
        .arg(name, literal(KeptPattern));
}

}  // namespace

// The text runs once, to its end, as a subquery under a LIMIT of one row
// more than ReadRows (a text that ends in a semicolon, which the server
// cannot read so, is refused: no text runs without the limit); a result of
// more rows is refused (TooManyRows) before any of it leaves the server, and the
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
// larger, or has a larger row, is refused (Outgrown) before any of it leaves,
// and the workstation runs the text again through its cursor. A result the
// workstation expects `small` begins in memory (under SortMemory): it saves
// the small result a step. A larger one begins under 64 kB as above, which
// is also the faster: its rows go to the temporary file and back in large
// writes, where one in memory copies each row apart.
//
// The values of the text come as texts (`p`), the text naming each as a
// cast to the type describe found (`($1::integer)`).
//
// The text with its measure around it (below) is read once a session, not
// at every run, where the workstation says to `keep` it: it is prepared
// under the name `h` that the workstation gives (KeptPrefix and a digest
// of the text), together with a twin that returns none of its rows (the
// typed empty result that begins the function's result under 64 kB). Its
// plan is made at every run and let go after it (RunBounds): every text
// takes at least one value, a Null it does not read where it has none. The
// server takes the PREPARE of it only as one statement (as describe
// checks); a kept read that is not there (never made on this session, or
// let go of) is made, and one that the tables outgrew (its columns
// changed) is made anew, once. A read made by a run that then failed is let
// go at once, and so is one the workstation does not keep. The workstation
// keeps the record of the reads it told the server to keep and lets them
// go through kept (no record of them stands on the server, where a failed
// transaction would set it back while the statements stay). The stored
// roles can neither run nor see these statements (a text runs only as a
// query here, and as one statement of rows or tables in change, where
// EXECUTE is refused), nor call this function; the workstation's own role
// could run one, with its own rights, which are more than the text's.
//
// As the rows are made, each is measured: its values' bytes as text, those
// of `shape`'s columns (measures in pgprotocol.h). A row
// of LargestRow bytes or more is refused there (TooLarge), before any row leaves;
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
// The run is a block that is then undone whole (states::Undone): whatever the text did to the
// transaction (a lock it took, a large object it made) goes with it, while
// the rows it returned stay returned.
QString read(const QString& schema)
{
    // A row too large makes set_byte's index past its one byte (array
    // subscript error, which no query of rows makes otherwise); a statement
    // this run prepared goes with the run, unless the run is to come again
    // through a cursor (Outgrown), and so does one not to be kept.
    const QString refuseRow = QStringLiteral(R"SQL(
    if (fresh and e_state <> '%2') or not keep then%1
    end if;
    if e_state = '2202E' and pg_catalog.strpos(e_message, '0..0') > 0 then
        raise exception 'The query returned a row larger than the workstation takes.' using errcode = '%3';
    end if;)SQL")
                                  .arg(letGoOfRead(QStringLiteral("h")), states::Outgrown, states::TooLarge);
    // Makes the two prepared statements of the text, w checked as one
    // statement first: PL/pgSQL's EXECUTE would run each of several. (w is
    // then whole, with no quote or comment left open: as the subquery of
    // the twin it is one statement too.)
    const QString prepare = QStringLiteral(R"SQL(
            %1
            if %2 then
                %3
            end if;%4
            fresh := true;
            execute 'prepare ' || h || t || ' as ' || w;
            execute 'prepare ' || h || 'e' || t || ' as select * from (' || w || E'\n) as r where false';)SQL")
                                .arg(readingAsOne(QStringLiteral("'prepare ' || h || t || ' as ' || w")), NotReadAsOne,
                                     notOneStatement(), letGoOfRead(QStringLiteral("h")));
    const QString measure = QStringLiteral(R"SQL(
        s := s || case pg_catalog.substr(shape, k, 1)
                      when '%1' then ' + coalesce(pg_catalog.octet_length(r.c' || k || '), 0)'
                      when '%2' then ' + coalesce(2 * pg_catalog.octet_length(r.c' || k || ') + 2, 0)'
                      when '%3' then ' + coalesce(pg_catalog.octet_length(r.c' || k || '::text), 0)'
                      else '' end;)SQL")
                                .arg(QString(QLatin1Char(measures::Text)), QString(QLatin1Char(measures::Binary)),
                                     QString(QLatin1Char(measures::Other)));
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.read(%16)
returns setof record
language plpgsql security definer set search_path = %2 set transaction_read_only = on %3 as $f$
%1
declare
    c refcursor;
    said text;
    a text := '';
    s text := '0::bigint';
    w text;
    t text := '';
    v text := '';
    fresh boolean := false;
    tries integer := 0;
    n bigint;
    k integer;
    e double precision;%4%5
begin%17
    %6
    e := pg_catalog.random();
    %6
    if pg_catalog.current_setting('corvalenta_guard.over', true) = 'on' then
        set local corvalenta_guard.over = '';
    end if;
    for k in 1 .. coalesce(pg_catalog.length(shape), 0) loop
        a := a || case when k > 1 then ', c' else 'c' end || k;%18
    end loop;
    for k in 1 .. greatest(coalesce(pg_catalog.cardinality(p), 0), 1) loop
        t := t || case when k > 1 then ', text' else '(text' end;
        v := v || case when k > 1 then ', ' else '(' end || pg_catalog.quote_nullable(p[k]);
    end loop;
    t := t || ')';
    v := v || ')';
    w := 'select * from (select * from (' || q || E'\n) as q offset 0) as r(' || a || ') where case when ' || s || ' <= ' || cap
         || ' then true else pg_catalog.set_byte(''0''::bytea, ((' || s || ') / %11)::integer, 0) is not null'
         || ' and pg_catalog.random() >= 0 end limit %7';
    loop
        begin
            if not small then
                set local work_mem = '64kB';
                return query execute 'execute ' || h || 'e' || v;
                set local work_mem = '%8';
            end if;
            return query execute 'execute ' || h || v;
            get diagnostics n = row_count;
            if n > %13 then
                raise exception 'The query returned more than %13 rows.' using errcode = '%15';
            end if;
            raise sqlstate '%14';
        exception when sqlstate '%14' then
            exit;
        when invalid_sql_statement_name or syntax_error or invalid_cursor_definition or feature_not_supported then
            -- The read is not kept on this session (never made here, or
            -- let go of: "prepared statement does not exist", or as
            -- RETURN QUERY says it, "EXECUTE query does not return
            -- tuples"), or the tables changed under it ("cached plan must
            -- not change result type"): it is made (anew), once.
            tries := tries + 1;
            if tries > 1 then
                raise;
            end if;%12
        end;
    end loop;
    if pg_catalog.random() <> e then
        if once is not null then
            raise exception 'The query returned a row larger than expected.' using errcode = '%19';
        end if;
        set local corvalenta_guard.over = 'on';
    end if;
    if n > once then
        raise exception 'The query returned more than % rows.', once using errcode = '%19';
    end if;
    if not keep then%20
    end if;
    %9%10
end
$f$)SQL")
        .arg(Made, pinnedPath(schema), RunBounds, ErrorVariables, SeedVariables, SeedBefore,
             QString::number(ReadRows + 1), SortMemory, SeedAfter)
        .arg(boundedErrors(SeedAfter + refuseRow), QString::number(LargestRow), prepare, QString::number(ReadRows),
             states::Undone, states::TooManyRows, ReadArguments, keptNameOnly(QStringLiteral("h")), measure)
        .arg(states::Outgrown, letGoOfRead(QStringLiteral("h")));
}

// The first step after the workstation declared its cursor `c` on read:
// runs the query (the cursor's first move) and sets the cursor back to its
// start. Where every row was no larger than read's cap, the workstation's
// fetch of as many rows as fit its piece takes the first piece: '' is
// returned. Otherwise the rows are measured one by one, as text, here on
// the server: a result the workstation could not hold (more than `room`
// bytes, or a row that with the rows before it would take more than room
// while it comes: four times its size) is refused (TooLarge) before any of it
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
            raise exception 'The query returned more than the workstation takes.' using errcode = '%2';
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
        .arg(Made, states::TooLarge);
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

// Lets go of the kept reads named `gone`, and measures the one kept under
// `h`: the bytes of the server's memory that its two statements' read and
// parse take (the memory contexts of a prepared statement: its source,
// named by the PREPARE's own text, and everything under it), letting it go
// at once when that is more than `most`. Runs as the workstation's own
// role, which alone may read the session's memory contexts (given to it by
// the guard's statements), and no stored text reaches it.
QString kept()
{
    return QStringLiteral(R"SQL(create or replace function corvalenta_guard.kept(h text, most bigint, gone text[])
returns bigint
language plpgsql set search_path = pg_catalog, pg_temp as $f$
%1
declare
    g text;
    bytes bigint;
begin
    foreach g in array coalesce(gone, array[]::text[]) loop%2%3
    end loop;
    if h is null then
        return null;
    end if;%4
    with m as (select name, ident, level, total_bytes, ordinality as o
                 from pg_catalog.pg_get_backend_memory_contexts() with ordinality)
    select coalesce(pg_catalog.sum(m.total_bytes), 0) into bytes
      from m, (select o, level from m where name = 'CachedPlanSource'
                                        and pg_catalog.starts_with(ident, 'prepare ' || h)) s
     where m.o >= s.o
       and m.o < coalesce((select pg_catalog.min(x.o) from m x where x.o > s.o and x.level <= s.level),
                          9223372036854775807);
    if bytes > most then%5
    end if;
    return bytes;
end
$f$)SQL")
        .arg(Made, keptNameOnly(QStringLiteral("g")), letGoOfRead(QStringLiteral("g")), keptNameOnly(QStringLiteral("h")),
             letGoOfRead(QStringLiteral("h")));
}

}  // namespace db::guard::functions
