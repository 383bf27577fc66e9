// What an administrator's stored texts may do on SQLite: a stored query
// reads no password and no table of users; a stored change statement (a
// report's statement list, a bed-charge statement) changes rows and makes
// tables of its own but nothing else; each stops at its time limit, at the
// user's Cancel, and while it waits for another workstation's lock; no
// single call of a function outruns the limit.
#include "storedpaths_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/interrupt.h"
#include "common/db/transaction.h"
#include "common/settings.h"
#include "guard/storedsql.h"

#include <QElapsedTimer>

#include <future>
#include <optional>
#include <thread>

namespace {

using tst::StoredPath;

using db::DbError;
using db::OpenScope;
using tst::rowsOf;
using tst::scalar;

class StoredTexts : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        tst::exec(QStringLiteral("create table Work (Name char(20), N integer)"));
        tst::exec(QStringLiteral("insert into Work values ('a', 1)"));
    }
    void TearDown() override
    {
        for (const db::TimeLimit limit : {db::TimeLimit::Lookup, db::TimeLimit::Report})
            InstallSettings::setValue(db::timeLimitKey(limit), db::timeLimitDefault(limit));
        tst::SchemaTest::TearDown();
    }

    // The message a stored change statement fails with; empty when it ran.
    static QString changeRefusal(const QString& sql)
    {
        OpenScope r(db::D().R());
        try {
            db::executeStoredChange(*r, sql);
        } catch (const DbError& e) {
            return e.description();
        }
        return {};
    }
    static QString queryRefusal(const QString& sql, const QVariantList& params = {})
    {
        OpenScope r(db::D().R());
        try {
            db::executeStoredSelect(*r, sql, params);
        } catch (const DbError& e) {
            return e.description();
        }
        return {};
    }
    // Another workstation's connection to the same database.
    std::unique_ptr<db::Connection> other()
    {
        auto c = std::make_unique<db::Connection>(QStringLiteral("other"));
        c->setDataSource(connectionString());
        return c;
    }
    QStringList schema() const { return rowsOf(QStringLiteral("select type, name from sqlite_master order by name")); }
};

TEST_F(StoredTexts, AChangeStatementChangesRowsAndItsOwnTablesAndNothingElse)
{
    const QString password = scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString();
    const QStringList before = schema();
    struct Case {
        const char* sql;
        const char* refusal;  // what the message says it may not do
    };
    const Case refused[] = {
        {"create trigger Spy after insert on RegM begin update Work set N = N + 1; end", "create a trigger"},
        {"create temp table RegM (Name char(40))", "create a temporary table, index, trigger or view"},
        {"create temporary view Names as select Name from RegM", "create a temporary table, index, trigger or view"},
        {"create view Names as select Name from RegM", "create a view"},
        {"pragma writable_schema = 1", "run PRAGMA writable_schema"},
        {"pragma journal_mode = off", "run PRAGMA journal_mode"},
        {"begin", "begin or end a transaction"},
        {"savepoint s", "begin or end a transaction"},
        {"commit", "begin or end a transaction"},
        {"update UserMaster set Password = 'x'", "update the table UserMaster"},
        {"delete from UserMenuM", "delete from the table UserMenuM"},
        {"insert into SUPwdM (Name) values ('x')", "insert into the table SUPwdM"},
        {"update Work set Name = (select Password from UserMaster where Name = 'su')", "read UserMaster.Password"},
        {"insert into Work select Name, 1 from UserMasterD", "read the table UserMasterD"},
        {"drop table Work", "drop anything"},
        {"alter table RegM add column Spy integer", "alter the table RegM (RegM is one of the program's own tables)"},
        {"alter table IPPatientD rename to Gone", "alter the table IPPatientD"},
        {"create index Slow on LedgerM (Naration)", "index the table LedgerM"},
        {"create table ItemsM (x integer)", "create the table ItemsM"},
        {"create virtual table Words using fts5(w)", "run this kind of statement"},
        {"analyze", "run this kind of statement"},
        {"insert into Work select blob_import('/etc/passwd'), 1", "call the function blob_import"},
    };
    for (const Case& c : refused) {
        const QString message = changeRefusal(QString::fromLatin1(c.sql));
        EXPECT_TRUE(message.startsWith(QStringLiteral("A stored statement may not %1").arg(QLatin1String(c.refusal))))
            << c.sql << " => " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.sql))) << message.toStdString();
    }
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(), password);
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), N from Work")), QStringList{"a|1"});
    // None of them left a transaction open: another workstation writes at once.
    auto o = other();
    OpenScope os(*o);
    EXPECT_NO_THROW(os->execute(QStringLiteral("begin immediate")));
    os->execute(QStringLiteral("rollback"));

    // What a statement list is for.
    for (const char* sql : {"update Work set N = N + 1 where Name in (select Name from UserMaster)",
                            "update Work set N = (select count(*) from UserMaster) + 1",
                            "insert into Work select trim(Name), 3 from UserMaster where Name = 'su'",
                            "delete from Work where N = 0", "create table Scratch (Name char(20))",
                            "alter table Scratch add column N integer", "create index ScratchName on Scratch (Name)",
                            "insert into Scratch select Name, N from Work", "replace into Scratch values ('b', 2)"})
        EXPECT_EQ(changeRefusal(QString::fromLatin1(sql)), QString()) << sql;
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), N from Scratch order by Name")),
              (QStringList{"a|2", "b|2", "su|3"}));
}

