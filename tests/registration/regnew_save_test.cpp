// Saving a registration from the form: the number, the register row, the
// special fields, the message, the Clear and the print, and every save the
// form refuses.
#include "regnew_fixture.h"
#include "support/printed.h"

#include <iterator>

namespace regtest {
namespace {

using tst::rowsOf;
using tst::scalar;

// The order by Active puts superseded rows (F) before the current one (T). The columns must stay
// in step with the bar-separated texts that the tests compare.
const QString AllRegM = QStringLiteral(
    "select Active, Code, Icode, Name, DOB, TOB, Sex, Dt, Add1, Add2, city, pin, phone, Religion, Nation, Company, "
    "Ward, Income, Occupation, Ailgment, DOA, TOA, KinName, KinAdd1, KinAdd2, BloodGrp, Alive, Status, MotherID, "
    "UserID, Dateup, timeup from RegM where Icode = ? order by Active");

class Saving : public Registration {
protected:
    // The messages shown and the number box as the report is called.
    QStringList shownAtCall;
    // Both strings are declared before the recorder whose callback writes them, so they are built
    // before it and destroyed after it.
    QString numberBoxAtCall;
    // The callback runs at the moment a report is called, which is how a test sees the state
    // between the Clear and the print. The form is looked up only then, because it does not exist
    // yet when this member is built.
    tst::PrintedDocuments printed{[this](const QString&, const QString&) {
        shownAtCall = ui::script::shown();
        if (auto* f = dynamic_cast<RegNew*>(ui::forms().find(QStringLiteral("RegNew"))))
            numberBoxAtCall = f->TICode->text();
    }};
};

TEST_F(Saving, NewPatientTakesTheNextNumberAndTheFormIsCleared)
{
    RegNew* f = open();
    // Save is disabled on a new form; the Enter that fillNew presses in the name box enables it.
    EXPECT_FALSE(f->BSave->isEnabled());
    fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("General"));
    EXPECT_TRUE(f->BSave->isEnabled());
    f->BSave->click();

    EXPECT_EQ(ui::script::shown(), QStringList{"Reg No is : 1002"});
    // Nothing was typed for birth and admission, so the form's own entries are saved: the current
    // day and 09:15. The time of the update also carries seconds. Ward is NA, alive and status are
    // T, and the mother's number is 0.
    EXPECT_EQ(rowsOf(AllRegM, {1002}),
              QStringList{"T|REG|1002|Asha Rao|14/12/2026|09:15|F|14/12/2026||||||||General|NA||||14/12/2026|09:15|||||"
                          "T|T|0|clerk1|14/12/2026|09:15:30"});
    // The row text above shows the category without its trailing blank, so the stored value is
    // read by itself.
    EXPECT_EQ(scalar(QStringLiteral("select Company from RegM where Icode = 1002")).toString(),
              QStringLiteral("General "));
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegSpecialD")), 0);  // no special field configured

    // Cleared: Save disabled, the focus in the empty number box.
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_TRUE(f->TICode->text().isEmpty());
    EXPECT_TRUE(f->TName->text().isEmpty());
    EXPECT_EQ(f->TSex->currentIndex(), -1);
    EXPECT_EQ(f->TCompany->currentIndex(), -1);
    EXPECT_EQ(focus(), f->TICode);
    EXPECT_TRUE(printed.calls().isEmpty());  // no "REGPRN": nothing printed

    fillNew(f, QStringLiteral("Ravi Rao"), QStringLiteral("M"), QString());
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1003"));
    // Nothing chosen: an empty sex and a single blank as category.
    EXPECT_EQ(scalar(QStringLiteral("select Company from RegM where Icode = 1003")).toString(), QStringLiteral(" "));

