// The user master, driven as an administrator would: new users with their
// passwords, password and department changes, the rights of a user, and
// what the next login then accepts and grants.
#include "support/realbox.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/tables.h"
#include "shell/login.h"
#include "common/password.h"
#include "shell/usermaster.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using testing::ElementsAre;
using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Drives the form on a test database, mostly with scripted answers to its message boxes, and
// checks its widgets, the stored rows and what login::check accepts. The fixture registers the
// form, adds departments and logs su in; a case seeds its users by direct SQL before it opens the
// form, because the form reads its lists when it loads. A save retires the row in force from 'T'
// to 'F' and writes a new 'T' row, so queries here filter on Active or sort by it. Seeded rows
// carry this date, which tells them from the rows the form saves, dated 14/12/2026.
const QDate earlier(2026, 12, 1);

// Writes the rows directly, past all checks of the form: storedPassword goes in as given, so it
// must already be in a stored form and not the typed password. The rights are numbered 0, 1, 2 in
// list order, and each text is written twice, as Name and as Button.
void addUser(const QString& name, const QString& storedPassword, const QString& department, const QStringList& rights)
{
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 1, ?, ?, '', ?, ?, ?, ?)"),
         {name, storedPassword, department, earlier, earlier, earlier});
    int i = 0;
    for (const QString& r : rights)
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', ?, ?, ?, ?, 'T', 'T', ?)"), {i++, name, r, r, earlier});
}



// Sorts its own copy, so that a check of granted rights does not depend on the order in which the
// login returns them.
QStringList sortedRights(QStringList rights)
{
    rights.sort();
    return rights;
}

// Every text of every table, to prove what the database does not hold.
QStringList everyStoredText()
{
    QStringList all;
    // Follows the schema's own list of tables, so a table added there is searched without a change
    // here.
    for (const db::TableDef& t : schema::tables())
        all += rowsOf(QStringLiteral("select * from %1").arg(t.name));
    return all;
}

// Stands in for the department master, which this folder does not build.
class DepartmentStub : public ui::Form {
public:
    // The same name as the key it is registered under in SetUp, by which the New Department case
    // looks it up.
    DepartmentStub() : ui::Form(QStringLiteral("DepartmentM")) {}
};

