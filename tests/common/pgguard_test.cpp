// An administrator's stored texts on PostgreSQL, connected as the test
// cluster's superuser and as a plain role that owns the tables: a stored
// query only reads, a stored change statement (a report's statement line,
// a bed-charge statement) only changes the program's tables and makes
// tables of its own; neither reaches the server's programs or files, the
// other sessions, the guard itself, a password or the tables of users and
// rights, and each stops at its time limit.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/pgguard.h"
#include "common/db/storedsql.h"
#include "common/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Which login the stored texts run under. The suite runs each TEST_P once per value, so an
// expected result in the case tables has to hold for both logins.
enum class As { Superuser, PlainRole };

// Tables and guard are first set up over the base's connection. For PlainRole the shared db::D()
// is then pointed at that role, so tests reach the database through workstation() and not through
// R() of the base, which belongs to the setup.
class PgGuard : public tst::DbTestBase, public ::testing::WithParamInterface<As> {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, yet googletest still calls TearDown, which therefore has
        // to cope with a fixture that was never filled.
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG is not set";
        startDatabase(tst::Engine::PostgreSQL);
        {
            // The inner block closes this scope before the role is switched below. The values
            // inserted here are the ones the tests look for later: N is 1 and 2, and the stored
            // password is '$secretdigest'.
            db::OpenScope r(R());
            for (const char* sql :
                 {"create table People (Name char(20), N integer)",
                  "insert into People values ('Asha', 1), ('Ravi', 2)",
                  "create table UserMaster (Active char(1), Name char(20), Password char(20), PPassword char(20))",
                  "insert into UserMaster values ('T', 'su', '$secretdigest', '')",
                  "create table SUPwdM (Active char(1), pwd char(20), UserId char(20))",
                  "insert into SUPwdM values ('T', '$masterdigest', '$masterdigest')",
                  "create table UserMasterD (Code char(10), Name char(20), Icode integer)",
                  "create table UserMenuM (UserName char(20), Name char(40))"})
                r->execute(QString::fromLatin1(sql));
            db::guard::prepare(*r, {});
        }
        if (GetParam() == As::PlainRole) {
            plain_ = std::make_unique<tst::PlainRole>(connectionString());
            // The temporary OpenScope lives for one statement, so nothing is held open when
            // configure() changes the connection. These statements must run before that change,
            // while the connection is still the one that made the tables.
            for (const QString& statement : db::guard::setupStatements(plain_->name(), QStringLiteral("public")))
                db::OpenScope(R())->execute(statement);
            db::D().configure(plain_->connectionString());
            db::OpenScope w(db::D().R());
            // Prepared a second time, now over the role's own connection; the call above ran over
            // the one that made the tables.
            db::guard::prepare(*w, {});
        }
        // The old value is kept for TearDown, and the variable then points into the temporary
        // directory, so the two limits set below never reach the settings of the machine running
        // the tests.
        settings_ = qgetenv("CORVALENTA_SETTINGS");
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(dir_.filePath(QStringLiteral("settings.ini"))));
        // One second keeps the tests short and is also the figure that the time limit test expects
        // in the message.
        InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 1);
        InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 1);
    }
    void TearDown() override
    {
        // After a skip settings_ was never read, and putting it back would overwrite the variable
        // with an empty value.
        if (!IsSkipped()) {
            qputenv("CORVALENTA_SETTINGS", settings_);
            // Both connections are closed before plain_ is destroyed, so that no session of the
            // role outlives the object that stands for it.
            db::D().R().disconnect();
            db::D().C().disconnect();
            plain_.reset();
        }
        tst::DbTestBase::TearDown();
    }

    // The workstation's connection: the superuser's, or the plain role's.
    db::Connection& workstation() { return db::D().R(); }

    // Null when the suite runs as the superuser; the change test relies on that to choose which
    // current_user it expects.
    std::unique_ptr<tst::PlainRole> plain_;
    // Holds the settings file and the path that the "copy ... to program" case tries to write to.
    QTemporaryDir dir_;
    QByteArray settings_;
};

