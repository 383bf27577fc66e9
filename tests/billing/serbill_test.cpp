// The services and laboratory bill driven as a clerk would, on both of its
// forms: the patient looked up, lines picked from the tariff lists and
// priced, the totals, the save with what lands in the journal, the bill
// tables and the printout, and the quick tariff add.
#include "serbill_fixture.h"
#include "support/anotherdesk.h"
#include "support/printed.h"
#include "support/realbox.h"

#include "common/db/dataenv.h"
#include "common/ui/captions.h"
#include "common/ui/msgbox.h"
#include "registration/searchcallers.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using tst::exec;
using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

// The base class supplies the database, so the same set-up and helpers serve the plain tests on
// SchemaTest and the parameterised ones on SchemaDbTest. Base is a template parameter, so
// inherited members such as IsSkipped have to be reached through this->.
template <class Base>
class ServiceBillFormOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A skip raised in the base's SetUp ends just that function, so it has to be asked for
        // here before forms and rows are touched. TearDown still runs after a skip, which means
        // logout is then reached without a login.
        if (this->IsSkipped())
            return;
        registerForms();
        // Each form asks for a right of its own at the save: "Service and Lab" for SerNlab,
        // "Service Lab" for SerBill. Holding both lets a test open either form; tests about rights
        // log in again with fewer.
        login({QStringLiteral("Service and Lab"), QStringLiteral("Service Lab")});
        // The expected figures below rest on the rows put in here: patient 1002, CBC at 150,
        // Dressing at 17.5 and X-Ray at 0. Changing one of them changes totals, journal rows and
        // list contents throughout the tests.
        sbtest::workedExample();
    }
    void TearDown() override
    {
        // The session ends before the base is torn down, the reverse of the order in SetUp.
        Session::logout();
        Base::TearDown();
    }

    // Logs clerk1 in with "Login" plus the rights given. Tests call it again while a form is open
    // to swap the rights under it, and login({}) leaves him with "Login" alone. The list comes by
    // value, so the prepend does not touch the caller's.
    static void login(QStringList rights)
    {
        rights.prepend(QStringLiteral("Login"));
        tst::logIn(QStringLiteral("clerk1"), rights);
    }

    // Shows a form by name and makes it the active window, which the focus checks and shortcut
    // keys depend on. Both "SerBill" and "SerNlab" yield a billing::SerNlab; with another type of
    // form the cast gives null, and callers use the result unchecked.
    billing::SerNlab* open(const char* name)
    {
        auto* f = dynamic_cast<billing::SerNlab*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Joins the five money boxes in the order total, concession, net, laboratory, service, so one
    // comparison covers them. The worked bill reads 202.50/0.50/202.00/150/52.5: the first three
    // boxes show two places, the two subtotals drop trailing zeros.
    static QString totals(const billing::SerNlab* f)
    {
        return QStringList{f->FTotal->text(), f->FConcess->text(), f->FNetAmt->text(), f->FLabTotal->text(),
                           f->FServiceTotal->text()}
            .join(QLatin1Char('/'));
    }

    // The worked bill: CBC x1 and Dressing x3 for patient 1002.
    void workedBill(billing::SerNlab* f)
    {
        // The order matters: the lookup brings the patient, choosing the ward fills the two tariff
        // lists, and addLine can then pick from them. CBC goes in first, so it is row 1 and
        // Dressing row 2, which later tests count on.
        sbtest::lookup(f, QStringLiteral("1002"));
        sbtest::chooseWard(f, QStringLiteral("General Ward"));
        sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("1"));
        sbtest::addLine(f, f->LService, QStringLiteral("Dressing"), QStringLiteral("3"));
    }

    // A table name cannot be bound as a parameter, so it is put into the statement text; callers
    // pass literals.
    static int count(const char* table)
    {
        return scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    }

    // Collects what the forms print during one test. A call reads as document name, bar and key,
    // as in "LabService Bill| 10002"; the key has a leading blank, so tests that need the number
    // trim it first.
    tst::PrintedDocuments printed;
};
using ServiceBillForm = ServiceBillFormOn<tst::SchemaTest>;

// Follows one cash bill on the reduced form from lookup to printout, checking the screen after
// each step, then the three tables written by the save, then the emptied form.
TEST_F(ServiceBillForm, WorkedBillOnServiceBillingIsPostedWrittenAndPrinted)
{
    billing::SerNlab* f = open("SerBill");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Service Billing"));
    // The lookup fills name, age, sex and category from the patient's record and moves on to the
    // ward, the first thing still to be chosen for someone who is not admitted.
    sbtest::lookup(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("37"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("General"));
    EXPECT_EQ(f->FWard->currentIndex(), -1);  // not admitted: no ward chosen for him
    EXPECT_TRUE(f->FRDICode->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FWard);

    // Confirming the ward loads both lists for the category and ward, then moves the focus to the
    // services.
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    EXPECT_EQ(itemsOf(f->LService), QStringList{"Dressing"});  // X-Ray at 0 is never offered
    EXPECT_EQ(itemsOf(f->LLab), QStringList{"CBC"});
    EXPECT_EQ(QApplication::focusWidget(), f->LService);

    // Adding a line leaves the focus in the grid, ready for the quantity to be changed. Return
    // there goes back to the list the line came from, here the laboratory one.
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->LLab);  // back to the list that added the line
    sbtest::addLine(f, f->LService, QStringLiteral("Dressing"), QStringLiteral("3"));
    // The columns are line number, code, doctor, quantity, rate, amount, type and full name. The
    // rate shows as it stands in the tariff (17.5) and the amount with two places: 3 x 17.5 =
    // 52.50.
    EXPECT_EQ(sbtest::gridRow(f, 1), (QStringList{"1", "CBC", "", "1", "150", "150.00", "LAB", "Complete Blood Count"}));
    EXPECT_EQ(sbtest::gridRow(f, 2), (QStringList{"2", "Dressing", "", "3", "17.5", "52.50", "Service", "Wound Dressing"}));
    // 150 + 52.50 = 202.50. The net amount is rounded to a whole number, a half going to the even
    // one, hence 202.00, and the 0.50 taken off becomes the concession.
    EXPECT_EQ(totals(f), QStringLiteral("202.50/0.50/202.00/150/52.5"));
    // The name typed here ends up in two places: the bill's fauthorised column and the narration
    // of the concession entry, "Being concession patient by Dr. Rao".
    QTest::keyClicks(f->FAuthorised, QStringLiteral("Dr. Rao"));

    ASSERT_TRUE(f->BSave->isEnabled());
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    // A good save puts up no box at all; if one did appear, its text is added to the failure
    // output.
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // One journal entry per ledger, sharing the number 10002. The sort puts credits before debits
    // and each group in descending ledger order. The two sides balance: 52.5 + 150 credited, 0.5 +
    // 202 debited. Cash takes the net amount, not the total.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, "
                                    "DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, TimeUp from LedgerM "
                                    "where Code = 'LABSC' order by DrCr, GLedger desc")),
              (QStringList{
                  "T|LABSC|10002|1002|Cr|Anita Rao|SERVICE|Service for General Ward|Being Services provided|0|52.5|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|LABSC|10002|1002|Cr|Anita Rao|LAB|Laboratory Service for General Ward|Being Lab Services provided|0|150|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|LABSC|10002|1002|Dr|Anita Rao|CONCESSION|Concession for Lab and Service|Being concession patient by Dr. Rao|0.5|0|10002|General|R|clerk1|14/12/2026|09:15:30",
                  "T|LABSC|10002|1002|Dr|Anita Rao|CASH|Lab and Service|Being Lab and Services provided|202|0|10002|General|R|clerk1|14/12/2026|09:15:30"}));
    // All columns are compared in table order, so a column added to or moved in LabServiceM has to
    // be followed here.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabServiceM")),
              QStringList{"T|LABSC|10002|10002|0|1002|0|Anita Rao|37|F||General|General Ward|202.5|0.5|Dr. Rao|202|150|"
                          "52.5|0|clerk1|14/12/2026|09:15:30"});
    // The grid lines are stored in screen order under slno, with the type from the grid in two of
    // the columns and the rate as in the tariff.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabServD1 order by slno")),
              (QStringList{"T|LAB|10002|10002|1|CBC|Complete Blood Count||1|150|150|LAB|clerk1|14/12/2026|09:15:30",
                           "T|Service|10002|10002|2|Dressing|Wound Dressing||3|17.5|52.5|Service|clerk1|14/12/2026|"
                           "09:15:30"}));
    // Exactly one document, keyed by the number just saved. The full form prints under another
    // name, "OP Lab Service".
    EXPECT_EQ(printed.calls(), QStringList{"LabService Bill| 10002"});
    // The save ends by clearing the form for the next patient: boxes empty, first grid row free,
    // focus on the number. The lists are emptied as well, so a ward has to be confirmed before
    // another line can be picked.
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_TRUE(f->FRFCode->text().isEmpty());
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_TRUE(f->FTotal->text().isEmpty());
    EXPECT_EQ(f->LService->count(), 0);
    EXPECT_EQ(f->nextLineRow(), 1);
    EXPECT_TRUE(f->Fgrid->textMatrix(1, 1).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);

    // A second press right after the save books nothing more.
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    // The button was disabled by the save, so Qt drops the mouse click and the count stays at one
    // bill.
    EXPECT_EQ(count("LabServiceM"), 1);
}

