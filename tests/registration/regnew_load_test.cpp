// Calling up a registered patient by his number, and starting a baby's
// registration from the mother's record.
#include "regnew_fixture.h"
#include "support/seeds.h"

namespace regtest {
namespace {

using tst::rowsOf;
using tst::scalar;

class Loading : public Registration {};

TEST_F(Loading, EnterShowsThePatientAndEnablesSave)
{
    // 913 days are 2.501 years of 365 days but 2.4997 years of 365.25 days. Rounded to the nearest
    // year, the first gives the 3 expected in the age box and the second would give 2.
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"), Today.addDays(-913));
    RegNew* f = open();
    load(f, QStringLiteral(" 1002 "));
    // A patient with status T is shown without a question; status A asks first.
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The box keeps the blanks as typed although the lookup found number 1002.
    EXPECT_EQ(f->TICode->text(), QStringLiteral(" 1002 "));
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f->TDOB->text(), Today.addDays(-913).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(f->TAge->text(), QStringLiteral("3"));
    EXPECT_EQ(f->TTOB->text(), QStringLiteral("06:30"));
    EXPECT_EQ(f->TSex->currentText(), QStringLiteral("F"));
    // The row holds the category with a trailing blank, and the list entry without it must still
    // be chosen.
    EXPECT_EQ(f->TCompany->currentText(), QStringLiteral("General"));
    EXPECT_EQ(f->TBloodGrp->currentText(), QStringLiteral("O+ve"));
    EXPECT_EQ(f->Tadd2->text(), QStringLiteral("Ward 4"));
    EXPECT_EQ(f->TPin->text(), QStringLiteral("411001"));
    EXPECT_EQ(f->TDOA->text(), QStringLiteral("01/12/2026"));
    EXPECT_EQ(f->TTOA->text(), QStringLiteral("10:05"));
    EXPECT_EQ(f->TkinAdd2->text(), QStringLiteral("98221"));
    // This control shows the stored status letter, and the mother's box shows 0 for a patient
    // without a mother's number.
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("T"));
    EXPECT_EQ(f->TMotherID->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->TICode->isEnabled());
    EXPECT_EQ(focus(), f->TName);

    // The number with blanks around it is the patient's own: the save revises him.
    ASSERT_TRUE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1002"));
    // The row from set-up is now superseded and the revised one is current, which makes two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RegM where Icode = 1002")), 2);
}

TEST_F(Loading, NotFoundAsksAndKeepsWhatWasTyped)
{
    // The third member is what the number box must hold after the answer: Yes empties it, No keeps
    // the typed text.
    const struct {
        const char* number;
        ui::Answer answer;
        const char* left;
    } cases[] = {
        {"", ui::Answer::Yes, ""},           {"9999", ui::Answer::Yes, ""},  {"9999", ui::Answer::No, "9999"},
        {"abc", ui::Answer::No, "abc"},      {"1002.5", ui::Answer::No, "1002.5"},
        {"1002abc", ui::Answer::No, "1002abc"}, {"1002' or '1'='1", ui::Answer::No, "1002' or '1'='1"},
    };
    // Patient 1002 exists so that 1002.5, 1002abc and the text with quotes would find him if the
    // lookup read just the leading digits or pasted the text into its statement.
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    RegNew* f = open();
    for (const auto& c : cases) {
        // Clear removes what the previous round left, so the name checked below was typed in this
        // round.
        f->BClear->click();
        type(f->TName, QStringLiteral("Typed Name"));
        ui::script::clearShown();
        // The question comes up while load is still running, so the answer has to be queued before
        // it.
        ui::script::answer(c.answer);
        load(f, QString::fromLatin1(c.number));
        EXPECT_EQ(ui::script::shown(), QStringList{"Patient Not Found, Register New ? "}) << c.number;
        EXPECT_EQ(f->TICode->text(), QString::fromLatin1(c.left)) << c.number;
        EXPECT_EQ(f->TName->text(), QStringLiteral("Typed Name"));
        // Save stays disabled after either answer until Enter is pressed in the name box, where
        // the focus now is.
        EXPECT_FALSE(f->BSave->isEnabled());
        EXPECT_EQ(focus(), f->TName);
    }
    // After No, the typed number registers the new patient under it.
    ui::script::answer(ui::Answer::No);
    load(f, QStringLiteral("9999"));
    // The name is still there from the last round; this Enter enables Save, and the save then uses
    // the 9999 that No left in the box.
    enter(f->TName);
    ASSERT_TRUE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 9999"));
}

TEST_F(Loading, AnAdmittedPatientIsShownOnlyAfterConfirming)
{
    // The configured caption differs from the Donor caption in the patient's stored row, so the
    // label shows which of the two is in use.
    configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Blood Donor"));
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("A"));
    tst::exec(QStringLiteral("insert into RegSpecialD values ('T', 'REG', 1, 1002, 'REGSPECIAL1', 'REGSPECIAL2', "
                             "'REGSPECIAL3', 'REGSPECIAL4', 'Donor', 'Yes', '', '', '', '', '', '', 'clerk0', ?, '10:00:00')"),
              {Today});
    RegNew* f = open();

