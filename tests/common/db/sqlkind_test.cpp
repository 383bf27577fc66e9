// Which kind of statement a text is, read once for every caller: the stored
// texts' check, the standby's refusal of writes, whether a statement lost
// with its connection may be sent again, the schema's changes and the
// binding of typed values all ask sql::kindOf. Every word that starts a
// statement on either engine, behind comments, parentheses, quotes and
// ODBC escapes as each engine reads them.
#include "common/db/sqltext.h"

#include <gtest/gtest.h>

namespace {

using db::Engine;
using db::sql::Kind;

struct Read {
    Kind kind;
    bool writes;
};

const char* name(Kind kind)
{
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::Query:
        return "query";
    case Kind::RowChange:
        return "change of rows";
    case Kind::SchemaChange:
        return "change of the schema";
    case Kind::Session:
        return "command of the session";
    case Kind::Utility:
        return "command of the engine";
    case Kind::Several:
        return "several statements";
    }
    return "?";
}

std::string said(Read r) { return std::string(name(r.kind)) + (r.writes ? ", writes" : ", reads"); }

// What each engine reads a text as.
constexpr Read Nothing{Kind::None, false};  // no statement, or none the engine takes: it refuses it
constexpr Read Escape{Kind::None, true};    // an ODBC escape, which the driver turns into a statement
constexpr Read Query{Kind::Query, false};
constexpr Read Rows{Kind::RowChange, true};
constexpr Read Schema{Kind::SchemaChange, true};
constexpr Read SessionReads{Kind::Session, false};
constexpr Read SessionWrites{Kind::Session, true};
constexpr Read EngineReads{Kind::Utility, false};
constexpr Read EngineWrites{Kind::Utility, true};
constexpr Read Several{Kind::Several, true};

