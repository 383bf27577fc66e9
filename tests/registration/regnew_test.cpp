// The registration screen: its controls, the load and Clear, the age and
// date-of-birth conversions, Enter moves and the buttons that open other screens.
#include "regnew_fixture.h"

#include "common/ui/controls.h"

#include <iterator>

namespace regtest {
namespace {

// Adds nothing to the Registration fixture; it exists so that these tests run under the suite name
// Screen. The helpers they call, such as open(), type(), enter() and focus(), come from the
// fixture.
class Screen : public Registration {};

TEST_F(Screen, OpensEmptyWithItsControls)
{
    RegNew* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Patient Registration"));
    const struct {
        const char* name;
        const char* caption;
    } labels[] = {
        {"Label1", "Reg No"}, {"Label24", "(Press Enter to Autogenerate Regnos)"}, {"Label2", "Name"},
        {"Label16", "Sex"}, {"Label17", "Age"}, {"Label18", "DOB"}, {"Label4", "Address"}, {"Label5", "City"},
        {"Label6", "Pin"}, {"Label7", "Phone"}, {"Label8", "Ailment"}, {"Label9", "Blood "},
        {"Label19", "Category"}, {"Label15", "Admission Date"}, {"LMother", "Mother's ID"}, {"Label3", "Admitted"},
        {"Label10", "*"}, {"Label25", "General Information"}, {"Label20", "Religion"}, {"Label21", "Nationality"},
        {"Label22", "Income"}, {"Label23", "Occupation"}, {"Label12", "Address of Relatives / Attenders "},
        {"Label11", "Name"}, {"Label13", "Address"}, {"Label14", "Phone"}, {"LSpecial", "Special Information"},
    };
    for (const auto& l : labels) {
        // The lookup goes by object name and widget class together, so a control that is renamed,
        // or built as another class, comes back null. The ASSERT then ends the test before the
        // next line can use the null pointer.
        auto* w = f->findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_TRUE(w) << l.name;
        EXPECT_EQ(w->text(), QString::fromLatin1(l.caption)) << l.name;
    }
    const struct {
        const char* name;
        int length;
    } boxes[] = {
        {"TICode", 20}, {"TName", 40}, {"TAge", 10}, {"TTOB", 10}, {"Tadd1", 40}, {"Tadd2", 40}, {"TCity", 20},
        {"TPin", 10}, {"TPhone", 40}, {"TAilgment", 40}, {"TTOA", 10}, {"TMotherID", 20}, {"BAdmitted", 1},
        {"TReligion", 10}, {"TNation", 10}, {"TIncome", 10}, {"TOccupation", 40}, {"TKinName", 40},
        {"TKinAdd1", 40}, {"TkinAdd2", 40}, {"FSpecial1", 255}, {"FSpecial4", 255},
    };
    for (const auto& b : boxes) {
        auto* w = f->findChild<QLineEdit*>(QString::fromLatin1(b.name));
        ASSERT_TRUE(w) << b.name;
        EXPECT_EQ(w->maxLength(), b.length) << b.name;
    }
    const struct {
        QPushButton* button;
        const char* caption;
    } buttons[] = {{f->BSearch, "<P"},      {f->BBaby, "Reg. Baby"},  {f->BClear, "C&lear"}, {f->BOpReg, "&OP Reg"},
                   {f->BIpReg, "&IP Reg"}, {f->BSave, "&Save"},      {f->BExit, "E&xit"}};
    // text() returns the caption with its "&" still in it, so this also pins the shortcut letter
    // of each button, such as Alt+L for "C&lear".
    for (const auto& b : buttons)
        EXPECT_EQ(b.button->text(), QString::fromLatin1(b.caption));
    EXPECT_EQ(f->BBaby->toolTip(), QStringLiteral("Click to Register Baby for Mother"));
    // Each 9 in the mask demands a digit and "_" is drawn where one is still to be typed, so a
    // date can be left unfinished in the box.
    EXPECT_EQ(f->TDOB->inputMask(), QStringLiteral("99/99/9999;_"));

    // Hidden until asked for.
    for (QWidget* w : std::initializer_list<QWidget*>{f->TMotherID, f->LMother, f->BAdmitted, f->Label3, f->LSpecial,
                                                      f->FSpecial[0], f->LSpecialN[3]})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    // Empty: Save disabled, dates today, times now, age 0, no choices, status T.
    EXPECT_FALSE(f->BSave->isEnabled());
    // The literals here and below hold because the fixture's day is 14 December 2026 and its time
    // 09:15; changing either there means changing them here.
    EXPECT_EQ(f->TDOB->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->TDOA->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->TTOB->text(), QStringLiteral("09:15"));
    EXPECT_EQ(f->TTOA->text(), QStringLiteral("09:15"));
    EXPECT_EQ(f->TAge->text(), QStringLiteral("0"));
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("T"));
    // The lists are compared whole, so the order of the choices counts as well as their presence.
    EXPECT_EQ(tst::itemsOf(f->TSex), (QStringList{"F", "M"}));
    EXPECT_EQ(tst::itemsOf(f->TBloodGrp),
              (QStringList{"A+ve", "A-ve", "AB+ve", "AB-ve", "B+ve", "B-ve", "O+ve", "O-ve"}));
    EXPECT_EQ(tst::itemsOf(f->TCompany), (QStringList{"General", "Staff"}));
    // Qt selects the first item when an empty combo box is filled, so -1 holds only if the form
    // takes that choice away again after filling the list.
    for (QComboBox* c : {f->TSex, f->TBloodGrp, f->TCompany})
        EXPECT_EQ(c->currentIndex(), -1);
    EXPECT_EQ(focus(), f->TICode);
}

TEST_F(Screen, ClearEmptiesEverythingAndRereadsTheSpecialCaptions)
{
    RegNew* f = open();
    EXPECT_TRUE(f->LSpecial->isHidden());
    // The caption is configured after the form has opened, so it can reach the screen only if
    // Clear reads the settings again.
    configure(QStringLiteral("REGSPECIAL3"), QStringLiteral("Insurer"));
    for (QLineEdit* e : {f->TICode, f->TName, f->Tadd1, f->Tadd2, f->TCity, f->TPin, f->TPhone, f->TReligion,
                         f->TNation, f->TIncome, f->TOccupation, f->TAilgment, f->TKinName, f->TKinAdd1, f->TkinAdd2,
                         f->TMotherID})
        e->setText(QStringLiteral("x"));
    // Age, date of birth and status are set apart from the loop because Clear returns them to a
    // default ("0", today, "T") and not to an empty text.
    f->TAge->setText(QStringLiteral("40"));
    f->TDOB->setText(QStringLiteral("01/01/1990"));
    f->BAdmitted->setText(QStringLiteral("A"));
    choose(f->TSex, QStringLiteral("M"));
    // Enter in a filled name box enables Save. Without this step the later check that Clear
    // disables it would pass on a button that had never been enabled.
    enter(f->TName);
    EXPECT_TRUE(f->BSave->isEnabled());

    f->BClear->click();
    for (QLineEdit* e : {f->TICode, f->TName, f->Tadd1, f->Tadd2, f->TCity, f->TPin, f->TPhone, f->TReligion,
                         f->TNation, f->TIncome, f->TOccupation, f->TAilgment, f->TKinName, f->TKinAdd1, f->TkinAdd2,
                         f->TMotherID})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(f->TAge->text(), QStringLiteral("0"));
    EXPECT_EQ(f->TDOB->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("T"));
    EXPECT_EQ(f->TSex->currentIndex(), -1);
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(focus(), f->TICode);
    // Only the third field is configured now.
    EXPECT_FALSE(f->LSpecial->isHidden());
    // The arrays count from 0 and the settings from 1, so REGSPECIAL3 governs FSpecial[2] and
    // LSpecialN[2]. The heading LSpecial shows as soon as one field is configured.
    EXPECT_TRUE(f->FSpecial[0]->isHidden());
    EXPECT_FALSE(f->FSpecial[2]->isHidden());
    EXPECT_FALSE(f->LSpecialN[2]->isHidden());
    EXPECT_EQ(f->LSpecialN[2]->text(), QStringLiteral("Insurer"));
    EXPECT_TRUE(f->FSpecial[3]->isHidden());
}

TEST_F(Screen, TheAgeBoxAlwaysHoldsANumber)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"25x", "25"}, {"abc", "0"}, {"", "0"}, {"7", "7"}, {" 4 2", "42"}};
    RegNew* f = open();
    for (const auto& c : cases) {
        // Characters that are not digits are dropped and the rest close up: "25x" leaves 25 and "
        // 4 2" leaves 42. When no digit remains, as with "abc" or an empty text, the box falls
        // back to 0.
        type(f->TAge, QString::fromLatin1(c.typed));
        EXPECT_EQ(f->TAge->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Focus goes elsewhere first, since setting it on a box that already has it sends no focus
    // event and the text would not be selected.
    f->TName->setFocus();
    f->TAge->setText(QStringLiteral("33"));
    f->TAge->setFocus();
    EXPECT_EQ(f->TAge->selectedText(), QStringLiteral("33"));
}

TEST_F(Screen, AgeAndDateOfBirthConvertOnEnter)
{
    RegNew* f = open();
    // The expected days are age times 365.25, with an exact half going to the even number: 2 gives
    // 730.5 and so 730, 6 gives 2191.5 and so 2192, 10 gives 3652.5 and so 3652, while 3 gives
    // 1095.75 and so 1096. Age 0, and an age that leads back past any four-digit year, leave the
    // date alone.
    const struct {
        const char* age;
        int daysBack;  // -1: the date of birth stays as it was
    } ages[] = {{"2", 730}, {"6", 2192}, {"10", 3652}, {"3", 1096}, {"0", -1}, {"99999", -1}};
    for (const auto& c : ages) {
        // The date is put back for each case, so that a case marked -1 shows an untouched date and
        // not the result of the case before it.
        f->TDOB->setText(QStringLiteral("01/01/2000"));
        type(f->TAge, QString::fromLatin1(c.age));
        enter(f->TAge);
        const QString expected = c.daysBack < 0 ? QStringLiteral("01/01/2000")
                                                : Today.addDays(-c.daysBack).toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(f->TDOB->text(), expected) << c.age;
        EXPECT_EQ(focus(), f->TDOB) << c.age;
    }
    // This direction divides by 365, not 365.25, and rounds: 912 days are 2.4986 years and give 2,
    // 913 are 2.5014 and give 3. With 365.25 both would give 2. A birth date 400 days ahead gives
    // -1, so a negative age is not held at 0.
    const struct {
        int daysBack;
        const char* age;
    } dates[] = {{912, "2"}, {913, "3"}, {0, "0"}, {-400, "-1"}};
    for (const auto& c : dates) {
        f->TDOB->setText(Today.addDays(-c.daysBack).toString(QStringLiteral("dd/MM/yyyy")));
        enter(f->TDOB);
        EXPECT_EQ(f->TAge->text(), QString::fromLatin1(c.age)) << c.daysBack;
        EXPECT_EQ(focus(), f->Tadd1);
    }
    // An unfinished or impossible date leaves the age alone.
    f->TAge->setText(QStringLiteral("5"));
    for (const char* text : {"31/02/2020", "1"}) {
        type(f->TDOB, QString::fromLatin1(text));
        enter(f->TDOB);
        EXPECT_EQ(f->TAge->text(), QStringLiteral("5")) << text;
    }
}

TEST_F(Screen, EnterMovesThroughTheFields)
{
    RegNew* f = open();
    enter(f->TName);  // no name: Save stays disabled
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(focus(), f->TSex);
    enter(f->TSex);
    EXPECT_EQ(focus(), f->TAge);  // no number
    // Only a patient number, as the save reads one, is a registered patient.
    for (const char* typed : {"abc", "1002abc", "-5"}) {
        // "1002abc" begins with a valid number and "-5" is numeric, so the whole text must be a
        // positive number before Enter in the sex box skips the age and goes to the date of birth.
        type(f->TICode, QString::fromLatin1(typed));
        enter(f->TSex);
        EXPECT_EQ(focus(), f->TAge) << typed;
    }
    type(f->TICode, QStringLiteral("1002"));
    enter(f->TSex);
    EXPECT_EQ(focus(), f->TDOB);

    type(f->TName, QStringLiteral("Asha"));
    enter(f->TName);
    EXPECT_TRUE(f->BSave->isEnabled());
    const QList<QWidget*> chain{f->Tadd1, f->Tadd2, f->TCity, f->TPin, f->TPhone, f->TAilgment, f->TBloodGrp,
                                f->TCompany, f->BSave};
    // The last entry is only a destination: the loop stops one short, so Enter is never sent to
    // the Save button itself.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        enter(chain[i]);
        EXPECT_EQ(focus(), chain[i + 1]) << chain[i]->objectName().toStdString();
    }
    // Emptying the name does not disable Save again.
    type(f->TName, QString());
    EXPECT_TRUE(f->BSave->isEnabled());
    // Fields outside the chain do nothing on Enter.
    for (QWidget* w : std::initializer_list<QWidget*>{f->TTOB, f->TDOA, f->TReligion, f->TkinAdd2}) {
        // enter() has to give the widget the focus before it sends the key; the check then shows
        // that the focus stayed there.
        enter(w);
        EXPECT_EQ(focus(), w) << w->objectName().toStdString();
    }
}