// These cases are not parameterized by engine, unlike those that instantiate a suite for both; the
// triggers of the failed-save case rely on this, as raise(abort, ...) is SQLite's syntax.
class UserMasterTest : public tst::SchemaTest {
protected:
    // The base goes first, since the inserts need its database. The user su is not added here but
    // is already among the users, which is why the cases expect it in the list beside their own.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<shell::UserMaster>(QStringLiteral("UserMaster"));
        ui::forms().add<DepartmentStub>(QStringLiteral("DepartmentM"));
        // Out of alphabetical order, so the load case, which expects Cardiology, Nursing,
        // Pharmacy, also proves that the form lists them sorted.
        for (const char* d : {"Pharmacy", "Nursing", "Cardiology"})
            exec(QStringLiteral("insert into DepartmentM values ('T', 'INS', 1, ?, '', '', 0, 0, 'Doctor', ?)"),
                 {QString::fromLatin1(d), earlier});
        logInAs({QStringLiteral("User Master")});
    }
    // The session ends before the base takes its part down, the reverse of the order in SetUp.
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Logs in as su with Login and the given rights. A case may call it again to stand for a later
    // login with other rights while a window is still open.
    static void logInAs(const QStringList& rights)
    {
        tst::logIn(QStringLiteral("su"), QStringList{QStringLiteral("Login")} + rights);
    }

    // The result is null if the registry shows no form of this type. The window is made active
    // because QApplication::focusWidget(), which several cases check, gives a widget only in an
    // active window. The caller does not own the form: it is deleted some time after it closes, so
    // the pointer must not be used beyond that.
    shell::UserMaster* open()
    {
        auto* f = dynamic_cast<shell::UserMaster*>(ui::forms().show(QStringLiteral("UserMaster")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // A failed ASSERT leaves only this helper; the case itself runs on with the old choice. Qt
    // signals a change only if the index differs, so choosing the entry that is already current
    // sets off no handler.
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // The whole text has to match, so "Ward" does not find "Ward Master". If an entry is listed
    // twice, the first one is taken.
    static void pick(QListWidget* l, const QString& text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        l->setCurrentItem(found.first());
    }

    // New User, the name typed and Enter pressed.
    static void typeNewName(shell::UserMaster* f, const QString& name)
    {
        f->BNewUser->click();
        EXPECT_TRUE(f->newUserMode());
        EXPECT_TRUE(f->TUserName->isVisible());
        // New-user mode lays the text box exactly over the combo box, whereas after loading it is
        // hidden and one pixel higher.
        EXPECT_EQ(f->TUserName->geometry(), f->FUserName->geometry());
        QTest::keyClicks(f->TUserName, name);
        // Return makes the form check the name. A fresh one moves to the combo box and the focus
        // to the password; a listed one is refused, and the text box is emptied and stays open.
        QTest::keyClick(f->TUserName, Qt::Key_Return);
    }
    // Clears both boxes first, because a refused save keeps what was typed and new keys would be
    // added to it. Typing obeys the limit of the boxes, so a password for these cases must not
    // exceed ten characters.
    static void typePasswords(shell::UserMaster* f, const QString& pw, const QString& again)
    {
        f->FPassword->clear();
        f->FRePassword->clear();
        QTest::keyClicks(f->FPassword, pw);
        QTest::keyClicks(f->FRePassword, again);
    }

    // Descending order puts 'T' before 'F', so the first entry is the row in force and the retired
    // ones follow. The Password column is left out; storedPassword reads it.
    static QStringList userRows(const QString& name)
    {
        return rowsOf(QStringLiteral("select Active, Code, Icode, Name, PPassword, Department, DateLogin, Datelogout, Dateup "
                                     "from UserMaster where Name = ? order by Active desc"),
                      {name});
    }
    // Reads only the row in force, as a retired row keeps its own password. Trimmed, so that
    // padding in the column does not count in comparisons.
    static QString storedPassword(const QString& name)
    {
        return scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = ?"), {name}).toString().trimmed();
    }
};

// Nothing is chosen after loading: both combo boxes stand at -1, and the catalogue of rights stays
// locked until a stored user is selected.
TEST_F(UserMasterTest, LoadListsUsersDepartmentsAndTheLockedCatalogue)
{
    addUser(QStringLiteral("anil"), tst::digestOf(QStringLiteral("x")), QString(), {});
    // A retired department, which the combo box must leave out.
    exec(QStringLiteral("insert into DepartmentM values ('F', 'INS', 1, 'Old Ward', '', '', 0, 0, 'Doctor', ?)"), {earlier});
    shell::UserMaster* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("User Master"));
    EXPECT_THAT(tst::itemsOf(f->FUserName), ElementsAre("anil", "su"));
    EXPECT_THAT(tst::itemsOf(f->FDepartment), ElementsAre("Cardiology", "Nursing", "Pharmacy"));
    EXPECT_EQ(f->FUserName->currentIndex(), -1);
    EXPECT_EQ(f->FDepartment->currentIndex(), -1);
    // Compared with the table and not with a fixed number, so the menu can grow without a change
    // here.
    EXPECT_EQ(f->LMenuMaster->count(), scalar(QStringLiteral("select count(*) from MenuM where Active = 'T'")).toInt());
    EXPECT_EQ(f->LMenuMaster->item(0)->text(), QStringLiteral("Bed Master"));  // sorted
    EXPECT_FALSE(f->LMenuMaster->isEnabled());
    EXPECT_EQ(f->UName->text(), QStringLiteral("No User Selected"));
    EXPECT_TRUE(f->TUserName->isHidden());
    EXPECT_EQ(f->TUserName->y(), f->FUserName->y() - 1);  // 10 twips above
    EXPECT_EQ(f->LNote->text(), QStringLiteral("Note:: User Name Cannot be Changed/Modified"));
    EXPECT_EQ(f->FPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->FRePassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->TUserName->maxLength(), 20);
    // Twelve keys against a limit of ten: the final "12" is dropped.
    QTest::keyClicks(f->FPassword, QStringLiteral("123456789012"));
    EXPECT_EQ(f->FPassword->text(), QStringLiteral("1234567890"));  // the box holds 10
}

// Follows one user through two saves. The first inserts the only row; the second, with empty
// password boxes, retires that row and writes a new one with the same digest.
TEST_F(UserMasterTest, NewUserIsStoredWithAHashedPasswordAndASecondSaveRetiresTheFirstRow)
{
    shell::UserMaster* f = open();
    typeNewName(f, QStringLiteral("nurse1"));
    EXPECT_EQ(QApplication::focusWidget(), f->FPassword);
    EXPECT_TRUE(f->TUserName->isHidden());
    EXPECT_EQ(f->FUserName->currentText(), QStringLiteral("nurse1"));
    EXPECT_EQ(f->UName->text(), QStringLiteral("nurse1"));
    EXPECT_FALSE(f->LMenuMaster->isEnabled());  // no row yet

    QTest::keyClicks(f->FPassword, QStringLiteral("Secret#20"));
    // From here Return leads from box to box in the order of entry: password, retyped password,
    // department, save button.
    QTest::keyClick(f->FPassword, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FRePassword);
    QTest::keyClicks(f->FRePassword, QStringLiteral("Secret#20"));
    QTest::keyClick(f->FRePassword, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FDepartment);
    choose(f->FDepartment, QStringLiteral("Nursing"));
    QTest::keyClick(f->FDepartment, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->BSavePassword);

    // Queued before the save, because the question is put and answered inside saveUser().
    ui::script::answer(ui::Answer::Ok);
    EXPECT_TRUE(f->saveUser());
    EXPECT_THAT(ui::script::shown(), ElementsAre("Save User ::nurse1"));
    EXPECT_THAT(userRows(QStringLiteral("nurse1")),
                ElementsAre("T|UPD|2|nurse1||Nursing|14/12/2026|14/12/2026|14/12/2026"));
    const QString stored = storedPassword(QStringLiteral("nurse1"));
    // The earlier digest used further down is also 20 characters long, so the length does not tell
    // the two apart; isCurrentDigest does.
    EXPECT_EQ(stored.size(), 20);
    EXPECT_TRUE(password::isCurrentDigest(stored));
    // Searches all tables and not just UserMaster, and looks for a part of the password, so a
    // cut-off copy would be found as well.
    for (const QString& text : everyStoredText()) {
        EXPECT_FALSE(text.contains(QStringLiteral("Secret"))) << text.toStdString();
        // Nor in the reversible form of older installations.
        EXPECT_FALSE(text.contains(QStringLiteral("R194212210225212227"))) << text.toStdString();
    }
    // The form has reloaded and lists the new user.
    EXPECT_FALSE(f->newUserMode());
    EXPECT_EQ(f->UName->text(), QStringLiteral("No User Selected"));
    EXPECT_THAT(tst::itemsOf(f->FUserName), ElementsAre("nurse1", "su"));
    EXPECT_TRUE(f->FPassword->text().isEmpty());

    // Selected again: the password is not shown, the department is, and
    // rights can be given. Saved with empty boxes, the password stays.
    ui::script::clearShown();
    choose(f->FUserName, QStringLiteral("nurse1"));
    EXPECT_TRUE(f->FPassword->text().isEmpty());
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Nursing"));
    EXPECT_TRUE(f->LMenuMaster->isEnabled());
    choose(f->FDepartment, QStringLiteral("Pharmacy"));
    f->BSavePassword->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());  // an existing user is saved without asking
    // Only the department was changed, yet the old row is kept as 'F' with Nursing and a new 'T'
    // row holds Pharmacy.
    EXPECT_THAT(userRows(QStringLiteral("nurse1")),
                ElementsAre("T|UPD|2|nurse1||Pharmacy|14/12/2026|14/12/2026|14/12/2026",
                            "F|UPD|2|nurse1||Nursing|14/12/2026|14/12/2026|14/12/2026"));
    EXPECT_EQ(storedPassword(QStringLiteral("nurse1")), stored);
    // 'P' marks a row in transition during a save; one left behind would be neither in force nor
    // retired.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMaster where Active = 'P'")).toInt(), 0);
    // NoRights and not WrongPassword: the password typed at the first save still matches after the
    // second, and only the missing rights stop the login.
    EXPECT_EQ(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).outcome, login::Outcome::NoRights);
}

