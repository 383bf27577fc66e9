// Which tables a change of the schema changed, as its words say, so that
// what was learnt of the texts over them goes and nothing learnt of others:
// the table made, altered, renamed (under both names) or dropped, however
// it is named (quoted, in another letter case, with its schema), and every
// table where the words do not say which.
#include "common/db/schemachanges.h"

#include <gtest/gtest.h>

namespace {

using db::Engine;

TEST(SchemaChanges, ATextIsTouchedByTheChangesOfTheTablesItNames)
{
    const QSet<QString> people = db::odbc::namesIn(QStringLiteral("select Name from People where N = ?"),
                                                   Engine::PostgreSQL);
    const QSet<QString> quoted =
        db::odbc::namesIn(QStringLiteral("select * from \"Work Table\" w -- People\nwhere w.a = 'People'"),
                          Engine::PostgreSQL);
    const struct {
        const char* statement;
        bool people;  // a text over People is touched
        bool quoted;  // a text over "Work Table" is touched
        bool all;
    } cases[] = {
        {"create table Other (a integer)", false, false, false},
        {"CREATE TABLE IF NOT EXISTS people (a integer)", true, false, false},
        {"create temporary table x as select * from People", false, false, false},
        {"alter table Other add column b integer", false, false, false},
        {"alter table if exists only public.PEOPLE alter column N type text", true, false, false},
        {"alter table Other rename to People", true, false, false},
        {"alter table \"Work Table\" add column c integer", false, true, false},
        {"drop table if exists Other, \"Work Table\" cascade", false, true, false},
        {"drop index PeopleN", false, false, false},
        {"create unique index if not exists PeopleN on only People (N)", true, false, false},
        {"create view Seen as select * from People", false, false, false},
        {"create table Other (a integer); alter table People add column c integer", true, false, false},
        {"create function f() returns integer as 'select 1' language sql", true, true, true},
        {"alter type t add value 'x'", true, true, true},
        {"drop schema s cascade", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        int since = db::odbc::schemaGeneration();
        db::odbc::noteSchemaChange(QString::fromLatin1(c.statement), Engine::PostgreSQL);
        const db::odbc::SchemaChanges changes = db::odbc::schemaChangesSince(since);
        EXPECT_EQ(changes.all, c.all);
        EXPECT_EQ(changes.touch(people), c.people);
        EXPECT_EQ(changes.touch(quoted), c.quoted);
        EXPECT_EQ(since, db::odbc::schemaGeneration());
        EXPECT_TRUE(db::odbc::schemaChangesSince(since).none());
    }
}

// A reader further behind than the changes kept lets everything go.
TEST(SchemaChanges, AReaderFarBehindLetsEverythingGo)
{
    int since = db::odbc::schemaGeneration();
    for (int i = 0; i < 300; ++i)
        db::odbc::noteSchemaChange(QStringLiteral("create table Other%1 (a integer)").arg(i), Engine::SQLite);
    EXPECT_TRUE(db::odbc::schemaChangesSince(since).all);
}

}  // namespace