// Stands in for a screen that this form opens by name.
class Stub : public ui::Form {
public:
    explicit Stub(const QString& name) : ui::Form(name) {}
};

TEST_F(Screen, SearchOpensThePatientSearchWithOrWithoutThisFormsKey)
{
    // The form opens the search by its registered name, so the stub must be registered before the
    // button is clicked.
    ui::forms().add(QStringLiteral("PSearch"), [] { return new Stub(QStringLiteral("PSearch")); });
    RegNew* f = open();
    // Starting from the name box makes the later check meaningful: the focus can be on the number
    // box only because the search button moved it there.
    f->TName->setFocus();
    f->BSearch->click();
    ui::Form* search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->property("CallingProgram").toString(), QStringLiteral("RegNew"));
    // The search window has taken over as the active one, so this form is made active again before
    // the focus is read.
    QApplication::setActiveWindow(f);
    EXPECT_EQ(focus(), f->TICode);

    // The first search is closed and pending events are run before F2 is pressed; a form left over
    // from the button would still carry CallingProgram and spoil the last check.
    search->close();
    QApplication::processEvents();
    QApplication::setActiveWindow(f);
    f->TICode->setFocus();
    QTest::keyClick(f->TICode, Qt::Key_F2);
    search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_TRUE(search);
    // A property that was never set reads back as an invalid value, which tells "no key passed"
    // apart from a key that is empty.
    EXPECT_FALSE(search->property("CallingProgram").isValid());
}

