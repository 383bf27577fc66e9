// What SQLite runs of an administrator's stored text is exactly what it
// read and judged: the SQLite ODBC driver, which rewrites ODBC escapes
// ({d ...}, {fn ...}) before it runs a text and runs every statement of a
// text that does not begin with a query, never runs another text; a text
// SQLite cannot read is refused before any of it runs; and no stored
// statement puts an index, view or trigger under a program table's name.
#include "storedpaths_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/sqltext.h"
#include "guard/sqliteguard.h"

#include <sqlite3.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace {

using tst::rowsOf;
using tst::StoredPath;

// The statements SQLite runs on the connection while a stored text runs
// (the program's own around it left out), as SQLite was given them.
class Trace {
public:
    explicit Trace(db::Connection& c)
    {
        db::OpenScope open(c);
        db_ = static_cast<sqlite3*>(c.sqliteConnection());
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Trace::note, this);
    }
    ~Trace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    // One line for each statement run since the last look.
    std::string take() { return std::exchange(ran_, {}).join(QLatin1Char('\n')).toStdString(); }

private:
    static int note(unsigned, void* self, void*, void* sql)
    {
        if (db::sqliteguard::storedTextRunning())
            static_cast<Trace*>(self)->ran_ << QString::fromUtf8(static_cast<const char*>(sql));
        return 0;
    }
    sqlite3* db_ = nullptr;
    QStringList ran_;
};

class StoredReading : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        // A database of an earlier version, which does not hold these of the
        // program's tables yet: the next Update makes them.
        for (const char* t : {"LabServD1", "LabReportD", "LabM1"})
            tst::exec(QStringLiteral("drop table %1").arg(QLatin1String(t)));
        tst::exec(QStringLiteral("create table Work (Name char(20), N integer)"));
        tst::exec(QStringLiteral("insert into Work values ('a', 1)"));
        tst::exec(QStringLiteral("create table Mine3 (a integer)"));
    }
    // The test's own tables, and what a stored text could plant: any table
    // named H..., and the program's tables that the database does not hold.
    static std::string ownObjects()
    {
        return lines(QStringLiteral("select type, name from sqlite_master where name in ('Work', 'Mine3') or "
                                     "name like 'H%' or lower(name) in ('labservd1', 'labreportd', 'labm1') "
                                     "order by name"));
    }
    static std::string lines(const QString& sql) { return rowsOf(sql).join(QLatin1Char('\n')).toStdString(); }
};

const char* const Escape = "may not hold the character { outside a quoted text, a name or a comment (the SQLite ODBC "
                           "driver takes it for the start of an escape such as {d ...} or {fn ...} and would run another "
                           "text than the one checked): ";

// Each text, on each path that takes it: either refused, with nothing of it
// run, or run as exactly the one statement SQLite read. The driver would
// have run the texts with braces otherwise: the three statements
// (the next Update would have taken the planted LabServD1 as its own), a
// variant whose first statements stayed done though its last one failed,
// and literals that SQLite read whole but the driver cut. The driver reads
// quotes only: a comment or a name in brackets that holds a quote, a "?" or
// a "{" reaches it as blanks or as the name in double quotes, so that a
// "{" inside a literal stays there, and only one where code stands is
// refused.
TEST_F(StoredReading, TheDriverRunsExactlyTheTextSqliteRead)
{
    const std::string objects = ownObjects();
    Trace trace(db::D().R());
    const struct {
        const char* sql;
        bool query;
        bool refused;
        const char* work;  // the row of Work after it ran
        const char* made;  // the table of its own it made
    } cases[] = {
        {"create table H3 (x {d [ 'a'); alter table Mine3 rename to LabServD1; select ('b' ]})", false, true, "a|1", ""},
        // SQLite reads one statement, a table with a column of a strange
        // type: the rest is a literal, and no rename runs.
        {"create table H11 (x /* ' */ '{fn' '}); alter table Mine3 rename to LabReportD; create table H12 (y ''')",
         false, false, "a|1", "H11"},
        {"update Work set Name = /* ' */ '{fn x}'", false, false, "{fn x}|1", ""},
        {"select {d '2024-01-31'}", true, true, "a|1", ""},
        {"select /* ' */ '{fn x}' as Name", true, false, "a|1", ""},
        {"select N from Work where Name = '}' -- it's \"quoted\" [x] ; ?", true, false, "a|1", ""},
        {"update Work set N = N where Name <> 'it''s [x] \"y\" }' /* ' ; */", false, false, "a|1", ""},
        {"update Work set N = 2 where Name <> '?' and N = (select [it's?] from (select 1 as [it's?]))", false, false,
         "a|2", ""},
        {"select 1 as [it's], '{d ''2020-01-01''}' as Name -- {fn x}", true, false, "a|1", ""},
        {"select `a?b` from (select N as [a?b] from Work)", true, false, "a|1", ""},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        const std::vector<StoredPath> paths =
            c.query ? std::vector{StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::Unchecked}
                    : std::vector{StoredPath::StatementLine, StoredPath::BedStatement};
        for (const StoredPath path : paths) {
            SCOPED_TRACE(std::string(c.sql) + " on path " + std::to_string(int(path)));
            const QString message = tst::runStored(db::D().R(), path, sql);
            const std::string ran = trace.take();
            if (c.refused) {
                EXPECT_EQ(message.toStdString(),
                          (QStringLiteral("A stored %1 ").arg(c.query ? QStringLiteral("query") : QStringLiteral("statement")) +
                           QLatin1String(Escape) + sql)
                              .toStdString());
                EXPECT_EQ(ran, "");
                // The screen that stores a fee query refuses it as well.
                EXPECT_FALSE(db::sql::isSingleQuery(sql, db::Engine::SQLite));
            } else {
                EXPECT_EQ(message.toStdString(), "");
                EXPECT_EQ(ran, db::sql::forDriver(sql, db::Engine::SQLite).toStdString());
            }
            EXPECT_EQ(lines(QStringLiteral("select trim(Name), N from Work")), c.work);
            EXPECT_EQ(lines(QStringLiteral("select name from sqlite_master where name like 'H1%'")), c.made);
            tst::exec(QStringLiteral("update Work set Name = 'a', N = 1"));
            tst::exec(QStringLiteral("drop table if exists H11"));
            EXPECT_EQ(ownObjects(), objects);
        }
    }
}

