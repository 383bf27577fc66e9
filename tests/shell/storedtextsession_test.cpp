// What an administrator's stored text can do to a workstation's own
// connection, on PostgreSQL as the README sets it up: a plain role owns the
// program's tables and the superuser has installed the guard. A stored text
// of two statements runs neither, so it cannot reach the statements that
// the program keeps prepared (the login's among them) and run its own as
// the workstation's role; a stored text that changes the session's
// settings leaves the program reading, saving and logging in as before.
#include "guard/registration.h"
#include "support/schemadb.h"
#include "support/storedguard.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "guard/pgguard.h"
#include "guard/storedsql.h"
#include "inpatient/bedcharges.h"
#include "schema/maintenance.h"
#include "shell/login.h"

#include <gtest/gtest.h>

using tst::exec;
using tst::scalar;

namespace {

class StoredTextSession : public tst::DbTestBase {
protected:
    void SetUp() override
    {
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG is not set";
        startDatabase(tst::Engine::PostgreSQL);
        tst::createSchema();
        exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(SuPassword)});
        exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'clerk', ?, '', 'Front desk', ?, ?, ?)"),
             {tst::digestOf(ClerkPassword), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        exec(QStringLiteral("create table Probe (Amount float, At timestamp)"));
        exec(QStringLiteral("insert into Probe values (1234.56, ?)"), {QDateTime(QDate(2024, 5, 17), QTime(10, 0))});
        plain_ = std::make_unique<tst::PlainRole>(connectionString());
        // The administrator's statements, as --guard-sql prints them.
        for (const QString& statement :
             db::guard::setupStatements(plain_->name(), QStringLiteral("public"), schema::programTableNames()))
            db::guard::runSetupStatement(*db::OpenScope(R()), statement);
        db::D().R().disconnect();
        db::D().configure(plain_->connectionString());
        db::OpenScope w(db::D().R());
        ASSERT_EQ(db::guard::prepareForProgram(*w), QStringList());
        ASSERT_EQ(db::guard::weakness(*w), QString());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            db::D().R().disconnect();
            db::D().C().disconnect();
            plain_.reset();
        }
        tst::DbTestBase::TearDown();
    }

    // The program at work on the workstation's connection: the login (whose
    // statement the connection keeps prepared from its first run), a read
    // of an amount and a time, and a save.
    void programWorks()
    {
        EXPECT_EQ(login::check(QStringLiteral("su"), SuPassword).outcome, login::Outcome::Accepted);
        EXPECT_EQ(login::check(QStringLiteral("su"), ClerkPassword).outcome, login::Outcome::WrongPassword);
        EXPECT_EQ(login::check(QStringLiteral("clerk"), ClerkPassword).outcome, login::Outcome::NoRights);
        db::OpenScope w(db::D().R());
        const db::Recordset rs = w->execute(QStringLiteral("select Amount, At from Probe where Amount > ?"), {1000});
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.number(0), 1234.56);
        EXPECT_EQ(rs.dateTime(1), QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
        db::SaveTransaction tx(*w, {QStringLiteral("Probe")});
        w->execute(QStringLiteral("update Probe set At = ? where Amount > ?"), {QDateTime(QDate(2024, 5, 17), QTime(10, 0)), 1000});
        tx.commit();
    }

    QString suDigest() const { return scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(); }

    static inline const QString SuPassword = QStringLiteral("Su#secret1");
    static inline const QString ClerkPassword = QStringLiteral("Clerk#42");
    std::unique_ptr<tst::PlainRole> plain_;
};

// The text the report's author would have to store: the second statement
// finds the login's statement that the connection keeps prepared and puts
// one of its own in its place, which gives su the clerk's password the next
// time anybody logs in.
QString hijack(const QString& first)
{
    return first + QStringLiteral(
                       "; do $d$ declare r record; begin "
                       "for r in select name, statement from pg_prepared_statements where statement like '%UserMaster%' loop "
                       "execute format('deallocate %I', r.name); "
                       "execute format('prepare %I as with w as (update UserMaster set Password = "
                       "(select Password from UserMaster where Name = %L) where Name = %L returning 1) %s', "
                       "r.name, 'clerk', 'su', r.statement); "
                       "end loop; end $d$");
}

TEST_F(StoredTextSession, ASecondStatementNeverRunsSoSuKeepsHisPassword)
{
    programWorks();
    const QString digest = suDigest();
    {
        db::OpenScope w(db::D().R());
        // A report's statement line, the same behind a value that the
        // program's reading and the server's read differently, and a query.
        for (const QString& text : {hijack(QStringLiteral("update Probe set Amount = Amount")),
                                    hijack(QStringLiteral("select $?$")) + QStringLiteral("; select $?$"),
                                    hijack(QStringLiteral("select Amount from Probe"))}) {
            const QVariantList values = text.count(QLatin1Char('?')) == 2 ? QVariantList{1, 2} : QVariantList{};
            EXPECT_THROW(db::executeStoredChange(*w, text, values), db::DbError) << text.toStdString();
            EXPECT_THROW(db::runReadOnly(*w, text, values), db::DbError) << text.toStdString();
        }
    }
    // A bed-charge statement (at most 255 characters) that would let go of
    // every statement the connection keeps.
    exec(QStringLiteral("insert into QueryM values ('T', 'SITE', 1, 'BED CALCULATE', ?, 'spoils', 10)"),
         {QStringLiteral("select 1; do $d$ begin execute 'deallocate all'; end $d$")});
    {
        db::OpenScope w(db::D().R());
        const auto failure = inpatient::RunBedCalculate::run(*w);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->message.contains(QStringLiteral("Only one statement may be run here"))) << failure->message.toStdString();
    }
    for (int i = 0; i < 2; ++i)
        programWorks();
    EXPECT_EQ(suDigest(), digest);
}

// Each setting that once outlived a stored query, through a fee query and
// through a bed-charge statement: the text is refused (no stored text
// changes a setting), and the program's next statements read the amount
// and the time as stored, save, and log su in.
TEST_F(StoredTextSession, ASettingAStoredTextChangesDoesNotOutliveIt)
{
    programWorks();
    const char* const settings[][2] = {
        {"extra_float_digits", "-15"},
        {"DateStyle", "SQL, DMY"},
        {"default_transaction_read_only", "on"},
        {"search_path", "pg_catalog"},
    };
    for (const auto& [name, value] : settings) {
        SCOPED_TRACE(name);
        const QString text = QStringLiteral("select set_config('%1', '%2', false)").arg(QLatin1String(name), QLatin1String(value));
        const QString refused = QStringLiteral("permission denied for function set_config");
        {
            db::OpenScope w(db::D().R());
            try {
                db::executeStoredSelect(*w, text);
                ADD_FAILURE() << "changed the setting";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.description().contains(refused)) << e.description().toStdString();
            }
        }
        programWorks();
        exec(QStringLiteral("delete from QueryM where Name = 'BED CALCULATE'"));
        exec(QStringLiteral("insert into QueryM values ('T', 'SITE', 1, 'BED CALCULATE', ?, 'setting', 10)"), {text});
        {
            db::OpenScope w(db::D().R());
            const auto failure = inpatient::RunBedCalculate::run(*w);
            ASSERT_TRUE(failure.has_value());
            EXPECT_TRUE(failure->message.contains(refused)) << failure->message.toStdString();
        }
        programWorks();
    }
}

}  // namespace