    type(f->TName, QStringLiteral("Typed Name"));
    // Cancel empties the number box but leaves the rest of the form as it was, including the typed
    // name and the configured caption.
    ui::script::answer(ui::Answer::Cancel);
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(ui::script::shown(), QStringList{"Patient has been already Admitted Do You Wish to Change Details"});
    EXPECT_TRUE(f->TICode->text().isEmpty());
    EXPECT_TRUE(f->TICode->isEnabled());
    EXPECT_EQ(f->TName->text(), QStringLiteral("Typed Name"));
    EXPECT_TRUE(f->FSpecial[0]->text().isEmpty());  // nothing of that patient
    EXPECT_EQ(f->LSpecialN[0]->text(), QStringLiteral("Blood Donor"));
    EXPECT_TRUE(f->BSave->isEnabled());

    ui::script::answer(ui::Answer::Ok);
    load(f, QStringLiteral("1002"));
    // Once an admitted patient is shown, the number box is locked, so his number can't be changed
    // under his data, and the two registration buttons are locked with it.
    EXPECT_FALSE(f->TICode->isEnabled());
    EXPECT_FALSE(f->BOpReg->isEnabled());
    EXPECT_FALSE(f->BIpReg->isEnabled());
    EXPECT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("A"));
    EXPECT_EQ(f->LSpecialN[0]->text(), QStringLiteral("Donor"));  // the stored caption
    EXPECT_EQ(f->FSpecial[0]->text(), QStringLiteral("Yes"));

    type(f->Tadd1, QStringLiteral("Ward 7, Bed 3"));
    ASSERT_TRUE(f->save());
    // The status stays A through the revision; only the address is new.
    EXPECT_EQ(rowsOf(QStringLiteral("select Status, Add1 from RegM where Icode = 1002 and Active = 'T'")),
              QStringList{"A|Ward 7, Bed 3"});
    // The save writes back the caption that was loaded with the row, not the Blood Donor from the
    // configuration.
    EXPECT_EQ(rowsOf(QStringLiteral("select LSpecial1, FSpecial1 from RegSpecialD where Active = 'T'")),
              QStringList{"Donor|Yes"});
    // The save's Clear enables them again.
    EXPECT_TRUE(f->TICode->isEnabled());
    EXPECT_TRUE(f->BOpReg->isEnabled());
    EXPECT_TRUE(f->BIpReg->isEnabled());
}

TEST_F(Loading, OnlyTheLoadedPatientIsShown)
{
    configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Blood Donor"));
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    tst::exec(QStringLiteral("insert into RegSpecialD values ('T', 'REG', 1, 1002, 'REGSPECIAL1', 'REGSPECIAL2', "
                             "'REGSPECIAL3', 'REGSPECIAL4', 'Blood Donor', 'Yes', '', '', '', '', '', '', 'clerk0', ?, "
                             "'10:00:00')"),
              {Today});
    // This row is given nothing but number, name and sex, so a value that shows up in another box
    // can only be left over from patient 1002.
    tst::patient({.icode = 1003, .name = QStringLiteral("Bare"), .sex = QStringLiteral("M")});
    RegNew* f = open();
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FSpecial[0]->text(), QStringLiteral("Yes"));
    EXPECT_EQ(f->TCity->text(), QStringLiteral("Pune"));

    load(f, QStringLiteral("1003"));
    EXPECT_EQ(f->TName->text(), QStringLiteral("Bare"));
    EXPECT_EQ(f->TSex->currentText(), QStringLiteral("M"));
    // Each of these boxes had a value while 1002 was shown, so an empty one proves that the second
    // load cleared it.
    for (QLineEdit* e : {f->TCity, f->Tadd1, f->TPhone, f->TKinName, f->FSpecial[0]})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(f->TCompany->currentIndex(), -1);
    EXPECT_EQ(f->TBloodGrp->currentIndex(), -1);

    // Saving him writes his own (empty) values, never the first patient's.
    f->TDOB->setText(QStringLiteral("01/01/2000"));
    // The save refuses an empty admission date, and this row was set up without one.
    f->TDOA->setText(QStringLiteral("01/12/2026"));
    ASSERT_TRUE(f->save());
    // The single bar separates two empty columns, city and blood group.
    EXPECT_EQ(rowsOf(QStringLiteral("select city, BloodGrp from RegM where Icode = 1003 and Active = 'T'")),
              QStringList{"|"});
    // A special field is configured, so saving 1003 writes him a row of his own with an empty
    // value, while the row of 1002 stays current.
    EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode, FSpecial1 from RegSpecialD where Active = 'T' order by RFIcode")),
              (QStringList{"1002|Yes", "1003|"}));
}

