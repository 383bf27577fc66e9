// su's password always fits the login box: every place that sets it takes
// no more than the box's ten characters, and the password then chosen is
// accepted when typed there key by key. A database whose su was given a
// longer one (as the program once allowed) is mended from a terminal.
#include "support/schemadb.h"

#include "common/attempts.h"
#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/initialsetup.h"
#include "schema/masterpassword.h"
#include "shell/firstday.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/login.h"
#include "shell/supassword.h"
#include "shell/usermaster.h"
#include "shell/usermaster_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using tst::scalar;

const QString TooLong = QStringLiteral("At most 10 characters: the login's Password box holds no more, so a longer "
                                       "password could never be typed there.");

// A terminal that answers from a list; the end of the list is the end of
// the input.
struct Terminal {
    explicit Terminal(QStringList a) : answers(std::move(a)) {}
    QStringList answers;
    QStringList said;
    dialogue::Ask ask()
    {
        return [this](const QString&, bool) { return answers.isEmpty() ? QString() : answers.takeFirst(); };
    }
    dialogue::Say say()
    {
        return [this](const QString& line) { said << line; };
    }
};

// The main window started afresh, and su logged in through its login box,
// every key typed: what the box shows, and whether the login was taken.
struct LoginResult {
    QString boxHeld;  // what the password box held when Enter was pressed
    bool accepted = false;
    QStringList shown;
};

LoginResult logInByKeys(const QString& typed)
{
    ui::forms().unloadAll();
    registerForms();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    EXPECT_EQ(f->startState(), shell::Form1::StartState::Normal);
    ui::script::clearShown();
    ui::script::answer(ui::Answer::No);  // not now to "Hospital Details", when offered
    f->MBLogin->click();
    QTest::keyClicks(f->Login, QStringLiteral("su"));
    QTest::keyClick(f->Login, Qt::Key_Return);
    QTest::keyClicks(f->Password, typed);
    LoginResult r;
    r.boxHeld = f->Password->text();
    QTest::keyClick(f->Password, Qt::Key_Return);
    r.accepted = f->UserID->text() == QLatin1String("su");
    r.shown = ui::script::shown();
    ui::forms().unloadAll();
    Session::logout();
    return r;
}

class SuPasswordLength : public tst::SqliteTest {
protected:
    void TearDown() override
    {
        Session::logout();
        tst::SqliteTest::TearDown();
    }
};

