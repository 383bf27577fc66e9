// Failed passwords slow the name that failed, on every workstation: a
// growing wait after five failures, a lock-out after twenty, both cleared by
// an accepted password or by the administrator's save in User Master. The
// waits run on the database's clock, attempts made at once are counted one
// by one, names that are no user's are forgotten once their lock-out is
// over, and a failure that cannot be counted (on a standby) is refused with
// the database's message.
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/pair/servers.h"
#include "common/session.h"
#include "schema/attempts.h"
#include "shell/login.h"
#include "shell/usermaster_data.h"

#include <gmock/gmock.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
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

// What is left at `now` of the wait of `failures` failures in a row, the
// last of them at `last`: whole seconds, a moment left counting as a second.
int leftOfWait(int failures, const QDateTime& last, const QDateTime& now)
{
    const int wait = attempts::waitAfter(failures);
    const qint64 ms = now.msecsTo(last.addSecs(wait));
    return int(std::clamp<qint64>(ms > 0 ? (ms + 999) / 1000 : 0, 0, wait));
}

// A failure's time as stored: UTC, or (written by an earlier version) the
// local time of the workstation that failed.
QDateTime storedTime(const QString& stored)
{
    const QString text = stored.trimmed();
    return text.size() > 10 && text[10] == QLatin1Char('T') ? QDateTime::fromString(text, Qt::ISODateWithMs)
                                                            : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The database's clock (the one that stamps the failures), read now.
QDateTime databaseNow()
{
    db::OpenScope r(db::D().R());
    return QDateTime::fromString(r->execute(QStringLiteral("select ") + r->dialect().clockText()).textOr(0).trimmed(),
                                 Qt::ISODateWithMs);
}

// The database's clock read just before and just after something was done:
// whatever time the program read from it meanwhile lies between the two,
// however long the machine took.
struct Span {
    QDateTime before, after;
};

template <class F>
Span timed(F&& doIt)
{
    Span s;
    s.before = databaseNow();
    doIt();
    s.after = databaseNow();
    return s;
}

class FailedLogins : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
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
    // The time of the name's last failure, as stored.
    static QDateTime lastFailure(const QString& name)
    {
        return storedTime(scalar(QStringLiteral("select Menu from UserMasterD where Code = 'LOGIN' and Name = ?"), {name}).toString());
    }
    // The last failure of the name was stamped by the database's clock while
    // `span` ran.
    static void expectStampedDuring(const QString& name, const Span& span)
    {
        const QDateTime at = lastFailure(name);
        EXPECT_TRUE(at.isValid());
        EXPECT_LE(span.before, at);
        EXPECT_GE(span.after, at);
    }
    // The name's last failure is moved to `seconds` before the database's
    // clock: that much time has gone by since it, whatever time the machine
    // took meanwhile (a digest, a process that starts).
    static void failedSecondsAgo(const QString& name, int seconds)
    {
        exec(QStringLiteral("update UserMasterD set Menu = ? where Code = 'LOGIN' and Name = ?"),
             {attempts::stampText(databaseNow().addSecs(-seconds)), name});
    }
    // The wait that a check of the name made during `span` must name: no
    // more than what was left of it when the span began, no less than what
    // was left when it ended.
    static ::testing::Matcher<int> leftDuring(const Span& span, const QString& name)
    {
        const int failures = counted(name);
        const QDateTime last = lastFailure(name);
        return ::testing::AllOf(::testing::Ge(leftOfWait(failures, last, span.after)),
                                ::testing::Le(leftOfWait(failures, last, span.before)));
    }
    // Workstations of their own (processes), each trying `count` logins
    // once all of them are connected, in the time zone `tz` when one is
    // given; the outcomes, workstation by workstation. `whenReady` runs once
    // they are all connected, just before they start.
    QStringList attemptsAtOnce(int workstations, const QString& name, const QString& typed, int count,
                               const QString& tz = {}, const std::function<void()>& whenReady = {})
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
        if (whenReady)
            whenReady();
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
    const QString nurse = QStringLiteral("nurse1");
    Span fifth;
    for (int i = 0; i < 5; ++i)
        fifth = timed([&] { EXPECT_EQ(attempt(nurse, QStringLiteral("guess%1").arg(i)), login::Outcome::WrongPassword) << i; });
    // The fifth failure starts the wait, on the database's clock.
    EXPECT_EQ(counted(nurse), 5);
    expectStampedDuring(nurse, fifth);

    // Even the right password is not checked while the name waits (checked
    // at once after the fifth failure, however long its digest took).
    failedSecondsAgo(nurse, 0);
    login::Attempt waiting;
    Span check = timed([&] { waiting = login::check(nurse, QStringLiteral("Secret#20")); });
    EXPECT_EQ(waiting.outcome, login::Outcome::Waiting);
    EXPECT_THAT(waiting.waitSeconds, leftDuring(check, nurse));
    EXPECT_TRUE(waiting.rights.isEmpty());
    EXPECT_EQ(login::message(waiting),
              QStringLiteral("Too many failed password attempts for this user name: wait %1 seconds before trying again.")
                  .arg(waiting.waitSeconds));
    int seen = 0;
    check = timed([&] { seen = waitSeenByTheOther(nurse); });
    EXPECT_GT(seen, 0);
    EXPECT_THAT(seen, leftDuring(check, nurse));
    // Another name is not held back.
    EXPECT_EQ(attempt(QStringLiteral("su"), QString()), login::Outcome::Accepted);

    // Three seconds after the failure, two are left.
    failedSecondsAgo(nurse, 3);
    check = timed([&] { waiting = login::check(nurse, QStringLiteral("Secret#20")); });
    EXPECT_EQ(waiting.outcome, login::Outcome::Waiting);
    EXPECT_THAT(waiting.waitSeconds, leftDuring(check, nurse));
    // Once the wait is over, a failure on the other workstation doubles the
    // wait here.
    later(2);
    const Span sixth = timed([&] { failOnTheOther(nurse); });
    EXPECT_EQ(counted(nurse), 6);
    expectStampedDuring(nurse, sixth);
    check = timed([&] { waiting = login::check(nurse, QStringLiteral("Secret#20")); });
    EXPECT_EQ(waiting.outcome, login::Outcome::Waiting);
    EXPECT_THAT(waiting.waitSeconds, leftDuring(check, nurse));

    later(10);
    EXPECT_EQ(attempt(nurse, QStringLiteral("Secret#20")), login::Outcome::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD where Name = 'nurse1'")).toInt(), 0);
    EXPECT_EQ(waitSeenByTheOther(nurse), 0);
}

TEST_P(FailedLogins, TwentyFailuresLockTheNameOutUntilTheWaitOrUserMaster)
{
    const QString nurse = QStringLiteral("nurse1");
    // Failures from both workstations, each after the wait of the one before.
    Span last;
    for (int i = 0; i < 20; ++i) {
        later(attempts::waitAfter(i));
        last = timed([&] {
            if (i % 2)
                failOnTheOther(nurse);
            else
                EXPECT_EQ(attempt(nurse, QStringLiteral("guess")), login::Outcome::WrongPassword) << i;
        });
    }
    EXPECT_EQ(counted(nurse), 20);
    expectStampedDuring(nurse, last);
    login::Attempt locked;
    const Span check = timed([&] { locked = login::check(nurse, QStringLiteral("Secret#20")); });
    EXPECT_EQ(locked.outcome, login::Outcome::Waiting);
    EXPECT_THAT(locked.waitSeconds, leftDuring(check, nurse));
    EXPECT_EQ(login::message(locked),
              QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes before trying again."));
    // Ten seconds before the lock-out is over, the name still waits.
    failedSecondsAgo(nurse, attempts::LockOutSeconds - 10);
    EXPECT_EQ(attempt(nurse, QStringLiteral("Secret#20")), login::Outcome::Waiting);

    // The administrator saves the user (the password left as it is): the
    // name may log in at once.
    {
        db::OpenScope r(db::D().R());
        const std::optional<shell::UserRow> shown = shell::userRow(*r, nurse);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shell::saveUser(*r, nurse, QString(), QStringLiteral("Nursing"), *shown), shell::UserSave::Saved);
    }
    EXPECT_EQ(waitSeenByTheOther(nurse), 0);
    EXPECT_EQ(attempt(nurse, QStringLiteral("Secret#20")), login::Outcome::Accepted);
}

// A name that does not exist fails and waits as a real one does, so that
// the answers tell nobody which names exist.
TEST_P(FailedLogins, AnUnknownNameWaitsAsARealOneDoes)
{
    const QString ghost = QStringLiteral("ghost");
    Span fifth;
    for (int i = 0; i < 5; ++i)
        fifth = timed([&] { EXPECT_EQ(attempt(ghost, QStringLiteral("x")), login::Outcome::UnknownUser) << i; });
    EXPECT_EQ(counted(ghost), 5);
    expectStampedDuring(ghost, fifth);
    EXPECT_EQ(attempt(ghost, QStringLiteral("x")), login::Outcome::Waiting);
    int seen = 0;
    const Span check = timed([&] { seen = waitSeenByTheOther(ghost); });
    EXPECT_GT(seen, 0);
    EXPECT_THAT(seen, leftDuring(check, ghost));
}

// A workstation whose time zone (or clock) differs from the others' neither
// escapes a wait nor makes the others wait longer: every failure is stamped
// and compared by the database's clock, in UTC.
TEST_P(FailedLogins, TheWaitRunsOnTheDatabaseClockWhateverTheWorkstationsTimeZone)
{
    const QString nurse = QStringLiteral("nurse1");
    const QString ahead = QStringLiteral("<+14>-14");
    Span fifth;
    for (int i = 0; i < 5; ++i)
        fifth = timed([&] { EXPECT_EQ(attempt(nurse, QStringLiteral("guess")), login::Outcome::WrongPassword) << i; });
    const QDateTime stamp = attempts::stampTime(
        scalar(QStringLiteral("select Menu from UserMasterD where Name = 'nurse1'")).toString());
    EXPECT_EQ(stamp.timeSpec(), Qt::UTC);
    EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTimeUtc())), 60);
    expectStampedDuring(nurse, fifth);
    // The test's own clock, set a day ahead, changes nothing (checked at once
    // after the fifth failure, however long its digest took).
    Clock::set(tst::fixedNow().addDays(1));
    failedSecondsAgo(nurse, 0);
    int wait = 0;
    Span check = timed([&] { wait = login::check(nurse, QStringLiteral("Secret#20")).waitSeconds; });
    EXPECT_GT(wait, 0);
    EXPECT_THAT(wait, leftDuring(check, nurse));

    // A workstation fourteen hours ahead tries three times while the name
    // waits (the last failure just now when it is ready to try, however long
    // it took to start): not one password is checked.
    db::D().R().disconnect();
    const QStringList waited = attemptsAtOnce(1, nurse, QStringLiteral("Secret#20"), 3, ahead, [&] {
        failedSecondsAgo(nurse, 0);
        db::D().R().disconnect();
    });
    EXPECT_EQ(waited, (QStringList{"waiting", "waiting", "waiting"}));
    // After the wait it fails once more, stamped by the database's clock;
    // this workstation waits the next wait of 10 seconds, not fourteen hours
    // (checked at once, however long that workstation's digest and end took).
    later(5);
    QStringList failed;
    const Span sixth = timed([&] { failed = attemptsAtOnce(1, nurse, QStringLiteral("guess"), 1, ahead); });
    EXPECT_EQ(failed, QStringList{"wrong"});
    EXPECT_EQ(counted(nurse), 6);
    expectStampedDuring(nurse, sixth);
    failedSecondsAgo(nurse, 0);
    check = timed([&] { wait = login::check(nurse, QStringLiteral("Secret#20")).waitSeconds; });
    EXPECT_GT(wait, attempts::waitAfter(5));
    EXPECT_THAT(wait, leftDuring(check, nurse));
    later(10);
    EXPECT_EQ(attempt(nurse, QStringLiteral("Secret#20")), login::Outcome::Accepted);
}

