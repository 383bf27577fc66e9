// Every save, remove and grant asks for its screen's right at the click, of
// the user logged in at that moment: a screen opened or filled under one
// login writes nothing under a login that lacks the right. And the windows
// that belong to the user who opened them close when another logs in.
#include "support/printed.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "reports/window/reportwriter.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using tst::exec;
using tst::rowsOf;

// Bound to every date placeholder in the inserts of seedRows, so those rows do not depend on the
// day the tests run.
const QDate Earlier(2026, 1, 5);

// The controls of a screen, found by the names the screen gives them.
template <class T>
T* control(ui::Form* f, const char* name)
{
    // The lookup goes through all nested children and needs both the name and the type T, so a
    // control of that name but of another class also counts as missing.
    T* c = f->findChild<T*>(QString::fromLatin1(name));
    // ADD_FAILURE records the fault without leaving the test, so the null pointer goes back to the
    // caller and each caller has to check it.
    if (!c)
        ADD_FAILURE() << f->formName().toStdString() << " has no " << name;
    return c;
}

// QPushButton does nothing on click() while it is disabled. A save button left disabled therefore
// shows no refusal and writes nothing, and the first test fails on both counts.
void click(ui::Form* f, const char* button)
{
    if (auto* b = control<QPushButton>(f, button))
        b->click();
}

// Types into a text box, or into the box of an editable list.
void type(ui::Form* f, const char* box, const QString& text)
{
    // Looked up as a plain QWidget because the box may be of either kind; both casts below give
    // null for a missing box.
    auto* w = control<QWidget>(f, box);
    // Old text is cleared first, so that the typed text replaces it instead of joining it.
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clearEditText();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    if (w) {
        w->setFocus();
        // Keys are sent one by one, so the box's own key handling runs for each character, which
        // setText would pass by.
        QTest::keyClicks(w, text);
    }
}

void enter(ui::Form* f, const char* name)
{
    if (auto* w = control<QWidget>(f, name)) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
}

// Picks an entry of a drop-down list as a click on it does.
void choose(ui::Form* f, const char* list, const QString& entry)
{
    if (auto* c = control<QComboBox>(f, list)) {
        // findText gives -1 for an entry that is not in the list. The ASSERT then leaves only this
        // helper: the failure is recorded and the rest of the fill still runs.
        const int i = c->findText(entry);
        ASSERT_GE(i, 0) << list << ": " << entry.toStdString();
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand. It also goes out when the entry was already the current one.
        emit c->activated(i);
    }
}