// The setup's Update on a new database: eleven characters are refused and
// asked again; the ten then chosen log su in.
TEST_F(SuPasswordLength, TheSetupsUpdate)
{
    registerForms();
    auto* f = dynamic_cast<schema::F_InitialSetup*>(ui::forms().show(QStringLiteral("F_InitialSetup")));
    ASSERT_NE(f, nullptr);
    for (const char* typed : {"Su-First-26", "Su-First-2", "Su-First-2"})
        ui::script::input(QString::fromLatin1(typed));
    f->TestTables->click();
    EXPECT_THAT(ui::script::shown(), Contains(TooLong));
    const LoginResult r = logInByKeys(QStringLiteral("Su-First-2"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();
}

// --first-day: the same rule, asked again on the terminal.
TEST_F(SuPasswordLength, TheFirstDay)
{
    Terminal t({"Su-First-261", "Su-First-1", "Su-First-1", "", "Master#9", "Master#9", "City General Hospital", "", "",
                ""});
    ASSERT_EQ(shell::firstDayDialogue(t.ask(), t.say(), QStringLiteral(SITE_DATA_DIR)), 0)
        << t.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(t.said, Contains(TooLong));
    const LoginResult r = logInByKeys(QStringLiteral("Su-First-1"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();
}

// User Master: its password boxes hold what the login box holds, so that
// eleven characters typed in both take the same ten; the save refuses a
// longer one however it is given.
TEST_F(SuPasswordLength, TheUserMaster)
{
    tst::createSchema();
    tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("User Master")});
    registerForms();
    auto* f = dynamic_cast<shell::UserMaster*>(ui::forms().show(QStringLiteral("UserMaster")));
    ASSERT_NE(f, nullptr);
    f->FUserName->setCurrentIndex(f->FUserName->findText(QStringLiteral("su")));
    QTest::keyClicks(f->FPassword, QStringLiteral("Su-Second-9"));
    QTest::keyClicks(f->FRePassword, QStringLiteral("Su-Second-9"));
    EXPECT_EQ(f->FPassword->text(), QStringLiteral("Su-Second-"));
    f->BSavePassword->click();
    Session::logout();
    const LoginResult r = logInByKeys(QStringLiteral("Su-Second-9"));
    EXPECT_EQ(r.boxHeld, QStringLiteral("Su-Second-"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();

    {
        db::OpenScope c(db::D().R());
        EXPECT_EQ(shell::saveUser(*c, QStringLiteral("su"), QStringLiteral("Su-Second-9"), QString(), false),
                  shell::UserSave::TooLong);
    }
    EXPECT_TRUE(password::verify(scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and "
                                                       "Name = 'su'")).toString(),
                                 QStringLiteral("Su-Second-")));
}

// A database made when the program still took any length: su's password of
// thirteen characters can never be typed into the login box. --su-password
// takes it whole on the terminal (or the master password) and gives su one
// that fits.
TEST_F(SuPasswordLength, ADatabaseWithALongerOneIsMendedFromATerminal)
{
    tst::createSchema();
    tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
              {tst::digestOf(QStringLiteral("Su-First-2026"))});
    LoginResult r = logInByKeys(QStringLiteral("Su-First-2026"));
    EXPECT_EQ(r.boxHeld, QStringLiteral("Su-First-2"));
    EXPECT_FALSE(r.accepted);
    EXPECT_THAT(r.shown, Contains(QStringLiteral("Incorrect Password...")));

    Terminal mend({"Su-First-2026", "Su-Mended-10", "Su-Mend-1", "Su-Mend-1"});
    EXPECT_EQ(shell::suPasswordDialogue(mend.ask(), mend.say()), 0) << mend.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(mend.said, Contains(TooLong));
    EXPECT_EQ(mend.said.last(), QStringLiteral("su's password is changed: log in as su with it."));
    r = logInByKeys(QStringLiteral("Su-Mend-1"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();
}

class SuPasswordMend : public tst::SchemaDbTest {};

// Who may give su a new password from a terminal: whoever knows su's
// password or the master password. Anything else changes nothing and counts
// as a refused login of su.
TEST_P(SuPasswordMend, TakesSusPasswordOrTheMasterPassword)
{
    tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
              {tst::digestOf(QStringLiteral("Su-First-2026"))});
    tst::setMasterPassword(QStringLiteral("Master#9"));
    const struct {
        const char* proof;
        const char* newPassword;
        int code;
        const char* said;  // the last line
    } cases[] = {
        {"Su-First-20", "Su-New-1", 1, "That is neither su's password nor the master password. Nothing was changed."},
        {"Su-First-2026", "Su-New-2", 0, "su's password is changed: log in as su with it."},
        {"Su-New-2", "Su-New-3", 0, "su's password is changed: log in as su with it."},
        {"Master#9", "Su-New-4", 0, "su's password is changed: log in as su with it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proof);
        Terminal t({c.proof, c.newPassword, c.newPassword});
        EXPECT_EQ(shell::suPasswordDialogue(t.ask(), t.say()), c.code);
        EXPECT_EQ(t.said.last(), QString::fromLatin1(c.said));
    }
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su-New-4")).outcome, login::Outcome::Accepted);
    // A su locked out by refused logins is mended with the master password;
    // su's own password waits as any login does.
    tst::exec(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', 'LOGIN', 25, 'su', ?)"),
              {attempts::stampText(QDateTime::currentDateTimeUtc())});
    Terminal locked({"Su-New-4", "Su-New-5", "Su-New-5"});
    EXPECT_EQ(shell::suPasswordDialogue(locked.ask(), locked.say()), 1);
    EXPECT_THAT(locked.said.last().toStdString(), testing::HasSubstr("Too many failed password attempts"));
    Terminal master({"Master#9", "Su-New-5", "Su-New-5"});
    EXPECT_EQ(shell::suPasswordDialogue(master.ask(), master.say()), 0) << master.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su-New-5")).outcome, login::Outcome::Accepted);

    // The input ending before the new password changes nothing.
    Terminal ended({"Su-New-5"});
    EXPECT_EQ(shell::suPasswordDialogue(ended.ask(), ended.say()), 1);
    EXPECT_EQ(ended.said.last(), QStringLiteral("No answer: the input ended. Nothing was changed."));
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su-New-5")).outcome, login::Outcome::Accepted);
}

TEST_ON_BOTH_ENGINES(SuPasswordMend);

}  // namespace