// The window closed (Exit pressed through accessibility) while "Save User"
// waits, the box shown for real and then answered OK: the user is written
// once, by the handler that goes on on the window still there, and the
// window goes after it.
TEST_F(UserMasterTest, ExitWhileSaveUserWaitsWritesTheUserOnceAndClosesAfterTheBox)
{
    // Watched through a QPointer, which turns null when the window is deleted; a plain pointer
    // could not show that.
    QPointer<shell::UserMaster> f = open();
    typeNewName(f, QStringLiteral("nurse1"));
    typePasswords(f, QStringLiteral("Secret#20"), QStringLiteral("Secret#20"));
    choose(f->FDepartment, QStringLiteral("Nursing"));
    const tst::RealBoxes realBoxes;
    tst::CloseUnderBox under;
    // Armed before the click, since the click does not return until the box has been answered.
    under.arm(f, [f] { tst::pressByAccessibility(f->BExit); }, {QStringLiteral("OK")});
    QTest::mouseClick(f->BSavePassword, Qt::LeftButton);
    EXPECT_EQ(under.said, QStringLiteral("Save User ::nurse1"));
    EXPECT_TRUE(under.closed);
    EXPECT_THAT(userRows(QStringLiteral("nurse1")),
                ElementsAre("T|UPD|2|nurse1||Nursing|14/12/2026|14/12/2026|14/12/2026"));
    // The order matters: the window must still exist when the save handler returns, because the
    // handler works on it after the box. Only the events processed next may delete it.
    ASSERT_TRUE(f);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
    // Counted again with the window gone, to show that closing wrote no second row.
    EXPECT_THAT(userRows(QStringLiteral("nurse1")), ::testing::SizeIs(1));
}

