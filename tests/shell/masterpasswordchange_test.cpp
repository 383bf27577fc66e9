// Setting and changing the master password, as an administrator does on a
// terminal: with the current one, or, while there is none, as a user who
// holds "User Master".
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "schema/masterpassword.h"
#include "shell/masterpasswordchange.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using tst::exec;

bool isMaster(const QString& typed)
{
    db::OpenScope r(db::D().R());
    return schema::isMasterPassword(*r, typed);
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

TEST_ON_BOTH_ENGINES(MasterPasswordChange);

}  // namespace
