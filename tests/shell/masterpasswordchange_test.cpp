// Setting and changing the master password, as an administrator does on a
// terminal: with the current one, or, while there is none, as a user who
// holds "User Master".
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "schema/masterpassword.h"
#include "shell/masterpasswordchange.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using tst::exec;

// Read from the stored digest, so that the look counts no failure and waits
// for none.
bool isMaster(const QString& typed)
{
    for (const QString& stored : tst::rowsOf(QStringLiteral("select pwd from SUPwdM where Active = 'T'")))
        if (password::verify(stored, typed))
            return true;
    return false;
}

void addUser(const QString& name, const QString& pw, const QStringList& rights)
{
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 1, ?, ?, '', '', ?, ?, ?)"),
         {name, tst::digestOf(pw), QDate(2026, 1, 5), QDate(2026, 1, 5), QDate(2026, 1, 5)});
    for (const QString& r : rights)
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, ?, ?, ?, 'T', 'T', ?)"), {name, r, r, QDate(2026, 1, 5)});
}

class MasterPasswordChange : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        addUser(QStringLiteral("admin"), QStringLiteral("Adm#1"), {QStringLiteral("User Master")});
        addUser(QStringLiteral("clerk"), QStringLiteral("Clk#1"), {QStringLiteral("Patient Search")});
    }
};

TEST_P(MasterPasswordChange, WhoMaySetIt)
{
    const QString NotCurrent = QStringLiteral("That is not the current master password. Nothing was changed.");
    const QString NotAdmin =
        QStringLiteral("The first master password is set by a user who holds \"User Master\". Nothing was changed.");
    const struct {
        const char* what;
        const char* master;  // in the database before; empty: none
        shell::MasterPasswordChange change;
        QString refused;
    } cases[] = {
        {"the current one given", "Open9", {QStringLiteral("Open9"), {}, {}, QStringLiteral("Next#2")}, {}},
        {"a wrong current one", "Open9", {QStringLiteral("open9"), {}, {}, QStringLiteral("Next#2")}, NotCurrent},
        {"an administrator, while one is set", "Open9",
         {{}, QStringLiteral("admin"), QStringLiteral("Adm#1"), QStringLiteral("Next#2")}, NotCurrent},
        {"none set: an administrator", "", {{}, QStringLiteral("admin"), QStringLiteral("Adm#1"), QStringLiteral("Next#2")}, {}},
        {"none set: su with its empty password", "", {{}, QStringLiteral("su"), {}, QStringLiteral("Next#2")},
         QStringLiteral("A user without a password cannot set the master password: give the user a password in "
                        "\"User Master\" first. Nothing was changed.")},
        {"none set: a wrong password", "", {{}, QStringLiteral("admin"), QStringLiteral("adm#1"), QStringLiteral("Next#2")},
         NotAdmin},
        {"none set: a clerk", "", {{}, QStringLiteral("clerk"), QStringLiteral("Clk#1"), QStringLiteral("Next#2")}, NotAdmin},
        {"an empty new one", "Open9", {QStringLiteral("Open9"), {}, {}, {}},
         QStringLiteral("The new master password is empty. Nothing was changed.")},
    };
    for (const auto& c : cases) {
        tst::setMasterPassword(QString::fromLatin1(c.master));
        EXPECT_EQ(shell::changeMasterPassword(c.change), c.refused) << c.what;
        EXPECT_EQ(isMaster(QStringLiteral("Next#2")), c.refused.isEmpty()) << c.what;
        if (*c.master) {
            EXPECT_EQ(isMaster(QString::fromLatin1(c.master)), !c.refused.isEmpty()) << c.what;
        }
    }
}