void pick(ui::Form* f, const char* list, const QString& entry)
{
    if (auto* l = control<QListWidget>(f, list)) {
        const auto found = l->findItems(entry, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << list << ": " << entry.toStdString();
        l->setCurrentItem(found.first());
    }
}

void typeInCell(ui::Form* f, const char* grid, int row, int col, const QString& text)
{
    // The keys go to the grid itself, not to a cell, so row and column have to be made current
    // before typing.
    if (auto* g = control<ui::FlexGrid>(f, grid)) {
        g->setRow(row);
        g->setCol(col);
        g->setFocus();
        QTest::keyClicks(g, text);
    }
}

// One button that writes, with all that is needed to reach it. The tests show the form, run fill,
// press the button and compare the table with its earlier contents. A fill must stop short of
// writing to that table itself, or the change could no longer be put down to the press. A screen
// with two such buttons has two entries, as UserMaster and MenuMaster do.
struct SaveCase {
    const char* what;
    const char* form;   // the screen, by its name
    // Used twice: as the right granted to the user who may save, and as the end of the expected
    // refusal. It need not resemble the form's name: LabGroup and LabRep both ask for "Lab
    // Report".
    const char* right;  // what its save asks for
    const char* table;  // where it writes
    std::function<void(ui::Form*)> fill;
    const char* press;  // the button that writes
};

const std::vector<SaveCase>& cases()
{
    // Built at the first call and shared by the tests that walk it. The database is seeded once
    // per test, not per case, so what one case writes is still there for the cases after it.
    static const std::vector<SaveCase> all = {
        {"system settings", "Settings", "System Settings", "SystemC",
         [](ui::Form* f) {
             typeInCell(f, "Fgrid", 1, 1, QStringLiteral("REGPRN"));
             typeInCell(f, "Fgrid", 1, 2, QStringLiteral("S"));
             typeInCell(f, "Fgrid", 1, 4, QStringLiteral("Reg Card"));
         },
         "BSExit"},
        {"hospital details", "HospitalDetails", "Hospital Details", "HospitalM",
         [](ui::Form* f) { type(f, "FName", QStringLiteral("St. Mary's Hospital")); }, "BOK"},
        {"user master: a user's password", "UserMaster", "User Master", "UserMaster",
         [](ui::Form* f) {
             choose(f, "FUserName", QStringLiteral("su"));
             type(f, "FPassword", QStringLiteral("Taken#1"));
             type(f, "FRePassword", QStringLiteral("Taken#1"));
         },
         "BSavePassword"},
        {"user master: a user's rights", "UserMaster", "User Master", "UserMenuM",
         [](ui::Form* f) {
             // This user exists only because seedRows inserts it; without that row choose would
             // find no entry.
             choose(f, "FUserName", QStringLiteral("clerk"));
             pick(f, "LMenuMaster", QStringLiteral("User Master"));
             click(f, "Badd");
         },
         "BSaveRights"},
        {"menu master: a new right name", "MenuMaster", "Menu Master", "MenuM",
         [](ui::Form* f) {
             // The code typed here has to equal the master password that seedRows sets.
             type(f, "ACode", QStringLiteral("Open9"));
             type(f, "FName", QStringLiteral("Night Duty Roster"));
         },
         "BSave"},
        {"menu master: a right name removed", "MenuMaster", "Menu Master", "MenuM",
         [](ui::Form* f) {
             type(f, "ACode", QStringLiteral("Open9"));
             pick(f, "LMenu", QStringLiteral("Doctor List"));
         },
         "BDelete"},
        {"ward master", "WardM", "Ward Master", "WardM",
         [](ui::Form* f) {
             click(f, "CADD");
             type(f, "TCategory", QStringLiteral("Routine"));
             enter(f, "TCategory");
             type(f, "TWard", QStringLiteral("General"));
         },
         "BSave"},
        {"bed master", "BedM", "Bed Master", "BedM",
         [](ui::Form* f) {
             // Company and ward are those of the one WardM row in seedRows, so the two have to be
             // changed together.
             choose(f, "FCompany", QStringLiteral("Staff"));
             choose(f, "FWard", QStringLiteral("Private"));
         },
         "BSave"},
        {"department master", "DepartmentM", "Department Master", "DepartmentM",
         [](ui::Form* f) {
             click(f, "Badd");
             type(f, "TDept", QStringLiteral("Cardiology"));
             enter(f, "TDept");
             enter(f, "CDept");
             type(f, "TCode", QStringLiteral("CAR"));
             choose(f, "FType", QStringLiteral("Doctor"));
         },
         "BSave"},
        {"doctor type master", "F_DoctorType", "Doctor Type Master", "DoctorTypeM",
         [](ui::Form* f) {
             type(f, "Item", QStringLiteral("Consultant"));
             enter(f, "Item");
             choose(f, "CVisit", QStringLiteral("First Visit"));
             enter(f, "CVisit");
             type(f, "FSRegAmt", QStringLiteral("100"));
             enter(f, "FSRegAmt");
         },
         "BSave"},
        {"doctor master", "Form2_DoctorM", "Doctor Master", "DoctorM",
         [](ui::Form* f) {
             type(f, "NameC", QStringLiteral("Dr. Asha"));
             enter(f, "NameC");
             type(f, "DCode", QStringLiteral("D01"));
         },
         "Save"},
        {"lab group definition", "LabGroup", "Lab Report", "LabGroupM",
         [](ui::Form* f) {
             // The charge comes from the LabM1 row in seedRows. BOK below is part of the fill,
             // since the press under test is BSave.
             choose(f, "FCharge", QStringLiteral("CBC"));
             enter(f, "FCharge");
             choose(f, "FType", QStringLiteral("Test"));
             type(f, "FName", QStringLiteral("Haemoglobin"));
             click(f, "BOK");
         },
         "BSave"},
        {"lab report", "LabRep", "Lab Report", "LabReportM",
         [](ui::Form* f) {
             // The receipt number is that of the bill made in seedRows, whose single line is CBC,
             // the same test the seeded LabGroupM row belongs to.
             type(f, "FReceiptNo", QStringLiteral("10005"));
             enter(f, "FReceiptNo");
             type(f, "FLabNo", QStringLiteral("77"));
             enter(f, "FLabNo");
             typeInCell(f, "Fgrid", 1, 3, QStringLiteral("13.2"));
         },
         "BSave"},
        {"doctor's module: a prescription", "DocMod", "Doctors Module", "PrescripM",
         [](ui::Form* f) {
             type(f, "FRegno", QStringLiteral("10001"));
             enter(f, "FRegno");
             click(f, "BNewPrescription");
             if (auto* p = control<QPlainTextEdit>(f, "FPrescrip")) {
                 p->setFocus();
                 QTest::keyClicks(p, QStringLiteral("Rest for a week"));
             }
         },
         "BSavePrescrip"},
        {"appointment book", "DoctorAppointment", "New Appointment", "AppointM",
         [](ui::Form* f) {
             choose(f, "FDoctor", QStringLiteral("Dr. Rao"));
             typeInCell(f, "FDocGrid", 1, 2, QStringLiteral("Walk in"));
         },
         "BSave"},
    };
    return all;
}

// What the screens need to find: users, a master password, wards, a
// department and doctor type, a doctor, a laboratory test with its bill, a
// patient.
void seedRows()
{
    // The password column takes the digest, not the password as typed.
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 1, 'clerk', ?, '', '', ?, ?, ?)"),
         {tst::digestOf(QStringLiteral("Clk#1")), Earlier, Earlier, Earlier});
    tst::setMasterPassword(QStringLiteral("Open9"));
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', 0, 'Staff', 'W', 'Private', 2, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {Earlier});
    exec(QStringLiteral("insert into DepartmentM values ('T', 'NEU', 1, 'Neurology', 'IN', '', 0, 0, 'Doctor', ?)"), {Earlier});
    exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, 'Resident', 'Staff', 'Private', 'First Visit', 0, 0, 0, "
                        "'su', ?)"),
         {Earlier});
    // Names the doctor type and the department inserted just above, so a change to either name has
    // to be made here too.
    exec(QStringLiteral("insert into DoctorM values ('T', 'D', 1, 'Dr. Rao', '', '', '', '', '', '', '', '', '', '', '', "
                        "'Resident', 'Neurology', 'MD', ?)"),
         {Earlier});
    exec(QStringLiteral("insert into LabM1 values ('T', 'L', 1, 'GENERAL', 'OP', 'CBC', 'CBC', 100, 'su', ?)"), {Earlier});
    exec(QStringLiteral("insert into LabGroupM values ('T', 'Zem', 1, '1.Haematology', 'Test', 'CBC', 'WBC', 'WBC', "
                        "'4000-11000', 'normal', 1, 'su', ?, '08:00:00')"),
         {Earlier});
    tst::patient(
        {.icode = 10001, .name = QStringLiteral("Asha Menon"), .dob = QDate(1990, 3, 20), .sex = QStringLiteral("F")});
    // Billed to patient 10001 from the call above; receipt 10005 is what the lab report case types
    // in.
    tst::serviceBill({.receiptNo = 10005,
                      .patient = 10001,
                      .episode = 7,
                      .name = QStringLiteral("Asha Menon"),
                      .age = 36,
                      .sex = QStringLiteral("F"),
                      .doctor = QStringLiteral("Dr. Rao"),
                      .lines = {{QStringLiteral("CBC")}}});
}

