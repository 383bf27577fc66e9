// The admission form driven as a ward clerk would: lists and refreshes,
// the patient lookup, the focus rules, Save and Clear.
#include "admission_fixture.h"
#include "support/printed.h"

#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/ipreg.h"
#include "registration/psearch.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

// Drives the admission form with focus changes, key presses and clicks against a test schema, then
// checks both what the widgets show and which rows were written. SetUp supplies the forms, a login
// and the site's wards, beds and doctors; a test adds its own patients or beds and then calls
// open(). Input then follows the clerk's path: lookup() loads a patient, choose() picks category,
// ward and doctor, tick() marks additional doctors, and the buttons are clicked. Message boxes are
// read back through ui::script and printouts through the fixture's recorder, so a refusal is
// recognised by its text.
class IPRegForm : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the site rows added below need its schema in place.
        tst::SchemaTest::SetUp();
        ui::forms().add<inpatient::IPReg>(QStringLiteral("IPReg"));
        // The Search button opens this form by its registered name, so it has to be registered
        // even though only one test uses it.
        ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
        // Save asks for the "IP Registration" right at the moment of saving, so the default login
        // carries it; the refusal test logs in again without it.
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Registration")});
        iptest::standardSite();
    }
    void TearDown() override
    {
        // The login is held statically, outside the fixture, and would otherwise carry over into
        // the next test.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    inpatient::IPReg* open()
    {
        auto* f = dynamic_cast<inpatient::IPReg*>(ui::forms().show(QStringLiteral("IPReg")));
        // Qt reports hasFocus() only for a widget in the active window, so without this the focus
        // checks would fail even when the form moved the focus correctly.
        QApplication::setActiveWindow(f);
        return f;
    }

    static void enter(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }

    static void lookup(inpatient::IPReg* f, const QString& number)
    {
        // Typed keys are inserted into whatever the box holds, so it is emptied first. Return is
        // what starts the lookup.
        f->FRegno->setFocus();
        f->FRegno->clear();
        QTest::keyClicks(f->FRegno, number);
        QTest::keyClick(f->FRegno, Qt::Key_Return);
    }

    static void choose(QComboBox* list, const QString& entry)
    {
        list->setFocus();
        // findText gives -1 for an entry that is not listed, which leaves the list with nothing
        // selected, and the first match when an entry appears twice. Changing the index is not
        // enough for these tests: the Return that follows is what commits the choice and moves on.
        list->setCurrentIndex(list->findText(entry));
        QTest::keyClick(list, Qt::Key_Return);
    }

    static void tick(inpatient::IPReg* f, const QString& doctor)
    {
        // The doctor must be in the list, since first() needs a non-empty result. The box is
        // ticked directly, so the focus stays where it was.
        f->FAddlDoc->findItems(doctor, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    }

    // GoogleTest builds a new fixture object for each test, so the recorded calls start empty
    // every time.
    tst::PrintedDocuments printed;
};

TEST_F(IPRegForm, LoadsItsListsDateAndTime)
{
    iptest::ward(QStringLiteral("CASH"), QStringLiteral("OPD"), 0);  // a category of out-patient wards only
    // This occupied bed shares the ward name with the GENERAL beds. The bed list goes by ward
    // across categories, so bed 7 would show up under Ward A below if occupied beds were not left
    // out.
    iptest::bed(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), QStringLiteral("7"), 1, 1, 1, "T");
    inpatient::IPReg* f = open();
    EXPECT_EQ(f->windowTitle(), "IP Registration");
    EXPECT_EQ(itemsOf(f->FCompany), (QStringList{"CASH", "GENERAL", "INSURANCE"}));
    EXPECT_EQ(f->FCompany->currentText(), "CASH");
    EXPECT_TRUE(itemsOf(f->FWard).isEmpty());
    EXPECT_TRUE(itemsOf(f->FBedno).isEmpty());
    // The bed list has no caption of its own: assistive tools read it as the bed, not by its name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f->FBedno)->text(QAccessible::Name), "Bed");
    EXPECT_EQ(itemsOf(f->FDoctor), (QStringList{"Dr Iyer", "Dr Rao"}));
    EXPECT_EQ(itemsOf(f->FAddlDoc), (QStringList{"Dr Iyer", "Dr Rao"}));
    // The first doctor listed, Dr Iyer, is current from the start, so the department is already
    // Ortho before anyone touches the list.
    EXPECT_EQ(f->FDepartment->text(), "Ortho");
    EXPECT_EQ(f->FToday->text(), "14/12/2026");
    EXPECT_EQ(f->FTime->text(), "09:15");
    // The boxes start empty, and the three charge boxes do not overlap.
    for (QLineEdit* b : {f->FAge, f->Charges, f->nCharges, f->Others})
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    // bottom() is the last pixel row inside a box: one at y 10 with height 20 ends at 29, so a
    // neighbour starting at 30 passes and one starting at 29 fails.
    EXPECT_LT(f->Charges->geometry().bottom(), f->nCharges->y());
    EXPECT_LT(f->nCharges->geometry().bottom(), f->Others->y());
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_FALSE(f->BAdvance->isEnabled());
    EXPECT_TRUE(f->FRegno->hasFocus());
    // These boxes stay out of the clerk's sight but still carry data: the lookup and the doctor
    // list fill them, and later checks read them. isHidden() looks at the widget's own state, not
    // at whether its window is showing.
    for (QWidget* w : {static_cast<QWidget*>(f->FICode), static_cast<QWidget*>(f->FAilgment),
                       static_cast<QWidget*>(f->FMotherID), static_cast<QWidget*>(f->FDepartment)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    // Enter in the category lists its in-patient wards; Enter in the ward
    // its free beds, a number the ward has in two categories twice, an
    // occupied bed never.
    choose(f->FCompany, QStringLiteral("GENERAL"));
    EXPECT_EQ(itemsOf(f->FWard), QStringList{"Ward A"});
    EXPECT_TRUE(f->FWard->hasFocus());
    QTest::keyClick(f->FWard, Qt::Key_Return);
    EXPECT_EQ(itemsOf(f->FBedno), (QStringList{"1", "1"}));
    EXPECT_TRUE(f->FBedno->hasFocus());
    QTest::keyClick(f->FBedno, Qt::Key_Return);
    EXPECT_EQ(f->Charges->text(), "150");
    EXPECT_EQ(f->nCharges->text(), "62.5");
    EXPECT_EQ(f->Others->text(), "0");
    EXPECT_TRUE(f->FDoctor->hasFocus());
    // Before a patient is loaded Enter in the doctor list keeps the focus there.
    choose(f->FDoctor, QStringLiteral("Dr Rao"));
    EXPECT_EQ(f->FDepartment->text(), "Cardio");
    EXPECT_TRUE(f->FDoctor->hasFocus());
}

TEST_F(IPRegForm, LeavingAPickerRefreshesWithoutMovingTheFocus)
{
    inpatient::IPReg* f = open();
    f->FCompany->setFocus();
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("INSURANCE")));
    // Emptying the ward list by hand proves that the entry seen below was filled in by leaving the
    // category, not left over from earlier.
    f->FWard->clear();
    f->FAddlDoc->setFocus();  // straight from the category into the doctors' list
    EXPECT_EQ(itemsOf(f->FWard), QStringList{"Ward A"});
    EXPECT_TRUE(f->FAddlDoc->hasFocus());
    EXPECT_FALSE(f->SkipFocusMove);
}