    // A 0 in the number box counts as no number: the patient gets 1004, the next in line.
    type(f->TICode, QStringLiteral("0"));
    fillNew(f, QStringLiteral("Third"), QString(), QString());
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1004"));
    EXPECT_EQ(scalar(QStringLiteral("select Sex from RegM where Icode = 1004")).toString(), QString());
    // The three patients saved here; the seed row is marked S and is left out.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM where Active = 'T'")), 3);
}

TEST_F(Saving, EmptyRegisterStartsAtOneAndAHigherSeedWins)
{
    // This removes the seed row too, so there is no highest number to go on from and the first
    // patient gets 1.
    tst::exec(QStringLiteral("delete from RegM"));
    RegNew* f = open();
    fillNew(f, QStringLiteral("First"), QStringLiteral("F"), QString());
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1"));

    tst::exec(QStringLiteral("insert into RegM (Active, Code, Icode) values ('S', 'SETUP', 5000)"));
    // The patient's 1500 is below the seed's 5000, so the next number is 5001 and not 1501.
    addPatient(1500, QStringLiteral("Old"), QStringLiteral("M"), QStringLiteral("T"));
    fillNew(f, QStringLiteral("Second"), QStringLiteral("F"), QString());
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 5001"));
    // A number that only history holds is still that patient's.
    tst::exec(QStringLiteral("insert into RegM (Active, Code, Icode) values ('F', 'REG', 9000)"));
    fillNew(f, QStringLiteral("Third"), QStringLiteral("F"), QString());
    f->BSave->click();
    // The highest number is 9000, held by a superseded row alone, and the next is 9001.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 9001"));
}

TEST_F(Saving, ALoadedPatientSavedTwiceKeepsOneCurrentRow)
{
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    RegNew* f = open();
    for (const char* city : {"Mumbai", "Nashik"}) {
        // The save clears the form, so the second round has to load the patient again before it
        // may save under his number.
        load(f, QStringLiteral("1002"));
        type(f->TCity, QString::fromLatin1(city));
        f->BSave->click();
        EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1002"));
    }
    // Two saves make three rows. Each save supersedes the row that was current, so Pune and Mumbai
    // are marked F and Nashik is T. The first row keeps the Dt from set-up, while the revised rows
    // carry the day of their save.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, city, Dt from RegM where Icode = 1002 order by Active, city")),
              (QStringList{"F|Mumbai|14/12/2026", "F|Pune|01/12/2026", "T|Nashik|14/12/2026"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM where Active = 'P'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM where Active = 'S'")), 1);  // the seed untouched
}

TEST_F(Saving, SpecialFieldsAreSavedOnlyWhileShown)
{
    // Fields 1 and 3 are configured and 2 and 4 are not, so a mix-up of positions would show in
    // the visibility checks and in the saved row.
    configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Blood Donor"));
    configure(QStringLiteral("REGSPECIAL3"), QStringLiteral("Insurer"));
    RegNew* f = open();
    EXPECT_FALSE(f->LSpecial->isHidden());
    EXPECT_EQ(f->LSpecial->text(), QStringLiteral("Special Information"));
    const bool shown[] = {true, false, true, false};
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(!f->FSpecial[n]->isHidden(), shown[n]) << n;
        EXPECT_EQ(!f->LSpecialN[n]->isHidden(), shown[n]) << n;
    }
    EXPECT_EQ(f->LSpecialN[0]->text(), QStringLiteral("Blood Donor"));
    EXPECT_EQ(f->LSpecialN[2]->text(), QStringLiteral("Insurer"));

    fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("General"));
    type(f->FSpecial[0], QStringLiteral("Yes"));
    type(f->FSpecial[2], QStringLiteral("Acme Health"));
    f->BSave->click();
    // The four keys are written whether configured or not; the caption and value of the second and
    // fourth stay empty.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegSpecialD")),
              QStringList{"T|REG|1|1002|REGSPECIAL1|REGSPECIAL2|REGSPECIAL3|REGSPECIAL4|Blood Donor|Yes|||"
                          "Insurer|Acme Health|||clerk1|14/12/2026|09:15:30"});