// On credit the net amount is debited to the debtors' ledger instead of CASH, and the bill row
// carries the mark in fcredit.
TEST_F(ServiceBillForm, CreditBillOnTheFullFormGoesToDebtorsAndPrintsItsReport)
{
    billing::SerNlab* f = open("SerNlab");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Services and Laboratory"));
    workedBill(f);
    f->FCredit->setChecked(true);
    ASSERT_TRUE(f->save());
    // The bill has two debit rows, the net amount and the concession, so the particulars are
    // needed to single out the first.
    EXPECT_EQ(scalar(QStringLiteral("select GLedger from LedgerM where Code = 'LABSC' and DrCr = 'Dr' and "
                                    "Particulars = 'Lab and Service'"))
                  .toString(),
              QStringLiteral("Sundary Debtors"));
    EXPECT_EQ(scalar(QStringLiteral("select fcredit from LabServiceM")).toInt(), 1);
    EXPECT_EQ(printed.names(), QStringList{"OP Lab Service"});
    // The credit mark goes with the rest of the form, so the next bill starts as a cash bill.
    EXPECT_FALSE(f->FCredit->isChecked());
}

// Three bills' worth of rounding rules: a half goes to the even whole, a concession typed by the
// clerk replaces the computed one, and a change of quantity computes it afresh.
TEST_F(ServiceBillForm, ConcessionRoundsToTheEvenWholeAndATypedOneLastsUntilTheNextQuantityKey)
{
    // The rate is chosen to reach a half above an odd number: 2 x 26.75 = 53.50, and with CBC
    // 203.50. The worked bill covers the other case, a half above the even 202.
    sbtest::tariff("ServiceM", QStringLiteral("Injection"), QStringLiteral("Injection"), 26.75);
    billing::SerNlab* f = open("SerBill");
    sbtest::lookup(f, QStringLiteral("1002"));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("1"));
    sbtest::addLine(f, f->LService, QStringLiteral("Injection"), QStringLiteral("2"));
    // 203.50 lies midway between 203 and 204 and goes to the even 204. Rounding up makes the
    // concession negative: 203.50 - 204.00 = -0.50.
    EXPECT_EQ(totals(f), QStringLiteral("203.50/-0.50/204.00/150/53.5"));
    ASSERT_TRUE(f->save());
    // The negative concession is posted as a negative debit, not moved to the credit side. That
    // keeps the entry in balance: 204 - 0.5 = 203.5, against 150 + 53.5 credited.
    EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, DrAmount from LedgerM where Code = 'LABSC' and DrCr = 'Dr' "
                                    "order by GLedger")),
              (QStringList{"CASH|204", "CONCESSION|-0.5"}));

    // 300.00 with 25 typed over the concession.
    sbtest::lookup(f, QStringLiteral("1002"));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("2"));
    EXPECT_EQ(totals(f), QStringLiteral("300.00/0.00/300.00/300/0"));
    // Selecting the text first makes the typed 25 replace the 0.00 instead of being added to it.
    // The net follows the typing without Enter, and the total stays put.
    f->FConcess->setFocus();
    f->FConcess->selectAll();
    QTest::keyClicks(f->FConcess, QStringLiteral("25"));
    EXPECT_EQ(f->FNetAmt->text(), QStringLiteral("275.00"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("300.00"));
    // Column 3 is the quantity. Backspace takes away the 2 and the 3 replaces it, so the line
    // becomes 3 x 150 = 450.00. The recalculation overwrites the typed 25 with the computed
    // concession, 0.00 on a whole total.
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(3);
    f->Fgrid->setFocus();
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    QTest::keyClick(f->Fgrid, Qt::Key_3);
    EXPECT_EQ(totals(f), QStringLiteral("450.00/0.00/450.00/450/0"));

    // A typed concession is saved as typed, the net following it to the cent.
    f->FConcess->setFocus();
    f->FConcess->selectAll();
    // At the cent a half goes up, unlike the rounding of the net to a whole: 12.125 counts as
    // 12.13, so the net is 450.00 - 12.13 = 437.87. Going to the even cent would give 12.12 and
    // 437.88.
    QTest::keyClicks(f->FConcess, QStringLiteral("12.125"));
    EXPECT_EQ(f->FNetAmt->text(), QStringLiteral("437.87"));
    ASSERT_TRUE(f->save());
    // The first bill of the test took 10002, so this one is 10003. The concession is stored in
    // cents, 12.13, and not with the third place that was typed.
    EXPECT_EQ(rowsOf(QStringLiteral("select ftotal, fconcess, fnetamt, flabtotal, fservicetotal from LabServiceM "
                                    "where ICode = 10003")),
              QStringList{"450|12.13|437.87|450|0"});
    // Total, concession and net must agree to the cent for the journal to balance: 12.13 + 437.87
    // = 450.
    EXPECT_EQ(rowsOf(QStringLiteral("select sum(DrAmount), sum(CrAmount) from LedgerM where ReceiptNo = 10003")),
              QStringList{"450|450"});
}

