// The out-patient visit driven as a clerk would: the patient loaded by
// number, the doctor looked up, the visit priced and saved, and what lands
// in the journal and the episode table.
#include "opreg_fixture.h"

#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/opreg.h"
#include "support/seeds.h"
#include "support/traps.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// The column order here is the order of the fields between the bars in the expected rows. The text
// ends in its own "where" and "order by", so a test that wants fewer rows or columns writes a
// select of its own.
const QString LedgerColumns = QStringLiteral(
    "select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, DrAmount, CrAmount, ReceiptNo, "
    "Company, Type, UserID, Dateup, TimeUp from LedgerM where Active = 'T' order by Icode");

// Gives each test the worked example, the registered forms and a logged-in clerk, then works the
// form through its widgets. The helpers send real keys where the form acts on Enter, since setting
// a widget's value does not by itself load a patient, look up a doctor or price a visit.
class OPVisitForm : public tst::SchemaTest {
protected:
    // The base class comes first because the rows of workedExample() need its database. The clerk
    // gets the "OP Registration" right as well as "Login", as a save without it is refused.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        regtest::registerForms();
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("OP Registration")});
        regtest::workedExample();
    }
    // The session ends before the base class takes down what SetUp() built on, the reverse of the
    // order there.
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Shows the form by its registered name; the cast gives null if another type is registered
    // under it. The window is made active because Qt reports a focus widget only within the active
    // window, and many tests check where Enter moved the focus.
    registration::OPReg* open()
    {
        auto* f = dynamic_cast<registration::OPReg*>(ui::forms().show(QStringLiteral("OPReg")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Focuses the widget first, so that the focus checked afterwards is the one its Enter key set
    // and not one left by an earlier step.
    static void enter(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }

    // Types the number over whatever the box held and presses Enter, which is what looks the
    // patient up. Without the clear() a second load would add its digits to the first number.
    static void load(registration::OPReg* f, const QString& number)
    {
        f->FICode->setFocus();
        f->FICode->clear();
        QTest::keyClicks(f->FICode, number);
        QTest::keyClick(f->FICode, Qt::Key_Return);
    }

    // Picking the entry only changes the list; the Enter after it fetches the doctor's department
    // and type and prices the visit. An unknown name gives index -1 from findText() and so leaves
    // no doctor chosen.
    static void chooseDoctor(registration::OPReg* f, const QString& name)
    {
        f->FDoctor->setFocus();
        f->FDoctor->setCurrentIndex(f->FDoctor->findText(name));
        QTest::keyClick(f->FDoctor, Qt::Key_Return);
    }

    // Joins registration fee, consultation fee and total as the form shows them, for example
    // "50.00/200.00/250.00", so that one comparison covers all three and a total out of step with
    // its parts shows up.
    static QString fees(const registration::OPReg* f)
    {
        return f->FRegFee->text() + QLatin1Char('/') + f->FConsult->text() + QLatin1Char('/') + f->FTotal->text();
    }

    // A past episode of patient 1002, of category "General" and department
    // "Neurology", as the visit form reads it back.
    static void pastEpisode(int icode, const QString& pstatus, const QString& ward, const QString& doctor,
                            const QDate& doa, const QString& ailment)
    {
        // The form takes only episodes with pstatus "OP" as earlier visits; an "IP" row is there
        // to be passed over.
        tst::episode({.icode = icode,
                      .patient = 1002,
                      .doa = doa,
                      .company = QStringLiteral("General"),
                      .ward = ward,
                      .ailment = ailment,
                      .pstatus = pstatus,
                      .doctor = doctor,
                      .department = QStringLiteral("Neurology")});
    }

    // Counts the active rows only. The table name goes into the SQL text itself, since a name
    // cannot be bound as a parameter, so callers pass a literal.
    static int count(const char* table)
    {
        return scalar(QStringLiteral("select count(*) from %1 where Active = 'T'").arg(QLatin1String(table))).toInt();
    }
};

TEST_F(OPVisitForm, OpensWithItsListsAndSaveDisabled)
{
    // A ward of a second category, inserted before the form opens. It must add "Staff" to the
    // categories, yet keep "OPD-S" out of the ward list, which holds the wards of the category
    // shown first.
    regtest::ward(QStringLiteral("Staff"), QStringLiteral("OPD-S"), 0);
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Out Patient Registration"));
    EXPECT_EQ(tst::itemsOf(f->FCompany), (QStringList{"General", "Staff"}));
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("General"));
    EXPECT_EQ(tst::itemsOf(f->FWard), QStringList{"OPD-A"});  // out-patient wards only
    EXPECT_EQ(tst::itemsOf(f->FVisit),
              (QStringList{"First Visit", "Second Visit", "Emergency Visit", "Night Visit", "OT Visit"}));
    EXPECT_EQ(tst::itemsOf(f->FSex), (QStringList{"F", "M"}));
    EXPECT_EQ(tst::itemsOf(f->FDepartment), (QStringList{"Cardiology", "Neurology"}));
    // Index -1 is Qt's "nothing chosen": these four lists open without a choice, whereas the
    // category starts on its first entry.
    for (QComboBox* l : {f->FDoctor, f->FVisit, f->FDepartment, f->FSex})
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_FALSE(f->FTotal->isEnabled());
    EXPECT_FALSE(f->isBusy());
    EXPECT_FALSE(f->isLoading());
    EXPECT_EQ(f->FICode->maxLength(), 20);
    EXPECT_EQ(f->FDoctorType->maxLength(), 40);
    EXPECT_TRUE(f->FDoctorType->isHidden());
}

// Both visits are in one test because the second depends on what the first one saved: the episode
// makes it a second visit and supplies its choices, and the receipt number goes on from 10002 to
// 10003.
TEST_F(OPVisitForm, CashVisitThenCreditVisitPostUnderTheReceiptSeries)
{
    auto* f = open();
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f->FDOB->text(), QStringLiteral("15/06/1990"));
    // From 15/06/1990 to 14/12/2026 are 13331 days, which at 365 days to the year are 36.52,
    // rounded to 37. It is thus not the count of birthdays, which would be 36.
    EXPECT_EQ(f->FAge->text(), QStringLiteral("37"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    // The patient has no earlier out-patient episode yet, so the load picks the first visit and
    // the list of past visits stays empty.
    EXPECT_EQ(f->FVisit->currentText(), QStringLiteral("First Visit"));
    EXPECT_EQ(f->FDisplay->count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->FName);

    // The keyboard path: name, date of birth, doctor (looked up and priced), ailment, Save.
    QTest::keyClick(f->FName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FDOB);
    QTest::keyClick(f->FDOB, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FDoctor);
    chooseDoctor(f, QStringLiteral("Rao"));
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Cardiology"));
    EXPECT_EQ(f->FDoctorType->text(), QStringLiteral("Consultant"));
    // The tariff found is the one for "Consultant", "General", "OPD-A" and "First Visit": 50 and
    // 200, with 250 as their sum.
    EXPECT_EQ(fees(f), QStringLiteral("50.00/200.00/250.00"));
    EXPECT_EQ(QApplication::focusWidget(), f->FAilment);
    QTest::keyClicks(f->FAilment, QStringLiteral("Chest pain"));
    QTest::keyClick(f->FAilment, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->BSave);
    f->BSave->click();

    // The test database holds no receipt definition, so the receipt cannot print.
    EXPECT_EQ(ui::script::shown(), QStringList{"Report Not Defined"});
    ui::script::clearShown();
    const QString common = QStringLiteral("|1002|");
    // Each fee is posted twice, as a credit and as a debit. The credits go to "OP" for the
    // registration and to the doctor for the consultation, the debits both to "CASH", so either
    // side adds up to 250. All four lines share one receipt number.
    EXPECT_EQ(rowsOf(LedgerColumns),
              (QStringList{
                  "T|OPREG|2|1002|Cr|Asha Rao|OP|Registraion Fee|Being Amount collected towards OP Registration|0|50|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|OPREG|3|1002|Cr|Asha Rao|Rao|Consultation|Being Amount collected towards OP Visit|0|200|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|OPREG|4|1002|Dr|Asha Rao|CASH|Registraion Fee|Being Amount collected towards OP Registration|50|0|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|OPREG|5|1002|Dr|Asha Rao|CASH|Consultation|Being Amount collected towards OP Visit|200|0|10002|General|R|clerk1|14/12/2026|09:15:30"}));
    // The episode opens and closes on the same day, so DOA equals DOD and the status is already
    // "D". Its amount is the sum of both fees, 50 + 200.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, code, ICode, RFIcode, Name, DOA, DOD, Amount, AmountRecvd, Company, "
                                    "Ward, Bed, Status, Ailgment, Pstatus, MotherCal, MotherICode, Age, Doctor, "
                                    "Department from RegD")),
              QStringList{"T|REG|1|1002|Asha Rao|14/12/2026|14/12/2026|250|250|General|OPD-A||D|Chest pain|OP|F|0|37|"
                          "Rao|Cardiology"});
    // The joined row above shows nothing between the bars for Bed, so the raw value is read here:
    // it is one blank, not an empty text.
    EXPECT_EQ(scalar(QStringLiteral("select Bed from RegD")).toString(), QStringLiteral(" "));
    EXPECT_EQ(rt::valueText(scalar(QStringLiteral("select TOA from RegD"))).left(10), QStringLiteral("14/12/2026"));
    EXPECT_EQ(scalar(QStringLiteral("select TOD from RegD")).toDateTime().time(), QTime(9, 15, 30));

    // Saved and cleared: category and ward stay, Save is off, the number box has the focus.
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_TRUE(f->FICode->text().isEmpty());
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_TRUE(f->FTotal->text().isEmpty());
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("General"));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("OPD-A"));
    // A screen reader hears the ward the program kept: the caption and the value.
    QAccessibleInterface* ward = QAccessible::queryAccessibleInterface(f->FWard);
    // An ASSERT and not an EXPECT, as the next lines use the pointer and the test must end here if
    // it is null.
    ASSERT_NE(ward, nullptr);
    EXPECT_EQ(ward->text(QAccessible::Name), QStringLiteral("Ward"));
    EXPECT_EQ(ward->text(QAccessible::Value), QStringLiteral("OPD-A"));
    ASSERT_NE(ward->textInterface(), nullptr);
    EXPECT_EQ(ward->textInterface()->text(0, -1), QStringLiteral("OPD-A"));
    // The date of birth is not emptied like the name but goes back to the current date.
    EXPECT_EQ(f->FDOB->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(QApplication::focusWidget(), f->FICode);

    // The second visit: the last visit's choices come back, one earlier-visit line.
    load(f, QStringLiteral("1002"));
    // The episode saved a moment ago now counts as an earlier visit.
    EXPECT_EQ(f->FVisit->currentText(), QStringLiteral("Second Visit"));
    EXPECT_EQ(tst::itemsOf(f->FDisplay), QStringList{"14/12/2026 Dr.Rao - Chest pain"});
    EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Rao"));
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Cardiology"));
    EXPECT_EQ(f->FDoctorType->text(), QStringLiteral("Consultant"));  // the shown doctor's, not an earlier one's
    EXPECT_EQ(fees(f), QStringLiteral("0.00/0.00/0.00"));            // no tariff for a second visit
    regtest::tariff(QStringLiteral("Consultant"), QStringLiteral("General"), QStringLiteral("OPD-A"),
           QStringLiteral("Second Visit"), 0, 150.5);
    // Enter on the department prices again, and the tariff inserted just before is found without
    // reopening the form: tariffs are read at each pricing. 0 and 150.5 give 150.50.
    enter(f->FDepartment);
    EXPECT_EQ(fees(f), QStringLiteral("0.00/150.50/150.50"));
    f->FCredit->setChecked(true);
    f->BSave->click();
    // The receipt number singles out the second visit's lines. On credit the debits go to "Sundary
    // Debtors" in place of "CASH", and the registration fee of 0 still gets its two lines.
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, DrAmount, CrAmount from LedgerM where ReceiptNo = 10003 "
                                    "order by Icode")),
              (QStringList{"7|Cr|OP|0|0", "8|Cr|Rao|0|150.5", "11|Dr|Sundary Debtors|0|0",
                           "12|Dr|Sundary Debtors|150.5|0"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Amount, AmountRecvd from RegD order by ICode")),
              (QStringList{"1|250|250", "2|150.5|150.5"}));
}