TEST_F(IPRegForm, LookupLoadsOrRefusesAPatient)
{
    iptest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("A"));
    // Age is rounded to the nearest year, not cut down. Against 14/12/2026, 182 days is just under
    // half a year and gives 0, while 183 days is just over and gives 1.
    iptest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("D"), QDate(2026, 6, 15), QStringLiteral("Cough"),
                    QStringLiteral("INSURANCE"), 1001);                                              // 182 days
    iptest::patient(1004, QStringLiteral("Baby"), QStringLiteral("T"), QDate(2026, 6, 14));       // 183 days
    iptest::patient(1005, QStringLiteral("No Birth"), QStringLiteral("T"), QDate());
    inpatient::IPReg* f = open();

    struct Refused {
        const char* typed;
    };
    // 1002 exists but is already admitted and 4711 does not exist; the rest are not whole positive
    // numbers. "1003.5" matters because cutting it to 1003 would load a real patient.
    for (const char* typed : {"1002", "4711", "", "abc", "0", "-3", "1003.5"}) {
        ui::script::clearShown();
        lookup(f, QString::fromLatin1(typed));
        EXPECT_EQ(ui::script::last(), "Wrong Registration Number/ Patient Already Admitted") << typed;
        EXPECT_EQ(f->FRegno->text(), "") << typed;
        EXPECT_FALSE(f->BSave->isEnabled()) << typed;
        EXPECT_EQ(f->FName->text(), "") << typed;
    }

    struct Case {
        const char* number;
        const char* name;
        const char* age;
        const char* company;
    };
    // One form serves all three cases, so each lookup must overwrite the last: the category has to
    // go from INSURANCE back to GENERAL. A patient without a birth date gets age 0.
    const Case cases[] = {{"1003", "Ravi Rao", "0", "INSURANCE"}, {"1004", "Baby", "1", "GENERAL"},
                          {"1005", "No Birth", "0", "GENERAL"}};
    for (const Case& c : cases) {
        ui::script::clearShown();
        lookup(f, QString::fromLatin1(c.number));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << c.number;
        EXPECT_EQ(f->FName->text(), c.name);
        EXPECT_EQ(f->FAge->text(), c.age) << c.number;
        EXPECT_EQ(f->FICode->text(), c.number);
        EXPECT_EQ(f->FCompany->currentText(), c.company);
        EXPECT_TRUE(f->BSave->isEnabled());
        EXPECT_FALSE(f->FName->isEnabled());
        EXPECT_TRUE(f->FCompany->hasFocus());
    }
    // The loop ended on 1005, so 1003 is loaded again for the fields that only this patient has
    // filled.
    lookup(f, QStringLiteral("1003"));
    EXPECT_EQ(f->Fadd1->text(), "12 Lane Ravi Rao");
    EXPECT_EQ(f->FCity->text(), "Pune");
    EXPECT_EQ(f->FPin->text(), "411001");
    EXPECT_EQ(f->FAilgment->text(), "Cough");
    EXPECT_EQ(f->FMotherID->text(), "1001");
    // A failed lookup after a good one keeps the loaded patient.
    lookup(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FICode->text(), "1003");
    EXPECT_TRUE(f->BSave->isEnabled());
    // Looking patients up, successfully or not, writes no admission.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegD")).toInt(), 0);
}

