// A password is a digest or nothing. What older installations stored
// otherwise (the users' passwords in a reversible form, "R" and three digits
// a character, or nothing; the master password and the reports' as typed)
// could be read back, or written there, by whoever reaches the table: no
// typed password is compared with it. The login refuses it and says who sets
// it again where; su's mend, the master password's and "User Master" get
// such a database going again.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/programname.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "reports/store/loading.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/login.h"
#include "shell/masterpasswordchange.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"
#include "shell/usermaster.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using tst::exec;
using tst::scalar;

// The reversible forms of older installations: "abc", "Su#Old", and the
// empty password.
const QString AbcReversible = QStringLiteral("R208209210");
const QString SuOldReversible = QStringLiteral("R194228146190219211");

QString noDigest(const QString& name, const QString& who)
{
    return QStringLiteral("The password of %1 is not stored as the program's digest (an older installation kept it in "
                          "a form that can be read back, or kept none), so no password is taken for it. ")
               .arg(name) +
           who;
}
const QString SetByUserMaster = QStringLiteral("su, or another user who holds \"User Master\", sets it again there.");

QString storedPassword(const QString& name)
{
    return scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = ?"), {name}).toString();
}

// A terminal that answers from a list; the end of the list is the end of
// the input. `transcript` holds the questions ("? " and the prompt) and the
// lines said, in order.
struct Terminal {
    explicit Terminal(QStringList a) : answers(std::move(a)) {}
    QStringList answers;
    QStringList transcript;
    dialogue::Ask ask()
    {
        return [this](const QString& prompt, bool) {
            transcript << QStringLiteral("? ") + prompt;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    dialogue::Say say()
    {
        return [this](const QString& line) { transcript << line; };
    }
};

// The main window started afresh and `name` logged in through its login
// box, every key typed: whether the login was taken, and what was shown.
struct LoginResult {
    bool accepted = false;
    QStringList shown;
};

LoginResult logInByKeys(const QString& name, const QString& typed)
{
    ui::forms().unloadAll();
    registerForms();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ui::script::clearShown();
    ui::script::answer(ui::Answer::No);  // not now to "Hospital Details", when offered
    f->MBLogin->click();
    QTest::keyClicks(f->Login, name);
    QTest::keyClick(f->Login, Qt::Key_Return);
    QTest::keyClicks(f->Password, typed);
    QTest::keyClick(f->Password, Qt::Key_Return);
    LoginResult r;
    r.accepted = f->UserID->text() == name;
    r.shown = ui::script::shown();
    ui::forms().unloadAll();
    Session::logout();
    return r;
}

class OlderPasswordsAtTheLogin : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(QStringLiteral("Su#pass1"))});
        for (const QString& user : {QStringLiteral("nurse1"), QStringLiteral("clerk2")}) {
            exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 1, ?, ?, '', 'Nursing', ?, ?, ?)"),
                 {user, user == QLatin1String("nurse1") ? AbcReversible : QStringLiteral("R"), QDate(2026, 12, 1),
                  QDate(2026, 12, 1), QDate(2026, 12, 1)});
            exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 1, ?, 'Ward Master', '', 'T', 'T', ?)"),
                 {user, QDate(2026, 12, 1)});
        }
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
};

// Each is refused, as typed when it was set or otherwise, with the words
// that say who sets it again; what is stored stays as it is. "User Master"
// then gives the user a password that logs in.
TEST_F(OlderPasswordsAtTheLogin, NoPasswordOpensAStoredFormThatIsNoDigest)
{
    const struct {
        const char* name;
        QString stored;
        const char* typed;
        QString said;
    } cases[] = {
        {"nurse1", AbcReversible, "abc", noDigest(QStringLiteral("nurse1"), SetByUserMaster)},
        {"nurse1", AbcReversible, "", noDigest(QStringLiteral("nurse1"), SetByUserMaster)},
        {"clerk2", QStringLiteral("R"), "", noDigest(QStringLiteral("clerk2"), SetByUserMaster)},
        {"su", SuOldReversible, "Su#Old",
         noDigest(QStringLiteral("su"), QStringLiteral("Set su's password again on the computer that holds the "
                                                       "program, with %1.")
                                            .arg(programCommand(QStringLiteral("--su-password"))))},
        {"su", QString(), "",
         noDigest(QStringLiteral("su"), QStringLiteral("Set su's password again on the computer that holds the "
                                                       "program, with %1.")
                                            .arg(programCommand(QStringLiteral("--su-password"))))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.typed);
        const QString name = QString::fromLatin1(c.name);
        exec(QStringLiteral("update UserMaster set Password = ? where Name = ?"), {c.stored, name});
        exec(QStringLiteral("delete from UserMasterD"));
        const LoginResult r = logInByKeys(name, QString::fromLatin1(c.typed));
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.shown, QStringList{c.said});
        EXPECT_EQ(storedPassword(name).trimmed(), c.stored);
    }

    // su, logged in, sets nurse1's password again in "User Master".
    exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(QStringLiteral("Su#pass1"))});
    tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("User Master")});
    registerForms();
    auto* f = dynamic_cast<shell::UserMaster*>(ui::forms().show(QStringLiteral("UserMaster")));
    ASSERT_NE(f, nullptr);
    f->FUserName->setCurrentIndex(f->FUserName->findText(QStringLiteral("nurse1")));
    QTest::keyClicks(f->FPassword, QStringLiteral("Ward#2"));
    QTest::keyClicks(f->FRePassword, QStringLiteral("Ward#2"));
    ui::script::answer(ui::Answer::Ok);
    f->BSavePassword->click();
    Session::logout();
    EXPECT_TRUE(password::isCurrentDigest(storedPassword(QStringLiteral("nurse1"))));
    const LoginResult r = logInByKeys(QStringLiteral("nurse1"), QStringLiteral("Ward#2"));
    EXPECT_TRUE(r.accepted) << r.shown.join(QLatin1Char('\n')).toStdString();
}