TEST_F(Loading, AStoredCategoryNoLongerListedLeavesNoChoice)
{
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
    tst::exec(QStringLiteral("update RegM set Company = 'Closed', BloodGrp = 'o+ve' where Icode = 1002"));
    RegNew* f = open();
    // A choice is made first, so an index of -1 shows that the load took it back and did not just
    // leave the list as it opened.
    choose(f->TCompany, QStringLiteral("Staff"));
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->TCompany->currentIndex(), -1);
    EXPECT_EQ(f->TBloodGrp->currentIndex(), -1);  // letter case counts
}

TEST_F(Loading, NotFoundKeepsTheSpecialFieldsTyped)
{
    configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Blood Donor"));
    // A special-field row whose patient has no current register row.
    tst::exec(QStringLiteral("insert into RegSpecialD values ('T', 'REG', 1, 1500, 'REGSPECIAL1', 'REGSPECIAL2', "
                             "'REGSPECIAL3', 'REGSPECIAL4', 'Donor', 'Yes', '', '', '', '', '', '', 'clerk0', ?, '10:00:00')"),
              {Today});
    RegNew* f = open();
    type(f->FSpecial[0], QStringLiteral("typed"));
    ui::script::answer(ui::Answer::No);
    // The register decides whether a patient exists. The special-field row for 1500 is not enough,
    // and neither its caption nor its value may reach the form.
    load(f, QStringLiteral("1500"));
    EXPECT_EQ(ui::script::shown(), QStringList{"Patient Not Found, Register New ? "});
    EXPECT_EQ(f->FSpecial[0]->text(), QStringLiteral("typed"));
    EXPECT_EQ(f->LSpecialN[0]->text(), QStringLiteral("Blood Donor"));
}

class Baby : public Registration {};

TEST_F(Baby, FilledFromTheMothersRowAndSavedUnderANewNumber)
{
    configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Blood Donor"));
    // The mother is 365 * 30 = 10950 days old, which gives the age 30 checked below. Her status A
    // must not raise the question that calling up an admitted patient does.
    addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("A"), Today.addDays(-365 * 30));
    RegNew* f = open();
    EXPECT_TRUE(f->TMotherID->isHidden());
    EXPECT_TRUE(f->LMother->isHidden());
    // Number and special field are filled before the baby button is pressed, to show that it
    // empties both. Had 1500 stayed, the baby would have been saved under it.
    type(f->TICode, QStringLiteral("1500"));
    type(f->FSpecial[0], QStringLiteral("left over"));

    f->BBaby->click();
    EXPECT_FALSE(f->TMotherID->isHidden());
    EXPECT_FALSE(f->LMother->isHidden());
    EXPECT_EQ(f->LMother->text(), QStringLiteral("Mother's ID"));
    EXPECT_TRUE(f->TICode->text().isEmpty());
    EXPECT_TRUE(f->FSpecial[0]->text().isEmpty());
    EXPECT_EQ(focus(), f->TMotherID);

    // The keys go to the box without a setFocus, since the button has already put the focus there.
    QTest::keyClicks(f->TMotherID, QStringLiteral("1002"));
    QTest::keyClick(f->TMotherID, Qt::Key_Return);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(f->TName->text(), QStringLiteral("B/o. Asha Rao"));
    // The baby gets status D instead of the mother's A, and the save writes that D to the row.
    EXPECT_EQ(f->BAdmitted->text(), QStringLiteral("D"));
    EXPECT_EQ(f->TMotherID->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->TCity->text(), QStringLiteral("Pune"));
    // The age is the mother's, because her date of birth is copied along with the city until the
    // clerk changes it.
    EXPECT_EQ(f->TAge->text(), QStringLiteral("30"));
    EXPECT_TRUE(f->TICode->text().isEmpty());
    // Filling the form from the mother does not enable Save; as for a typed patient, that takes
    // Enter in the name box.
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(focus(), f->TName);

    enter(f->TName);
    ASSERT_TRUE(f->BSave->isEnabled());
    f->BSave->click();
    // The highest number in the register is the mother's 1002, so the baby gets 1003.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Reg No is : 1003"));
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, MotherID, Status from RegM where Icode = 1003")),
              QStringList{"B/o. Asha Rao|1002|D"});
    // The mother's own row is left alone and keeps its status.
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), QStringLiteral("A"));

    // The mother's box stays, emptied, until the form closes.
    EXPECT_FALSE(f->TMotherID->isHidden());
    EXPECT_TRUE(f->TMotherID->text().isEmpty());
}