// Each text as a report's statement line and as a bed-charge statement
// would run it.
TEST_P(PgGuard, AStoredChangeStatementChangesOnlyTheProgramsTables)
{
    // Shared by the cases refused for their kind of statement. The other refusals carry a text of
    // their own, so a case also shows which rule stopped it and not merely that something did.
    const char* const NothingElse = "A stored statement may read, insert, update and delete rows and make and alter tables, nothing else";
    const QString written = dir_.filePath(QStringLiteral("out.txt"));
    // The order of the first five rows matters: WorkRows is made with A, gains B, and only then
    // takes the row (7, 8). The checks after the loop read that table and the N changed by the
    // first row.
    const struct {
        QString text;
        const char* refusal;  // part of the message; null: it runs
    } cases[] = {
        {QStringLiteral("update People set N = N + 10"), nullptr},
        {QStringLiteral("create table WorkRows (A integer)"), nullptr},
        {QStringLiteral("alter table WorkRows add column B integer"), nullptr},
        {QStringLiteral("insert into WorkRows values (7, 8)"), nullptr},
        {QStringLiteral("create index WorkRowsA on WorkRows (A)"), nullptr},
        {QStringLiteral("copy (select 'x') to program 'id > %1'").arg(written), NothingElse},
        {QStringLiteral("select 1 from (select pg_read_file('postgresql.conf')) f"), "permission denied"},
        {QStringLiteral("select pg_read_file('postgresql.conf')"), "permission denied"},
        {QStringLiteral("create or replace function corvalenta_guard.read(q text, p text[]) returns setof record "
                        "language sql as 'select 1'"),
         "may not run CREATE FUNCTION"},
        {QStringLiteral("alter procedure corvalenta_guard.change(text, text[]) security invoker"), "may not run ALTER PROCEDURE"},
        {QStringLiteral("drop procedure corvalenta_guard.change(text, text[])"), NothingElse},
        {QStringLiteral("create trigger PeopleLater after insert on People execute function corvalenta_guard.refuse_command()"),
         "may not run CREATE TRIGGER"},
        {QStringLiteral("create temp table People (Name char(20))"), "temporary table"},
        {QStringLiteral("grant select on People to public"), NothingElse},
        {QStringLiteral("do $$ begin execute 'grant select on People to public'; end $$"), NothingElse},
        {QStringLiteral("alter table People add column Extra integer"), "must be owner"},
        {QStringLiteral("update UserMaster set Password = 'mine'"), "permission denied"},
        {QStringLiteral("insert into UserMenuM values ('clerk', 'User Master')"), "permission denied"},
        {QStringLiteral("update People set Name = (select Password from UserMaster limit 1)"), "permission denied"},
        {QStringLiteral("set role postgres"), NothingElse},
        {QStringLiteral("select set_config('role', current_setting('is_superuser'), true)"), "security-definer"},
        {QStringLiteral("begin"), NothingElse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Opened anew for each text, outside the try block, so the same connection is still there
        // for the checks that follow a refusal.
        db::OpenScope w(workstation());
        try {
            db::executeStoredChange(*w, c.text);
            // Reached only when the text ran, so a case that names a refusal fails here.
            EXPECT_FALSE(c.refusal) << "ran";
        } catch (const db::DbError& e) {
            // A null refusal means that the text should have run. ASSERT leaves the test at this
            // point, which also keeps the next line from building a string out of null.
            ASSERT_TRUE(c.refusal) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.refusal))) << e.description().toStdString();
        }
        // The connection is the workstation's own again, and holds nothing.
        EXPECT_EQ(w->execute(QStringLiteral("select current_user, pg_is_in_recovery()")).text(0),
                  plain_ ? plain_->name() : QStringLiteral("postgres"));
        // Matters most for the "begin" case, which would leave a transaction open if it got
        // through.
        EXPECT_FALSE(w->inTransaction());
    }
    // Looks for the effect and not just the message: had the shell command run, its redirection
    // would have created this file.
    EXPECT_FALSE(QFile::exists(written));
    db::OpenScope w(workstation());
    // 1 + 10 and 2 + 10 make 23, so the first update was kept, ran once, and no later text changed
    // N.
    EXPECT_EQ(w->execute(QStringLiteral("select sum(N) from People")).number(0), 23);
    // The report's own table is read by its queries, also after a statement
    // line changed its columns (the session's prepared query no longer fits).
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select A, B from WorkRows")).number(0), 7);
    // The same select ran just before with A as an integer. Changing the type between two runs of
    // one text is what makes the earlier prepared form stale; the second run must then give
    // 'seven' and not an error.
    db::executeStoredChange(*w, QStringLiteral("alter table WorkRows alter column A type varchar(10)"));
    db::executeStoredChange(*w, QStringLiteral("update WorkRows set A = 'seven'"));
    EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select A, B from WorkRows")).text(0), QStringLiteral("seven"));
    // Nothing of the guard changed, and no temporary table hides People.
    EXPECT_EQ(db::guard::weakness(*w), QString());
    // PostgreSQL folds unquoted names to lower case, hence 'people'. A temporary table of that
    // name would be a second row in pg_class and make the count 2.
    EXPECT_EQ(w->execute(QStringLiteral("select count(*) from pg_class where relname = 'people'")).number(0), 1);
    // Read directly, not as a stored text: the workstation's own connection may see this column,
    // while the same select through executeStoredSelect is refused.
    EXPECT_EQ(w->execute(QStringLiteral("select Password from UserMaster")).text(0), QStringLiteral("$secretdigest"));
}