// A visit may be saved only for the patient that the last Enter found. Each case brings the form
// into a state where the number box, the details shown and the loaded patient could disagree, and
// then checks that neither table gets a row.
TEST_F(OPVisitForm, NothingIsWrittenWithoutThePatientTheLastEnterLoaded)
{
    // Status "A" marks the patient as admitted, which makes the load ask before it goes on.
    regtest::patient(1003, QStringLiteral("Admitted Man"), QStringLiteral("General"), QStringLiteral("OPD-A"),
                     QStringLiteral("A"), QDate(1970, 1, 1), QStringLiteral("M"));
    auto* f = open();
    struct Case {
        const char* what;
        std::function<void()> step;
    } cases[] = {
        {"just opened", [] {}},
        {"cleared after a load", [&] { load(f, QStringLiteral("1002")); f->BClear->click(); }},
        {"number not found", [&] {
             load(f, QStringLiteral("1002"));
             load(f, QStringLiteral("9999"));
             EXPECT_EQ(ui::script::last(), QStringLiteral("Patient Not Found"));
             EXPECT_EQ(f->FICode->text(), QStringLiteral("9999"));
             EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));  // the previous patient's details stay
         }},
        {"admitted patient declined", [&] {
             // The answer is set before the load, because the question comes up while its Enter
             // key is being handled.
             ui::script::answer(ui::Answer::No);
             load(f, QStringLiteral("1003"));
             EXPECT_EQ(ui::script::last(), QStringLiteral("Patient Already Admitted Wish to register in OP"));
             EXPECT_TRUE(f->FICode->text().isEmpty());
         }},
        {"number edited without Enter", [&] {
             load(f, QStringLiteral("1002"));
             // One deleted character is enough to drop the loaded patient. If it were kept, the
             // visit could be posted to 1002 while the box shows another number.
             QTest::keyClick(f->FICode, Qt::Key_Backspace);
         }},
    };
    for (const Case& c : cases) {
        // All cases share one form, so each starts from a cleared one, with no message left over
        // that last() could mistake for its own.
        f->BClear->click();
        ui::script::clearShown();
        c.step();
        EXPECT_EQ(f->loadedPatient(), 0) << c.what;
        // Calls save() directly, since a click on a disabled button does nothing and would leave
        // the check inside save() untested.
        EXPECT_FALSE(f->save()) << c.what;
        EXPECT_EQ(count("LedgerM"), 0) << c.what;
        EXPECT_EQ(count("RegD"), 0) << c.what;
    }
    // Yes loads the admitted patient as any other.
    f->BClear->click();
    ui::script::answer(ui::Answer::Yes);
    load(f, QStringLiteral("1003"));
    EXPECT_EQ(f->loadedPatient(), 1003);
    EXPECT_EQ(f->FName->text(), QStringLiteral("Admitted Man"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("M"));
    EXPECT_TRUE(f->save());
    // Two fees with a credit and a debit each make four lines, all under the number of the patient
    // just confirmed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where RFCode = 1003")).toInt(), 4);
}

