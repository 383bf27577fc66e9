// The site's bed-charge statements: which rows run, in which order, and what
// a failing statement leaves behind.
#include "iptransfer_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "guard/storedsql.h"
#include "inpatient/bedcharges.h"

#include <QFile>
#include <QTemporaryDir>

using tst::scalar;

namespace {

// Runs the stored list against the transfer tests' standard site. The tests use NoofDays of the
// row with ICode 1 as a trace: it starts at 0, and what it holds afterwards tells which statements
// took effect and in what order.
class BedCalculate : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before any row is seeded.
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        transfertest::standardSite();
    }
    static double days() { return scalar(QStringLiteral("select NoofDays from IPPatientD where ICode = 1")).toDouble(); }
    // An empty result means the run succeeded; otherwise it holds the order, text and message of
    // the statement that failed.
    static std::optional<inpatient::RunBedCalculate::Failure> run()
    {
        db::OpenScope r(db::D().R());
        return inpatient::RunBedCalculate::run(*r);
    }
};

// Each statement appends its digit to NoofDays, so the number spells out the order of the run.
// From 0, statement 1 gives 0 * 10 + 1 = 1 and statement 2 gives 1 * 10 + 2 = 12. The blanks
// around statement 2 must not keep it from running.
TEST_P(BedCalculate, RunsOnlyCurrentRowsOfItsNameByOrderAsStored)
{
    // Inserted out of order: 1 then 2 gives 12, the other way 21.
    transfertest::bedCalc(2, QStringLiteral("   update IPPatientD set NoofDays = NoofDays * 10 + 2   "));
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = NoofDays * 10 + 1"));
    transfertest::bedCalc(3, QStringLiteral("update IPPatientD set NoofDays = 999"), QStringLiteral("F"));
    // Another list's statement in the same table. Had it run, or the one marked F above, the
    // digits would not come out as 12.
    tst::exec(QStringLiteral("insert into QueryM values ('T', 'QRY', 9, 'OTHER LIST', "
                             "'update IPPatientD set NoofDays = 555', '', 0)"));
    transfertest::bedCalc(4, QString());  // an empty statement is skipped
    EXPECT_FALSE(run());
    EXPECT_EQ(days(), 12);
    EXPECT_FALSE(run());  // every trigger runs the whole list again
    // The second run goes on from 12: 121 after statement 1, 1212 after statement 2.
    EXPECT_EQ(days(), 1212);
}

// The list's name is a key read one way on either engine: stored with
// blanks around it, as an administrator may type it, it is the list that is
// counted and run.
TEST_P(BedCalculate, AListStoredUnderItsNameWithBlanksIsTheList)
{
    // Each round stores a new value, 1 and then 2, so a value left by the round before cannot pass
    // for this round's run.
    int n = 0;
    for (const char* stored : {"BED CALCULATE ", "  BED CALCULATE  "}) {
        SCOPED_TRACE(stored);
        tst::exec(QStringLiteral("delete from QueryM"));
        tst::exec(QStringLiteral("insert into QueryM values ('T', 'QRY', 1, ?, ?, '', 1)"),
                  {QString::fromLatin1(stored), QStringLiteral("update IPPatientD set NoofDays = %1").arg(++n)});
        {
            db::OpenScope r(db::D().R());
            EXPECT_EQ(inpatient::RunBedCalculate::storedStatements(*r), 1);
        }
        EXPECT_FALSE(run());
        EXPECT_EQ(days(), n);
    }
}

// An empty list counts as success: runAndReport() returns true and shows no message.
TEST_P(BedCalculate, NoStatementsRunsNothing)
{
    const QStringList before = transfertest::snapshot();
    EXPECT_FALSE(run());
    EXPECT_EQ(transfertest::snapshot(), before);
    EXPECT_TRUE(inpatient::RunBedCalculate::runAndReport());
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

// Statement 1 succeeds before statement 2 fails, so NoofDays back at 0 shows the rollback.
// NNoofdays at 0 shows that nothing of statement 3 was kept either.
TEST_P(BedCalculate, AFailingStatementRollsTheRunBackAndIsNamed)
{
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = 7"));
    transfertest::bedCalc(2, QStringLiteral("update NoSuchTable set x = 1"));
    transfertest::bedCalc(3, QStringLiteral("update IPPatientD set NNoofdays = 7"));
    const auto failure = run();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->order, 2);
    EXPECT_EQ(failure->text, QStringLiteral("update NoSuchTable set x = 1"));
    EXPECT_FALSE(failure->message.isEmpty());
    EXPECT_EQ(days(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select NNoofdays from IPPatientD where ICode = 1")).toDouble(), 0);

    // Runs the list afresh and turns the same failure into a single message that gives the
    // statement's order and text.
    EXPECT_FALSE(inpatient::RunBedCalculate::runAndReport());
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("BED CALCULATE statement 2 failed:\nupdate NoSuchTable")))
        << ui::script::last().toStdString();
    // The connection is usable again afterwards.
    tst::exec(QStringLiteral("delete from QueryM where QryOrder = 2"));
    // With statement 2 gone, 1 and 3 run through and their changes stay.
    EXPECT_FALSE(run());
    EXPECT_EQ(days(), 7);
}

