// su's password always fits the login box: every place that sets it takes
// no more than the box's ten characters, and the password then chosen is
// accepted when typed there key by key. A database whose su was given a
// longer one (as the program once allowed) is mended from a terminal, and
// `--check` tells that case from a mistyped login.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/programname.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/attempts.h"
#include "schema/initialsetup.h"
#include "schema/masterpassword.h"
#include "shell/firstday.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/login.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"
#include "shell/usermaster.h"
#include "shell/usermaster_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using tst::scalar;

const QString TooLong = QStringLiteral("At most 10 characters: the login's Password box holds no more, so a longer "
                                       "password could never be typed there.");

// A terminal that answers from a list; the end of the list is the end of
// the input. `transcript` holds the questions ("? " and the prompt) and the
// lines said, in the order they came.
struct Terminal {
    explicit Terminal(QStringList a) : answers(std::move(a)) {}
    QStringList answers;
    QStringList said;
    QStringList transcript;
    dialogue::Ask ask()
    {
        return [this](const QString& prompt, bool secret) {
            transcript << QStringLiteral("? ") + prompt + (secret ? QStringLiteral("(hidden)") : QString());
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    dialogue::Say say()
    {
        return [this](const QString& line) {
            said << line;
            transcript << line;
        };
    }
    QString shown() const { return transcript.join(QLatin1Char('\n')); }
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

const QString ProofAsked =
    QStringLiteral("? su's current password (whole, as it was chosen) or the master password: (hidden)");
const QString NewAsked = QStringLiteral("? New password of su: (hidden)");
const QString NewAskedAgain = QStringLiteral("? New password of su again: (hidden)");
const QString Changed = QStringLiteral("su's password is changed: log in as su with it.");
const QString Neither = QStringLiteral("That is neither su's password nor the master password. Nothing was changed.");
const QString InputEnded = QStringLiteral("No answer: the input ended. Nothing was changed.");
const QString LockedOut = QStringLiteral("Too many failed password attempts for this user name: wait 15 minutes before "
                                         "trying again. Nothing was changed.");

QString storedSuPassword()
{
    return scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = 'su'")).toString();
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

class SuPasswordMend : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
                  {tst::digestOf(QStringLiteral("Su-First-2026"))});
        tst::setMasterPassword(QStringLiteral("Master#9"));
    }
};

// Who may give su a new password from a terminal: whoever knows su's
// password or the master password. The proof is asked first and checked at
// once: a wrong one is said before any new password is asked, changes
// nothing and is counted against su, as a refused login and as a wrong
// master password.
TEST_P(SuPasswordMend, AsksForTheProofFirstAndSaysAtOnceWhenItIsWrong)
{
    const struct {
        const char* what;
        QStringList answers;
        int code;
        QStringList transcript;
        const char* suPassword;  // what su logs in with afterwards
        QStringList counts;
    } cases[] = {
        {"a wrong answer", {"Su-First-20", "Su-New-1", "Su-New-1"}, 1, {ProofAsked, Neither}, "Su-First-2026",
         {"LOGIN|su|1", "MASTER|su|1"}},
        {"another wrong answer", {"Master#90"}, 1, {ProofAsked, Neither}, "Su-First-2026",
         {"LOGIN|su|2", "MASTER|su|2"}},
        // The save forgets every failure of su.
        {"su's password, whole", {"Su-First-2026", "Su-New-2", "Su-New-2"}, 0,
         {ProofAsked, NewAsked, NewAskedAgain, Changed}, "Su-New-2", {}},
        {"su's new password", {"Su-New-2", "Su-New-3", "Su-New-3"}, 0, {ProofAsked, NewAsked, NewAskedAgain, Changed},
         "Su-New-3", {}},
        {"the master password, then a new one too long", {"Master#9", "Su-New-4-long", "Su-New-4", "Su-New-4"}, 0,
         {ProofAsked, NewAsked, TooLong, NewAsked, NewAskedAgain, Changed}, "Su-New-4", {}},
        {"a wrong answer, the input ended", {"Su-New-3"}, 1, {ProofAsked, Neither}, "Su-New-4",
         {"LOGIN|su|1", "MASTER|su|1"}},
        // The right master password forgets its own failures only.
        {"the master password, the input ended", {"Master#9", "Su-New-5"}, 1,
         {ProofAsked, NewAsked, NewAskedAgain, InputEnded}, "Su-New-4", {"LOGIN|su|1"}},
        {"nothing at all", {}, 1, {ProofAsked, InputEnded}, "Su-New-4", {"LOGIN|su|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terminal t(c.answers);
        EXPECT_EQ(shell::suPasswordDialogue(t.ask(), t.say()), c.code) << t.shown().toStdString();
        EXPECT_EQ(t.transcript, c.transcript);
        EXPECT_TRUE(password::verify(storedSuPassword(), QString::fromLatin1(c.suPassword)));
        EXPECT_EQ(counts(), c.counts);
    }
    const LoginResult r = logInByKeys(QStringLiteral("Su-New-4"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();
}

// su's refused logins never hold the master password back (a su locked
// out by mistyped logins is who the command is for), and failures counted
// under no name (as the command once counted them) hold nobody back. Each
// proof waits for its own failures only: while one waits the other is
// still checked, and when neither is taken the longer wait is said.
TEST_P(SuPasswordMend, EachProofWaitsForItsOwnFailuresOnly)
{
    const struct {
        const char* what;
        int loginFailures, masterFailures, masterFailuresOfNoName;
        const char* proof;
        int code;
        QString said;  // the last line
        QStringList counts;
    } cases[] = {
        {"su's logins locked out, the master password", 25, 0, 0, "Master#9", 0, Changed, {}},
        {"su's logins locked out, su's password", 25, 0, 0, "Su-First-2026", 1, LockedOut,
         {"LOGIN|su|25", "MASTER|su|1"}},
        {"su's master passwords locked out, the master password", 0, 25, 0, "Master#9", 1, LockedOut,
         {"LOGIN|su|1", "MASTER|su|25"}},
        {"su's master passwords locked out, su's password", 0, 25, 0, "Su-First-2026", 0, Changed, {}},
        {"both wait, the master password's longer", 11, 25, 0, "Su-First-20", 1, LockedOut,
         {"LOGIN|su|11", "MASTER|su|25"}},
        {"both wait, su's logins longer", 25, 11, 0, "Su-First-20", 1, LockedOut, {"LOGIN|su|25", "MASTER|su|11"}},
        {"master passwords refused under no name", 0, 0, 25, "Master#9", 0, Changed, {"MASTER||25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"),
                  {tst::digestOf(QStringLiteral("Su-First-2026"))});
        tst::exec(QStringLiteral("delete from UserMasterD"));
        if (c.loginFailures)
            failedBefore("LOGIN", QStringLiteral("su"), c.loginFailures);
        if (c.masterFailures)
            failedBefore("MASTER", QStringLiteral("su"), c.masterFailures);
        if (c.masterFailuresOfNoName)
            failedBefore("MASTER", QString(), c.masterFailuresOfNoName);
        Terminal t({QString::fromLatin1(c.proof), "Su-New-1", "Su-New-1"});
        EXPECT_EQ(shell::suPasswordDialogue(t.ask(), t.say()), c.code) << t.shown().toStdString();
        EXPECT_EQ(t.said.last(), c.said);
        EXPECT_TRUE(password::verify(storedSuPassword(), c.code == 0 ? QStringLiteral("Su-New-1")
                                                                     : QStringLiteral("Su-First-2026")));
        EXPECT_EQ(counts(), c.counts);
    }
}

TEST_ON_BOTH_ENGINES(SuPasswordMend);

// `--check` on a database made ready by the first day: what it says of su
// after refused logins, and whether it still calls the workstation ready.
class SuPasswordCheck : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        Terminal t({"Su#pass1", "Su#pass1", "", "Master#9", "Master#9", "City General Hospital", "", "", ""});
        ASSERT_EQ(shell::firstDayDialogue(t.ask(), t.say(), QStringLiteral(SITE_DATA_DIR)), 0) << t.shown().toStdString();
    }
    void TearDown() override
    {
        Session::logout();
        tst::DbTest::TearDown();
    }
    struct Checked {
        int code = -1;
        QString suLine;
        QString verdict;
        QString all;
    };
    static Checked check()
    {
        QStringList said;
        Checked c;
        c.code = shell::startCheck([&](const QString& line) { said << line; });
        c.suLine = said.filter(QRegularExpression(QStringLiteral("^User su "))).value(0);
        c.verdict = said.value(said.size() - 1);
        c.all = said.join(QLatin1Char('\n'));
        return c;
    }
    static void refusedLogins(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(logInByKeys(QStringLiteral("Su#pass9")).accepted);
    }
};

const QString Ready = QStringLiteral("Ready: the program starts normally and prints every paper.");
const QString NotReadyForSu =
    QStringLiteral("Not ready to print: the program starts, but lacks a password that su can log in with.");

// A password given by --su-password fits the login box: one mistyped login
// afterwards is counted and said, and nothing more.
TEST_P(SuPasswordCheck, AMistypedLoginAfterTheMendIsCountedNotFeared)
{
    Terminal mend({"Master#9", "Su-Mend-10", "Su-Mend-10"});
    ASSERT_EQ(shell::suPasswordDialogue(mend.ask(), mend.say()), 0) << mend.shown().toStdString();
    Checked c = check();
    EXPECT_EQ(c.suLine, QStringLiteral("User su has a password."));
    refusedLogins(1);
    c = check();
    EXPECT_EQ(c.code, 0) << c.all.toStdString();
    EXPECT_EQ(c.suLine, QStringLiteral("User su has a password; 1 login of su was refused since su was set up or last saved."));
    EXPECT_EQ(c.verdict, Ready);

    // An accepted login forgets the count; refusals after it are counted
    // from it.
    const LoginResult in = logInByKeys(QStringLiteral("Su-Mend-10"));
    ASSERT_TRUE(in.accepted) << in.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(check().suLine, QStringLiteral("User su has a password."));
    refusedLogins(2);
    c = check();
    EXPECT_EQ(c.code, 0) << c.all.toStdString();
    EXPECT_EQ(c.suLine, QStringLiteral("User su has a password; 2 logins of su were refused since su last logged in."));
}

// Only a password stored in a form made when any length was taken may be
// too long for the login box: refused logins of such a su make the check
// say so, name --su-password and call the workstation not ready. A stored
// form that is no digest logs su in with no password at all: the check says
// so, refused logins or not.
TEST_P(SuPasswordCheck, RefusedLoginsOfAnOlderFormMayMeanAPasswordTooLong)
{
    const QString mend = programCommand(QStringLiteral("--su-password"));
    const QString earlier = QStringLiteral(
        "User su has a password; 2 logins of su were refused since su was set up or last saved. It was stored by an "
        "earlier version of the program, which took passwords of any length, so it may be longer than the 10 "
        "characters the login box holds: give su a new one with %1.").arg(mend);
    // What is no digest logs su in with no password, refused or not.
    const QString noDigest = QStringLiteral(
        "User su cannot log in with any password: it is not stored as the program's digest (an older installation "
        "kept it in a form that can be read back, or kept none). Set it again with %1.").arg(mend);
    const struct {
        const char* what;
        QString stored;
        int refused;
        int code;
        QString suLine;
        QString verdict;
    } cases[] = {
        {"the earlier digest, refused", QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8"), 2, 1, earlier, NotReadyForSu},
        {"the reversible form of \"Su#Old\", refused", QStringLiteral("R194228146190219211"), 1, 1, noDigest,
         NotReadyForSu},
        {"the reversible form, never refused", QStringLiteral("R194228146190219211"), 0, 1, noDigest, NotReadyForSu},
        {"an empty value", QString(), 0, 1, noDigest, NotReadyForSu},
        {"the earlier digest, never refused", QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8"), 0, 0,
         QStringLiteral("User su has a password."), Ready},
        {"the current digest, refused", tst::digestOf(QStringLiteral("Su#pass1")), 3, 0,
         QStringLiteral("User su has a password; 3 logins of su were refused since su was set up or last saved."), Ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("update UserMaster set Password = ?, Code = 'UPD' where Name = 'su'"), {c.stored});
        tst::exec(QStringLiteral("delete from UserMasterD"));
        refusedLogins(c.refused);
        const Checked got = check();
        EXPECT_EQ(got.code, c.code) << got.all.toStdString();
        EXPECT_EQ(got.suLine, c.suLine);
        EXPECT_EQ(got.verdict, c.verdict);
    }

    // Mended with the password typed whole, su is ready again.
    tst::exec(QStringLiteral("update UserMaster set Password = ?, Code = 'UPD' where Name = 'su'"),
              {QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8")});
    refusedLogins(1);
    Terminal t({"Secret#20", "Su-Mend-10", "Su-Mend-10"});
    ASSERT_EQ(shell::suPasswordDialogue(t.ask(), t.say()), 0) << t.shown().toStdString();
    const Checked got = check();
    EXPECT_EQ(got.code, 0) << got.all.toStdString();
    EXPECT_EQ(got.suLine, QStringLiteral("User su has a password."));
}

TEST_ON_BOTH_ENGINES(SuPasswordCheck);

}  // namespace
