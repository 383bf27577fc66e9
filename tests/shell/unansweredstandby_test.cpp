// The commands on a terminal under a PostgreSQL primary whose synchronous
// standby is lost: each question comes at once, however much the command
// counts and stamps before it (a proof's failures, a login's clearing), the
// change is made and waits for the standby once, and the command says that
// no standby confirmed it, in the words a screen uses for such a save, but
// for the administrator who runs it.
// `--check` names the standby that does not answer.
#include "form1_fixture.h"
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/audience.h"
#include "common/db/dataenv.h"
#include "common/pair/standby.h"
#include "guard/registration.h"
#include "common/password.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/firstday.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/masterpasswordchange.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

#include <gmock/gmock.h>

namespace {

using testing::Contains;

// The seconds a commit waits for the lost standby; each wait is counted
// (db::standbyWaitsStopped), not timed, so the limit need only be short.
constexpr int Limit = 5;

// A terminal that answers from a list and notes, for each question, how
// many waits for the standby were stopped since the command began or
// since the last answer.
struct Terminal {
    explicit Terminal(QStringList a) : answers(std::move(a)), stopped(db::standbyWaitsStopped()) {}
    QStringList answers;
    QStringList said;
    QList<int> waits;
    int stopped;

    dialogue::Ask ask()
    {
        return [this](const QString& prompt, bool) {
            waits << db::standbyWaitsStopped() - stopped;
            said << QStringLiteral("? ") + prompt;
            const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
            stopped = db::standbyWaitsStopped();
            return a;
        };
    }
    dialogue::Say say()
    {
        return [this](const QString& line) { said << line; };
    }
    std::string transcript() const { return said.join(QLatin1Char('\n')).toStdString(); }
};

// Whether the current row of `table` holds a digest of `typed` in `column`.
bool stores(const QString& table, const QString& column, const QString& where, const QString& typed)
{
    for (const QString& stored :
         tst::rowsOf(QStringLiteral("select %1 from %2 where Active = 'T' and %3").arg(column, table, where)))
        if (password::verify(stored, typed))
            return true;
    return false;
}

void givenSuAndMaster()
{
    tst::createSchema();
    tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(QStringLiteral("Su#Old-1"))});
    tst::setMasterPassword(QStringLiteral("Master#1"));
}

struct Command {
    const char* name;
    void (*given)();  // the database before the standby is lost
    QStringList answers;
    int (*run)(const dialogue::Ask&, const dialogue::Say&);
    const char* stored;  // how the command names what it stored
    bool (*made)();
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

const Command Commands[] = {
    {"SuPassword", givenSuAndMaster, {"Su#Old-1", "Su#New-2", "Su#New-2"}, shell::suPasswordDialogue,
     "su's new password",
     [] { return stores(QStringLiteral("UserMaster"), QStringLiteral("Password"), QStringLiteral("Name = 'su'"),
                        QStringLiteral("Su#New-2")); }},
    {"MasterPassword", givenSuAndMaster, {"Master#1", "Master#2", "Master#2"}, shell::masterPasswordDialogue,
     "The new master password",
     [] { return stores(QStringLiteral("SUPwdM"), QStringLiteral("pwd"), QStringLiteral("1 = 1"), QStringLiteral("Master#2")); }},
    {"FirstDay", [] {},
     {"Su#pass1", "Su#pass1", "", "Master#9", "Master#9", "City General Hospital", "12 Main Road", "Chennai 600040", ""},
     [](const dialogue::Ask& ask, const dialogue::Say& say) {
         return shell::firstDayDialogue(ask, say, QStringLiteral(SITE_DATA_DIR));
     },
     "The new database",
     [] {
         return tst::scalar(QStringLiteral("select Name from HospitalM where Active = 'T'")).toString().trimmed() ==
                    QStringLiteral("City General Hospital") &&
                stores(QStringLiteral("UserMaster"), QStringLiteral("Password"), QStringLiteral("Name = 'su'"),
                       QStringLiteral("Su#pass1"));
     }},
};

class StandbyLost : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString::number(Limit));
    }
    void TearDown() override
    {
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString());
        pair_.stop();
    }
    void loseStandby() { ASSERT_TRUE(pair_.loseStandby()); }
    QString unconfirmed(const QString& what) const
    {
        return QStringLiteral("%1 is stored on the database server %2, but no standby confirmed it within %3 seconds: "
                              "were %2 lost now, the save could be lost with it.")
            .arg(what, tst::StandbyPair::serverOf(pair_.primary))
            .arg(Limit);
    }

    tst::StandbyPair pair_;
};

