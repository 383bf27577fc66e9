// Failed passwords slow the name that failed, on every workstation: a
// growing wait after five failures, a lock-out after twenty, both cleared by
// an accepted password or by the administrator's save in User Master. The
// waits run on the database's clock, attempts made at once are counted one
// by one, names that are no user's are forgotten once their lock-out is
// over, and a failure that cannot be counted (on a standby) is refused with
// the database's message.
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/attempts.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/servers.h"
#include "common/session.h"
#include "shell/login.h"
#include "shell/usermaster_data.h"

#include <gmock/gmock.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <memory>
#include <vector>

using tst::exec;
using tst::rowsOf;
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
    const struct {
        int seconds;
        const char* wait;
    } messages[] = {{1, "1 second"},    {2, "2 seconds"},   {5, "5 seconds"},    {90, "90 seconds"},
                    {91, "2 minutes"},  {120, "2 minutes"}, {121, "3 minutes"}, {900, "15 minutes"}};
    for (const auto& m : messages)
        EXPECT_EQ(attempts::waitMessage(m.seconds),
                  QStringLiteral("Too many failed password attempts for this user name: wait %1 before trying again.")
                      .arg(QLatin1String(m.wait)));
}

// A wait read a moment after it began: real time runs on between the
// failure and the reading (more on a loaded machine), so a second less
// may be left.
::testing::Matcher<int> aboutToWait(int seconds)
{
    return ::testing::AllOf(::testing::Le(seconds), ::testing::Ge(seconds - 1));
}

class FailedLogins : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', 'Nursing', ?, ?, ?)"),
             {tst::digestOf(QStringLiteral("Secret#20")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'nurse1', 'Ward Master', 'Ward Master', 'T', 'T', ?)"),
             {QDate(2026, 12, 1)});
        // The second workstation: its own session on the same database.
        other_.setDataSource(connectionString());
    }
    void TearDown() override
    {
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
        EXPECT_FALSE(attempts::guard(*o, attempts::Kind::Login, name, [] { return false; }).accepted);
    }
    static void later(int seconds) { tst::ageFailures(seconds); }
    // The failures of a name, and the number of its rows.
    static int counted(const QString& name)
    {
        return scalar(QStringLiteral("select max(Icode) from UserMasterD where Code = 'LOGIN' and Name = ?"), {name}).toInt();
    }
    // Workstations of their own (processes), each trying `count` logins
    // once all of them are connected, in the time zone `tz` when one is
    // given; the outcomes, workstation by workstation.
    QStringList attemptsAtOnce(int workstations, const QString& name, const QString& typed, int count,
                               const QString& tz = {})
    {
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < workstations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            if (!tz.isEmpty()) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("TZ"), tz);
                p->setProcessEnvironment(env);
            }
            p->start(QStringLiteral(LOGIN_ATTEMPTER), {connectionString(), name, typed, QString::number(count)});
            procs.push_back(std::move(p));
        }
        for (auto& p : procs) {
            while (!p->canReadLine() && p->waitForReadyRead(60000)) {
            }
            EXPECT_EQ(p->readLine().trimmed(), QByteArray("ready"));
        }
        // Each is told at once (a write waits in its buffer otherwise).
        for (auto& p : procs) {
            p->write("go\n");
            p->waitForBytesWritten(10000);
        }
        QStringList outcomes;
        for (auto& p : procs) {
            EXPECT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0);
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty())
                    outcomes << QString::fromLatin1(line.trimmed());
        }
        return outcomes;
    }
    // The name has `failures` failures in a row, the last one now.
    static void failedBefore(const QString& name, int failures)
    {
        exec(QStringLiteral("delete from UserMasterD where Name = ?"), {name});
        if (failures > 0) {
            db::OpenScope r(db::D().R());
            r->execute(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', ?, ?, %1)")
                           .arg(r->dialect().clockText()),
                       {failures, name});
        }
    }

    db::Connection other_{QStringLiteral("R")};
};