TEST(StatementKind, EveryVerbOfEitherEngineBehindCommentsQuotesAndEscapes)
{
    const struct {
        const char* sql;
        Read sqlite;
        Read postgres;
    } cases[] = {
        // Queries.
        {"select 1", Query, Query},
        {"  SELECT RegFee, ConsFee from DoctorTypeM where Name = 'A;B' ;  ", Query, Query},
        {"/* fee */ (select 1)", Query, Query},
        {"-- note\n((select 1) union (select 2))", Query, Query},
        {"select {fn ucase(Name)} from RegM", Query, Query},
        {"values (1, 'a')", Query, Query},
        {"( values (1))", Query, Query},
        {"table RegM", Nothing, Query},
        {"with x as (select 1) select * from x", Query, Query},
        {"WITH RECURSIVE n(i) as (select 1 union all select i + 1 from n where i < 5) select i from n", Query, Query},
        {"with x as materialized (select 1), y as not materialized (select 2) values (3)", Query, Query},
        {"with \"delete\" as (select 1) select * from \"delete\"", Query, Query},
        {"with update as (select 'insert') select * from update", Query, Query},
        {"(with x as (select 1) select * from x)", Query, Query},
        {"with x as (select 1) (select * from x)", Query, Query},
        {"with x as (select 1)", Nothing, Nothing},
        // Changes of rows, a WITH that leads to one or holds one among them.
        {"insert into RegM values (?)", Rows, Rows},
        {"insert or replace into RegM values (?)", Rows, Rows},
        {"  Update RegM set Active = 'F'", Rows, Rows},
        {"-- a note\ndelete from RegD", Rows, Rows},
        {"merge into T using S on T.a = S.a when matched then update set b = S.b", Nothing, Rows},
        {"replace into T values (1)", Rows, Nothing},
        {"with x as (select 1) insert into T select * from x", Rows, Rows},
        {"with x as (select 1) delete from T where a in (select * from x)", Rows, Rows},
        {"with d as (delete from RegM returning *) select * from d", Rows, Rows},
        {"with x as (select 1), u as ((update RegM set Name = 'a' returning 1)) select * from x", Rows, Rows},
        {"with x as not materialized (merge into T using S on true when matched then delete) select 1", Query, Rows},
        // Changes of the schema.
        {"create table x (a integer)", Schema, Schema},
        {"CREATE TRIGGER Spy after insert on RegM begin delete from RegD; end", Schema, Several},
        {"alter table x add column b integer", Schema, Schema},
        {"/* old */ drop table x", Schema, Schema},
        {"import foreign schema s from server f into public", Nothing, Schema},
        // Commands of the session: read alike on both engines.
        {"prepare p as select 1", SessionReads, SessionReads},
        {"EXECUTE p", SessionWrites, SessionWrites},
        {"deallocate all", SessionReads, SessionReads},
        {"do $$ begin end $$", SessionWrites, SessionWrites},
        {"call p()", SessionWrites, SessionWrites},
        {"set DateStyle = 'SQL'", SessionReads, SessionReads},
        {"/* note */ SET TRANSACTION READ ONLY", SessionReads, SessionReads},
        {"reset all", SessionReads, SessionReads},
        {"discard all", SessionReads, SessionReads},
        {"show transaction_read_only", SessionReads, SessionReads},
        {"listen ward", SessionReads, SessionReads},
        {"unlisten *", SessionReads, SessionReads},
        {"notify ward", SessionWrites, SessionWrites},
        {"copy x to stdout", SessionWrites, SessionWrites},
        {"load 'auto_explain'", SessionReads, SessionReads},
        {"declare c cursor for select 1", SessionReads, SessionReads},
        {"fetch 10 from c", SessionReads, SessionReads},
        {"move next in c", SessionReads, SessionReads},
        {"close c", SessionReads, SessionReads},
        // The engine's own commands: transactions.
        {"begin", EngineReads, EngineReads},
        {"BEGIN IMMEDIATE", EngineReads, EngineReads},
        {"start transaction", Nothing, EngineReads},
        {"commit", EngineReads, EngineReads},
        {"end", EngineReads, EngineReads},
        {"rollback to s", EngineReads, EngineReads},
        {"abort", Nothing, EngineReads},
        {"savepoint s", EngineReads, EngineReads},
        {"release s", EngineReads, EngineReads},
        // EXPLAIN: SQLite never runs what it explains; PostgreSQL does when it analyzes.
        {"explain select 1", EngineReads, EngineReads},
        {"explain query plan select 1", EngineReads, EngineReads},
        {"explain analyze select 1", EngineReads, EngineReads},
        {"explain analyze delete from x", EngineReads, EngineWrites},
        {"EXPLAIN (ANALYZE, BUFFERS) update x set a = 1", EngineReads, EngineWrites},
        {"explain (costs off) delete from x", EngineReads, EngineReads},
        {"explain analyse verbose with d as (delete from x returning 1) select * from d", EngineReads, EngineWrites},
        // Upkeep, rights and the rest.
        {"analyze", EngineWrites, EngineWrites},
        {"analyse", Nothing, EngineWrites},
        {"vacuum", EngineWrites, EngineWrites},
        {"vacuum into '/tmp/copy'", EngineWrites, EngineWrites},
        {"reindex RegM", EngineWrites, EngineWrites},
        {"/* note */ LOCK TABLE LedgerM IN EXCLUSIVE MODE", Nothing, EngineWrites},
        {"checkpoint", Nothing, EngineReads},
        {"cluster x", Nothing, EngineWrites},
        {"refresh materialized view v", Nothing, EngineWrites},
        {"grant select on x to y", Nothing, EngineWrites},
        {"revoke select on x from y", Nothing, EngineWrites},
        {"comment on table x is 'y'", Nothing, EngineWrites},
        {"truncate x", Nothing, EngineWrites},
        {"security label on table x is 'y'", Nothing, EngineWrites},
        {"reassign owned by a to b", Nothing, EngineWrites},
        {"pragma query_only = on", EngineWrites, Nothing},
        {"attach '/tmp/other' as x", EngineWrites, Nothing},
        {"detach x", EngineWrites, Nothing},
        // One statement or several, as each engine reads quotes and comments.
        {"select 1; delete from RegM", Several, Several},
        {"select 1;", Query, Query},
        {"select 1; -- done", Query, Query},
        {"select 1;;", Several, Several},
        {"select 'a;b', \"c;d\", 'it''s; here' /* ; */ from x", Query, Query},
        {"select E'\\';' from x", Several, Query},
        {"select [a;b] from x", Query, Several},
        {"select `a;b` from x", Query, Several},
        {"select $q$;$q$", Several, Query},
        {"select 1 /* /* */ ; delete from RegM; /* */ */", Several, Query},
        {"select 1 -- note\r; delete from RegM", Query, Several},
        {"/* /* */ create */ do $$ begin end $$", Schema, SessionWrites},
        // No statement at all, or none that either engine takes.
        {"", Nothing, Nothing},
        {"   ", Nothing, Nothing},
        {"-- only a note", Nothing, Nothing},
        {"/* a */ /* b */", Nothing, Nothing},
        {"'select' from x", Nothing, Nothing},
        {"\"RegM\".Name", Nothing, Nothing},
        {"selector from x", Nothing, Nothing},
        {"updated", Nothing, Nothing},
        {"settle from x", Nothing, Nothing},
        {"executed", Nothing, Nothing},
        {"{call p(?)}", Escape, Escape},
        {"/* fee */ ({?= call f()})", Escape, Escape},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const Read expected = engine == Engine::SQLite ? c.sqlite : c.postgres;
            const db::sql::Statement s = db::sql::kindOf(sql, engine);
            EXPECT_EQ(said({s.kind, s.writes}), said(expected))
                << c.sql << (engine == Engine::SQLite ? " on SQLite" : " on PostgreSQL");
            // The verb is the first word, whatever the kind.
            EXPECT_EQ(s.verb, db::sql::firstWord(sql, engine)) << c.sql;
        }
    }
}

}  // namespace