TEST_F(IPRegForm, SaveAdmitsThePatientPrintsAndClears)
{
    iptest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("T"), QDate(1980, 3, 1));
    // A second free bed in the ward leaves something to offer after the save, once bed 1 is taken.
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 150, 62.5, 0);
    inpatient::IPReg* f = open();
    lookup(f, QStringLiteral("1002"));
    choose(f->FCompany, QStringLiteral("GENERAL"));
    choose(f->FWard, QStringLiteral("Ward A"));
    f->FBedno->setFocus();
    f->FBedno->setCurrentIndex(0);  // bed "1"
    QTest::keyClick(f->FBedno, Qt::Key_Return);
    f->Charges->setText(QStringLiteral("999"));  // typed over: the bed register holds
    choose(f->FDoctor, QStringLiteral("Dr Iyer"));
    // With a patient loaded, Enter in the doctor list moves on to Save; without one it stays put,
    // as the first test shows.
    EXPECT_TRUE(f->BSave->hasFocus());
    tick(f, QStringLiteral("Dr Rao"));
    f->BSave->click();

    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(printed.calls(), QStringList{"IP Receipt| 1"});
    // The admission time is the form's 09:15 with zero seconds, while the last column has the
    // clock's 09:15:30. Born 1/3/1980, the patient is 46 years and 288 days old, which rounds to
    // 47.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, RFIcode, Name, Company, Ward, Bed, Status, Ailgment, Pstatus, Age, "
                                    "Doctor, Department, DOA, TOA, DOD, TOD from RegD")),
              QStringList{"1|1002|Asha Rao|GENERAL|Ward A|1|A|Fever|IP|47|Dr Iyer|Ortho|14/12/2026|14/12/2026 09:15:00|"
                          "14/12/2026|14/12/2026 09:15:30"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from IPPatientD")),
              QStringList{"T|IP|1|1002|1|Asha Rao|GENERAL|Ward A|1|14/12/2026|09:15|14/12/2026|09:15:30|0|ADMITTED|150|"
                          "62.5|0|0|0"});
    EXPECT_EQ(rowsOf(QStringLiteral("select icode, RFicode, RDicode, Doctor from IPSpecialistD")),
              QStringList{"1|1002|1|Dr Rao"});
    // Beds are taken by ward and number, not by category: INSURANCE bed 1 in Ward A becomes
    // occupied along with the GENERAL one, and bed 2 is untouched.
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, bedNo, Occupied, Ailgnment, Dept from BedM order by Company, bedNo")),
              (QStringList{"GENERAL|1|T|Fever|Ortho", "GENERAL|2|F||", "INSURANCE|1|T|Fever|Ortho"}));
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), "A");
    // Cleared: the number and name emptied, Save off, the taken bed no longer offered.
    EXPECT_EQ(f->FRegno->text(), "");
    EXPECT_EQ(f->FName->text(), "");
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(itemsOf(f->FBedno), QStringList{"2"});
    // The typed 999 is gone: the box now shows the charge of bed 2, the one still offered.
    EXPECT_EQ(f->Charges->text(), "150");

    // The same patient again is refused at the lookup.
    lookup(f, QStringLiteral("1002"));
    EXPECT_EQ(ui::script::last(), "Wrong Registration Number/ Patient Already Admitted");
}