// The user changes twice while the same form stays open, so a right or a user name remembered from
// the time of opening would show up here.
TEST_F(OPVisitForm, SaveChecksTheRightOfTheUserLoggedInNow)
{
    auto* f = open();
    load(f, QStringLiteral("1002"));
    chooseDoctor(f, QStringLiteral("Rao"));
    // clerk2 may log in but not register visits. The form was opened and filled by clerk1, whose
    // right must not carry over to this click.
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: OP Registration"));
    EXPECT_EQ(count("LedgerM"), 0);
    EXPECT_EQ(count("RegD"), 0);
    // A refused save leaves the visit on the form, so the next user can save it without entering
    // it again.
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));

    tst::logIn(QStringLiteral("clerk3"), {QStringLiteral("Login"), QStringLiteral("OP Registration")});
    f->BSave->click();
    // A single distinct value means that all the lines carry clerk3, who saved, and none clerk1,
    // who opened the form.
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct UserID from LedgerM where Active = 'T'")), QStringList{"clerk3"});
}

TEST_F(OPVisitForm, AFailedSaveKeepsNothingAndKeepsTheForm)
{
    auto* f = open();
    load(f, QStringLiteral("1002"));
    chooseDoctor(f, QStringLiteral("Rao"));
    // The episode table is gone: the journal lines already written go back too.
    exec(QStringLiteral("drop table RegD"));
    f->BSave->click();
    // Only the start of the message is compared; what follows the prefix is left open.
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_EQ(count("LedgerM"), 0);
    // The form is cleared only after a save that went through. Patient, total and the enabled
    // button stay, so the clerk can try again at once.
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("250.00"));
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_EQ(f->loadedPatient(), 1002);
}