// The save works the subtotals, total and net out from the grid lines and the concession, so text
// left in those boxes cannot reach the tables. The concession is the one money box that counts as
// typed, and it is left alone here.
TEST_F(ServiceBillForm, EditedSubtotalsAndTotalsAreNeverWhatIsSaved)
{
    billing::SerNlab* f = open("SerBill");
    workedBill(f);
    // The false figures disagree with the grid and with each other, so if any of them were used it
    // would show up in the row read back.
    f->FLabTotal->setText(QStringLiteral("999"));
    f->FServiceTotal->setText(QStringLiteral("1"));
    f->FTotal->setText(QStringLiteral("5"));
    f->FNetAmt->setText(QStringLiteral("7"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select ftotal, fconcess, fnetamt, flabtotal, fservicetotal from LabServiceM")),
              QStringList{"202.5|0.5|202|150|52.5"});
    EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, DrAmount, CrAmount from LedgerM where Code = 'LABSC' "
                                    "order by GLedger")),
              (QStringList{"CASH|202|0", "CONCESSION|0.5|0", "LAB|0|150", "SERVICE|0|52.5"}));
}

// The rights are looked at twice: when the form loads, to enable the two buttons, and again when a
// button is clicked, since the rights can change while the form stays open.
TEST_F(ServiceBillForm, RegistrationButtonsFollowTheRightsAtLoadAndAtTheClick)
{
    // Each case pairs a set of rights with the state expected of the two buttons. The sets cover
    // each right alone, both and neither, so a button tied to the wrong right would be found out.
    struct Case {
        QStringList rights;
        bool registerNew, opVisit;
    } const cases[] = {
        {{"Patient Registration"}, true, false},
        {{"OP Registration"}, false, true},
        {{"Patient Registration", "OP Registration"}, true, true},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        // The login has to come before the form is opened, because the buttons are set while it
        // loads.
        login(c.rights);
        billing::SerNlab* f = open("SerNlab");
        EXPECT_EQ(f->BRegisterNew->isEnabled(), c.registerNew) << c.rights.join(',').toStdString();
        EXPECT_EQ(f->BOPRegistation->isEnabled(), c.opVisit) << c.rights.join(',').toStdString();
        // Running the events after the close lets the form go, so the next case loads a new one
        // instead of meeting buttons set for the rights before.
        f->close();
        QApplication::processEvents();
    }

    // Enabled at load, but the right is gone by the time of the click.
    login({QStringLiteral("Patient Registration"), QStringLiteral("OP Registration")});
    billing::SerNlab* f = open("SerNlab");
    // Taking the rights away leaves the loaded form's buttons enabled. That is what the check at
    // the click needs, since click() does nothing on a disabled button.
    login({});
    f->BRegisterNew->click();
    f->BOPRegistation->click();
    EXPECT_EQ(ui::script::shown(), (QStringList{"You have no right to open the Patient Registration.",
                                                "You have no right to open the Out Patient Registration."}));
    // find looks among the forms already loaded, so null here means the refused click did not load
    // the registration form.
    EXPECT_EQ(ui::forms().find(QStringLiteral("RegNew")), nullptr);
    EXPECT_EQ(ui::forms().find(QStringLiteral("OPReg")), nullptr);

    // With the rights back, the same open form lets both clicks through: the answer comes from the
    // session at that moment and is not kept from the refusal.
    login({QStringLiteral("Patient Registration"), QStringLiteral("OP Registration")});
    f->BRegisterNew->click();
    f->BOPRegistation->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("RegNew")), nullptr);
    EXPECT_NE(ui::forms().find(QStringLiteral("OPReg")), nullptr);
}

// A save that breaks off must leave neither a bill row nor journal entries behind, print nothing,
// and keep the screen as it was so the clerk can try again.
TEST_F(ServiceBillForm, AFailingSaveKeepsTheBillAndWritesAndPrintsNothing)
{
    billing::SerNlab* f = open("SerBill");
    workedBill(f);
    // With the table renamed, writing the bill's lines fails with a real database error, which
    // reaches the clerk as a single box.
    exec(QStringLiteral("alter table LabServD1 rename to LabServD1Gone"));
    EXPECT_FALSE(f->save());
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_EQ(count("LabServiceM"), 0);
    // The journal also holds rows that do not come from bills, so the count is narrowed to this
    // bill's code.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Code = 'LABSC'")).toInt(), 0);
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    // Two lines in rows 1 and 2 make 3 the next free row, so both are still in the grid.
    EXPECT_EQ(f->nextLineRow(), 3);
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("202.50"));
    EXPECT_TRUE(f->BSave->isEnabled());

    // Once the table is back, the bill still on the screen is saved without anything being keyed
    // in again.
    exec(QStringLiteral("alter table LabServD1Gone rename to LabServD1"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(printed.keys().value(0), QStringLiteral(" 10002"));  // the failed save took no number
}

// A quantity whose amount is past what can be counted in cents is refused
// key by key: the cell keeps the quantity it had, beside its amount, and the
// bill saves the line as shown.
TEST_F(ServiceBillForm, AQuantityPastWhatCanBeCountedPutsTheCellBack)
{
    billing::SerNlab* f = open("SerBill");
    sbtest::lookup(f, QStringLiteral("1002"));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    // 99999999999 x 150 = 14999999999850.00, about 1.5 x 10^15 cents, which can still be counted.
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("99999999999"));  // at 150
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(sbtest::gridRow(f, 1).mid(3, 3), (QStringList{"99999999999", "150", "14999999999850.00"}));
    // One digit more is ten times as much, about 1.5 x 10^16 cents, and goes past the limit. The
    // key is refused with one box, and the cell, the line's amount and the total all keep their
    // values.
    QTest::keyClicks(f->Fgrid, QStringLiteral("9"));  // 999999999999 x 150 cannot be counted
    EXPECT_EQ(ui::script::shown(), QStringList{"ERROR No.: 6\nOverflow"});
    EXPECT_EQ(sbtest::gridRow(f, 1).mid(3, 3), (QStringList{"99999999999", "150", "14999999999850.00"}));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("14999999999850.00"));
    // The cell goes on from what it holds.
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    // Backspace works on the quantity that was put back: eleven nines become ten, and 9999999999 x
    // 150 = 1499999999850.00. Had the refused digit stayed behind in the cell, eleven nines would
    // be left.
    EXPECT_EQ(sbtest::gridRow(f, 1).mid(3, 3), (QStringList{"9999999999", "150", "1499999999850.00"}));
    // The overflow box is still on record, so it is forgotten here to let the check after the save
    // see that save's boxes alone.
    ui::script::clearShown();
    ASSERT_TRUE(f->save());
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select qty, rate, amount from LabServD1")),
              QStringList{"9999999999|150|1499999999850"});
}