TEST_P(FailedLogins, FiveFailuresMakeTheNameWaitOnEveryWorkstation)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("guess%1").arg(i)), login::Outcome::WrongPassword) << i;

    // Even the right password is not checked while the name waits.
    const login::Attempt waiting = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_EQ(waiting.outcome, login::Outcome::Waiting);
    EXPECT_THAT(waiting.waitSeconds, aboutToWait(5));
    EXPECT_TRUE(waiting.rights.isEmpty());
    EXPECT_EQ(login::message(waiting),
              QStringLiteral("Too many failed password attempts for this user name: wait %1 seconds before trying again.")
                  .arg(waiting.waitSeconds));
    EXPECT_THAT(waitSeenByTheOther(QStringLiteral("nurse1")), aboutToWait(5));
    // Another name is not held back.
    EXPECT_EQ(attempt(QStringLiteral("su"), QString()), login::Outcome::Accepted);

    later(3);
    EXPECT_THAT(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, aboutToWait(2));
    // A failure on the other workstation doubles the wait here.
    later(2);
    failOnTheOther(QStringLiteral("nurse1"));
    EXPECT_THAT(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, aboutToWait(10));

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
    EXPECT_THAT(locked.waitSeconds, aboutToWait(900));
    EXPECT_EQ(login::message(locked),
              QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes before trying again."));
    later(890);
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
    EXPECT_THAT(waitSeenByTheOther(QStringLiteral("ghost")), aboutToWait(5));
}

// A workstation whose time zone (or clock) differs from the others' neither
// escapes a wait nor makes the others wait longer: every failure is stamped
// and compared by the database's clock, in UTC.
TEST_P(FailedLogins, TheWaitRunsOnTheDatabaseClockWhateverTheWorkstationsTimeZone)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("guess")), login::Outcome::WrongPassword) << i;
    const QDateTime stamp = attempts::stampTime(
        scalar(QStringLiteral("select Menu from UserMasterD where Name = 'nurse1'")).toString());
    EXPECT_EQ(stamp.timeSpec(), Qt::UTC);
    EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // The test's own clock, set a day ahead, changes nothing.
    Clock::set(tst::fixedNow().addDays(1));
    EXPECT_THAT(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, aboutToWait(5));

    // A workstation fourteen hours ahead tries three times while the name
    // waits: not one password is checked.
    db::D().R().disconnect();
    const QStringList ahead = attemptsAtOnce(1, QStringLiteral("nurse1"), QStringLiteral("Secret#20"), 3,
                                             QStringLiteral("<+14>-14"));
    EXPECT_EQ(ahead, (QStringList{"waiting", "waiting", "waiting"}));
    // After the wait it fails once more; this workstation waits the next
    // wait of 10 seconds, not fourteen hours.
    later(5);
    EXPECT_EQ(attemptsAtOnce(1, QStringLiteral("nurse1"), QStringLiteral("guess"), 1, QStringLiteral("<+14>-14")),
              QStringList{"wrong"});
    EXPECT_THAT(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds, aboutToWait(10));
    later(10);
    EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("Secret#20")), login::Outcome::Accepted);
}