// Each fee is rounded to cents by itself before it is posted: 10.125 becomes 10.13, the half going
// up, and 5.004 becomes 5.00. The total and the episode then hold the sum of the rounded fees,
// 15.13, so they agree with the journal.
TEST_F(OPVisitForm, FeesArePostedInWholeCentsAndTheEpisodeHoldsTheirSum)
{
    auto* f = open();
    load(f, QStringLiteral("1002"));
    chooseDoctor(f, QStringLiteral("Rao"));
    f->FRegFee->setText(QStringLiteral("10.125"));
    f->FConsult->setText(QStringLiteral("5.004"));
    // The total follows the two fee boxes as their texts change, with no Enter in between.
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("15.13"));
    f->BSave->click();
    // One of the two amounts in a line is 0, so their sum is the amount posted on whichever side
    // it stands: first the two credits, then the two debits.
    EXPECT_EQ(rowsOf(QStringLiteral("select DrAmount + CrAmount from LedgerM where Active = 'T' order by Icode")),
              (QStringList{"10.13", "5", "10.13", "5"}));
    EXPECT_EQ(rt::plainNumber(scalar(QStringLiteral("select Amount from RegD")).toDouble()), QStringLiteral("15.13"));
}

TEST_F(OPVisitForm, TheShownDoctorsTypeAlonePricesTheVisit)
{
    // Two doctors of other types: "Resident" gets a tariff of its own below, while "Locum" has
    // none, so a price taken from the wrong type can be told apart.
    regtest::doctor(QStringLiteral("Mehta"), QStringLiteral("Resident"), QStringLiteral("Neurology"));
    regtest::doctor(QStringLiteral("Nobody"), QStringLiteral("Locum"), QStringLiteral("Neurology"));
    regtest::tariff(QStringLiteral("Resident"), QStringLiteral("General"), QStringLiteral("OPD-A"), QStringLiteral("First Visit"),
           30, 100);
    auto* f = open();
    load(f, QStringLiteral("1002"));
    chooseDoctor(f, QStringLiteral("Rao"));
    EXPECT_EQ(fees(f), QStringLiteral("50.00/200.00/250.00"));
    // Another doctor picked, then the ward key prices: his own type counts.
    f->FDoctor->setCurrentIndex(f->FDoctor->findText(QStringLiteral("Mehta")));
    // Enter is pressed on the ward and not on the doctor, so the lookup tied to the doctor's own
    // key has not run for Mehta. With Rao's type still in place the fees would stay 50 and 200.
    enter(f->FWard);
    EXPECT_EQ(f->FDoctorType->text(), QStringLiteral("Resident"));
    EXPECT_EQ(fees(f), QStringLiteral("30.00/100.00/130.00"));
    // A doctor whose type has no tariff prices nothing.
    f->FDoctor->setCurrentIndex(f->FDoctor->findText(QStringLiteral("Nobody")));
    enter(f->FWard);
    // A missing tariff sets the fees to 0; Mehta's 30 and 100 must not remain.
    EXPECT_EQ(fees(f), QStringLiteral("0.00/0.00/0.00"));
    // A loaded patient's last doctor is priced with his type, not the previous one's.
    pastEpisode(1, QStringLiteral("OP"), QStringLiteral("OPD-A"), QStringLiteral("Mehta"), QDate(2026, 12, 1),
                QStringLiteral("x"));
    regtest::tariff(QStringLiteral("Resident"), QStringLiteral("General"), QStringLiteral("OPD-A"),
           QStringLiteral("Second Visit"), 0, 60);
    f->BClear->click();
    // Rao is chosen first so that "Consultant" is in the hidden type box when the load brings back
    // Mehta from the past episode. That type has no tariff for a second visit, so a stale one
    // would show zeros where 0 and 60 are due.
    chooseDoctor(f, QStringLiteral("Rao"));
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Mehta"));
    EXPECT_EQ(f->FDoctorType->text(), QStringLiteral("Resident"));
    EXPECT_EQ(fees(f), QStringLiteral("0.00/60.00/60.00"));
}