// Two conditions for a save: the right belonging to the form it is pressed on, and a number box
// that agrees with the patient last loaded.
TEST_F(ServiceBillForm, SaveRefusesWithoutTheRightOrALoadedPatient)
{
    billing::SerNlab* f = open("SerBill");
    workedBill(f);
    // The form was opened and filled with both rights; swapping them now shows that the save asks
    // the session again instead of relying on what held at load.
    login({QStringLiteral("Service and Lab")});  // the full form's right only
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Service Lab"));
    login({QStringLiteral("Service Lab")});

    // Another number typed but not confirmed with Enter.
    f->FRFCode->setText(QStringLiteral("1003"));
    // Patient 1002 is loaded while the box says 1003. Saving would put one patient's details under
    // another's number, so it is refused.
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Press Enter in the patient number to load the patient"));
    // Putting the loaded number back is enough, without Enter: the save compares the box with what
    // was loaded, not whether the box was touched.
    f->FRFCode->setText(QStringLiteral("1002"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select RFCode from LabServiceM")).toInt(), 1002);

    // A number that found no patient is never billed.
    sbtest::lookup(f, QStringLiteral("4711"));
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Press Enter in the patient number to load the patient"));
    // The one bill counted is the one saved above for 1002.
    EXPECT_EQ(count("LabServiceM"), 1);

    billing::SerNlab* full = open("SerNlab");
    // The same check with the rights the other way round. Nothing has been entered on this form,
    // yet the message is about the right, so that check comes before those on the bill's contents.
    login({QStringLiteral("Service Lab")});
    EXPECT_FALSE(full->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Service and Lab"));
}

TEST_F(ServiceBillForm, OutsidePatientIsBilledAsPatientZeroWithItsTextsTakenLiterally)
{
    // Holds quotes, a semicolon and a comment mark, any of which would cut short or change a
    // statement built by joining text.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    billing::SerNlab* f = open("SerNlab");
    // Not found: Yes makes the bill an outside patient's.
    ui::script::answer(ui::Answer::Yes);
    sbtest::lookup(f, QStringLiteral("4711"));
    EXPECT_EQ(ui::script::last(), QStringLiteral("Patient Not Found Register as OutSide Patient"));
    EXPECT_TRUE(f->FOUT->isChecked());
    // An outside patient has no number, so the box is emptied and disabled and the clerk is taken
    // to the name, which has to be typed by hand.
    EXPECT_FALSE(f->FRFCode->isEnabled());
    EXPECT_TRUE(f->FRFCode->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FName);
    QTest::keyClicks(f->FName, tricky);
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    sbtest::addLine(f, f->LService, QStringLiteral("Dressing"), QStringLiteral("2"));
    f->FRDICode->setText(QStringLiteral("77"));  // never an outside patient's episode
    QTest::keyClicks(f->FAuthorised, tricky);
    ASSERT_TRUE(f->save());
    // The outside mark is 1 and patient and episode are both 0, though 77 stood in the episode
    // box. Name and authoriser come back character for character.
    EXPECT_EQ(rowsOf(QStringLiteral("select Fout, RFCode, RDICode, name, fauthorised from LabServiceM")),
              QStringList{"1|0|0|" + tricky + "|" + tricky});
    // 2 x 17.5 = 35.00 is already whole, so the concession is nil; the journal still gets its
    // concession entry, with the authoriser in the narration. The texts are bound as parameters
    // here too, as they would break the test's own query.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Name = ? and RFCode = 0 and Narration = ?"),
                     {tricky, QStringLiteral("Being concession patient by ") + tricky})
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabServiceM where name = ?"), {tricky}).toInt(), 1);

    // No: the number box is emptied and keeps the focus.
    ui::script::answer(ui::Answer::No);
    sbtest::lookup(f, QStringLiteral("4711"));
    EXPECT_FALSE(f->FOUT->isChecked());
    EXPECT_TRUE(f->FRFCode->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);

    // The search button on an outside bill goes back to a patient by number.
    f->FOUT->setChecked(true);
    // An outside bill has its number box disabled, so the search first takes the mark off again;
    // the number found then has a box to go to.
    f->BSearch->click();
    EXPECT_FALSE(f->FOUT->isChecked());
    EXPECT_TRUE(f->FRFCode->isEnabled());
    EXPECT_NE(ui::forms().find(QStringLiteral("PSearch")), nullptr);
}

// Episode and current stay are given different categories and wards on purpose, so the boxes show
// which of the two the lookup reads.
TEST_F(ServiceBillForm, AdmittedPatientTakesTheCurrentStaysCategoryWardAndEpisode)
{
    sbtest::ward(QStringLiteral("Private"), QStringLiteral("Deluxe"), 4);
    // A second rate for CBC under Private and Deluxe. The same test costs 150 in the General Ward,
    // so the rate in the grid tells which pair the list was loaded for.
    sbtest::tariff("LabM1", QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), 220, QStringLiteral("Private"),
                   QStringLiteral("Deluxe"));
    sbtest::patient(1003, QStringLiteral("Ravi Menon"), QStringLiteral("General"), QStringLiteral("A"),
                    QDate(1960, 1, 1), QStringLiteral("M"));
    tst::admit({.episode = {.icode = 41,
                            .patient = 1003,
                            .company = QStringLiteral("General"),
                            .ward = QStringLiteral("General Ward"),
                            .doctor = QStringLiteral("Dr. Rao")},
                .stay = {.icode = 1, .company = QStringLiteral("Private"), .ward = QStringLiteral("Deluxe")}});
    billing::SerNlab* f = open("SerNlab");
    sbtest::lookup(f, QStringLiteral("1003"));
    // Doctor and episode number come from the episode (Dr. Rao, 41), category and ward from the
    // stay (Private, Deluxe) and not from the General pair the episode was opened with.
    EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Dr. Rao"));
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("Private"));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("Deluxe"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("41"));
    // The ward is already filled in by the lookup; Enter in it loads the lists for that pair.
    sbtest::enter(f->FWard);
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("220"));

    // An out-patient looked up next leaves no episode behind.
    sbtest::lookup(f, QStringLiteral("1002"));
    // If 41 stayed in the box, the next patient's bill would be booked to somebody else's episode.
    EXPECT_TRUE(f->FRDICode->text().isEmpty());
    EXPECT_EQ(f->nextLineRow(), 2);  // lines stay
}