TEST_F(UserMasterTest, SavedRightsAreExactlyWhatTheNextLoginGrants)
{
    addUser(QStringLiteral("nurse1"), tst::digestOf(QStringLiteral("Secret#20")), QStringLiteral("Nursing"),
            {QStringLiteral("Mail Box")});
    // Taken before the form opens and compared after the save, so a save that retired rights
    // without regard to the user name would be noticed.
    const QStringList suRights = rowsOf(QStringLiteral("select * from UserMenuM where UserName = 'su' order by Active, Name"));
    shell::UserMaster* f = open();
    choose(f->FUserName, QStringLiteral("nurse1"));
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Mail Box"));

    f->BRemoveMove->click();
    EXPECT_EQ(f->LUserMenu->count(), 0);
    pick(f->LMenuMaster, QStringLiteral("Ward Master"));
    f->Badd->click();
    // Enter on the catalogue adds its entry and moves one down.
    pick(f->LMenuMaster, QStringLiteral("Bed Master"));
    // The catalogue is sorted, so the entry below Bed Master is Department Master. The user's list
    // is not: it keeps Ward Master before Bed Master, as they were added.
    QTest::keyClick(f->LMenuMaster, Qt::Key_Return);
    EXPECT_EQ(f->LMenuMaster->currentItem()->text(), QStringLiteral("Department Master"));
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Ward Master", "Bed Master"));

    EXPECT_TRUE(f->saveRights());
    // The order of the list is stored as ICode 0 and 1. Mail Box, removed in the form, is not
    // deleted but retired, and keeps its number 0 and its seeded date.
    EXPECT_THAT(rowsOf(QStringLiteral("select Active, Code, ICode, UserName, Name, Button, BVisible, BEnable, Dateup "
                                      "from UserMenuM where UserName = 'nurse1' order by Active desc, ICode")),
                ElementsAre("T|USR|0|nurse1|Ward Master|Ward Master|T|T|14/12/2026",
                            "T|USR|1|nurse1|Bed Master|Bed Master|T|T|14/12/2026",
                            "F|USR|0|nurse1|Mail Box|Mail Box|T|T|01/12/2026"));
    // su's rights are untouched; nothing is left transitional.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from UserMenuM where UserName = 'su' order by Active, Name")), suRights);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMenuM where Active = 'P'")).toInt(), 0);
    EXPECT_EQ(f->UName->text(), QStringLiteral("No User Selected"));
    EXPECT_EQ(f->LUserMenu->count(), 0);

    const login::Attempt ok = login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_EQ(ok.outcome, login::Outcome::Accepted);
    EXPECT_THAT(sortedRights(ok.rights), ElementsAre("Bed Master", "Ward Master"));
    // The whole password is compared, letter case included.
    for (const char* typed : {"Secret#", "secret#20", "Secret#2", "Secret#200"})
        EXPECT_EQ(login::check(QStringLiteral("nurse1"), QString::fromLatin1(typed)).outcome, login::Outcome::WrongPassword)
            << typed;

    // An empty list leaves the user without rights.
    choose(f->FUserName, QStringLiteral("nurse1"));
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Ward Master", "Bed Master"));
    f->BRemoveMove->click();
    EXPECT_TRUE(f->saveRights());
    EXPECT_EQ(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).outcome, login::Outcome::NoRights);
}