// Rows written by earlier versions hold the local time of the workstation
// that failed; they are still read as that.
TEST_P(FailedLogins, StampsOfEarlierVersionsAreStillRead)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const struct {
        const char* what;
        int secondsAgo;
        int wait;  // at most
    } cases[] = {{"just now", 0, 5}, {"3 seconds ago", 3, 2}, {"a minute ago", 60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from UserMasterD"));
        // In whole seconds, as earlier versions wrote them.
        const QString stored = QDateTime::currentDateTime().addSecs(-c.secondsAgo).toString(format);
        exec(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', 5, 'nurse1', ?)"),
             {stored});
        const QDateTime last = QDateTime::fromString(stored, format);
        int wait = -1;
        const Span check = timed([&] { wait = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).waitSeconds; });
        EXPECT_LE(wait, c.wait);
        EXPECT_LE(wait, leftOfWait(5, last, check.before));
        EXPECT_GE(wait, leftOfWait(5, last, check.after));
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
        db::D().R().disconnect();
        // The failures before are the last thing before the workstations
        // try, however long they took to start.
        const QStringList outcomes =
            attemptsAtOnce(8, QStringLiteral("nurse1"), QString::fromLatin1(c.typed), 1, {}, [&] {
                failedBefore(QStringLiteral("nurse1"), c.failedBefore);
                db::D().R().disconnect();
            });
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
    // The seconds since the oldest or the newest of these failures (however
    // long the machine took over them), on the database's clock.
    const auto secondsSince = [](bool oldest) {
        std::vector<QDateTime> at;
        for (const QString& menu : rowsOf(QStringLiteral("select Menu from UserMasterD where Name <> 'ghost40'")))
            at.push_back(storedTime(menu));
        EXPECT_EQ(at.size(), 43u);
        const auto [first, last] = std::minmax_element(at.begin(), at.end());
        return int((oldest ? *first : *last).secsTo(databaseNow()));
    };

    // Within the lock-out nothing is forgotten: the oldest failure a minute
    // short of it.
    later(attempts::LockOutSeconds - 60 - secondsSince(true));
    EXPECT_EQ(attempt(QStringLiteral("ghost40"), QStringLiteral("x")), login::Outcome::UnknownUser);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMasterD")).toInt(), 44);

    // The newest of them a second past it, the one counted since still
    // within it.
    later(attempts::LockOutSeconds + 1 - secondsSince(false));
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
