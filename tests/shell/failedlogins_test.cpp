// Failed passwords slow the name that failed, on every workstation: a
// growing wait after five failures, a lock-out after twenty, both cleared by
// an accepted password or by the administrator's save in User Master.
#include "support/schemadb.h"

#include "common/attempts.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/password.h"
#include "shell/login.h"
#include "shell/usermaster_data.h"

using tst::exec;
using tst::scalar;

namespace {

TEST(FailedAttempts, TheWaitGrowsAfterFiveFailuresAndLocksOutAfterTwenty)
{
    const struct {
        int failures;
        int wait;
    } cases[] = {{0, 0},    {4, 0},    {5, 5},     {6, 10},    {7, 20},    {10, 160},
                 {11, 300}, {19, 300}, {20, 900},  {21, 900},  {500, 900}};
    for (const auto& c : cases)
        EXPECT_EQ(attempts::waitAfter(c.failures), c.wait) << c.failures;
    EXPECT_EQ(attempts::waitMessage(5),
              QStringLiteral("Too many failed password attempts for this user name: wait 5 seconds before trying again."));
    EXPECT_EQ(attempts::waitMessage(900),
              QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes before trying again."));
    EXPECT_EQ(attempts::waitMessage(91),
              QStringLiteral("Too many failed password attempts for this user name: wait 2 minutes before trying again."));
}

class FailedLogins : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', 'Nursing', ?, ?, ?)"),
             {password::hash(QStringLiteral("Secret#20")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'nurse1', 'Ward Master', 'Ward Master', 'T', 'T', ?)"),
             {QDate(2026, 12, 1)});
        // The second workstation: its own session on the same database.
        other_.setDataSource(connectionString());
    }
    void TearDown() override
    {
        Clock::set(tst::fixedNow());
        other_.disconnect();
        tst::SchemaDbTest::TearDown();
    }

    static login::Outcome attempt(const QString& name, const QString& pw) { return login::check(name, pw).outcome; }
    int waitSeenByTheOther(const QString& name)
    {
        db::OpenScope o(other_);
        return attempts::secondsToWait(*o, attempts::Kind::Login, name);
    }
    void failOnTheOther(const QString& name)
    {
        db::OpenScope o(other_);
        attempts::recordFailure(*o, attempts::Kind::Login, name);
    }
    static void later(int seconds) { Clock::set(Clock::now().addSecs(seconds)); }

    db::Connection other_{QStringLiteral("R")};
};

TEST_P(FailedLogins, FiveFailuresMakeTheNameWaitOnEveryWorkstation)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("guess%1").arg(i)), login::Outcome::WrongPassword) << i;

    // Even the right password is not checked while the name waits.
    const login::Attempt waiting = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_EQ(waiting.outcome, login::Outcome::Waiting);
    EXPECT_EQ(waiting.waitSeconds, 5);
    EXPECT_TRUE(waiting.rights.isEmpty());
    EXPECT_EQ(login::message(waiting),
              QStringLiteral("Too many failed password attempts for this user name: wait 5 seconds before trying again."));
    EXPECT_EQ(waitSeenByTheOther(QStringLiteral("nurse1")), 5);
    // Another name is not held back.
    EXPECT_EQ(attempt(QStringLiteral("su"), QString()), login::Outcome::Accepted);

    later(3);
    EXPECT_EQ(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, 2);
    // A failure on the other workstation doubles the wait here.
    later(2);
    failOnTheOther(QStringLiteral("nurse1"));
    EXPECT_EQ(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, 10);

    later(10);
    EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("Secret#20")), login::Outcome::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD where Name = 'nurse1'")).toInt(), 0);
    EXPECT_EQ(waitSeenByTheOther(QStringLiteral("nurse1")), 0);
}

TEST_P(FailedLogins, TwentyFailuresLockTheNameOutUntilTheWaitOrUserMaster)
{
    // Failures from both workstations, each after the wait of the one before.
    for (int i = 0; i < 20; ++i) {
        later(attempts::waitAfter(i));
        if (i % 2)
            failOnTheOther(QStringLiteral("nurse1"));
        else
            EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("guess")), login::Outcome::WrongPassword) << i;
    }
    const login::Attempt locked = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_EQ(locked.outcome, login::Outcome::Waiting);
    EXPECT_EQ(locked.waitSeconds, 900);
    EXPECT_EQ(login::message(locked),
              QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes before trying again."));
    later(899);
    EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("Secret#20")), login::Outcome::Waiting);

    // The administrator saves the user (the password left as it is): the
    // name may log in at once.
    {
        db::OpenScope r(db::D().R());
        EXPECT_EQ(shell::saveUser(*r, QStringLiteral("nurse1"), QString(), QStringLiteral("Nursing"), false),
                  shell::UserSave::Saved);
    }
    EXPECT_EQ(waitSeenByTheOther(QStringLiteral("nurse1")), 0);
    EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("Secret#20")), login::Outcome::Accepted);
}

// A name that does not exist fails and waits as a real one does, so that
// the answers tell nobody which names exist.
TEST_P(FailedLogins, AnUnknownNameWaitsAsARealOneDoes)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("ghost"), QStringLiteral("x")), login::Outcome::UnknownUser);
    EXPECT_EQ(attempt(QStringLiteral("ghost"), QStringLiteral("x")), login::Outcome::Waiting);
    EXPECT_EQ(waitSeenByTheOther(QStringLiteral("ghost")), 5);
}

TEST_ON_BOTH_ENGINES(FailedLogins);

}  // namespace