TEST_F(UserMasterTest, EditingTheRightsList)
{
    addUser(QStringLiteral("nurse1"), tst::digestOf(QStringLiteral("pw")), QString(), {});
    shell::UserMaster* f = open();
    // No user is chosen yet, so nothing may be added.
    f->BAllMove->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Select User Name to give Rights"));
    EXPECT_EQ(f->LUserMenu->count(), 0);

    choose(f->FUserName, QStringLiteral("nurse1"));
    f->Badd->click();  // nothing selected in the catalogue
    EXPECT_EQ(f->LUserMenu->count(), 0);
    f->BAllMove->click();
    f->BAllMove->click();  // entries already there are added again
    // Each click appends the whole catalogue, so N entries become 2N.
    EXPECT_EQ(f->LUserMenu->count(), 2 * f->LMenuMaster->count());
    f->BRemoveMove->click();
    for (const char* r : {"Ward Master", "Bed Master", "Lab Master"}) {
        pick(f->LMenuMaster, QString::fromLatin1(r));
        f->Badd->click();
    }
    f->LUserMenu->clearSelection();
    f->BRemove->click();  // nothing selected: nothing removed, the first entry selected
    EXPECT_EQ(f->LUserMenu->count(), 3);
    pick(f->LUserMenu, QStringLiteral("Bed Master"));
    f->BRemove->click();
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Ward Master", "Lab Master"));
    // Bed Master stood in row 1; after its removal the first row is current and the list has the
    // focus, ready for the next key.
    EXPECT_EQ(f->LUserMenu->currentRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->LUserMenu);

    // A right granted twice is written twice; the login reads it once.
    pick(f->LMenuMaster, QStringLiteral("Ward Master"));
    f->Badd->click();
    EXPECT_TRUE(f->saveRights());
    // Ward Master, Lab Master and Ward Master again make three rows. The login gives two rights,
    // and the form, loading the rows again, also lists Ward Master once, in its first place.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMenuM where Active = 'T' and UserName = 'nurse1'")).toInt(), 3);
    EXPECT_THAT(sortedRights(login::check(QStringLiteral("nurse1"), QStringLiteral("pw")).rights),
                ElementsAre("Lab Master", "Ward Master"));
    choose(f->FUserName, QStringLiteral("nurse1"));
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Ward Master", "Lab Master"));
}

