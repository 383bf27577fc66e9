// The catalogue of right names: adding and deleting a name, each only with
// the installation's master password typed into the authorisation box.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/login.h"
#include "shell/menumaster.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using testing::ElementsAre;
using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;

// The form shows this line on opening, after a refused save or delete, and after a successful save
// too. Seeing it therefore proves no refusal; the tests also compare the return value or the rows
// of MenuM.
const QString Locked = QStringLiteral("Enter the Authorised code to unlock Menu master");
// Mixed case and a digit at the end let the refused codes below miss it narrowly: by letter case,
// by a trailing blank or by the last character.
const QString Master = QStringLiteral("Open#Sesame7");



// Retired rows are included, with their Active flag, so comparing two snapshots catches an added
// row, a changed remark and a name switched from T to F alike.
QStringList catalogue()
{
    return rowsOf(QStringLiteral("select Active, Code, Icode, Name, BVisible, BEnable, Remarks, Dateup from MenuM"));
}

// The master password, the form's registration and su's login are all in place before a test runs,
// but the form is not yet open. Each test can thus still change the database or the settings
// before calling open().
class MenuMasterTest : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        tst::setMasterPassword(Master);
        ui::forms().add<shell::MenuMaster>(QStringLiteral("MenuMaster"));
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Menu Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Gives null when the registry returns no form or one of another class.
    shell::MenuMaster* open()
    {
        return dynamic_cast<shell::MenuMaster*>(ui::forms().show(QStringLiteral("MenuMaster")));
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the
    // selection it had. Where a name is listed twice, the first entry is selected.
    static void pick(QListWidget* l, const QString& text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        l->setCurrentItem(found.first());
    }

};

// The retired row goes in before the form opens, because the list is checked as opening filled it.
TEST_F(MenuMasterTest, LoadListsTheCurrentNamesAndAsksForTheCode)
{
    exec(QStringLiteral("insert into MenuM values ('F', 'INS', 1, 'Old Right', 'T', 'T', '', ?)"), {QDate(2026, 1, 1)});
    shell::MenuMaster* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Menu Master"));
    EXPECT_THAT(ui::script::shown(), ElementsAre(Locked));
    EXPECT_EQ(f->LMenu->count(), scalar(QStringLiteral("select count(*) from MenuM where Active = 'T'")).toInt());
    EXPECT_FALSE(tst::itemsOf(f->LMenu).contains(QStringLiteral("Old Right")));
    EXPECT_EQ(f->ACode->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->FName->maxLength(), 39);
    EXPECT_EQ(f->FRemarks->maxLength(), 39);
}