// The tariff is priced first, then the queries run by rising Icode, and each one that returns a
// row replaces both fees. A placeholder stands for the value at that moment: with 50, 200 and 250
// shown, "FRegFee.Replace * 2" gives 100 and "FConsult.Replace + FTotal.Replace" gives 450. At
// most ten rows count, blank ones included, so with eleven rows the tenth decides. A failure ends
// the run, keeps the fees reached so far and disables Save.
TEST_F(OPVisitForm, FeeQueriesOverrideTheTariffInOrder)
{
    // Each case lists its queries as Icode and SQL, then the fees expected after the doctor is
    // chosen and whether the visit may still be saved.
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> queries;
        const char* fees;
        bool saveEnabled;
    } cases[] = {
        {"tariff alone", {}, "50.00/200.00/250.00", true},
        {"one query", {{1, "select 200, 0"}}, "200.00/0.00/200.00", true},
        {"the higher Icode decides", {{2, "select 7, 8"}, {1, "select 200, 0"}}, "7.00/8.00/15.00", true},
        {"no row changes nothing", {{1, "select 1, 2 from RegM where 1 = 0"}}, "50.00/200.00/250.00", true},
        {"fees of the items before", {{1, "select FRegFee.Replace * 2, FConsult.Replace + FTotal.Replace"}},
         "100.00/450.00/550.00", true},
        {"a Null fee reads 0", {{1, "select null, 9"}}, "0.00/9.00/9.00", true},
        {"credit and age", {{1, "select FCredit.Replace, FAge.Replace"}}, "0.00/37.00/37.00", true},
        {"texts in quotes", {{1, "select 1, 2 where 'FName.Replace' = 'Asha Rao' and 'FDoctorType.Replace' = 'Consultant' "
                                  "and 'FVisit.Replace' = 'First Visit' and 'Fdepartment.Replace' = 'Cardiology'"}},
         "1.00/2.00/3.00", true},
        {"another letter case stays as written", {{1, "select 1, 2 where 'FDepartment.Replace' = 'FDepartment.Replace'"}},
         "1.00/2.00/3.00", true},
        {"a blank row counts towards ten", {{1, " "}, {2, "select 2, 2"}, {3, "select 3, 3"}, {4, ""}, {5, "select 5, 5"},
                                             {6, "select 6, 6"}, {7, "select 7, 7"}, {8, "select 8, 8"},
                                             {9, "select 9, 9"}, {10, "select 10, 10"}, {11, "select 11, 11"}},
         "10.00/10.00/20.00", true},
        {"a failing query stops the run", {{1, "select 3, 3"}, {4, "select nothing from nowhere"}, {5, "select 5, 5"}},
         "3.00/3.00/6.00", false},
        {"a statement that is not one select", {{1, "delete from RegM"}}, "50.00/200.00/250.00", false},
        {"fewer than two columns", {{1, "select 1"}}, "50.00/200.00/250.00", false},
    };
    for (const Case& c : cases) {
        // Removes the queries of the case before, which would otherwise run along with this one's.
        exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        for (const auto& [icode, sql] : c.queries)
            regtest::feeQuery(icode, QString::fromUtf8(sql));
        // Unloading the form makes open() start a new one, so that no fee, choice or disabled Save
        // button passes from one case to the next.
        ui::forms().unloadAll();
        ui::script::clearShown();
        auto* f = open();
        load(f, QStringLiteral("1002"));
        chooseDoctor(f, QStringLiteral("Rao"));
        EXPECT_EQ(fees(f), QString::fromLatin1(c.fees)) << c.what;
        EXPECT_EQ(f->BSave->isEnabled(), c.saveEnabled) << c.what;
        // A disabled Save must come with a message that names the query; a run without failure
        // must show no message at all.
        if (!c.saveEnabled)
            EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("The fee query \"OPREG\" "))) << c.what;
        else
            EXPECT_TRUE(ui::script::shown().isEmpty()) << c.what << ui::script::last().toStdString();
    }
    // One of the cases tried to delete from RegM. The patient's row is still there, so the
    // statement was refused before it ran and not merely reported.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegM where Active = 'T'")).toInt(), 1);
}