// The earlier digest of fewer rounds is replaced by the current digest at
// its first accepted login; from then on only that digest is there. (What is
// no digest is never accepted: olderpasswords_test.)
TEST_F(UserMasterTest, OldStoredFormIsReplacedByTheDigestAtItsFirstLogin)
{
    // Each entry gives an old stored form, a password it accepts and one it must refuse; here the
    // two differ only in letter case.
    const struct {
        const char* what;
        QString old;
        const char* right;
        const char* wrong;
    } cases[] = {
        {"the earlier digest", QStringLiteral("$kQJ/4xBVtnlqGEtt5M4"), "Open9", "open9"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each entry ("olduser1", "olduser2"), since the rows of an earlier
        // entry stay in the table.
        const QString user = QStringLiteral("olduser%1").arg(++n);
        const QString right = QString::fromLatin1(c.right), wrong = QString::fromLatin1(c.wrong);
        addUser(user, c.old, QStringLiteral("Nursing"), {QStringLiteral("Ward Master")});
        // The refused login comes first: it must leave the old form as it is, because only an
        // accepted password may be used to write the new digest.
        EXPECT_EQ(login::check(user, wrong).outcome, login::Outcome::WrongPassword);
        EXPECT_EQ(storedPassword(user), c.old);

        EXPECT_EQ(login::check(user, right).outcome, login::Outcome::Accepted);
        const QString stored = storedPassword(user);
        EXPECT_TRUE(password::isCurrentDigest(stored)) << stored.toStdString();
        EXPECT_TRUE(password::verify(stored, right));
        // Unlike a save in the form, the login updates the row in place, so no retired row remains
        // that would still hold the old form.
        EXPECT_EQ(userRows(user).size(), 1);  // the same row, its password replaced
        // Repeated because these logins are the first to be checked against the new digest; the
        // ones above still met the old form. Neither may change it again.
        EXPECT_EQ(login::check(user, right).outcome, login::Outcome::Accepted);
        EXPECT_EQ(login::check(user, wrong).outcome, login::Outcome::WrongPassword);
        EXPECT_EQ(storedPassword(user), stored);

        // A department change keeps the digest.
        shell::UserMaster* f = open();
        choose(f->FUserName, user);
        choose(f->FDepartment, QStringLiteral("Cardiology"));
        EXPECT_TRUE(f->saveUser());
        EXPECT_EQ(storedPassword(user), stored);
        EXPECT_THAT(userRows(user).first().toStdString(),
                    testing::StartsWith(QStringLiteral("T|UPD|2|%1||Cardiology|").arg(user).toStdString()));
        // Closes the form and lets the events run, so the next entry starts with a freshly loaded
        // one that lists its user.
        f->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(UserMasterTest, RefusedSavesWriteNothing)
{
    addUser(QStringLiteral("nurse1"), tst::digestOf(QStringLiteral("Secret#20")), QStringLiteral("Nursing"), {});
    // One snapshot of all tables serves every refusal below; the comparison at the end fails if
    // any of them wrote something.
    const QStringList before = everyStoredText();
    shell::UserMaster* f = open();

    // Boxes that differ: no write, no reload.
    choose(f->FUserName, QStringLiteral("nurse1"));
    typePasswords(f, QStringLiteral("Secret#21"), QStringLiteral("Secret#12"));
    EXPECT_FALSE(f->saveUser());
    EXPECT_THAT(ui::script::shown(), ElementsAre("Retype Password"));
    // The user and the typed text are still there, which shows that the form did not reload.
    EXPECT_EQ(f->UName->text(), QStringLiteral("nurse1"));
    EXPECT_EQ(f->FPassword->text(), QStringLiteral("Secret#21"));

    // A listed name, letter case included.
    ui::script::clearShown();
    typeNewName(f, QStringLiteral("nurse1"));
    EXPECT_THAT(ui::script::shown(), ElementsAre("Duplicate User - Cannot Add"));
    EXPECT_TRUE(f->TUserName->text().isEmpty());
    EXPECT_TRUE(f->TUserName->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f->TUserName);
    EXPECT_THAT(tst::itemsOf(f->FUserName), ElementsAre("nurse1", "su"));
    // Typed and saved without leaving the box: checked all the same.
    ui::script::clearShown();
    // Return is not pressed, so the check made on that key has not run and saveUser() has to make
    // it itself.
    QTest::keyClicks(f->TUserName, QStringLiteral("su"));
    typePasswords(f, QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_FALSE(f->saveUser());
    EXPECT_THAT(ui::script::shown(), ElementsAre("Duplicate User - Cannot Add"));

    // A new user needs a password: refused before any question.
    ui::script::clearShown();
    typeNewName(f, QStringLiteral("nurse2"));
    // Only the blank password is reported and no "Save User" question appears, which shows the
    // order of the two checks.
    EXPECT_FALSE(f->saveUser());
    EXPECT_THAT(ui::script::shown(), ElementsAre("Password Cannot be Blank for a New User"));
    EXPECT_EQ(f->FUserName->currentText(), QStringLiteral("nurse2"));  // kept, to type the password

    // The confirmation cancelled.
    ui::script::clearShown();
    typePasswords(f, QStringLiteral("pw"), QStringLiteral("pw"));
    ui::script::answer(ui::Answer::Cancel);
    EXPECT_FALSE(f->saveUser());
    // Cancelling gives a second message and reloads the form, so nurse2, which stood only in the
    // combo box, is gone from the list. A blank password, in contrast, kept the name.
    EXPECT_THAT(ui::script::shown(), ElementsAre("Save User ::nurse2", "Error : Not Saved"));
    EXPECT_FALSE(f->newUserMode());
    EXPECT_THAT(tst::itemsOf(f->FUserName), ElementsAre("nurse1", "su"));

    // No user chosen.
    ui::script::clearShown();
    // The reload after the cancelled question left no user selected, which is the state these last
    // two refusals need.
    EXPECT_FALSE(f->saveUser());
    EXPECT_THAT(ui::script::shown(), ElementsAre("User Name Cannot be Blank", "Error : Not Saved"));
    ui::script::clearShown();
    EXPECT_FALSE(f->saveRights());
    EXPECT_THAT(ui::script::shown(), ElementsAre("Select the User and Click Save"));

    EXPECT_EQ(everyStoredText(), before);
}

// Ends before any save: SU is only an entry of the combo box here, sorted ahead of su.
TEST_F(UserMasterTest, ANameDifferingInLetterCaseIsANewUser)
{
    shell::UserMaster* f = open();
    typeNewName(f, QStringLiteral("SU"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_THAT(tst::itemsOf(f->FUserName), ElementsAre("SU", "su"));
    EXPECT_EQ(f->FUserName->currentText(), QStringLiteral("SU"));
}

TEST_F(UserMasterTest, AFailedSaveLeavesTheUsersRowsAsTheyWere)
{
    addUser(QStringLiteral("nurse1"), tst::digestOf(QStringLiteral("Secret#20")), QStringLiteral("Nursing"),
            {QStringLiteral("Ward Master")});
    // The triggers make the insert of each save fail. Whatever a save did to the old rows before
    // that point has to be undone, or the snapshot would differ at the end.
    exec(QStringLiteral("create trigger refuse_user before insert on UserMaster begin select raise(abort, 'refused'); end"));
    exec(QStringLiteral("create trigger refuse_right before insert on UserMenuM begin select raise(abort, 'refused'); end"));
    const QStringList before = everyStoredText();
    shell::UserMaster* f = open();

    choose(f->FUserName, QStringLiteral("nurse1"));
    typePasswords(f, QStringLiteral("new"), QStringLiteral("new"));
    EXPECT_FALSE(f->saveUser());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_EQ(f->UName->text(), QStringLiteral("nurse1"));  // the form keeps what was typed
    EXPECT_EQ(f->FPassword->text(), QStringLiteral("new"));

    pick(f->LMenuMaster, QStringLiteral("Bed Master"));
    f->Badd->click();
    EXPECT_FALSE(f->saveRights());
    // The list still shows Bed Master, which was not stored; the user can try again without
    // building the list anew.
    EXPECT_THAT(tst::itemsOf(f->LUserMenu), ElementsAre("Ward Master", "Bed Master"));

    EXPECT_EQ(everyStoredText(), before);
    // The password from before the failed change still logs in, and the right is still in force,
    // or the outcome would be NoRights.
    EXPECT_EQ(login::check(QStringLiteral("nurse1"), QStringLiteral("Secret#20")).outcome, login::Outcome::Accepted);
}

// The department of bina is not in the combo box. If the choice were left alone, Nursing from anil
// would stay there and a save would write it to bina.
TEST_F(UserMasterTest, SelectingAUserWithAnUnknownDepartmentClearsTheDepartment)
{
    addUser(QStringLiteral("anil"), tst::digestOf(QStringLiteral("x")), QStringLiteral("Nursing"), {});
    addUser(QStringLiteral("bina"), tst::digestOf(QStringLiteral("y")), QStringLiteral("Closed Ward"), {});
    shell::UserMaster* f = open();
    choose(f->FUserName, QStringLiteral("anil"));
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Nursing"));
    choose(f->FUserName, QStringLiteral("bina"));
    EXPECT_EQ(f->FDepartment->currentIndex(), -1);
}

// The right is read twice, when the form loads and again at the click, because the session can
// change while the window is open.
TEST_F(UserMasterTest, NewDepartmentButtonFollowsTheRightAtLoadAndAtClick)
{
    shell::UserMaster* f = open();
    EXPECT_TRUE(f->BNewDept->isHidden());  // "User Master" alone
    f->close();

    logInAs({QStringLiteral("User Master"), QStringLiteral("Department Master")});
    f = open();
    EXPECT_FALSE(f->BNewDept->isHidden());
    EXPECT_EQ(f->BNewDept->text(), QStringLiteral("<A"));

    // The right withdrawn by a later login: the click opens nothing.
    logInAs({QStringLiteral("User Master")});
    // The button is still the one loaded with the right, so the click has to ask the session anew.
    // Being refused also hides the button.
    f->BNewDept->click();
    EXPECT_EQ(ui::forms().find(QStringLiteral("DepartmentM")), nullptr);
    EXPECT_TRUE(f->BNewDept->isHidden());

    logInAs({QStringLiteral("Department Master")});
    // The refused click hid the button; reload() reads the rights again. The session now has
    // Department Master without User Master, and that is enough for the button.
    f->reload();
    f->BNewDept->click();
    ui::Form* dept = ui::forms().find(QStringLiteral("DepartmentM"));
    ASSERT_NE(dept, nullptr);
    EXPECT_TRUE(dept->isVisible());
}

}  // namespace

namespace {

// If the mode outlasted the choice, the save would take nurse1 for a new user and refuse the name
// as a duplicate or the blank password. Instead it changes only the department.
TEST_F(UserMasterTest, ChoosingAnExistingUserLeavesNewUserMode)
{
    addUser(QStringLiteral("nurse1"), tst::digestOf(QStringLiteral("Secret#20")), QStringLiteral("Nursing"), {});
    shell::UserMaster* f = open();
    f->newUser();
    ASSERT_TRUE(f->newUserMode());
    choose(f->FUserName, QStringLiteral("nurse1"));
    EXPECT_FALSE(f->newUserMode());
    EXPECT_TRUE(f->TUserName->isHidden());
    choose(f->FDepartment, QStringLiteral("Pharmacy"));
    EXPECT_TRUE(f->saveUser());
    EXPECT_TRUE(ui::script::shown().isEmpty());  // an existing user is saved without the new-user question
    EXPECT_THAT(userRows(QStringLiteral("nurse1")).first().toStdString(), testing::HasSubstr("|Pharmacy|"));
}

}  // namespace

namespace {

// A clerk who logs in at the workstation where su left the User Master open
// finds it closed, and reached again it refuses him both saves.
TEST_F(UserMasterTest, AClerkLoggingInAfterSuCannotUseTheUserMaster)
{
    addUser(QStringLiteral("clerk"), tst::digestOf(QStringLiteral("Clk#1")), QStringLiteral("Pharmacy"),
            {QStringLiteral("Patient Search")});
    const QString suPassword = storedPassword(QStringLiteral("su"));
    // A lambda, so that the same query runs before and after the attempts and the two results can
    // be compared.
    const auto clerkRights = [] {
        return rowsOf(QStringLiteral("select Active, trim(Name) from UserMenuM where UserName = 'clerk' order by Active"));
    };
    const QStringList rightsBefore = clerkRights();

    shell::UserMaster* f = open();
    QPointer<shell::UserMaster> window(f);
    choose(f->FUserName, QStringLiteral("clerk"));
    pick(f->LMenuMaster, QStringLiteral("User Master"));
    // Left unsaved: a right chosen by su is still waiting in the window when the clerk logs in.
    f->Badd->click();

    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Patient Search")});
    // Delivers the pending deletion of the closed window at once, so that the QPointer can be
    // checked on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // Opened straight from the registry, which shows the form although the clerk lacks its right.
    // The refusal therefore has to come from the saves themselves.
    f = open();
    choose(f->FUserName, QStringLiteral("clerk"));
    pick(f->LMenuMaster, QStringLiteral("User Master"));
    f->Badd->click();
    ui::script::clearShown();
    f->BSaveRights->click();
    EXPECT_THAT(ui::script::shown(), ElementsAre("Right Not Assigned: User Master"));

    // The second attempt aims at another user, a new password for su. Both boxes agree, so the
    // missing right is all that can stop it.
    choose(f->FUserName, QStringLiteral("su"));
    typePasswords(f, QStringLiteral("Mine#1"), QStringLiteral("Mine#1"));
    ui::script::clearShown();
    f->BSavePassword->click();
    EXPECT_THAT(ui::script::shown(), ElementsAre("Right Not Assigned: User Master"));

    EXPECT_EQ(clerkRights(), rightsBefore);
    EXPECT_EQ(storedPassword(QStringLiteral("su")), suPassword);
}

}  // namespace