TEST_F(MenuMasterTest, OnlyTheMasterPasswordAddsAName)
{
    shell::MenuMaster* f = open();
    const QStringList before = catalogue();
    // Wrong codes, an empty name, and a code that differs in letter case or by a blank.
    const struct {
        const char* code;
        const char* name;
    } refused[] = {{"", "Lab Reports"},          {"wrong", "Lab Reports"},  {"open#sesame7", "Lab Reports"},
                   {"Open#Sesame7 ", "Lab Reports"}, {"Open#Sesame", "Lab Reports"}, {"Open#Sesame7", ""},
                   {"Open#Sesame7", "   "}};
    for (const auto& c : refused) {
        // Clearing the shown messages in each round keeps the prompt from opening, or from the
        // round before, out of the exact match below.
        ui::script::clearShown();
        f->ACode->setText(QString::fromLatin1(c.code));
        // The name has to be set again for each case because a refused save empties the field.
        f->FName->setText(QString::fromLatin1(c.name));
        f->FRemarks->setText(QStringLiteral("for the lab"));
        EXPECT_FALSE(f->save()) << c.code << " / " << c.name;
        EXPECT_THAT(ui::script::shown(), ElementsAre(Locked)) << c.code;
        EXPECT_TRUE(f->FName->text().isEmpty());
        EXPECT_EQ(catalogue(), before) << c.code;
    }

    ui::script::clearShown();
    f->ACode->setText(Master);
    // This save goes through key presses and the button, where the refused ones called save()
    // directly, so the wiring of the form is exercised as well.
    QTest::keyClicks(f->FName, QStringLiteral("Lab Reports"));
    QTest::keyClicks(f->FRemarks, QStringLiteral("for the lab"));
    f->BSave->click();
    EXPECT_THAT(ui::script::shown(), ElementsAre(Locked));
    EXPECT_THAT(rowsOf(QStringLiteral("select Active, Code, Icode, Name, BVisible, BEnable, Remarks, Dateup from MenuM "
                                      "where Name = 'Lab Reports'")),
                ElementsAre("T|INS|1|Lab Reports|T|T|for the lab|14/12/2026"));
    // The new name is expected at the end of the list, not in alphabetical order.
    EXPECT_EQ(f->LMenu->item(f->LMenu->count() - 1)->text(), QStringLiteral("Lab Reports"));
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_TRUE(f->FRemarks->text().isEmpty());
    // The code stays typed: a second name needs no retyping; a name saved
    // twice is listed twice.
    EXPECT_EQ(f->ACode->text(), Master);
    f->FName->setText(QStringLiteral("Lab Reports"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(tst::itemsOf(f->LMenu).count(QStringLiteral("Lab Reports")), 2);
    // The code is never shown.
    for (const QString& text : ui::script::shown())
        EXPECT_FALSE(text.contains(Master));
}

// An empty code equals the empty stored password here, and that match must still unlock nothing.
TEST_F(MenuMasterTest, AnEmptyMasterPasswordUnlocksNothing)
{
    tst::setMasterPassword(QString());
    shell::MenuMaster* f = open();
    const QStringList before = catalogue();
    f->ACode->clear();
    f->FName->setText(QStringLiteral("Lab Reports"));
    EXPECT_FALSE(f->save());
    // With a name selected, a refused delete can only be due to the code.
    pick(f->LMenu, QStringLiteral("Doctor List"));
    EXPECT_FALSE(f->remove());
    EXPECT_EQ(catalogue(), before);
}

TEST_F(MenuMasterTest, APasswordWrittenIntoTheUsersOwnSettingsFileUnlocksNothing)
{
    // The code typed below equals this setting, while the database still holds the fixture's
    // master password.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Mine1"));
    shell::MenuMaster* f = open();
    const QStringList before = catalogue();
    f->ACode->setText(QStringLiteral("Mine1"));
    QTest::keyClicks(f->FName, QStringLiteral("Lab Reports"));
    f->BSave->click();
    pick(f->LMenu, QStringLiteral("Doctor List"));
    f->BDelete->click();
    EXPECT_EQ(catalogue(), before);
    // Emptied again so that the value does not carry over into later tests. The checks above do
    // not end the test when they fail, so this line is still reached.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
}

TEST_F(MenuMasterTest, DeleteRetiresEveryRowOfTheNameButNotTheRightsGranted)
{
    // A second active row of a name already in the catalogue: the delete must retire both, hence
    // the two F values and the list shorter by 2 below.
    exec(QStringLiteral("insert into MenuM values ('T', 'INS', 1, 'Doctor List', 'T', 'T', 'again', ?)"), {QDate(2026, 1, 1)});
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', '', ?, ?, ?)"),
         {tst::digestOf(QStringLiteral("pw")), QDate(2026, 1, 1), QDate(2026, 1, 1), QDate(2026, 1, 1)});
    exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'nurse1', 'Doctor List', 'Doctor List', 'T', 'T', ?)"),
         {QDate(2026, 1, 1)});
    shell::MenuMaster* f = open();
    const QStringList before = catalogue();
    const int current = f->LMenu->count();

    // Nothing selected, or the wrong code: nothing written.
    f->ACode->setText(Master);
    // The code is right and no row is current, so the missing selection alone must stop the
    // delete; the next attempt reverses this, with a name picked and a wrong code.
    f->LMenu->setCurrentRow(-1);
    EXPECT_FALSE(f->remove());
    pick(f->LMenu, QStringLiteral("Doctor List"));
    f->ACode->setText(QStringLiteral("guess"));
    ui::script::clearShown();
    f->BDelete->click();
    EXPECT_THAT(ui::script::shown(), ElementsAre(Locked));
    EXPECT_EQ(catalogue(), before);

    f->ACode->setText(Master);
    pick(f->LMenu, QStringLiteral("Doctor List"));
    EXPECT_TRUE(f->remove());
    // The rows stay in the table with Active set to F; nothing is removed from it.
    EXPECT_THAT(rowsOf(QStringLiteral("select Active from MenuM where Name = 'Doctor List'")), ElementsAre("F", "F"));
    EXPECT_EQ(f->LMenu->count(), current - 2);
    EXPECT_FALSE(tst::itemsOf(f->LMenu).contains(QStringLiteral("Doctor List")));
    // Users who hold it keep it.
    EXPECT_THAT(login::check(QStringLiteral("nurse1"), QStringLiteral("pw")).rights, ElementsAre("Doctor List"));
}

}  // namespace