// The reproductions: a fee query that the settings screen accepted wrote a
// file with the ODBC driver's blob_export, and one ran a library's code
// with load_extension. Both are refused when SQLite prepares them: the
// tariff stands, the message names the query, nothing is written or loaded.
TEST_F(OPVisitForm, AFeeQueryWritesNoFileAndLoadsNoCode)
{
    // Set up before the first query, as it supplies the paths the queries use and is asked at the
    // end whether any of them took effect.
    tst::Traps traps;
    // The three queries put the forbidden call in the first fee column, in the second and in the
    // "where" clause, so a check of the selected columns alone would not be enough.
    for (const QString& sql : {QStringLiteral("select blob_export('written', '%1'), 0").arg(traps.exportPath()),
                               QStringLiteral("select 0, load_extension('%1')").arg(tst::Traps::library()),
                               QStringLiteral("select 1, 2 from RegM where blob_export(Name, '%1') is not null")
                                   .arg(traps.exportPath())}) {
        exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        regtest::feeQuery(1, sql);
        ui::forms().unloadAll();
        ui::script::clearShown();
        auto* f = open();
        load(f, QStringLiteral("1002"));
        chooseDoctor(f, QStringLiteral("Rao"));
        EXPECT_EQ(fees(f), QStringLiteral("50.00/200.00/250.00")) << sql.toStdString();
        EXPECT_FALSE(f->BSave->isEnabled());
        // The 1 after the key is the Icode of the failing row, which tells apart several queries
        // under "OPREG".
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("The fee query \"OPREG\" 1 failed: ")))
            << ui::script::last().toStdString();
        // "not authorized" is SQLite's own wording for a refused call. It shows that the query
        // failed for this reason and not for a slip in its syntax.
        EXPECT_TRUE(ui::script::last().contains(QLatin1String("not authorized"))) << ui::script::last().toStdString();
    }
    EXPECT_FALSE(traps.wentOff());
}