// Another way into the full form: the caller hands over the patient, and the form looks him up,
// marks the bill as credit and hides the controls that would lead to a different kind of patient.
TEST_F(ServiceBillForm, OpenForPatientBillsOnCreditWithTheOutsideAndRegistrationControlsHidden)
{
    sbtest::patient(1003, QStringLiteral("Ravi Menon"), QStringLiteral("General"), QStringLiteral("A"));
    tst::admit({.episode = {.icode = 41,
                            .patient = 1003,
                            .company = QStringLiteral("General"),
                            .ward = QStringLiteral("General Ward"),
                            .doctor = QStringLiteral("Dr. Rao")},
                .stay = {.icode = 1}});
    // Both registration rights are granted so that missing rights cannot be the reason for the
    // buttons being out of reach; they are hidden because of how the form was opened.
    login({QStringLiteral("Service and Lab"), QStringLiteral("Patient Registration"), QStringLiteral("OP Registration")});
    // access hands over the form without the open helper, so the window is made active separately
    // after openForPatient.
    auto* f = ui::forms().access<billing::SerNlab>(QStringLiteral("SerNlab"));
    ASSERT_NE(f, nullptr);
    f->openForPatient(1003);
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_FALSE(f->FOUT->isChecked());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Menon"));
    // The laboratory list is filled with no Enter in the ward: opening for an admitted patient
    // loads the tariff by itself.
    EXPECT_EQ(itemsOf(f->LLab), QStringList{"CBC"});
    // The element type is spelled out because the four pointers are of different widget classes
    // and a plain braced list could not settle on one.
    for (QWidget* w : std::initializer_list<QWidget*>{f->FOUT, f->Label1, f->BOPRegistation, f->BRegisterNew})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("1"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select RFCode, RDICode, fcredit from LabServiceM")), QStringList{"1003|41|1"});
    EXPECT_FALSE(f->FCredit->isChecked());
    EXPECT_TRUE(f->FOUT->isHidden());  // still hidden after the save's Clear
    // The hiding lasts as long as the form does. After the close and the events that let it go,
    // opening by name gives a form with the controls showing.
    f->close();
    QApplication::processEvents();
    f = open("SerNlab");
    EXPECT_FALSE(f->FOUT->isHidden());
    EXPECT_FALSE(f->BRegisterNew->isHidden());
}

TEST_F(ServiceBillForm, LinesAreRemovedRenumberedAndTheGridIsCutBackByClear)
{
    billing::SerNlab* f = open("SerNlab");
    sbtest::lookup(f, QStringLiteral("1002"));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    // Quantities 1 to 9 make each line recognisable by its quantity once rows start to move.
    for (int i = 1; i <= 9; ++i)
        sbtest::addLine(f, f->LService, QStringLiteral("Dressing"), QString::number(i));
    EXPECT_EQ(f->nextLineRow(), 10);
    // Eleven rows are the heading, nine lines and the empty one.
    EXPECT_EQ(f->Fgrid->rows(), 11);  // an empty row always follows the last line
    f->Fgrid->setRow(2);
    f->BRemove->click();
    EXPECT_EQ(f->nextLineRow(), 9);
    // The line with quantity 2 is gone, the one with 3 has moved up into its row, and its line
    // number has been rewritten from 3 to 2.
    EXPECT_EQ(sbtest::gridRow(f, 2).mid(0, 4), (QStringList{"2", "Dressing", "", "3"}));
    EXPECT_EQ(f->Fgrid->row(), 1);  // the full form moves up a row
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("752.50"));  // 17.5 x (45 - 2)
    // Row 0 is the heading; removing there changes nothing.
    f->Fgrid->setRow(0);
    f->BRemove->click();
    EXPECT_EQ(f->nextLineRow(), 9);
    f->BClear->click();
    // Clear cuts the grid from its grown size to nine rows, the heading included. The drop-downs
    // are not blanked with it: sex still shows F and the category its first entry.
    EXPECT_EQ(f->Fgrid->rows(), 9);
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    EXPECT_EQ(f->FCompany->currentIndex(), 0);
}

// Covers the small frame for adding a rate: its conditions at opening and again at saving, the
// choice of table by caption, and when the frame stays open or closes.
TEST_F(ServiceBillForm, QuickAddWritesTheTableItsCaptionNamesAndRefusesAnExistingName)
{
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    billing::SerNlab* f = open("SerNlab");
    // The category has a first entry chosen at load, so only the ward is complained about, and the
    // frame stays shut.
    f->BAddLab->click();
    EXPECT_EQ(ui::script::shown(), (QStringList{"Ward Cannot be Blank"}));
    EXPECT_TRUE(f->FNEW->isHidden());
    f->FCompany->setCurrentIndex(-1);
    ui::script::clearShown();
    f->BAddLab->click();
    // With both missing, a single click brings two boxes: the check goes on after the first gap.
    EXPECT_EQ(ui::script::shown(), (QStringList{"Ward Cannot be Blank", "Category Cannot be Blank"}));
    f->FCompany->setCurrentIndex(0);
    sbtest::chooseWard(f, QStringLiteral("General Ward"));

    f->BAddLab->click();
    EXPECT_EQ(f->LType->text(), QStringLiteral("Lab Test Name"));
    f->BNewService->click();  // the other "<A" changes only the caption, and with it the table
    EXPECT_EQ(f->LType->text(), QStringLiteral("Service Name"));
    EXPECT_FALSE(f->FNEW->isHidden());
    QTest::keyClicks(f->FAddName, QStringLiteral("Suture"));
    f->FAddAmount->setFocus();
    f->FAddAmount->selectAll();
    QTest::keyClicks(f->FAddAmount, QStringLiteral("abc"));
    ui::script::clearShown();
    f->BAddSave->click();
    // The message quotes the text as typed, and the frame stays open for it to be corrected. An
    // existing name, further down, closes and empties the frame instead.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Amount must be a number as typed: \"abc\""));
    EXPECT_FALSE(f->FNEW->isHidden());
    f->FAddAmount->setText(QStringLiteral("80"));
    f->BAddSave->click();
    EXPECT_TRUE(f->FNEW->isHidden());
    // The new rate goes under the category and ward chosen on the bill, with the one typed name as
    // both name and print name, and with the user and date.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM where Name = 'Suture'")),
              QStringList{"T|INSM|1|General|General Ward|Suture|Suture|80|clerk1|14/12/2026"});
    // The frame was opened for a laboratory test and switched to a service before saving, so the
    // laboratory table must still hold just its CBC.
    EXPECT_EQ(count("LabM1"), 1);
    EXPECT_EQ(itemsOf(f->LService), (QStringList{"Dressing", "Suture"}));  // lists reloaded
    EXPECT_EQ(f->FAddAmount->text(), QStringLiteral("0"));

    // X-Ray is not offered (rate 0) but exists: refused, frame closed and emptied.
    ui::script::clearShown();
    f->BNewService->click();
    f->FAddName->setText(QStringLiteral("X-Ray"));
    f->FAddAmount->setText(QStringLiteral("300"));
    f->BAddSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"Item Already Existing cannot add"});
    // The search for an existing name looks at the table and not at the list on the form, where a
    // rate of 0 does not appear.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Name = 'X-Ray'")).toInt(), 1);
    EXPECT_TRUE(f->FNEW->isHidden());
    EXPECT_TRUE(f->FAddName->text().isEmpty());

    // A name that would break a built statement is written and found as typed.
    f->BAddLab->click();
    f->FAddName->setText(tricky);
    f->FAddAmount->setText(QStringLiteral("12.5"));
    f->BAddSave->click();
    EXPECT_EQ(scalar(QStringLiteral("select Rate from LabM1 where Name = ?"), {tricky}).toDouble(), 12.5);
    EXPECT_TRUE(itemsOf(f->LLab).contains(tricky));
    f->BAddLab->click();
    f->FAddName->setText(tricky);
    f->BAddSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Item Already Existing cannot add"));

    // The right is checked at the save; the ward again too.
    login({});
    f->BAddLab->click();
    f->FAddName->setText(QStringLiteral("ESR"));
    f->BAddSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Service and Lab"));
    login({QStringLiteral("Service and Lab")});
    // The ward was there when the frame opened and is dropped afterwards. Without a second check
    // the rate would be written with no ward.
    f->FWard->setCurrentIndex(-1);
    f->BAddSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Ward Cannot be Blank"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabM1 where Name = 'ESR'")).toInt(), 0);
}