// Rights go by column. In UserMaster the name may be read, but "*" takes in Password and fails.
// PostgreSQL allows count(*) when at least one column is readable, so it works on UserMaster and
// fails on UserMasterD. UserId of SUPwdM is refused like pwd, since both hold the digest here.
TEST_P(PgGuard, AStoredQueryReadsNoSecret)
{
    const struct {
        const char* text;
        bool reads;
    } cases[] = {
        {"select Name from UserMaster", true},
        {"select count(*) from UserMaster", true},
        {"select Password from UserMaster", false},
        {"select * from UserMaster", false},
        {"select pwd from SUPwdM", false},
        {"select UserId from SUPwdM", false},
        {"select Active from SUPwdM", true},
        {"select count(*) from UserMasterD", false},
        {"select Name, N from People", true},
    };
    db::OpenScope w(workstation());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            db::executeStoredSelect(*w, QString::fromLatin1(c.text));
            EXPECT_TRUE(c.reads);
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.reads) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("permission denied"))) << e.description().toStdString();
        }
    }
}

// However the text is written, it stops at its limit (the settings are one
// second here), and the workstation's session goes on.
TEST_P(PgGuard, EveryStoredTextStopsAtItsLimit)
{
    // One scope serves all the cases, so each text runs on the session in which the one before it
    // was stopped.
    db::OpenScope w(workstation());
    // The second text sets statement_timeout to 0 from within itself and must still be stopped.
    // Queries and changes have separate settings, and each case names the one that its message
    // should mention.
    const struct {
        const char* text;
        bool change;
        const char* setting;
    } cases[] = {
        {"select 1 from pg_sleep(12)", false, "QueryTimeLimit"},
        {"select 1 from (select set_config('statement_timeout', '0', false)) s, pg_sleep(12)", false, "QueryTimeLimit"},
        {"select pg_sleep(12)", true, "ReportTimeLimit"},
        {"update People set N = N where pg_sleep(12) is not null", true, "ReportTimeLimit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QElapsedTimer t;
        t.start();
        try {
            if (c.change)
                db::executeStoredChange(*w, QString::fromLatin1(c.text));
            else
                db::executeStoredSelect(*w, QString::fromLatin1(c.text));
            ADD_FAILURE() << "ran to its end";
        } catch (const db::DbError& e) {
            // For the first case this gives "The query ran longer than 1 second, the limit of the
            // setting QueryTimeLimit". Only the start is compared, so the message may go on after
            // it.
            const QString expected = QStringLiteral("The %1 ran longer than 1 second, the limit of the setting %2")
                                         .arg(QString::fromLatin1(c.change ? "statement" : "query"),
                                              QString::fromLatin1(c.setting));
            EXPECT_TRUE(e.description().startsWith(expected)) << e.description().toStdString();
        }
        // In milliseconds: well above the limit of one second, to allow for a slow machine, and
        // well below the 12 seconds that the sleep would take if it ran out.
        EXPECT_LT(t.elapsed(), 8000);
        EXPECT_EQ(w->execute(QStringLiteral("select 41 + 1")).number(0), 42);
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, PgGuard, ::testing::Values(As::Superuser, As::PlainRole),
                         [](const ::testing::TestParamInfo<As>& i) {
                             // Googletest accepts only letters, digits and underscores in these
                             // names, and they must differ from one another.
                             return i.param == As::Superuser ? std::string("Superuser") : std::string("PlainRole");
                         });

}  // namespace