TEST_F(StoredTexts, AQueryReadsNoPasswordAndNoTableOfUsers)
{
    struct Case {
        const char* sql;
        const char* refusal;
    };
    const Case refused[] = {
        {"select Password from UserMaster", "read UserMaster.Password"},
        {"select * from UserMaster", "read UserMaster.Password"},
        {"select Name from UserMaster where PPassword <> ''", "read UserMaster.PPassword"},
        {"select pwd from SUPwdM", "read SUPwdM.pwd"},
        {"select count(*) from UserMasterD", "read the table UserMasterD"},
        {"select Name from UserMaster order by length(Password)", "read UserMaster.Password"},
        {"with u as (select * from UserMaster) select Name from u", "read UserMaster.Password"},
    };
    for (const Case& c : refused) {
        const QString message = queryRefusal(QString::fromLatin1(c.sql));
        EXPECT_TRUE(message.startsWith(QStringLiteral("A stored query may not %1: %2").arg(QLatin1String(c.refusal),
                                                                                             QLatin1String(c.sql))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("prohibited")) || message.contains(QLatin1String("not authorized")))
            << message.toStdString();
    }
    OpenScope r(db::D().R());
    EXPECT_EQ(db::executeStoredSelect(*r, QStringLiteral("select trim(Name) from UserMaster where Active = 'T'")).text(0),
              QStringLiteral("su"));
    EXPECT_EQ(db::executeStoredSelect(*r, QStringLiteral("select count(*) from UserMaster")).number(0), 1);
}

// The login's own statement, kept prepared by the connection for its next
// run, never serves a stored text of the same words.
TEST_F(StoredTexts, AStatementThatTheProgramKeepsPreparedNeverServesAStoredText)
{
    const QString login = QStringLiteral("select Password from UserMaster where Active = 'T' and Name = ?");
    OpenScope r(db::D().R());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(r->execute(login, {QStringLiteral("su")}).rowCount(), 1);
    EXPECT_THROW(db::executeStoredSelect(*r, login, {QStringLiteral("su")}), DbError);
    EXPECT_THROW(db::executeStoredChange(*r, QStringLiteral("update Work set Name = (%1)").arg(login),
                                         {QStringLiteral("su")}),
                 DbError);
    // Nor a stored text the program's statement of the same words.
    const QString count = QStringLiteral("select count(*) from Work where N = ?");
    EXPECT_EQ(db::executeStoredSelect(*r, count, {1}).number(0), 1);
    r->execute(QStringLiteral("insert into Work values ('b', 1)"));
    EXPECT_EQ(r->execute(count, {1}).number(0), 2);
    EXPECT_EQ(r->execute(login, {QStringLiteral("su")}).rowCount(), 1);
}