TEST_F(Screen, OutPatientAndAdmissionButtonsCheckTheRightAtTheClick)
{
    // The lambda copies the pointer, not the loop variable, and the pointer refers to a string
    // literal, so it is still good when the button runs the factory long after the loop.
    for (const char* name : {"OPReg", "IPReg"})
        ui::forms().add(QString::fromLatin1(name), [name] { return new Stub(QString::fromLatin1(name)); });
    RegNew* f = open();
    // The login changes after the form has opened, and again below with the same form still open.
    // Rights read once at opening would fail one of the two halves.
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login"), QStringLiteral("Patient Registration")});
    f->BOpReg->click();
    f->BIpReg->click();
    EXPECT_EQ(ui::script::shown(), (QStringList{"You have no right to open the Out Patient Registration.",
                                                "You have no right to open the IP Registration."}));
    EXPECT_FALSE(ui::forms().find(QStringLiteral("OPReg")));
    EXPECT_FALSE(ui::forms().find(QStringLiteral("IPReg")));

    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("OP Registration"), QStringLiteral("IP Registration")});
    f->BOpReg->click();
    f->BIpReg->click();
    EXPECT_TRUE(ui::forms().find(QStringLiteral("OPReg")));
    EXPECT_TRUE(ui::forms().find(QStringLiteral("IPReg")));
    // Still the two refusals from before: the permitted clicks added no message.
    EXPECT_EQ(ui::script::shown().size(), 2);
}