class StandbyLostCommand : public StandbyLost, public ::testing::WithParamInterface<Command> {};

TEST_P(StandbyLostCommand, AsksAtOnceAndSaysTheChangeIsUnconfirmed)
{
    const Command& c = GetParam();
    c.given();
    loseStandby();

    const int before = db::standbyWaitsStopped();
    Terminal t(c.answers);
    // As the program runs its commands: for the administrator at the terminal.
    db::setAdministratorReads(true);
    EXPECT_EQ(c.run(t.ask(), t.say()), 0) << t.transcript();
    db::setAdministratorReads(false);

    EXPECT_EQ(t.answers, QStringList()) << "every answer was asked for\n" << t.transcript();
    for (int i = 0; i < t.waits.size(); ++i)
        EXPECT_EQ(t.waits[i], 0) << "question " << i + 1 << " came after a wait for the standby\n" << t.transcript();
    // The change itself waits for the standby once; nothing else does.
    EXPECT_EQ(db::standbyWaitsStopped() - before, 1) << t.transcript();
    const QString told = unconfirmed(QString::fromLatin1(c.stored));
    const auto toldAt =
        std::find_if(t.said.begin(), t.said.end(), [&](const QString& line) { return line.startsWith(told); });
    EXPECT_NE(toldAt, t.said.end()) << told.toStdString() << "\n" << t.transcript();
    // The wait is said as it begins, not only once it is over: the
    // command knew at its start that no standby answers.
    const QString ahead = QStringLiteral("did not answer at the start, so the save waits up to %1 seconds for it to "
                                         "confirm, then is kept on the primary alone.")
                              .arg(Limit);
    const auto aheadAt =
        std::find_if(t.said.begin(), t.said.end(), [&](const QString& line) { return line.endsWith(ahead); });
    EXPECT_LT(aheadAt, toldAt) << t.transcript();
    // ... who is told what to look at, not to tell themselves.
    const QString said = t.said.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("Do not save it again. Check the standby: is it running"))) << t.transcript();
    EXPECT_FALSE(said.contains(QStringLiteral("administrator"), Qt::CaseInsensitive)) << t.transcript();
    EXPECT_TRUE(c.made()) << t.transcript();
}