// A statement that runs past ReportTimeLimit is stopped, and one that
// would touch the passwords or the schema is refused; either way the run
// rolls back, holds no lock, and the message says why.
TEST_P(BedCalculate, AStatementPastItsLimitOrRulesIsStoppedAndTheRunRollsBack)
{
    InstallSettings::setValue(db::timeLimitKey(db::TimeLimit::Report), 1);
    // Read before the cases run, to be compared at the end: the update of UserMaster must leave it
    // as it was.
    const QString password = scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString();
    // The engines need different statements to overrun one second: SQLite counts a recursion that
    // has no end, PostgreSQL sleeps for 12 seconds. The wording of the refusals differs as well.
    const bool sqlite = engine() == tst::Engine::SQLite;
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("out.txt"));
    // The statement, and the message (followed by the statement on SQLite).
    std::vector<std::pair<QString, QString>> cases = {
        {sqlite ? QStringLiteral("update IPPatientD set NNoofdays = (with recursive r(i) as (select 1 union all select "
                                 "i + 1 from r) select count(*) from r)")
                : QStringLiteral("update IPPatientD set NNoofdays = (select count(*) from pg_sleep(12))"),
         QStringLiteral("The statement ran longer than 1 second, the limit of the setting ReportTimeLimit, and was "
                        "stopped: ")},
        {QStringLiteral("update UserMaster set Password = ''"),
         sqlite ? QStringLiteral("A stored statement may not update the table UserMaster: ")
                : QStringLiteral("permission denied for table usermaster")},
        {sqlite ? QStringLiteral("create trigger Days after update on IPPatientD begin select 1; end")
                : QStringLiteral("create trigger Days after update on IPPatientD execute function "
                                 "corvalenta_guard.refuse_command()"),
         sqlite ? QStringLiteral("A stored statement may not create a trigger: ")
                : QStringLiteral("A stored statement may not run CREATE TRIGGER")},
    };
    // COPY TO PROGRAM starts a shell command on the server and exists only in PostgreSQL. The
    // command would write its output to the path in written, which is why that file is looked for
    // below.
    if (!sqlite)
        cases.push_back({QStringLiteral("copy (select 'x') to program 'id > %1'").arg(written),
                         QStringLiteral("A stored statement may read, insert, update and delete rows and make and "
                                        "alter tables, nothing else")});
    // Every case puts its statement second, behind one that sets NoofDays to 7. Order 2 in the
    // failure shows that the first was accepted, and 0 days that it was undone.
    for (const auto& [statement, message] : cases) {
        tst::exec(QStringLiteral("delete from QueryM where Name = 'BED CALCULATE'"));
        transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = 7"));
        transfertest::bedCalc(2, statement);
        const auto failure = run();
        ASSERT_TRUE(failure) << statement.toStdString();
        EXPECT_EQ(failure->order, 2);
        EXPECT_TRUE(failure->message.contains(sqlite ? message + statement : message)) << failure->message.toStdString();
        EXPECT_EQ(days(), 0);
    }
    // Puts the default limit back, so that the one second does not apply to what follows.
    InstallSettings::setValue(db::timeLimitKey(db::TimeLimit::Report), db::timeLimitDefault(db::TimeLimit::Report));
    EXPECT_EQ(scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(), password);
    // PostgreSQL folds the unquoted name Days to lower case, while SQLite keeps it as written,
    // hence the two spellings.
    EXPECT_EQ(scalar(sqlite ? QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name = 'Days'")
                            : QStringLiteral("select count(*) from pg_trigger where tgname = 'days'"))
                  .toInt(),
              0);
    EXPECT_FALSE(QFile::exists(written));
    // Another workstation saves at once.
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(connectionString());
    db::OpenScope o(other);
    // Takes the lock of the table the stopped runs were updating, from a second connection. A lock
    // left behind by one of them would stand in its way.
    db::SaveTransaction tx(other, {QStringLiteral("IPPatientD")});
    o->execute(QStringLiteral("update IPPatientD set NoofDays = 3"));
    tx.commit();
    EXPECT_EQ(days(), 3);
}

// Cases written with TEST_P run only once they are instantiated, so this line has to stay with the
// fixture.
TEST_ON_BOTH_ENGINES(BedCalculate);

}  // namespace