// A database of an older installation throughout: su's password reversible,
// the master password and a report's password as typed. The check says
// what lacks and what to run; su's mend asks no proof, since nothing stored
// could give one that reaching the database does not; su, then logged in,
// sets a master password, which opens the report; the check is then
// content.
class OlderInstallation : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {SuOldReversible});
        exec(QStringLiteral("update SUPwdM set pwd = 'Open9', UserId = 'Open9'"));
        exec(QStringLiteral("insert into ReportM (Active, Code, Icode, Section, Name, pwd) "
                            "values ('T', 'R', 1, 'Wards', 'Ward Census', 'Census7')"));
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
    static QStringList checked(const QRegularExpression& lines)
    {
        QStringList said;
        shell::startCheck([&](const QString& line) { said << line; });
        return said.filter(lines);
    }
};

TEST_P(OlderInstallation, GetsGoingAgainWithSuMendAndANewMasterPassword)
{
    const QRegularExpression suAndMaster(QStringLiteral("^(User su|The master password|Not ready|Ready)"));
    const QString plainMaster = QStringLiteral("The master password is stored as an older installation stored it, as "
                                               "typed, and opens nothing: whoever could read or write the table could "
                                               "read or choose it.");
    EXPECT_EQ(checked(suAndMaster),
              (QStringList{QStringLiteral("User su cannot log in with any password: it is not stored as the "
                                          "program's digest (an older installation kept it in a form that can be read "
                                          "back, or kept none). Set it again with %1.")
                               .arg(programCommand(QStringLiteral("--su-password"))),
                           plainMaster +
                               QStringLiteral(" Set it again with %1: the report designer stays closed until then.")
                                   .arg(programCommand(QStringLiteral("--master-password"))),
                           QStringLiteral("Not ready to print: the program starts, but lacks the hospital's details, a "
                                          "password that su can log in with, a master password, report definitions, "
                                          "bed-charge statements. Its first day is not finished: %1 asks for and "
                                          "writes only what of it is missing.")
                               .arg(programCommand(QStringLiteral("--first-day")))}));
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su#Old")).outcome, login::Outcome::NotADigest);
    EXPECT_FALSE(password::verify(storedPassword(QStringLiteral("su")), QStringLiteral("Su#Old")));

    Terminal mend({"Su-New-1", "Su-New-1"});
    ASSERT_EQ(shell::suPasswordDialogue(mend.ask(), mend.say()), 0) << mend.transcript.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mend.transcript,
              (QStringList{QStringLiteral("su's password is not stored as the program's digest and the database holds "
                                          "no master password, so nothing can prove the right to change it: what an "
                                          "older installation stored can be read back by whoever reaches the database "
                                          "as this computer does. No proof is asked."),
                           QStringLiteral("? New password of su: "), QStringLiteral("? New password of su again: "),
                           QStringLiteral("su's password is changed: log in as su with it.")}));
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su-New-1")).outcome, login::Outcome::Accepted);

    // Now su's password proves the right: the mend asks for it again.
    Terminal again({"Su#Old"});
    EXPECT_EQ(shell::suPasswordDialogue(again.ask(), again.say()), 1);
    EXPECT_EQ(again.transcript.value(0),
              QStringLiteral("? su's current password (whole, as it was chosen) or the master password: "));

    Terminal master({"su", "Su-New-1", "Master#2", "Master#2"});
    ASSERT_EQ(shell::masterPasswordDialogue(master.ask(), master.say()), 0)
        << master.transcript.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(master.transcript.value(0),
              plainMaster + QStringLiteral(" A user who holds \"User Master\" sets a new one."));

    reports::ReportDefinition d;
    EXPECT_EQ(reports::readDefinition(d, QStringLiteral("Ward Census"), QStringLiteral("Census7")).reason,
              reports::plainPasswordRefusal());
    EXPECT_EQ(reports::readDefinition(d, QStringLiteral("Ward Census"), QStringLiteral("Master#2")).outcome,
              reports::LoadOutcome::Loaded);

    EXPECT_EQ(checked(QRegularExpression(QStringLiteral("^(User su|The master password)"))),
              (QStringList{QStringLiteral("User su has a password."), QStringLiteral("The master password is set.")}));
}

// Where a master password is set, it proves the right to mend su, and su's
// own older password proves nothing.
TEST_P(OlderInstallation, ASetMasterPasswordStillProvesTheRightToMendSu)
{
    tst::setMasterPassword(QStringLiteral("Master#9"));
    Terminal old({"Su#Old"});
    EXPECT_EQ(shell::suPasswordDialogue(old.ask(), old.say()), 1);
    EXPECT_EQ(old.transcript.value(1), QStringLiteral("su's password is not stored as the program's digest, so only the "
                                                      "master password proves the right, and that is not the master "
                                                      "password. Nothing was changed."));
    EXPECT_EQ(storedPassword(QStringLiteral("su")).trimmed(), SuOldReversible);
    Terminal mend({"Master#9", "Su-New-2", "Su-New-2"});
    ASSERT_EQ(shell::suPasswordDialogue(mend.ask(), mend.say()), 0);
    EXPECT_EQ(login::check(QStringLiteral("su"), QStringLiteral("Su-New-2")).outcome, login::Outcome::Accepted);
}

TEST_ON_BOTH_ENGINES(OlderInstallation);

}  // namespace