TEST_F(ServiceBillForm, WardMessagesFocusKeysAndTheLineDoctor)
{
    billing::SerNlab* reduced = open("SerBill");
    // Enter in the ward list with nothing chosen asks for the ward.
    sbtest::enter(reduced->FWard);
    EXPECT_EQ(ui::script::shown(), QStringList{"Enter the Ward"});
    workedBill(reduced);
    reduced->FWard->setFocus();
    // F6 goes to the laboratory list and F5 to the services, from whichever list has the focus
    // here.
    QTest::keyClick(reduced->FWard, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), reduced->LLab);
    QTest::keyClick(reduced->LLab, Qt::Key_F5);
    EXPECT_EQ(QApplication::focusWidget(), reduced->LService);

    // The line doctor is written into the current line and saved with it.
    reduced->Fgrid->setRow(2);
    reduced->Fgrid->setCol(2);
    reduced->Fgrid->setFocus();
    QTest::keyClick(reduced->Fgrid, Qt::Key_A);
    EXPECT_EQ(QApplication::focusWidget(), reduced->ToDoctor);
    reduced->ToDoctor->setCurrentIndex(reduced->ToDoctor->findText(QStringLiteral("Dr. Rao")));
    EXPECT_EQ(reduced->Fgrid->textMatrix(2, 2), QStringLiteral("Dr. Rao"));
    // Row 1 has to stay empty: the choice belongs to the current line, not to the whole bill.
    EXPECT_TRUE(reduced->Fgrid->textMatrix(1, 2).isEmpty());
    ASSERT_TRUE(reduced->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, Doctor from LabServD1 order by slno")),
              (QStringList{"1|", "2|Dr. Rao"}));
    reduced->close();

    // The full form: leaving the ward list without a ward says so.
    ui::script::clearShown();
    // On this form, moving the focus off the ward is enough to set things going. Without a ward it
    // brings a message, with one it loads the lists, and Enter is not needed for either.
    billing::SerNlab* full = open("SerNlab");
    full->FWard->setFocus();
    full->FName->setFocus();
    EXPECT_EQ(ui::script::shown(), QStringList{"Cannot be Blank select to ensure Items"});
    full->FWard->setFocus();
    full->FWard->setCurrentIndex(full->FWard->findText(QStringLiteral("General Ward")));
    full->FName->setFocus();
    EXPECT_EQ(itemsOf(full->LService), QStringList{"Dressing"});  // leaving with a ward loads the lists
}

// The bill closed (Exit pressed through accessibility) while one of its
// boxes waits, the box shown for real: the program goes on, the handler
// ends on the form that is still there, and the form goes after it.
TEST_F(ServiceBillForm, ExitWhileABoxWaitsClosesTheBillAfterTheBox)
{
    // While this object stands, boxes appear as real windows instead of being answered by the
    // script, so the form can be closed while one is waiting.
    const tst::RealBoxes realBoxes;
    // A case names the form, the action that brings up a box, the text expected in it, the button
    // to press, and what should have happened on the form afterwards.
    struct Case {
        const char* form;
        std::function<void(billing::SerNlab*)> ask;
        const char* said;
        const char* answer;
        std::function<void(billing::SerNlab*)> check;  // what the handler did after the box
    };
    const auto enterInTheEmptyWard = [](billing::SerNlab* f) { sbtest::enter(f->FWard); };
    const Case cases[] = {
        {"SerNlab", enterInTheEmptyWard, "Enter the Ward", "OK",
         [](billing::SerNlab* f) { EXPECT_EQ(f->LService->count(), 0); }},
        {"SerBill", enterInTheEmptyWard, "Enter the Ward", "OK",
         [](billing::SerNlab* f) { EXPECT_EQ(f->LService->count(), 0); }},
        {"SerNlab", [](billing::SerNlab* f) { sbtest::lookup(f, QStringLiteral("99999")); },
         "Patient Not Found Register as OutSide Patient", "Yes",
         [](billing::SerNlab* f) {
             EXPECT_TRUE(f->FOUT->isChecked());
             EXPECT_TRUE(f->FRFCode->text().isEmpty());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.form) + " " + k.said);
        // A QPointer turns null by itself when the form is destroyed, which is how the end of the
        // loop can tell that the form is gone.
        QPointer<billing::SerNlab> f = open(k.form);
        tst::CloseUnderBox under;
        // Arming comes before the action because ask does not return until the box is answered.
        // Exit is pressed while the box waits, and then the button given for the case.
        under.arm(f, [f] { tst::pressByAccessibility(f->BExit); }, {QString::fromLatin1(k.answer)});
        k.ask(f);
        EXPECT_EQ(under.said, QString::fromLatin1(k.said));
        EXPECT_TRUE(under.closed);
        // The handler has returned and the form must still exist: code running after the box uses
        // it, and so does check on the next line.
        ASSERT_TRUE(f);
        k.check(f);
        // The form is let go by the event loop, so it is still there before this call and gone
        // after it. Destroying it during the close would leave the handler working on a dead form.
        QCoreApplication::processEvents();
        EXPECT_FALSE(f);
    }
}

// "&Doc." stands for the line doctor on both forms: its caption draws no
// '&', Alt+D moves to the list, and a screen reader names the list by it.
TEST_F(ServiceBillForm, TheDocCaptionIsTheAccessKeyOfTheLineDoctor)
{
    for (const char* name : {"SerBill", "SerNlab"}) {
        billing::SerNlab* f = open(name);
        workedBill(f);
        // The focus starts in the grid so that Alt+D has to move it.
        f->Fgrid->setFocus();
        QTest::keyClick(f, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), f->ToDoctor) << name;
        // Qt carries a label's access key to its buddy, so without this link Alt+D would lead
        // nowhere.
        EXPECT_EQ(f->find<QLabel>(QStringLiteral("Label15"))->buddy(), f->ToDoctor) << name;
        EXPECT_EQ(f->ToDoctor->accessibleName(), QStringLiteral("Doc.")) << name;
        const QStringList faults = ui::captionFaults(f);
        EXPECT_TRUE(faults.isEmpty()) << name << ": " << faults.join(QLatin1Char('\n')).toStdString();
        f->close();
    }
}