    // Without configured fields the patient's special row is left alone.
    tst::exec(QStringLiteral("update SystemC set Active = 'F'"));
    // Clear reads the configuration again: with its entries switched off, the special fields
    // disappear from the open form.
    f->BClear->click();
    EXPECT_TRUE(f->LSpecial->isHidden());
    load(f, QStringLiteral("1002"));
    type(f->TCity, QStringLiteral("Pune"));
    f->BSave->click();
    // One row, still marked T, means that the special fields were neither superseded nor written
    // again, while the register row was revised and now counts two.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, FSpecial1 from RegSpecialD")), QStringList{"T|Yes"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM where Icode = 1002")), 2);
}

TEST_F(Saving, TextIsStoredLiterally)
{
    addPatient(1500, QStringLiteral("Bystander"), QStringLiteral("M"), QStringLiteral("T"));
    // Compared after the save with the new patient left out, so a typed text that ran as part of a
    // statement and touched other rows would be noticed.
    const QStringList before = rowsOf(QStringLiteral("select * from RegM order by Icode, Active"));
    RegNew* f = open();
    // The quotes, comment dashes and condition would end or widen a statement built by joining
    // texts. They must come back unchanged from the register and, further down, from a load into
    // the form.
    const QString name = QStringLiteral("O'Brien -- ; ' or '1'='1");
    fillNew(f, name, QStringLiteral("M"), QStringLiteral("Staff"));
    type(f->Tadd1, QStringLiteral("'); drop table RegM; --"));
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1501"));
    EXPECT_EQ(scalar(QStringLiteral("select Name from RegM where Icode = 1501")).toString(), name);
    EXPECT_EQ(scalar(QStringLiteral("select Add1 from RegM where Icode = 1501")).toString(),
              QStringLiteral("'); drop table RegM; --"));
    QStringList after = rowsOf(QStringLiteral("select * from RegM where Icode <> 1501 order by Icode, Active"));
    EXPECT_EQ(after, before);

    load(f, QStringLiteral("1501"));
    EXPECT_EQ(f->TName->text(), name);
}

TEST_F(Saving, TheConfiguredReportIsCalledAfterTheMessageAndTheClear)
{
    configure(QStringLiteral("REGPRN"), QStringLiteral("Reg Card"));
    RegNew* f = open();
    fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("General"));
    f->BSave->click();
    // The call shows as report name, bar and argument; the argument has a blank before the number.
    EXPECT_EQ(printed.calls(), QStringList{"Reg Card| 1002"});
    // The message had already been shown when the report was called.
    EXPECT_EQ(shownAtCall, QStringList{"Reg No is : 1002"});
    EXPECT_TRUE(numberBoxAtCall.isEmpty());  // the form was already cleared
}

TEST_F(Saving, CategoryOfFullWidthKeepsItsWidth)
{
    // Shorter categories are stored with one blank added. This one must come back as its 40
    // letters, with no blank after them and no letter lost.
    const QString forty = QString(40, QLatin1Char('C'));
    addCategory(forty, 3);
    // Unloading makes open build its form after the category was added, so that the list can offer
    // it.
    ui::forms().unloadAll();
    RegNew* f = open();
    fillNew(f, QStringLiteral("Wide"), QStringLiteral("M"), forty);
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1002"));
    EXPECT_EQ(scalar(QStringLiteral("select Company from RegM where Icode = 1002")).toString(), forty);
}

TEST_F(Saving, ATypedNumberWithoutPatientRegistersUnderIt)
{
    RegNew* f = open();
    type(f->TICode, QStringLiteral("5000"));
    fillNew(f, QStringLiteral("Typed"), QStringLiteral("F"), QString());
    // Enter was never pressed in the number box; the save itself finds that 5000 is free and uses
    // it.
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 5000"));
    fillNew(f, QStringLiteral("Next"), QStringLiteral("F"), QString());
    f->BSave->click();
    // The typed number now counts as the highest, so the next patient follows it and not the seed.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 5001"));
}