TEST_F(Screen, ExitClosesAndReopeningLoadsAgain)
{
    RegNew* f = open();
    // Showing the mother's ID leaves a visible mark on this form, so finding the box hidden after
    // reopening proves a fresh load.
    f->BBaby->click();
    EXPECT_FALSE(f->TMotherID->isHidden());
    f->BExit->click();
    // The close is completed by running the pending events; after that the old pointer is not used
    // again and f is taken anew from open().
    QApplication::processEvents();
    EXPECT_FALSE(ui::forms().find(QStringLiteral("RegNew")));
    f = open();
    EXPECT_TRUE(f->TMotherID->isHidden());
}

TEST_F(Screen, OpensWithoutADatabase)
{
    // Only these two tables are dropped, and before the form opens, so that its load is what meets
    // their absence.
    tst::exec(QStringLiteral("drop table WardM"));
    tst::exec(QStringLiteral("drop table SystemC"));
    RegNew* f = open();
    EXPECT_EQ(f->TCompany->count(), 0);
    EXPECT_TRUE(f->LSpecial->isHidden());
    // The sexes still appear, so they do not depend on the dropped tables, unlike the categories.
    EXPECT_EQ(tst::itemsOf(f->TSex), (QStringList{"F", "M"}));
    // The failed reads are silent: the clerk gets a form with empty lists and no message box.
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

}  // namespace
}  // namespace regtest