// A statement list that would run for ever stops at ReportTimeLimit, rolls
// its change back and holds no lock: another workstation saves at once.
TEST_F(StoredTexts, AChangeStatementStopsAtTheReportTimeLimit)
{
    InstallSettings::setValue(db::timeLimitKey(db::TimeLimit::Report), 1);
    const QString endless = QStringLiteral("update Work set N = (with recursive r(i) as (select 1 union all "
                                           "select i + 1 from r) select count(*) from r)");
    QElapsedTimer ran;
    ran.start();
    EXPECT_EQ(changeRefusal(endless),
              QStringLiteral("The statement ran longer than 1 second, the limit of the setting ReportTimeLimit, and "
                             "was stopped: ") + endless);
    EXPECT_LT(ran.elapsed(), 3000);
    auto o = other();
    OpenScope os(*o);
    db::SaveTransaction tx(*o, {QStringLiteral("Work")});
    os->execute(QStringLiteral("update Work set N = 5"));
    tx.commit();
    EXPECT_EQ(rowsOf(QStringLiteral("select N from Work")), QStringList{"5"});
}

// A single call of a built-in function cannot outrun the limit: the texts
// it may make are short, and printf() makes none longer.
TEST_F(StoredTexts, NoFunctionCallOutrunsTheTimeLimit)
{
    const QString tooLong[] = {
        QStringLiteral("select instr(printf('%.*c', 40000000, 'a'), printf('%.*c', 40000, 'a') || 'b'), 0 from Work limit 1"),
        QStringLiteral("select printf('%!.*c', 2000000000, 'a'), 0"),
        QStringLiteral("select format('%s %.*c', 'x', 2000000000, 'a'), 0"),
        QStringLiteral("select printf('%.2000000000c', 'a'), 0"),
        QStringLiteral("select instr(replace(hex(zeroblob(20000000)), '0', 'a'), 'b'), 0"),
        QStringLiteral("select length(group_concat(hex(zeroblob(10000)))), 0 from (select 1 union all select 2)"),
        QStringLiteral("select 'a' like replace(hex(zeroblob(1000)), '0', '%'), 0"),
    };
    // Meanwhile another workstation saves.
    auto saving = std::async(std::launch::async, [this] {
        auto o = other();
        OpenScope os(*o);
        for (int i = 0; i < 20; ++i) {
            db::SaveTransaction tx(*o, {QStringLiteral("Work")});
            os->execute(QStringLiteral("update Work set N = N + 1"));
            tx.commit();
        }
    });
    for (const QString& sql : tooLong) {
        QElapsedTimer ran;
        ran.start();
        const QString message = queryRefusal(sql);
        EXPECT_LT(ran.elapsed(), 1000) << sql.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("too big")) || message.contains(QLatin1String("too complex")) ||
                    message.contains(QLatin1String("more than the longest text here (30000 bytes)")))
            << sql.toStdString() << " => " << message.toStdString();
    }
    EXPECT_NO_THROW(saving.get());
    EXPECT_EQ(rowsOf(QStringLiteral("select N from Work")), QStringList{"21"});
    // Within the lengths, and on the connection afterwards, the same
    // functions work as ever.
    OpenScope r(db::D().R());
    const db::Recordset rs = db::executeStoredSelect(
        *r, QStringLiteral("select printf('%05d|%-3s|%.2f|%.*c', 42, 'x', 2.5, 3, 'z'), format('%s', 'f'), "
                           "instr(printf('%.*c', 20000, 'a') || 'b', 'ab')"));
    EXPECT_EQ(rs.text(0), QStringLiteral("00042|x  |2.50|zzz"));
    EXPECT_EQ(rs.text(1), QStringLiteral("f"));
    EXPECT_EQ(rs.number(2), 20000);
    EXPECT_EQ(r->execute(QStringLiteral("select length(hex(zeroblob(100000)))")).number(0), 200000);
}