TEST_P(MasterPasswordChange, TheTerminalAsksForWhatTheChangeNeeds)
{
    QStringList asked, said;
    QStringList answers;
    const auto ask = [&](const QString& prompt, bool secret) {
        asked << prompt + (secret ? QStringLiteral(" (hidden)") : QString());
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    const auto say = [&](const QString& line) { said << line; };

    tst::setMasterPassword(QString());
    answers = {QStringLiteral("admin"), QStringLiteral("Adm#1"), QStringLiteral("Open9"), QStringLiteral("Open9")};
    EXPECT_EQ(shell::masterPasswordDialogue(ask, say), 0);
    EXPECT_THAT(asked, ElementsAre("User name: ", "Password:  (hidden)", "New master password:  (hidden)",
                                   "New master password again:  (hidden)"));
    EXPECT_THAT(said, ElementsAre("No master password is set yet: a user who holds \"User Master\" sets the first one.",
                                  "The master password is changed."));
    EXPECT_TRUE(isMaster(QStringLiteral("Open9")));

    asked.clear();
    said.clear();
    // Two new passwords that differ are asked again; the input then ends.
    answers = {QStringLiteral("Open9"), QStringLiteral("Next#2"), QStringLiteral("Next#3")};
    EXPECT_EQ(shell::masterPasswordDialogue(ask, say), 1);
    EXPECT_THAT(asked, ElementsAre("Current master password:  (hidden)", "New master password:  (hidden)",
                                   "New master password again:  (hidden)", "New master password:  (hidden)"));
    EXPECT_THAT(said, ElementsAre("The two passwords differ.", "No answer: the input ended. Nothing was changed."));
    EXPECT_TRUE(isMaster(QStringLiteral("Open9")));

    asked.clear();
    said.clear();
    answers = {QStringLiteral("Open9"), QStringLiteral("Next#2"), QStringLiteral("Next#3"), QStringLiteral("Next#3"),
               QStringLiteral("Next#3")};
    EXPECT_EQ(shell::masterPasswordDialogue(ask, say), 0);
    EXPECT_THAT(said, ElementsAre("The two passwords differ.", "The master password is changed."));
    EXPECT_TRUE(isMaster(QStringLiteral("Next#3")));
}

// The failed passwords counted, kind|name|failures.
QStringList counts()
{
    return tst::rowsOf(QStringLiteral("select trim(Code), trim(Name), Icode from UserMasterD order by Code, Name"));
}

// `failures` failures of the kind ("LOGIN" or "MASTER") for the name, the
// last one now by the database's clock.
void failedBefore(const char* kind, const QString& name, int failures)
{
    db::OpenScope r(db::D().R());
    r->execute(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', ?, ?, ?, %1)")
                   .arg(r->dialect().clockText()),
               {QString::fromLatin1(kind), failures, name});
}

// The current master password is asked first and checked at once: a wrong
// one is said before any new password is asked, changes nothing and is
// counted for su, as --su-password counts it (nobody is logged in on a
// terminal); while su must wait after failed master passwords, not even
// the right one is taken, and the wait is said. su's refused logins, and
// failures counted under no name, hold it back in nothing.
TEST_P(MasterPasswordChange, AsksForTheCurrentOneFirstAndSaysAtOnceWhenItIsWrong)
{
    const QString currentAsked = QStringLiteral("Current master password:  (hidden)");
    const QString newAsked = QStringLiteral("New master password:  (hidden)");
    const QString newAskedAgain = QStringLiteral("New master password again:  (hidden)");
    const QString changed = QStringLiteral("The master password is changed.");
    const QString notCurrent = QStringLiteral("That is not the current master password. Nothing was changed.");
    const QString lockedOut = QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes "
                                             "before trying again. Nothing was changed.");
    const struct {
        const char* what;
        const char* before;  // failures counted before: kind|name|failures, or empty
        QStringList answers;
        int code;
        QStringList transcript;  // the questions asked and the lines said
        const char* master;      // the master password afterwards
        QStringList counts;
    } cases[] = {
        {"a wrong one", "", {"open9", "Next#2", "Next#2"}, 1, {currentAsked, notCurrent}, "Open9", {"MASTER|su|1"}},
        {"another wrong one", "MASTER|su|1", {"Open99"}, 1, {currentAsked, notCurrent}, "Open9", {"MASTER|su|2"}},
        {"the right one", "MASTER|su|2", {"Open9", "Next#2", "Next#2"}, 0,
         {currentAsked, newAsked, newAskedAgain, changed}, "Next#2", {}},
        {"the right one, su locked out", "MASTER|su|25", {"Open9", "Next#2", "Next#2"}, 1, {currentAsked, lockedOut},
         "Open9", {"MASTER|su|25"}},
        {"a wrong one, su locked out", "MASTER|su|25", {"open9"}, 1, {currentAsked, lockedOut}, "Open9",
         {"MASTER|su|25"}},
        {"the right one, su's logins locked out", "LOGIN|su|25", {"Open9", "Next#2", "Next#2"}, 0,
         {currentAsked, newAsked, newAskedAgain, changed}, "Next#2", {"LOGIN|su|25"}},
        {"the right one, failures under no name", "MASTER||25", {"Open9", "Next#2", "Next#2"}, 0,
         {currentAsked, newAsked, newAskedAgain, changed}, "Next#2", {"MASTER||25"}},
        {"the right one, the input ended", "MASTER|su|1", {"Open9", "Next#2"}, 1,
         {currentAsked, newAsked, newAskedAgain, QStringLiteral("No answer: the input ended. Nothing was changed.")},
         "Open9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::setMasterPassword(QStringLiteral("Open9"));
        tst::exec(QStringLiteral("delete from UserMasterD"));
        if (*c.before) {
            const QStringList before = QString::fromLatin1(c.before).split(QLatin1Char('|'));
            failedBefore(before[0].toLatin1().constData(), before[1], before[2].toInt());
        }
        QStringList transcript, answers = c.answers;
        const auto ask = [&](const QString& prompt, bool secret) {
            transcript << prompt + (secret ? QStringLiteral(" (hidden)") : QString());
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        const auto say = [&](const QString& line) { transcript << line; };
        EXPECT_EQ(shell::masterPasswordDialogue(ask, say), c.code);
        EXPECT_EQ(transcript, c.transcript);
        EXPECT_TRUE(isMaster(QString::fromLatin1(c.master)));
        EXPECT_EQ(counts(), c.counts);
    }
}

// While none is set, the user's name and password are checked at once too.
TEST_P(MasterPasswordChange, WhileNoneIsSetTheUserIsCheckedBeforeTheNewOneIsAsked)
{
    tst::setMasterPassword(QString());
    QStringList transcript, answers{QStringLiteral("clerk"), QStringLiteral("Clk#1"), QStringLiteral("Next#2"),
                                    QStringLiteral("Next#2")};
    const auto ask = [&](const QString& prompt, bool) { transcript << prompt; return answers.takeFirst(); };
    const auto say = [&](const QString& line) { transcript << line; };
    EXPECT_EQ(shell::masterPasswordDialogue(ask, say), 1);
    EXPECT_EQ(transcript,
              (QStringList{QStringLiteral("No master password is set yet: a user who holds \"User Master\" sets the "
                                          "first one."),
                           QStringLiteral("User name: "), QStringLiteral("Password: "),
                           QStringLiteral("The first master password is set by a user who holds \"User Master\". "
                                          "Nothing was changed.")}));
    EXPECT_FALSE(isMaster(QStringLiteral("Next#2")));
}

// Two administrators change it at once, each with the current one: the
// one who stores second is told of the other's change, which stays.
TEST_P(MasterPasswordChange, OfTwoChangesAtOnceTheSecondIsToldAndTheFirstStays)
{
    tst::setMasterPassword(QStringLiteral("Open9"));
    bool otherDesk = false;
    const auto ask = [&](const QString& prompt, bool) {
        if (prompt.startsWith(QLatin1String("Current")))
            return QStringLiteral("Open9");
        // While this administrator types the new one, another stores his.
        if (!otherDesk) {
            otherDesk = true;
            tst::OpenDesk b(connectionString());
            EXPECT_TRUE(schema::replaceMasterPassword(*b, QStringLiteral("Open9"), QStringLiteral("Other#3")));
        }
        return QStringLiteral("Next#2");
    };
    QStringList said;
    const auto say = [&](const QString& line) { said << line; };
    EXPECT_EQ(shell::masterPasswordDialogue(ask, say), 1);
    EXPECT_THAT(said, testing::Contains(QStringLiteral(
                          "Another workstation changed the master password since the current one was checked here. "
                          "Nothing was changed. Type the master password now in force to change it.")));
    EXPECT_TRUE(isMaster(QStringLiteral("Other#3")));
    EXPECT_FALSE(isMaster(QStringLiteral("Next#2")));
}

TEST_ON_BOTH_ENGINES(MasterPasswordChange);

}  // namespace