// Rows written by earlier versions hold the local time of the workstation
// that failed; they are still read as that.
TEST_P(FailedLogins, StampsOfEarlierVersionsAreStillRead)
{
    const QDateTime local = QDateTime::currentDateTime();
    const struct {
        const char* what;
        int secondsAgo;
        int wait;  // at most; one less when a second turns meanwhile
    } cases[] = {{"just now", 0, 5}, {"3 seconds ago", 3, 2}, {"a minute ago", 60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from UserMasterD"));
        exec(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', 5, 'nurse1', ?)"),
             {local.addSecs(-c.secondsAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        const int wait = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds;
        EXPECT_LE(wait, c.wait);
        EXPECT_GE(wait, std::max(0, c.wait - 1));
    }
}

// Attempts made at the same moment from many workstations are counted one
// by one: no failure is lost, no password is checked while the name must
// wait, and the fifth failure stops the attempts behind it.
TEST_P(FailedLogins, ManyWorkstationsTryingAtOnceAreCountedOneByOne)
{
    const struct {
        const char* what;
        int failedBefore;
        const char* typed;
        int checked;  // attempts that were checked; the others waited
        int failures; // after them all
    } cases[] = {
        {"a name without failures", 0, "guess", 5, 5},
        {"a name with four failures", 4, "guess", 1, 5},
        {"a name that must wait, its right password", 5, "Secret#20", 0, 5},
        {"a name locked out, its right password", 20, "Secret#20", 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failedBefore(QStringLiteral("nurse1"), c.failedBefore);
        db::D().R().disconnect();
        const QStringList outcomes = attemptsAtOnce(8, QStringLiteral("nurse1"), QString::fromLatin1(c.typed), 1);
        ASSERT_EQ(outcomes.size(), 8) << outcomes.join(' ').toStdString();
        EXPECT_EQ(outcomes.count(QStringLiteral("wrong")), c.checked) << outcomes.join(' ').toStdString();
        EXPECT_EQ(outcomes.count(QStringLiteral("waiting")), 8 - c.checked) << outcomes.join(' ').toStdString();
        EXPECT_EQ(counted(QStringLiteral("nurse1")), c.failures);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD where Name = 'nurse1'")).toInt(), 1);
    }
}

// Every name typed is counted, but a name that is no current user's is
// forgotten once its lock-out is over; the counts of real users stay.
TEST_P(FailedLogins, NamesOfNoUserAreForgottenOnceTheirLockOutIsOver)
{
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(attempt(QStringLiteral("ghost%1").arg(i), QStringLiteral("x")), login::Outcome::UnknownUser);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt(QStringLiteral("nurse1"), QStringLiteral("guess")), login::Outcome::WrongPassword);
    {
        // A user's failed master password, and a name counted by an
        // earlier version, in the local time of its workstation.
        tst::logIn(QStringLiteral("nurse1"), {});
        db::OpenScope r(db::D().R());
        attempts::guard(*r, attempts::Kind::MasterPassword, QStringLiteral("nurse1"), [] { return false; });
        Session::logout();
    }
    exec(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', 2, 'oldghost', ?)"),
         {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD")).toInt(), 43);

    // Within the lock-out nothing is forgotten.
    later(attempts::LockOutSeconds - 60);
    EXPECT_EQ(attempt(QStringLiteral("ghost40"), QStringLiteral("x")), login::Outcome::UnknownUser);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD")).toInt(), 44);

    later(61);
    EXPECT_EQ(attempt(QStringLiteral("ghost41"), QStringLiteral("x")), login::Outcome::UnknownUser);
    EXPECT_EQ(rowsOf(QStringLiteral("select Code, trim(Name), Icode from UserMasterD order by Name, Code")),
              (QStringList{"LOGIN|ghost40|1", "LOGIN|ghost41|1", "LOGIN|nurse1|3", "MASTER|nurse1|1"}));
}

TEST_ON_BOTH_ENGINES(FailedLogins);

// A workstation that reaches only a standby (the primary lost, the standby
// not yet promoted) cannot count a failure: a wrong password is refused
// with the standby's message rather than passed over uncounted; the right
// one still logs in, and a name that must wait still waits.
class FailedLoginOnAStandby : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::set(tst::fixedNow());
        tst::createSchema();
        exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', 'Nursing', ?, ?, ?)"),
             {tst::digestOf(QStringLiteral("Secret#20")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'nurse1', 'Ward Master', 'Ward Master', 'T', 'T', ?)"),
             {QDate(2026, 12, 1)});
        exec(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', 20, 'clerk9', ?)"),
             {attempts::stampText(QDateTime::currentDateTimeUtc())});
    }
    void TearDown() override
    {
        Clock::reset();
        pair_.stop();
    }

    tst::StandbyPair pair_;
};

TEST_F(FailedLoginOnAStandby, AWrongPasswordIsRefusedWithTheStandbysMessage)
{
    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), pair_.primary, QStringLiteral("immediate")}));
    db::D().R().disconnect();
    const QString refusal = db::standbyRefusal(tst::StandbyPair::serverOf(pair_.standby));

    const struct {
        const char* name;
        const char* typed;
        login::Outcome outcome;
        const char* message;  // null: the refusal of the standby
    } cases[] = {
        {"nurse1", "guess", login::Outcome::WrongPassword, nullptr},
        {"ghost", "guess", login::Outcome::UnknownUser, nullptr},
        {"clerk9", "guess", login::Outcome::Waiting,
         "Too many failed password attempts for this user name: wait 15 minutes before trying again."},
        {"nurse1", "Secret#20", login::Outcome::Accepted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.typed);
        const login::Attempt a = login::check(QString::fromLatin1(c.name), QString::fromLatin1(c.typed));
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(login::message(a), c.message ? QString::fromLatin1(c.message) : refusal);
    }
    db::OpenScope r(db::D().R());
    EXPECT_TRUE(r->onStandby());
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from UserMasterD")).number(0), 1);
}

}  // namespace