// While another workstation holds the write lock, a stored statement waits
// for it only until its time limit or the user's Cancel; the program's own
// save waits as the data source's Timeout says.
TEST_F(StoredTexts, AWaitForAnotherWorkstationsLockEndsAtTheLimitAndAtCancel)
{
    auto o = other();
    OpenScope os(*o);
    std::optional<db::SaveTransaction> holding;
    holding.emplace(*o, QStringList{QStringLiteral("Work")});
    const QString change = QStringLiteral("update Work set N = 9");

    InstallSettings::setValue(db::timeLimitKey(db::TimeLimit::Report), 1);
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(changeRefusal(change).startsWith(QStringLiteral("The statement ran longer than 1 second")));
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_LT(waited.elapsed(), 2500);

    // A search blocked by a commit in progress (an exclusive lock), and a
    // statement list blocked by a save, each cancelled by the user.
    InstallSettings::setValue(db::timeLimitKey(db::TimeLimit::Report), 0);
    for (const bool exclusive : {false, true}) {
        if (exclusive) {
            holding.reset();
            os->execute(QStringLiteral("begin exclusive"));
        }
        db::Interrupt cancel;
        OpenScope r(db::D().R());
        auto running = std::async(std::launch::async, [&] {
            db::interrupt::Scope scope(&cancel);
            if (exclusive)
                db::executeStoredSelect(*r, QStringLiteral("select Name from Work"), {}, db::TimeLimit::Report);
            else
                db::executeStoredChange(*r, change);
        });
        EXPECT_EQ(running.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "it waits";
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        cancel.cancel();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(1)), std::future_status::ready) << exclusive;
        EXPECT_LT(sinceCancel.elapsed(), 1000);
        try {
            running.get();
            ADD_FAILURE() << "ran behind the lock";
        } catch (const DbError& e) {
            EXPECT_TRUE(db::interrupt::isCancelled(e)) << e.description().toStdString();
        }
    }
    os->execute(QStringLiteral("rollback"));
    EXPECT_EQ(changeRefusal(change), QString());
    EXPECT_EQ(rowsOf(QStringLiteral("select N from Work")), QStringList{"9"});
}


const char* const OneStatement = "Only one statement may be run here: ";
const char* const OnlySelect = "Only a single SELECT statement may be stored and run: ";
const char* const NothingElse = "A stored statement may read, insert, update and delete rows and make and alter tables, "
                                "nothing else: ";

// A text of two statements, however the second hides, and a command that
// acts on the session rather than on rows, is refused on every path in that
// path's words, and nothing of it runs; SQLite itself says where a
// statement ends (a trigger's body holds semicolons of its own).
TEST_F(StoredTexts, EveryPathRunsOneStatementAndNoCommandOfTheSession)
{
    const QString schemaBefore = schema().join(QLatin1Char('\n'));
    const struct {
        const char* sql;
        const char* query;   // how a query path's message begins; null: it runs
        const char* change;  // the same for a change path
    } cases[] = {
        {"select 1; delete from Work", OneStatement, OneStatement},
        {"update Work set N = 2; delete from Work", OneStatement, OneStatement},
        {"select 1 /* /* */ ; delete from Work; /* */ */", OneStatement, OneStatement},
        {"select 1 as [a;b]; delete from Work", OneStatement, OneStatement},
        {"select 1;;", OneStatement, OneStatement},
        {"select N from Work;", nullptr, nullptr},
        {"create trigger Spy after insert on Work begin delete from Work; end",
         "A stored query may not change anything", "A stored statement may not create a trigger"},
        {"prepare p as delete from Work", OnlySelect, NothingElse},
        {"execute p", OnlySelect, NothingElse},
        {"deallocate all", OnlySelect, NothingElse},
        {"do $$ begin null end $$", OnlySelect, NothingElse},
        {"/* first */ set search_path = x", OnlySelect, NothingElse},
        {"reset all", OnlySelect, NothingElse},
        {"discard all", OnlySelect, NothingElse},
        {"listen work", OnlySelect, NothingElse},
        {"notify work", OnlySelect, NothingElse},
        {"copy Work from '/etc/passwd'", OnlySelect, NothingElse},
        {"call p()", OnlySelect, NothingElse},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::StatementLine, StoredPath::BedStatement}) {
            const bool query = tst::isQueryPath(path);
            const char* expected = query ? c.query : c.change;
            // A fee query or a lookup is a single SELECT, and says so.
            if (path == StoredPath::Lookup && expected)
                expected = OnlySelect;
            const QString message = tst::runStored(db::D().R(), path, sql);
            SCOPED_TRACE(std::string(c.sql) + " on path " + std::to_string(int(path)));
            if (!expected)
                EXPECT_EQ(message.toStdString(), "");
            else if (expected == OneStatement || expected == OnlySelect || expected == NothingElse)
                EXPECT_EQ(message.toStdString(), (QString::fromLatin1(expected) + sql).toStdString());
            else
                EXPECT_TRUE(message.startsWith(QString::fromLatin1(expected))) << message.toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), N from Work")), QStringList{"a|1"});
        }
    }
    // SQLite's own reading holds without the program's look at the text.
    for (const char* sql : {"select 1; delete from Work", "select 1 as [a;b]; delete from Work"}) {
        OpenScope r(db::D().R());
        try {
            db::runReadOnly(*r, QString::fromLatin1(sql));
            ADD_FAILURE() << "ran: " << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.description().toStdString(), std::string(OneStatement) + sql);
        }
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), N from Work")), QStringList{"a|1"});
    EXPECT_EQ(schema().join(QLatin1Char('\n')), schemaBefore);
    // Nothing left a transaction open: another workstation writes at once.
    auto o = other();
    OpenScope os(*o);
    EXPECT_NO_THROW(os->execute(QStringLiteral("begin immediate")));
    os->execute(QStringLiteral("rollback"));
}