// The header as the clerk sees it on both forms: number, name, age and sex
// on one row, ward, doctor and category on the next, each caption level
// with its row, and the captions at the left in one column down the form.
TEST_F(ServiceBillForm, TheHeaderStandsInTwoRowsAndTheLeftCaptionsInOneColumn)
{
    for (const char* name : {"SerBill", "SerNlab"}) {
        SCOPED_TRACE(name);
        billing::SerNlab* f = open(name);
        // Positions are final once the layout has run, so the events are handled before anything
        // is measured.
        QApplication::processEvents();
        const auto caption = [f](const char* label) { return f->find<QLabel>(QString::fromLatin1(label)); };
        for (QWidget* box : std::initializer_list<QWidget*>{f->FName, f->FAge, f->FSex})
            EXPECT_EQ(box->y(), f->FRFCode->y()) << box->objectName().toStdString();
        for (QWidget* box : std::initializer_list<QWidget*>{f->FDoctor, f->FCompany})
            EXPECT_EQ(box->y(), f->FWard->y()) << box->objectName().toStdString();
        for (const char* label : {"Label7", "Label8"})
            EXPECT_EQ(caption(label)->y(), caption("Label5")->y()) << label;
        // The caption's top edge has to lie between the top and bottom of the ward box: beside the
        // row, though not at exactly the same height.
        EXPECT_GT(caption("Label5")->y(), f->FWard->y());
        EXPECT_LT(caption("Label5")->y(), f->FWard->geometry().bottom());
        for (const char* label : {"Label5", "Label13", "Label16", "Label17", "Label19"})
            EXPECT_EQ(caption(label)->x(), caption("Label2")->x()) << label;
        const QStringList faults = ui::captionFaults(f);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        f->close();
    }
    // The twin's hints name its lists.
    billing::SerNlab* twin = open("SerBill");
    EXPECT_EQ(twin->LService->accessibleName(), QStringLiteral("F5 Services"));
    EXPECT_EQ(twin->LLab->accessibleName(), QStringLiteral("F6 Lab"));
}

// Both forms are open at once, and each key has to reach its own number box without disturbing the
// other. The full form's key is written SerNLab here, while the form itself is opened as SerNlab.
TEST_F(ServiceBillForm, SearchKeysDeliverTheNumberIntoEachFormsBox)
{
    billing::SerNlab* full = open("SerNlab");
    billing::SerNlab* reduced = open("SerBill");
    EXPECT_TRUE(registration::deliverPatientNumber(QStringLiteral("SerNLab"), QStringLiteral("1002")));
    EXPECT_TRUE(registration::deliverPatientNumber(QStringLiteral("SerBill"), QStringLiteral("1003")));
    EXPECT_EQ(full->FRFCode->text(), QStringLiteral("1002"));
    EXPECT_EQ(reduced->FRFCode->text(), QStringLiteral("1003"));
}

// The bill on both engines.
class ServiceBillOnBothEngines : public ServiceBillFormOn<tst::SchemaDbTest> {};

TEST_P(ServiceBillOnBothEngines, AnEmptyNumberBoxBillsPatientZeroAndATypedNumberMustBeLoaded)
{
    for (const char* form : {"SerBill", "SerNlab"}) {
        SCOPED_TRACE(form);
        // A fresh form for each pass, so no patient, ward or line is carried over.
        ui::forms().unloadAll();
        billing::SerNlab* f = open(form);
        ASSERT_FALSE(f->FOUT->isChecked());
        // The name is typed by hand with no lookup, and the bill is not marked as outside: a
        // person with no number at all.
        QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
        f->FCompany->setFocus();
        f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("General")));
        QTest::keyClick(f->FCompany, Qt::Key_Return);
        sbtest::chooseWard(f, QStringLiteral("General Ward"));
        sbtest::addLine(f, f->LService, QStringLiteral("Dressing"), QStringLiteral("2"));

        // A number typed but never looked up is refused.
        QTest::keyClicks(f->FRFCode, QStringLiteral("1002"));
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{"Press Enter in the patient number to load the patient"});
        EXPECT_TRUE(printed.calls().isEmpty());

        // With the box empty again the same bill goes through. An empty box is a valid choice
        // meaning patient 0, while an unconfirmed number is refused as a likely slip.
        f->FRFCode->clear();
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        ASSERT_EQ(printed.calls().size(), 1);
        // The bill is fetched by the number it was printed under, since on the second pass the
        // first form's bill is in the table too. Episode and outside mark are 0, and 2 x 17.5 = 35
        // is whole already.
        EXPECT_EQ(rowsOf(QStringLiteral("select Fout, RFCode, RDICode, name, fnetamt from LabServiceM where ICode = ?"),
                         {printed.keys().back().trimmed().toInt()}),
                  QStringList{"0|0|0|Walk In|35"});
        EXPECT_EQ(rowsOf(QStringLiteral("select distinct RFCode from LedgerM where ReceiptNo = ?"),
                         {printed.keys().back().trimmed().toInt()}),
                  QStringList{"0"});
        // Each pass expects exactly one printout, so the record is emptied before the next.
        printed.clear();
    }
}

TEST_P(ServiceBillOnBothEngines, ARateOfMoreThanTwoPlacesIsChargedAsAnAmountInCents)
{
    sbtest::tariff("LabM1", QStringLiteral("Lipid Profile"), QStringLiteral("Lipid Profile"), 10.125);
    billing::SerNlab* f = open("SerBill");
    workedBill(f);
    sbtest::addLine(f, f->LLab, QStringLiteral("Lipid Profile"), QStringLiteral("1"));
    // The rate keeps its three places, but the amount is brought to cents, a half going up: 1 x
    // 10.125 becomes 10.13. The totals add up these rounded amounts.
    EXPECT_EQ(sbtest::gridRow(f, 3).mid(3, 3), (QStringList{"1", "10.125", "10.13"}));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    ASSERT_EQ(printed.calls().size(), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("select qty, rate, amount from LabServD1 where particular = 'Lipid Profile'")),
              QStringList{"1|10.125|10.13"});
    // The net amount is the total rounded to a whole number, the difference a concession.
    EXPECT_EQ(rowsOf(QStringLiteral("select ftotal, fconcess, fnetamt, flabtotal from LabServiceM")),
              QStringList{"212.63|-0.37|213|160.13"});
    // Debits of 213 - 0.37 match credits of 160.13 + 52.5, both 212.63.
    EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, DrAmount, CrAmount from LedgerM where Code = 'LABSC' order by Icode, "
                                    "GLedger")),
              (QStringList{"CASH|213|0", "CONCESSION|-0.37|0", "LAB|0|160.13", "SERVICE|0|52.5"}));
}