TEST_F(OPVisitForm, QuotesInAValueStayInsideTheirLiteral)
{
    // The name holds a quote, a comment mark, a semicolon and a condition that is true for every
    // row. Put into a query as it stands, its first quote would end the literal early.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    regtest::patient(1004, tricky, QStringLiteral("General"), QStringLiteral("OPD-A"));
    // The count shows what the name matched: 1 is his row alone, while 2 would mean that both
    // patients were counted. The fixed 222 proves that the fees come from this query.
    regtest::feeQuery(1, QStringLiteral("select count(*), 222 from RegM where Name = 'FName.Replace' and Active = 'T'"));
    // Returns a row only when the ailment equals the tricky text, written here with its quotes
    // doubled by hand. While the ailment is empty it returns none, and the first query's fees
    // stand.
    regtest::feeQuery(2, QStringLiteral("select 333, 444 where 'FAilment.Replace' = 'O''Brien -- ; '' or ''1''=''1'"));
    auto* f = open();
    load(f, QStringLiteral("1004"));
    chooseDoctor(f, QStringLiteral("Rao"));
    EXPECT_EQ(fees(f), QStringLiteral("1.00/222.00/223.00"));  // his row alone
    f->FAilment->setText(tricky);
    enter(f->FDepartment);
    EXPECT_EQ(fees(f), QStringLiteral("333.00/444.00/777.00"));  // the ailment matched literally
    f->FAilment->clear();  // a load leaves the ailment as it was
    load(f, QStringLiteral("1002"));
    chooseDoctor(f, QStringLiteral("Rao"));
    EXPECT_EQ(fees(f), QStringLiteral("1.00/222.00/223.00"));  // her row alone
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // Both patients are still there, so nothing in the name ran as a statement.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegM where Active = 'T'")).toInt(), 2);
}