INSTANTIATE_TEST_SUITE_P(Commands, StandbyLostCommand, testing::ValuesIn(Commands),
                         [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

// --check on a database ready to print: the standby that the primary waits
// for is named with what it costs each save, and the program is still
// ready, since every screen still saves.
TEST_F(StandbyLost, TheCheckNamesTheStandbyAndStaysReady)
{
    Terminal first(Commands[2].answers);
    ASSERT_EQ(Commands[2].run(first.ask(), first.say()), 0) << first.transcript();
    const QString warning =
        QStringLiteral("Warning: %1 waits at each commit for a synchronous standby (synchronous_standby_names: standby1), "
                       "and none answers: each save waits %2 seconds (StandbyWaitLimit) and is then said to be stored "
                       "on this server alone, unconfirmed.")
            .arg(tst::StandbyPair::serverOf(pair_.primary))
            .arg(Limit);

    QStringList said;
    EXPECT_EQ(shell::startCheck([&](const QString& line) { said << line; }), 0) << said.join('\n').toStdString();
    EXPECT_THAT(said, testing::Not(Contains(warning)));

    loseStandby();
    said.clear();
    EXPECT_EQ(shell::startCheck([&](const QString& line) { said << line; }), 0) << said.join('\n').toStdString();
    EXPECT_THAT(said, Contains(warning));
    EXPECT_TRUE(said.last().startsWith(QStringLiteral("Ready"))) << said.join('\n').toStdString();
}

// The window's start on a primary whose standby is lost: the grants that
// each start makes again are kept on the primary without waiting for a
// standby, and the start goes on. (A watch ends the wait of a start that
// waits all the same, so that the test fails rather than hangs.)
TEST_F(StandbyLost, AStartWaitsForNoStandby)
{
    Terminal first(Commands[2].answers);
    ASSERT_EQ(Commands[2].run(first.ask(), first.say()), 0) << first.transcript();
    loseStandby();

    const int before = db::standbyWaitsStopped();
    std::atomic<bool> done{false}, waited{false};
    std::thread watch([&] {
        for (int i = 0; i < 30 * Limit && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done)
            return;
        waited = true;
        db::Connection admin(QStringLiteral("watch"));
        admin.setDataSource(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;"
                                           "Database=postgres;")
                                .arg(pair_.primary));
        db::OpenScope o(admin);
        o->execute(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where wait_event = 'SyncRep'"));
    });
    QStringList refused;
    try {
        db::OpenScope r(db::D().R());
        refused = db::guard::prepareForProgram(*r);
    } catch (const db::DbError& e) {
        refused << e.description();
    }
    done = true;
    watch.join();
    EXPECT_FALSE(waited) << "the start waited for the standby";
    EXPECT_EQ(refused, QStringList{});
    EXPECT_EQ(db::standbyWaitsStopped(), before);
    // What the window says of it at its start, as --check does.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::unansweredStandby(r->server(), QStringLiteral("standby1")),
              QStringLiteral("%1 waits at each commit for a synchronous standby (synchronous_standby_names: standby1), "
                             "and none answers: each save waits %2 seconds (StandbyWaitLimit) and is then said to be "
                             "stored on this server alone, unconfirmed.")
                  .arg(tst::StandbyPair::serverOf(pair_.primary))
                  .arg(Limit));
}

// A clerk's login and Exit in the window on a primary whose synchronous
// standby is lost: what the login writes (the count of its password, its
// stamp) and what the close writes (the logout's stamp) are no save, kept
// on the primary at once: neither waits for the standby, where each of the
// three writes would hold the window still for StandbyWaitLimit without a
// word. The start has said once that no standby answers.
TEST_F(StandbyLost, ALoginAndACloseWaitForNoStandby)
{
    Terminal first(Commands[2].answers);
    ASSERT_EQ(Commands[2].run(first.ask(), first.say()), 0) << first.transcript();
    loseStandby();
    ui::script::begin();
    registerForms();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(f, nullptr);
    f->show();
    EXPECT_EQ(ui::script::shown().filter(QStringLiteral("none answers")).size(), 1) << ui::script::shown().join('\n').toStdString();
    ui::script::clearShown();

    const int before = db::standbyWaitsStopped();
    tst::typeLogin(f, QStringLiteral("su"), QStringLiteral("Su#pass1"));
    EXPECT_EQ(f->UserID->text(), QStringLiteral("su"));
    EXPECT_EQ(tst::scalar(QStringLiteral("select Icode from UserMaster where Name = 'su'")).toInt(), 1);
    EXPECT_EQ(db::standbyWaitsStopped(), before) << "the login waited for the standby";

    QTest::mouseClick(f->MBExit, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
    EXPECT_EQ(tst::scalar(QStringLiteral("select Icode from UserMaster where Name = 'su'")).toInt(), 0);
    EXPECT_EQ(db::standbyWaitsStopped(), before) << "the close waited for the standby";
    EXPECT_EQ(ui::script::shown(), QStringList());
    Session::logout();
    ui::script::end();
}

}  // namespace