// A credit bill keyed in for an admitted patient charges the stay the lookup
// loaded: when another desk has discharged or moved him since, Save says so
// and writes nothing, and the bill stays on the screen. It is billed under
// the name the lookup found, whatever was typed over it.
TEST_P(ServiceBillOnBothEngines, ACreditBillChargesOnlyTheStayTheLookupLoaded)
{
    const QString moved = QStringLiteral("Patient was discharged or moved since this screen loaded the patient. "
                                         "Nothing was saved: press Enter in the patient number to load the patient "
                                         "again.");
    // The undisturbed case has to come last. It is the one that saves a bill, and the others check
    // that the tables are empty in the same database.
    const tst::Meanwhile moves[] = {tst::Meanwhile::Discharged, tst::Meanwhile::Transferred,
                                    tst::Meanwhile::Readmitted, tst::Meanwhile::Nothing};
    int patient = 1010;
    for (const tst::Meanwhile m : moves) {
        SCOPED_TRACE(tst::nameOf(m));
        // Each case gets a patient of its own, 1011 to 1014, with episode and stay numbers derived
        // from it: patient 1011 has episode 11 and stay 111. A stay changed in one case thus
        // cannot affect the next.
        ++patient;
        sbtest::patient(patient, QStringLiteral("Ravi Menon"), QStringLiteral("General"));
        tst::admit({.episode = {.icode = patient - 1000,
                                .patient = patient,
                                .name = QStringLiteral("Ravi Menon"),
                                .company = QStringLiteral("General"),
                                .ward = QStringLiteral("General Ward")},
                    .stay = {.icode = patient - 900}});
        ui::forms().unloadAll();
        billing::SerNlab* f = open("SerBill");
        sbtest::lookup(f, QString::number(patient));
        // Without a loaded episode the change made below would have nothing to clash with, so the
        // test stops here if the lookup did not bring it.
        ASSERT_EQ(f->FRDICode->text(), QString::number(patient - 1000));
        sbtest::enter(f->FWard);
        sbtest::addLine(f, f->LLab, QStringLiteral("CBC"), QStringLiteral("2"));
        // The click is aimed near the left edge at mid height, on the tick box itself; a click in
        // the middle of a wide check box may miss both box and text.
        QTest::mouseClick(f->FCredit, Qt::LeftButton, {}, QPoint(4, f->FCredit->height() / 2));
        ASSERT_TRUE(f->FCredit->isChecked());
        f->FName->setFocus();
        f->FName->selectAll();
        QTest::keyClicks(f->FName, QStringLiteral("Somebody Else"));

        // Changes the stay over a connection of its own, after the lookup and before the save,
        // just as a second desk would.
        tst::meanwhile(connectionString(), m, patient);
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        // The control case: with the stay untouched the same steps do save, 2 x 150 = 300 on
        // credit. Bill and journal carry the name that was looked up, not the "Somebody Else"
        // typed over it.
        if (m == tst::Meanwhile::Nothing) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("select RFCode, RDICode, name, fcredit, fnetamt from LabServiceM")),
                      QStringList{QStringLiteral("%1|%2|Ravi Menon|1|300").arg(patient).arg(patient - 1000)});
            EXPECT_EQ(rowsOf(QStringLiteral("select distinct Name from LedgerM where Code = 'LABSC'")),
                      QStringList{"Ravi Menon"});
            continue;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{moved});
        EXPECT_EQ(count("LabServiceM") + count("LabServD1"), 0);
        // The set-up rows are in the journal from the start, so they are left out of the count.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Code <> 'SETUP'")).toInt(), 0);
        EXPECT_TRUE(printed.calls().isEmpty());
        // The bill is still on the screen, to be saved once the patient is loaded again.
        EXPECT_EQ(sbtest::gridRow(f, 1).mid(1, 5),
                  (QStringList{"CBC", "", "2", "150", "300.00"}));
        EXPECT_TRUE(f->FCredit->isChecked());
    }
}

// The quick add knows a rate by its name without blanks around it, as the
// rate master and the bill's lookup do: a name typed with blanks beside a
// standing rate of that name and pair is that rate, never a second one, and
// a new name is stored without them.
TEST_P(ServiceBillOnBothEngines, QuickAddKnowsTheStandingRateWhateverBlanksTheNameIsTypedWith)
{
    sbtest::tariff("ServiceM", QStringLiteral("ECG"), QStringLiteral("ECG"), 100);
    billing::SerNlab* f = open("SerNlab");
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("General")));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    // One complete quick add. The frame is opened each time because both a success and a refusal
    // for an existing name close it, and older boxes are forgotten just before the save so that
    // only its own are seen.
    const auto quickAdd = [&](const QString& name, const QString& amount) {
        f->BNewService->click();
        QTest::keyClicks(f->FAddName, name);
        QTest::keyClick(f->FAddName, Qt::Key_Return);
        QTest::keyClicks(f->FAddAmount, amount);
        ui::script::clearShown();
        QTest::mouseClick(f->BAddSave, Qt::LeftButton);
    };
    for (const char* typed : {" ECG", "ECG ", "  ECG  "}) {
        SCOPED_TRACE(typed);
        quickAdd(QString::fromLatin1(typed), QStringLiteral("250"));
        EXPECT_EQ(ui::script::shown(), QStringList{"Item Already Existing cannot add"});
        // Trimming in the query would bring up a second row stored with blanks as well. The rate
        // still being 100 shows that the refused 250 did not replace it.
        EXPECT_EQ(rowsOf(QStringLiteral("select Name, Rate from ServiceM where Active = 'T' and trim(Name) = 'ECG'")),
                  QStringList{"ECG|100"});
    }

    quickAdd(QStringLiteral(" Suture "), QStringLiteral("80"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // The brackets make blanks at either end of the stored text visible.
    EXPECT_EQ(rowsOf(QStringLiteral("select '[' || Name || ']', '[' || PrintName || ']', Rate from ServiceM "
                                    "where Active = 'T' and Code = 'INSM'")),
              QStringList{"[Suture]|[Suture]|80"});
    EXPECT_TRUE(itemsOf(f->LService).contains(QStringLiteral("Suture")));
    // The name stored from " Suture " is now found by its plain spelling, so the 90 is refused and
    // one row remains.
    quickAdd(QStringLiteral("Suture"), QStringLiteral("90"));
    EXPECT_EQ(ui::script::shown(), QStringList{"Item Already Existing cannot add"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'T' and trim(Name) = 'Suture'")).toInt(),
              1);
}

// A TEST_P body does not run by itself; this line supplies the engines as the parameter, and each
// such test then runs once for each.
TEST_ON_BOTH_ENGINES(ServiceBillOnBothEngines);

}  // namespace