TEST_F(OPVisitForm, CategoryAndWardKeysAgeAndClear)
{
    // "OPD-S2" goes in before "OPD-S1", so the order expected below comes from sorting and not
    // from insertion.
    regtest::ward(QStringLiteral("Staff"), QStringLiteral("OPD-S2"), 0);
    regtest::ward(QStringLiteral("Staff"), QStringLiteral("OPD-S1"), 0);
    // A category whose only ward has beds, and so one without any out-patient ward to offer.
    regtest::ward(QStringLiteral("Zero beds"), QStringLiteral("IP only"), 4);
    auto* f = open();
    // A category picked with the mouse does not refill the wards; Enter there does.
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Staff")));
    EXPECT_EQ(tst::itemsOf(f->FWard), QStringList{"OPD-A"});
    enter(f->FCompany);
    EXPECT_EQ(tst::itemsOf(f->FWard), (QStringList{"OPD-S1", "OPD-S2"}));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("OPD-S1"));
    EXPECT_EQ(QApplication::focusWidget(), f->FWard);
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Zero beds")));
    enter(f->FCompany);
    // The list is emptied and not left with the wards of "Staff", which do not belong to this
    // category.
    EXPECT_EQ(f->FWard->count(), 0);
    enter(f->FWard);
    EXPECT_EQ(QApplication::focusWidget(), f->FICode);

    // Age and date of birth.
    f->FAge->setText(QStringLiteral("10"));
    enter(f->FAge);
    EXPECT_EQ(f->FDOB->text(), QStringLiteral("14/12/2016"));  // 3652.5 days back, to the even day
    EXPECT_EQ(QApplication::focusWidget(), f->FDOB);
    // An age of 0 leaves the date of birth alone; counted back like the 10 above, it would have
    // put the current date there.
    f->FAge->setText(QStringLiteral("0"));
    enter(f->FAge);
    EXPECT_EQ(f->FDOB->text(), QStringLiteral("14/12/2016"));
    f->FDOB->setText(QStringLiteral("14/06/2000"));
    enter(f->FDOB);
    // 9679 days at 365 to the year are 26.52, rounded to 27, though the 27th birthday is still
    // months away.
    EXPECT_EQ(f->FAge->text(), QStringLiteral("27"));  // 9679 days
    EXPECT_EQ(QApplication::focusWidget(), f->FDoctor);

    // Clear keeps the category and ward.
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Staff")));
    enter(f->FCompany);
    // Ticked here so that the check after the clear can tell a reset from a box that was never
    // set.
    f->FCredit->setChecked(true);
    f->BClear->click();
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("Staff"));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("OPD-S1"));
    EXPECT_FALSE(f->FCredit->isChecked());
    // A cleared form stands on the first visit, unlike a newly opened one, which has no visit type
    // chosen.
    EXPECT_EQ(f->FVisit->currentText(), QStringLiteral("First Visit"));
    // The time of birth goes back to the current time, in hours and minutes only.
    EXPECT_EQ(f->FTOB->text(), QStringLiteral("09:15"));
    EXPECT_TRUE(f->FRegFee->text().isEmpty());
    EXPECT_FALSE(f->BSave->isEnabled());
}

TEST_F(OPVisitForm, LastVisitsChoicesButTheFirstWardOfItsCategory)
{
    // With a second out-patient ward in the category, the last visit's "OPD-B" can be told from
    // the first ward, "OPD-A", which the load is expected to show.
    regtest::ward(QStringLiteral("General"), QStringLiteral("OPD-B"), 0);
    const QString rao = QStringLiteral("Rao");
    pastEpisode(1, QStringLiteral("OP"), QStringLiteral("OPD-B"), rao, QDate(2026, 10, 1), QStringLiteral("Cough"));
    pastEpisode(2, QStringLiteral("OP"), QStringLiteral("OPD-B"), rao, QDate(2026, 11, 5), QStringLiteral("Fever"));
    // The latest episode of all, but an in-patient one: it must neither appear among the earlier
    // visits nor supply their choices.
    pastEpisode(3, QStringLiteral("IP"), QStringLiteral("Ward 1"), rao, QDate(2026, 11, 20), QStringLiteral("Op"));
    auto* f = open();
    load(f, QStringLiteral("1002"));
    // The newest visit comes first, though the rows were inserted from the oldest on.
    EXPECT_EQ(tst::itemsOf(f->FDisplay), (QStringList{"05/11/2026 Dr.Rao - Fever", "01/10/2026 Dr.Rao - Cough"}));
    // The department comes from the past episode; Rao's own would be "Cardiology".
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Neurology"));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("OPD-A"));
    EXPECT_EQ(f->FVisit->currentText(), QStringLiteral("Second Visit"));
}

TEST_F(OPVisitForm, StarShowsThePlaceholdersAfterTheWarning)
{
    auto* f = open();
    // Cancel at the warning must leave the form as it was; the department's empty tooltip stands
    // for that.
    ui::script::answer(ui::Answer::Cancel);
    f->showPlaceholders();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Security Breached"));
    EXPECT_TRUE(f->FDepartment->toolTip().isEmpty());
    ui::script::answer(ui::Answer::Ok);
    f->showPlaceholders();
    // The tooltips give the spelling a fee query must use, small letters included:
    // "Fdepartment.Replace" is filled in, while "FDepartment.Replace" stays as written.
    EXPECT_EQ(f->FDepartment->toolTip(), QStringLiteral("Fdepartment.Replace"));
    EXPECT_EQ(f->FDOB->toolTip(), QStringLiteral("FDob.Replace"));
    EXPECT_EQ(f->FTOB->toolTip(), QStringLiteral("FTOb.Replace"));
    EXPECT_EQ(f->FCredit->toolTip(), QStringLiteral("FCredit.Replace"));
    EXPECT_EQ(f->FDoctorType->toolTip(), QStringLiteral("FDoctorType.Replace"));
}

}  // namespace