TEST_F(Baby, WrongMothersNumbers)
{
    // A male patient: his number exists, but he can't be the mother.
    addPatient(1002, QStringLiteral("Ravi Rao"), QStringLiteral("M"), QStringLiteral("T"));
    RegNew* f = open();
    f->BBaby->click();
    type(f->TName, QStringLiteral("Typed"));
    // An empty, an unknown and a non-numeric number get the same message. The typed name stays,
    // and the focus moves on to the name box.
    for (const char* number : {"", "9999", "x"}) {
        ui::script::clearShown();
        type(f->TMotherID, QString::fromLatin1(number));
        enter(f->TMotherID);
        EXPECT_EQ(ui::script::shown(), QStringList{"Mothers ID not Correct"}) << number;
        EXPECT_EQ(f->TName->text(), QStringLiteral("Typed"));
        EXPECT_EQ(focus(), f->TName);
    }
    ui::script::clearShown();
    type(f->TMotherID, QStringLiteral("1002"));
    enter(f->TMotherID);
    // Here a row was found, so the message differs, and it comes although the copy into the form
    // is made.
    EXPECT_EQ(ui::script::shown(), QStringList{"Not Mothers ID. Please Check"});
    EXPECT_EQ(f->TName->text(), QStringLiteral("B/o. Ravi Rao"));  // the copy stays
    EXPECT_EQ(f->TMotherID->text(), QStringLiteral("1002"));
}

TEST_F(Baby, ALongNameIsCutToTheRegistersWidth)
{
    // With the five characters of the prefix the name would be 44 long. The cut at 40 drops Iyer
    // and keeps the blank before it, and that blank is compared too, in the box and in the
    // register.
    const QString name = QStringLiteral("Alexandra Venkataraman Subramaniam Iyer");  // 39 characters
    addPatient(1002, name, QStringLiteral("F"), QStringLiteral("T"));
    RegNew* f = open();
    f->BBaby->click();
    type(f->TMotherID, QStringLiteral("1002"));
    enter(f->TMotherID);
    EXPECT_EQ(f->TName->text(), (QStringLiteral("B/o. ") + name).left(40));
    enter(f->TName);
    ASSERT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select Name from RegM where Icode = 1003")).toString(),
              (QStringLiteral("B/o. ") + name).left(40));
}

// A baby's name is its mother's after "B/o. ", cut to the 40 characters the
// register holds between whole letters: never between the halves of an
// emoji, nor between a letter and its vowel sign. The name box, which counts
// an emoji as two, leaves out one it has no room for whole. On both engines.
class BabyOnEngines : public RegistrationOnEngines {};

TEST_P(BabyOnEngines, TheMothersNameIsCutBetweenWholeLetters)
{
    // One character, but two UTF-16 units in a QString, and QString lengths count units.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString ki = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF");  // Devanagari ka with its vowel sign
    // The prefix takes 5 places, so 34 letters bring the name to 39 and 33 letters bring it to 38.
    const QString m33(33, QLatin1Char('m')), m34(34, QLatin1Char('m')), bo = QStringLiteral("B/o. ");
    const struct {
        const char* what;
        QString mother, baby;
    } cases[] = {
        {"an emoji as the 40th character, with no room in the box", m34 + grin, bo + m34},
        {"an emoji that fits, and letters past the width", m33 + grin + QStringLiteral("xy"), bo + m33 + grin},
        {"a vowel sign that would not fit with its letter", m34 + ki, bo + m34},
    };
    int mother = 2000;
    // The mothers 2001 to 2003 are all added before the first baby is saved. A baby takes the
    // highest number plus one, so with only 2001 present the first baby would get 2002, which the
    // next mother needs.
    for (const auto& c : cases)
        addPatient(++mother, c.mother, QStringLiteral("F"), QStringLiteral("T"));
    // The counter starts over so that the second loop meets the mothers in the order in which they
    // were added.
    mother = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++mother;
        RegNew* f = open();
        f->BBaby->click();
        type(f->TMotherID, QString::number(mother));
        enter(f->TMotherID);
        EXPECT_EQ(f->TName->text(), c.baby);
        enter(f->TName);
        ASSERT_TRUE(f->save());
        // The baby is found through the mother's number, so the test need not know which number
        // the save gave out.
        EXPECT_EQ(rowsOf(QStringLiteral("select Name from RegM where MotherID = ?"), {mother}), QStringList{c.baby});
        // Closing the form gives the next round a new one, with nothing left from this baby.
        ui::forms().unloadAll();
    }
}

TEST_ON_BOTH_ENGINES(BabyOnEngines);

}  // namespace
}  // namespace regtest