TEST_F(IPRegForm, ASaveThatIsRefusedKeepsTheFormAndPrintsNothing)
{
    iptest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("T"));
    iptest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("T"));
    inpatient::IPReg* f = open();
    lookup(f, QStringLiteral("1002"));
    choose(f->FCompany, QStringLiteral("GENERAL"));
    choose(f->FWard, QStringLiteral("Ward A"));
    // Another workstation takes the bed meanwhile.
    exec(QStringLiteral("update BedM set Occupied = 'T'"));
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Bed already Occupied. Select another Bed");
    // The refusal also refreshes the bed list, which is empty because every bed was just marked
    // occupied, while the patient stays loaded for another try.
    EXPECT_TRUE(itemsOf(f->FBedno).isEmpty());
    EXPECT_EQ(f->FICode->text(), "1002");
    EXPECT_TRUE(f->BSave->isEnabled());
    exec(QStringLiteral("update BedM set Occupied = 'F'"));
    // Entering the ward again refills the bed list, so the next refusal can only come from the
    // date.
    choose(f->FWard, QStringLiteral("Ward A"));

    // February has no 31st: the text has the right shape but names no real day.
    f->FToday->setText(QStringLiteral("31/02/2026"));
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Invalid Admission Date or Time");
    f->FToday->setText(QStringLiteral("14/12/2026"));

    // A later login without the right.
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    // The form was opened under the first login, so this shows that the right is checked at each
    // save and not just on opening.
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Right Not Assigned: IP Registration");
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegD")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD")).toInt(), 0);
    EXPECT_EQ(f->FName->text(), "Asha Rao");
}

TEST_F(IPRegForm, ClearAndSearch)
{
    iptest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("T"));
    inpatient::IPReg* f = open();
    lookup(f, QStringLiteral("1002"));
    tick(f, QStringLiteral("Dr Rao"));
    f->BClear->click();
    EXPECT_EQ(f->FRegno->text(), "");
    EXPECT_EQ(f->FName->text(), "");
    EXPECT_EQ(f->FCompany->currentIndex(), 0);
    EXPECT_EQ(f->FPin->text(), "411001");  // kept until the next lookup
    EXPECT_FALSE(f->BSave->isEnabled());
    // Item 1 is Dr Rao, second after Dr Iyer. Clear empties the number and name but leaves the
    // ticks alone.
    EXPECT_EQ(f->FAddlDoc->item(1)->checkState(), Qt::Checked);

    f->BSearch->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("PSearch")), nullptr);
}

}  // namespace