TEST_F(Saving, ARegisteredNumberIsSavedOnlyWhenItsPatientWasLoaded)
{
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    addPatient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("M"), QStringLiteral("T"));
    const QStringList before = rowsOf(QStringLiteral("select * from RegM order by Icode, Active"));
    RegNew* f = open();

    // Typed without Enter.
    type(f->TICode, QStringLiteral("1002"));
    // fillNew enables Save, so nothing but the check inside save stands between this name and the
    // record of patient 1002.
    fillNew(f, QStringLiteral("Someone Else"), QStringLiteral("F"), QString());
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(),
              QStringLiteral("Patient 1002 is registered. Press Enter in Reg No to load the patient before saving."));

    // Another patient's number typed over the loaded one.
    load(f, QStringLiteral("1002"));
    // The loaded patient is still 1002, so having loaded someone is not enough: the number in the
    // box must be the loaded one. Otherwise Asha Rao's data would be written over Ravi Rao's.
    type(f->TICode, QStringLiteral("1003"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(),
              QStringLiteral("Patient 1003 is registered. Press Enter in Reg No to load the patient before saving."));
    EXPECT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));  // the form keeps what it holds
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegM order by Icode, Active")), before);
}

TEST_F(Saving, RefusedInputsWriteNothing)
{
    // Each case gives a box by its object name, the text typed into it and the message expected.
    // 2147483648 is one more than the largest number accepted, 31/02/2020 is a day that does not
    // exist, and the lone 1 is an unfinished date.
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"TICode", "-5", "Reg No must be a whole number from 1 to 2147483647, or empty for a new patient."},
        {"TICode", "10.5", "Reg No must be a whole number from 1 to 2147483647, or empty for a new patient."},
        {"TICode", "2147483648", "Reg No must be a whole number from 1 to 2147483647, or empty for a new patient."},
        {"TMotherID", "-1002", "Mother's ID must be a whole number from 1 to 2147483647, or empty."},
        {"TDOB", "31/02/2020", "DOB does not hold a valid date (dd/mm/yyyy). Nothing was saved."},
        {"TDOB", "1", "DOB does not hold a valid date (dd/mm/yyyy). Nothing was saved."},
        {"TDOA", "", "Admission Date does not hold a valid date (dd/mm/yyyy). Nothing was saved."},
    };
    RegNew* f = open();
    // Pressed once before the loop, because the box stays visible through each Clear.
    f->BBaby->click();  // the mother's number box shows
    for (const auto& c : cases) {
        // Clear restores the form's own entries, so the text of this case is the only wrong one
        // and the message can't come from the case before.
        f->BClear->click();
        fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QString());
        type(f->findChild<QLineEdit*>(QString::fromLatin1(c.field)), QString::fromLatin1(c.text));
        EXPECT_FALSE(f->save()) << c.field << " " << c.text;
        EXPECT_EQ(ui::script::last(), QString::fromLatin1(c.message)) << c.field << " " << c.text;
        EXPECT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));
    }
    // Counted over rows of every mark, so a row left in whatever state by a refused save would be
    // found.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM")), 1);  // the seed alone
}

TEST_F(Saving, AUserWithoutTheRightSavesNothing)
{
    RegNew* f = open();
    fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QString());
    // The form was opened and filled by a clerk who has the right, so the refusal shows that the
    // save asks for the right of whoever is logged in at that moment.
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Patient Registration"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM")), 1);
}

TEST_F(Saving, AStatusChangedElsewhereAfterTheLoadIsKept)
{
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    addPatient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("M"), QStringLiteral("A"));
    RegNew* f = open();
    load(f, QStringLiteral("1002"));
    // The form still holds T when the row changes, so the A read after the save can't have come
    // from the form.
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("T"));
    // Admitted on another workstation while the clerk corrects the address.
    tst::exec(QStringLiteral("update RegM set Status = 'A' where Icode = 1002 and Active = 'T'"));
    type(f->Tadd1, QStringLiteral("New Address"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Status, Add1 from RegM where Icode = 1002 and Active = 'T'")),
              QStringList{"A|New Address"});

    // And discharged elsewhere after an admitted patient was loaded.
    ui::script::answer(ui::Answer::Ok);
    load(f, QStringLiteral("1003"));
    tst::exec(QStringLiteral("update RegM set Status = 'D' where Icode = 1003 and Active = 'T'"));
    // The form holds A from the load while the row now says D; the save has to carry the D over to
    // the new row.
    ASSERT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1003 and Active = 'T'")).toString(),
              QStringLiteral("D"));
}

