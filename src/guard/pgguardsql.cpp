#include "guard/pgguardsql.h"

#include "guard/pgprotocol.h"

namespace db::guard::functions::parts {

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

namespace {

QString reseed(const char* half)
{
    return QStringLiteral("seeded := pg_catalog.setseed(('x' || pg_catalog.%1(seed, 15))::bit(60)::bigint::float8 "
                          "/ 1152921504606846976.0::float8)::text;")
        .arg(QLatin1String(half));
}

}  // namespace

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
// Every plan of a text is made for its run and let go after it, never
// kept with the text's read (plan_cache_mode): a plan holds whatever the
// planner folded into it (repeat('a', 1000000000) is a gigabyte once
// planned), and a kept one would hold it for the session's life. The read
// functions give every text at least one value, so that the server makes
// it a plan of its own at each run even where it has none.
const QString SortMemory = QStringLiteral("16MB");
const QString RunBounds = QStringLiteral("set work_mem = '%1' set hash_mem_multiplier = 1 "
                                         "set maintenance_work_mem = '64MB' set temp_file_limit = '1GB' "
                                         "set client_min_messages = error set client_connection_check_interval = '1s' "
                                         "set cursor_tuple_fraction = 1 set plan_cache_mode = force_custom_plan")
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

QString boundedErrors(const QString& first)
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

// The guard's own name lookups go through the program's schema only (and
// pg_catalog, always first): a connecting role that put a schema of its own
// in front could otherwise have the guard call its functions or operators
// with the guard's roles.
QString pinnedPath(const QString& schema) { return quotedName(schema) + QStringLiteral(", pg_temp"); }

QString notOneStatement()
{
    return QStringLiteral("raise exception 'Only one statement may be run here: %', q using errcode = '%1';")
        .arg(states::NotOneStatement);
}

}  // namespace db::guard::functions::parts