// Every row of a table, in a fixed order, to prove what did not change.
QStringList contents(const char* table)
{
    // A table name cannot be a bound value, so it is put into the text; the names come from the
    // fixed list of cases.
    QStringList rows = rowsOf(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    // The query gives no order, and an engine may return the same rows in another one. Sorting
    // makes equal contents compare equal, and duplicate rows still count.
    rows.sort();
    return rows;
}

void unloadEverything()
{
    ui::forms().unloadAll();
    // A deferred delete waits for an event loop, and the test body does not return to one between
    // cases. Sending the event here, to all objects, ends the old windows before the next case
    // opens its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SaveRights : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // seeding would go on in a skipped test.
        if (IsSkipped())
            return;
        registerForms();
        seedRows();
    }
    void TearDown() override
    {
        // The session is reached through static calls and would carry its user into the next test,
        // so it is ended here.
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    ui::Form* openFilled(const SaveCase& c)
    {
        ui::Form* f = ui::forms().show(QString::fromLatin1(c.form));
        if (!f) {
            ADD_FAILURE() << "no form " << c.form;
            return nullptr;
        }
        // Qt moves the keyboard focus only within the active window, and the fills rely on
        // setFocus.
        QApplication::setActiveWindow(f);
        c.fill(f);
        return f;
    }

    // The documents saved here are recorded, not shown in a report window.
    tst::PrintedDocuments printed;
};

// For the bed master, clerk's press must show exactly "Right Not Assigned: Bed Master" and leave
// BedM as it was; su, holding just Login and Bed Master, repeats the same steps and BedM must
// differ. The second half proves that the fill is good enough to save, so the first half cannot
// pass merely because the screen was incomplete.
TEST_P(SaveRights, EverySaveAsksForItsRightAtTheClickAndWritesNothingWithoutIt)
{
    // None of these is the right of any case, so the one list serves for every refusal.
    const QString everyOther[] = {QStringLiteral("Login"), QStringLiteral("Patient Search"), QStringLiteral("Mail Box")};
    for (const SaveCase& c : cases()) {
        SCOPED_TRACE(c.what);
        const QString refusal = QStringLiteral("Right Not Assigned: ") + QString::fromLatin1(c.right);

        // A user without the screen's right: the save is refused and the table stays as it was.
        tst::logIn(QStringLiteral("clerk"), QStringList(std::begin(everyOther), std::end(everyOther)));
        ui::Form* f = openFilled(c);
        ASSERT_NE(f, nullptr);
        // Taken after the fill, so that the comparison measures the click alone.
        const QStringList before = contents(c.table);
        // Drops messages shown while opening and filling, since the check below expects the
        // refusal and nothing else.
        ui::script::clearShown();
        click(f, c.press);
        EXPECT_EQ(ui::script::shown(), QStringList{refusal});
        EXPECT_EQ(contents(c.table), before);
        unloadEverything();

        // The same screen, filled the same way by a user who holds the right, writes.
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QString::fromLatin1(c.right)});
        f = openFilled(c);
        ASSERT_NE(f, nullptr);
        ui::script::clearShown();
        click(f, c.press);
        // Only the refusal is ruled out here, as a save that succeeds may show messages of its
        // own.
        EXPECT_FALSE(ui::script::shown().contains(refusal));
        // The snapshot from clerk's round still serves, because that round has to leave the table
        // unchanged. On a failure the messages shown are printed, to tell why nothing was written.
        EXPECT_NE(contents(c.table), before) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        unloadEverything();
    }
}