TEST_F(Saving, AFailedSaveLeavesTheDatabaseAsItWasAndTheFormFilled)
{
    // A configured special field makes the save write to RegSpecialD as well, and the configured
    // report would show a print made in spite of the failure.
    configure(QStringLiteral("REGSPECIAL2"), QStringLiteral("Insurer"));
    configure(QStringLiteral("REGPRN"), QStringLiteral("Reg Card"));
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    RegNew* f = open();
    load(f, QStringLiteral("1002"));
    type(f->TCity, QStringLiteral("Mumbai"));
    type(f->FSpecial[1], QStringLiteral("Acme"));
    // Taken after the load and the typing but before the save, so the comparison finds a register
    // row that was not rolled back.
    const QStringList before = rowsOf(QStringLiteral("select * from RegM order by Icode, Active"));
    // The special-field rows can no longer be written: the save fails after its register row.
    tst::exec(QStringLiteral("drop table RegSpecialD"));
    ui::script::clearShown();

    EXPECT_FALSE(f->save());
    // An assertion that ends the test, because the next line relies on there being a last message.
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegM order by Icode, Active")), before);
    // The form stays filled and Save stays enabled, so the clerk can try again without typing
    // everything anew.
    EXPECT_EQ(f->TICode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->TCity->text(), QStringLiteral("Mumbai"));
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_TRUE(printed.calls().isEmpty());

    // A new patient's failed save takes no number either.
    f->BClear->click();
    // The same failure without a loaded patient: the register row with the new number must be
    // undone too, and the number box must not show a number that was never given.
    fillNew(f, QStringLiteral("New"), QStringLiteral("F"), QString());
    EXPECT_FALSE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegM order by Icode, Active")), before);
    EXPECT_TRUE(f->TICode->text().isEmpty());
}

TEST_F(Saving, TheSetupAidMakesTheSaveWriteItsTexts)
{
    RegNew* f = open();
    // The first call is cancelled and must change nothing: the fields stay hidden and no tool tip
    // is set.
    ui::script::answer(ui::Answer::Cancel);
    f->setupAid();
    EXPECT_TRUE(f->LSpecial->isHidden());
    EXPECT_TRUE(f->FSpecial[0]->isHidden());
    EXPECT_TRUE(f->TICode->toolTip().isEmpty());

    ui::script::answer(ui::Answer::Ok);
    f->setupAid();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Security Breach"));
    EXPECT_FALSE(f->LSpecial->isHidden());
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_FALSE(f->FSpecial[n]->isHidden());
        // The index runs from 0 and the texts from 1, so box 0 holds FSpecial1 and box 3 holds
        // FSpecial4.
        EXPECT_EQ(f->FSpecial[n]->text(), QStringLiteral("FSpecial%1").arg(n + 1));
    }
    // The element type is spelled out because the three pointers are of different widget classes
    // and no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{f->TMotherID, f->BAdmitted, f->LMother})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    // The tool tip is the box's name followed by .Text, for the boxes and for the list alike.
    EXPECT_EQ(f->TICode->toolTip(), QStringLiteral("TICode.Text"));
    EXPECT_EQ(f->TAge->toolTip(), QStringLiteral("TAge.Text"));
    EXPECT_EQ(f->TkinAdd2->toolTip(), QStringLiteral("TkinAdd2.Text"));
    EXPECT_EQ(f->TSex->toolTip(), QStringLiteral("TSex.Text"));

    fillNew(f, QStringLiteral("Aid"), QStringLiteral("F"), QString());
    f->BSave->click();
    // No special field is configured here, so the captions are empty. The row is written all the
    // same, because the save goes by whether the fields are shown.
    EXPECT_EQ(rowsOf(QStringLiteral("select LSpecial1, FSpecial1, LSpecial4, FSpecial4 from RegSpecialD")),
              QStringList{"|FSpecial1||FSpecial4"});
}

}  // namespace
}  // namespace regtest