// A literal that holds what the driver would take for an escape comes back
// as it was written, whatever stands before it; where code stands, such an
// escape is refused.
TEST_F(StoredReading, ALiteralHoldingAnEscapeComesBackUnchanged)
{
    db::OpenScope r(db::D().R());
    for (const char* sql : {"select '{d ''2020-01-01''}' as Name", "select /* it's */ '{d ''2020-01-01''}' as Name",
                            "select 1 as [it's], '{d ''2020-01-01''}' as Name"}) {
        SCOPED_TRACE(sql);
        const db::Recordset rs = db::executeStoredSelect(*r, QString::fromLatin1(sql));
        ASSERT_EQ(rs.fieldCount(), sql[7] == '1' ? 2 : 1);
        EXPECT_EQ(rs.value(rs.fieldCount() - 1).toString(), QStringLiteral("{d '2020-01-01'}"));
    }
    EXPECT_THROW(db::executeStoredSelect(*r, QStringLiteral("select {d '2020-01-01'} as Name")), db::DbError);
}

// A text that SQLite cannot read as it is written is refused before any of
// it runs, in words that say so and with SQLite's own reason; a text that
// the rules refuse says what they refused, as when it runs.
TEST_F(StoredReading, ATextSqliteCannotReadIsRefusedBeforeAnyOfItRuns)
{
    Trace trace(db::D().R());
    const struct {
        StoredPath path;
        const char* sql;
        const char* message;
    } cases[] = {
        {StoredPath::ReportQuery, "select N from Work where",
         "SQLite cannot read the stored query as it is written (incomplete input), so none of it was run: "},
        {StoredPath::Lookup, "select N from Nowhere",
         "SQLite cannot read the stored query as it is written (no such table: Nowhere), so none of it was run: "},
        {StoredPath::StatementLine, "update Work set N = 2 where Missing = 1",
         "SQLite cannot read the stored statement as it is written (no such column: Missing), so none of it was "
         "run: "},
        {StoredPath::BedStatement, "creat table H1 (x)",
         "SQLite cannot read the stored statement as it is written (near \"creat\": syntax error), so none of it "
         "was run: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(tst::runStored(db::D().R(), c.path, QString::fromLatin1(c.sql)).toStdString(),
                  std::string(c.message) + c.sql);
        EXPECT_EQ(trace.take(), "");
    }
    EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::StatementLine, QStringLiteral("update UserMaster set Name = 'x'")),
              QStringLiteral("A stored statement may not update the table UserMaster: update UserMaster set Name = "
                             "'x'\n(not authorized)"));
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(lines(QStringLiteral("select trim(Name), N from Work")), "a|1");
}

// Tables, indexes, views and triggers share one set of names in SQLite: an
// index under a program table's name kept the next Update from making the
// table. No stored statement makes one under such a name, of any kind,
// whether or not the database holds the table yet.
TEST_F(StoredReading, NoStoredStatementPutsAnyObjectUnderAProgramTablesName)
{
    const struct {
        const char* sql;
        const char* refusal;  // how the message begins; null: it runs
    } cases[] = {
        {"create index LabM1 on Mine3 (a)",
         "A stored statement may not create the index LabM1 (LabM1 is one of the program's own tables): "},
        {"create unique index if not exists \"labm1\" on Mine3 (a)",
         "A stored statement may not create the index labm1 (labm1 is one of the program's own tables): "},
        {"create index main.[LABM1] on Mine3 (a)", "A stored statement may not create the index LABM1"},
        {"create view LabM1 as select 1", "A stored statement may not create a view"},
        {"create trigger LabM1 after insert on Mine3 begin select 1; end", "A stored statement may not create a trigger"},
        {"create table LabM1 (a integer)", "A stored statement may not create the table LabM1"},
        {"alter table Mine3 rename to labM1", "A stored statement may not make a table named labM1"},
        {"create index Mine3A on Mine3 (a)", nullptr},
    };
    for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + " on path " + std::to_string(int(path)));
            const QString message = tst::runStored(db::D().R(), path, QString::fromLatin1(c.sql));
            if (c.refusal)
                EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.refusal))) << message.toStdString();
            else
                EXPECT_EQ(message.toStdString(), "");
        }
        EXPECT_EQ(lines(QStringLiteral("select type, name from sqlite_master where lower(name) in ('labm1', "
                                       "'mine3a', 'mine3') order by type, name")),
                  "index|Mine3A\ntable|Mine3");
        tst::exec(QStringLiteral("drop index Mine3A"));
    }
    // So the program still makes its table.
    EXPECT_NO_THROW(tst::exec(QStringLiteral("create table LabM1 (Active char(1))")));
}

}  // namespace