// A screen left open by one user and used after another logs in: the
// save still asks the user of that moment.
TEST_P(SaveRights, AScreenFilledBeforeALoginSavesNothingForAUserWithoutTheRight)
{
    for (const SaveCase& c : cases()) {
        SCOPED_TRACE(c.what);
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QString::fromLatin1(c.right)});
        // QPointer turns null when the form is deleted, which the login below may bring about; a
        // plain pointer would dangle.
        QPointer<ui::Form> f = openFilled(c);
        ASSERT_FALSE(f.isNull());
        // Taken before the second login, so a write made while a window closes would be caught as
        // well.
        const QStringList before = contents(c.table);
        tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Patient Search")});
        // Until the deferred deletes are delivered, a closed window would still look alive to the
        // check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::script::clearShown();
        // A window of the user who opened it has closed at the login; any
        // other is still there, and its save refuses.
        if (!f.isNull()) {
            click(f, c.press);
            EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Right Not Assigned: ") + QString::fromLatin1(c.right)});
        }
        // Checked whether or not the window survived the login.
        EXPECT_EQ(contents(c.table), before);
        unloadEverything();
    }
}

TEST_P(SaveRights, WindowsOfTheUserWhoOpenedThemCloseWhenAnotherLogsIn)
{
    tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("User Master"), QStringLiteral("Menu Master"),
                                          QStringLiteral("System Settings"), QStringLiteral("Ward Master")});
    QPointer<ui::Form> users = ui::forms().show(QStringLiteral("UserMaster"));
    QPointer<ui::Form> menu = ui::forms().show(QStringLiteral("MenuMaster"));
    QPointer<ui::Form> settings = ui::forms().show(QStringLiteral("Settings"));
    QPointer<ui::Form> wards = ui::forms().show(QStringLiteral("WardM"));
    // Kept as a plain pointer, unlike the four above, because this window has to live through the
    // change of user.
    auto* reportWindow = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
    ASSERT_NE(reportWindow, nullptr);
    reportWindow->UPassword->setText(QStringLiteral("Open9"));
    QTest::keyClick(reportWindow->UPassword, Qt::Key_F5);
    // The designer has to be open at this point, or finding it hidden after the login would prove
    // nothing.
    ASSERT_FALSE(reportWindow->Frame1->isHidden());

    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Patient Search")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(users.isNull());
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(settings.isNull());
    // The designer closes and forgets the password typed; the report window stays for the next user.
    EXPECT_TRUE(reportWindow->Frame1->isHidden());
    EXPECT_TRUE(reportWindow->MBEdit->isHidden());
    EXPECT_TRUE(reportWindow->UPassword->text().isEmpty());
    // A working screen stays, and asks at its save.
    EXPECT_FALSE(wards.isNull());
}

// gtest runs a TEST_P body only for the parameters its suite is instantiated with, so the three
// tests above depend on this line.
TEST_ON_BOTH_ENGINES(SaveRights);

}  // namespace