// No stored statement makes a table under the name of one of the program's
// tables, whether or not the database holds it (an older database may not
// yet): not anew, not from a query, not by renaming a table of its own.
TEST_F(StoredTexts, NoStoredStatementMakesATableUnderAProgramTablesName)
{
    tst::exec(QStringLiteral("drop table VisitM"));
    tst::exec(QStringLiteral("create table Mine (a integer)"));
    const struct {
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"create table VisitM (a integer)", "A stored statement may not create the table VisitM (VisitM is one of the program's own tables)"},
        {"create table visitm as select 1 as a", "A stored statement may not create the table visitm"},
        {"alter table Mine rename to VisitM", "A stored statement may not make a table named VisitM (VisitM is one of the program's own tables)"},
        {"alter table Mine rename to \"visitM\"", "A stored statement may not make a table named visitM"},
        {"alter table Mine rename to [VISITM]", "A stored statement may not make a table named VISITM"},
        {"alter table Mine rename to Yours", nullptr},
        {"alter table Yours rename to Mine", nullptr},
    };
    for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
        for (const auto& c : cases) {
            const QString message = tst::runStored(db::D().R(), path, QString::fromLatin1(c.sql));
            SCOPED_TRACE(c.sql);
            if (c.refusal)
                EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.refusal))) << message.toStdString();
            else
                EXPECT_EQ(message.toStdString(), "");
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where lower(name) = 'visitm'")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where name = 'Mine'")).toInt(), 1);
    }
    // The connection holds no savepoint or transaction afterwards.
    auto o = other();
    OpenScope os(*o);
    EXPECT_NO_THROW(os->execute(QStringLiteral("begin immediate")));
    os->execute(QStringLiteral("rollback"));
}

// The wait for a lock is the data source's: its Timeout in milliseconds,
// from the connection string or the named data source, or the SQLite
// driver's own default.
TEST(SqliteLockWait, IsTheDataSourcesTimeout)
{
    QTemporaryDir dir;
    qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
    tst::writeDataSource(dir.filePath(QStringLiteral("odbc.ini")), QStringLiteral("Ward"),
                         QStringLiteral("Driver=SQLite3;Database=/srv/h.db;Timeout=2500;"));
    const std::pair<const char*, long> cases[] = {
        {"Driver=SQLite3;Database=/srv/h.db;Timeout=30000;", 30000},
        {"Driver=SQLite3;Database=/srv/h.db;timeout = 0;", 0},
        {"Driver=SQLite3;Database=/srv/h.db;", db::SqliteDriverLockWait},
        {"DSN=Ward;", 2500},
        {"DSN=Ward;Timeout=700;", 700},
    };
    for (const auto& [cs, ms] : cases)
        EXPECT_EQ(db::sqliteLockWait(QString::fromLatin1(cs)).count(), ms) << cs;
    qunsetenv("ODBCINI");
}

}  // namespace
