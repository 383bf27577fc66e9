// The transfer screen driven as a ward clerk would: the patient loaded by
// number, a ward and a bed chosen in the picker, Transfer pressed, and what
// lands in the stays and beds.
#include "iptransfer_fixture.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "inpatient/iptransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using inpatient::IPTransfer;
using transfertest::occupancy;
using tst::rowsOf;
using tst::scalar;

namespace {

// Gives each test a logged-in clerk, the registered screen and the standard site, plus helpers
// that act on the widgets. A usual test calls open(), load(), chooseWard() and pickBed() in that
// order, then presses Transfer or calls transfer().
class TransferForm : public tst::SchemaTest {
protected:
    // The base set-up runs first because the login and the seeding build on it. The rights list
    // includes "IP Transfer"; without it a transfer is refused, as a later test shows.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<IPTransfer>(QStringLiteral("IPTransfer"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Transfer")});
        transfertest::standardSite();
    }
    void TearDown() override
    {
        // Logs out before the base class tears down, so no session carries over into the next
        // test.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    IPTransfer* open()
    {
        auto* f = dynamic_cast<IPTransfer*>(ui::forms().show(QStringLiteral("IPTransfer")));
        // Keyboard focus in Qt belongs to the active window, so the form is made active before
        // load() sets the focus and types.
        QApplication::setActiveWindow(f);
        return f;
    }
    // Types the number with real key events and ends with Return, which starts the lookup. The box
    // is cleared first, otherwise the digits would join the number already there.
    static void load(IPTransfer* f, const QString& number)
    {
        f->FICode->setFocus();
        f->FICode->clear();
        QTest::keyClicks(f->FICode, number);
        QTest::keyClick(f->FICode, Qt::Key_Return);
    }
    static void chooseWard(IPTransfer* f, const QString& ward)
    {
        const int i = f->FWard->findText(ward);
        ASSERT_GE(i, 0) << ward.toStdString();
        f->FWard->setCurrentIndex(i);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
        // emitted by hand. This also makes choosing the ward that is already current count as a
        // choice.
        emit f->FWard->activated(i);
    }
    // Buttons without a bed stay in BA but are hidden, so their captions must not be matched.
    // isHidden reports the button's own state and does not depend on whether its parent is
    // showing. Returns null when no shown button has that number.
    static QPushButton* bedButton(IPTransfer* f, const QString& bedNo)
    {
        for (QPushButton* b : f->BA)
            if (!b->isHidden() && b->text() == bedNo)
                return b;
        return nullptr;
    }
    static void pickBed(IPTransfer* f, const QString& bedNo)
    {
        QPushButton* b = bedButton(f, bedNo);
        // The assertion ends only this helper, not the calling test, but it prevents a click on a
        // null button.
        ASSERT_TRUE(b) << bedNo.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Sets the text directly instead of typing it, so impossible values such as 31/02/2025 can be
    // put in the boxes for the refusal tests.
    static void when(IPTransfer* f, const QString& date, const QString& time)
    {
        f->FDOD->setText(date);
        f->FTOD->setText(time);
    }
};

// The full path of a transfer: load, choose a ward, pick a bed, set the time, press Transfer.
// Transfer is enabled only while a patient and a settled bed are in place, so it goes off again
// while the picker is open and comes back once a bed is picked.
TEST_F(TransferForm, MovesThePatientToTheChosenBed)
{
    IPTransfer* f = open();
    EXPECT_FALSE(f->BTransfer->isEnabled());
    EXPECT_EQ(f->FDOD->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FTOD->text(), QStringLiteral("09:15"));
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FCompany->text(), QStringLiteral("GENERAL"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("1"));
    EXPECT_EQ(f->FromWard->text(), QStringLiteral("Ward A"));
    EXPECT_EQ(f->FromBed->text(), QStringLiteral("1"));
    EXPECT_EQ(f->FBedno->text(), QStringLiteral("1"));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("Ward A"));
    EXPECT_EQ(f->FDAdmitted->text(), QStringLiteral("01/03/2025"));
    EXPECT_EQ(f->FTAdmitted->text(), QStringLiteral("10:00"));
    EXPECT_EQ(tst::itemsOf(f->FWard), (QStringList{QStringLiteral("Ward A"), QStringLiteral("Ward B")}));
    EXPECT_TRUE(f->BTransfer->isEnabled());
    EXPECT_TRUE(f->BedFrame->isHidden());

    chooseWard(f, QStringLiteral("Ward B"));
    EXPECT_FALSE(f->BedFrame->isHidden());
    EXPECT_FALSE(f->BTransfer->isEnabled());
    // The tooltip ends after the comma because bed "4" has no ailment recorded; an occupied bed
    // shows its ailment there.
    EXPECT_EQ(bedButton(f, QStringLiteral("4"))->toolTip(), QStringLiteral("Rates : 400+80 , "));
    pickBed(f, QStringLiteral("4"));
    EXPECT_TRUE(f->BedFrame->isHidden());
    EXPECT_EQ(f->FBedno->text(), QStringLiteral("4"));
    EXPECT_TRUE(f->BTransfer->isEnabled());
    // Taken before the transfer so that the comparison further down can prove the episode in RegD
    // is left as it was.
    const QStringList regD = rowsOf(QStringLiteral("select * from RegD"));

    when(f, QStringLiteral("15/03/2025"), QStringLiteral("14:30"));
    QTest::mouseClick(f->BTransfer, Qt::LeftButton);
    // An empty list means that no message box came up; if one did, its text is printed with the
    // failure.
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('/')).toStdString();

    // The old bed is only marked free: its last ailment and department stay in the row. The new
    // bed becomes occupied with both of those still empty.
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("F|Fever|Medicine"));
    EXPECT_EQ(occupancy(QStringLiteral("Ward B"), QStringLiteral("4")), QStringLiteral("T||"));
    // Stay 1 turns from ADMITTED to TRANSFER and keeps its 300/50/0 rates. Stay 2 carries on the
    // same episode from the typed 15/03/2025 14:30, with the 400/80/12.5 of bed "4".
    EXPECT_EQ(transfertest::stays(),
              (QStringList{
                  QStringLiteral("T|IP|1|1002|1|Ravi Kumar|GENERAL|Ward A|1|01/03/2025|10:00|15/03/2025|10:05:00|0|"
                                 "TRANSFER|300|50|0|0|0"),
                  QStringLiteral("T|IP|2|1002|1|Ravi Kumar|GENERAL|Ward B|4|15/03/2025|14:30|14/12/2026|09:15:30|0|"
                                 "ADMITTED|400|80|12.5|0|0")}));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegD")), regD);
    // The screen locks after a transfer, so a second press cannot add a third stay.
    EXPECT_FALSE(f->FWard->isEnabled());
    EXPECT_FALSE(f->FBedno->isEnabled());
    EXPECT_FALSE(f->BTransfer->isEnabled());
}

// Here ward and bed stay as the lookup filled them. The bed is occupied, but by this very patient,
// so it is accepted.
TEST_F(TransferForm, TransferWithoutChoosingAWardKeepsTheBedAtItsCurrentRates)
{
    // Changed after admission so the two sources of the rate can be told apart: the closed stay
    // keeps the 300 it was admitted with, and the new one reads 333 from BedM.
    tst::exec(QStringLiteral("update BedM set Charges = 333 where Ward = 'Ward A' and bedNo = '1'"));
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    QTest::mouseClick(f->BTransfer, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Status, Ward, Bedno, Charges from IPPatientD order by ICode")),
              (QStringList{QStringLiteral("1|TRANSFER|Ward A|1|300"), QStringLiteral("2|ADMITTED|Ward A|1|333")}));
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("T|Fever|Medicine"));
}

TEST_F(TransferForm, BedPickerLaysOutTheWardsBeds)
{
    // Seven beds are one more than a row of six holds, which forces a second row. "10" is there to
    // show that bed numbers sort as text, ahead of "2".
    for (const char* b : {"10", "2", "3", "4", "5", "6", "7"})
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward C"), QString::fromLatin1(b), 100, 20, 0,
                    QString::fromLatin1(b) == QLatin1String("3") ? QStringLiteral("T") : QStringLiteral("F"));
    tst::exec(QStringLiteral("update BedM set Ailgnment = 'Burns' where Ward = 'Ward C' and bedNo = '3'"));
    transfertest::bed(QStringLiteral("PRIVATE"), QStringLiteral("Ward C"), QStringLiteral("1"));  // another category
    transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward C"));
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    chooseWard(f, QStringLiteral("Ward C"));
    // The height is (beds / 6 + 1) x 450 + 500 with a fractional division: 7 / 6 + 1 is about
    // 2.167, times 450 is 975, plus 500 gives 1475. Whole-number division would give 1400.
    EXPECT_EQ(f->bedFrameTwips(), 1475);
    QStringList captions;
    for (QPushButton* b : f->BA)
        if (!b->isHidden())
            captions << b->text();
    EXPECT_EQ(captions, (QStringList{"10", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(f->BA[6]->objectName(), QStringLiteral("BA(6)"));
    // Index 6 is the seventh button, so it starts the second row at the left edge.
    EXPECT_EQ(f->BA[6]->geometry(), ui::twipsRect(360, 840, 735, 375));
    // The close button moves with the frame's height, 350 twips above its bottom edge: 1475 - 350
    // = 1125.
    EXPECT_EQ(f->BedClose->geometry().top(), ui::px(1475 - 350));
    // Index 2 is bed "3", since the captions run "10", "2", "3"; it was seeded as occupied.
    EXPECT_FALSE(f->BA[2]->isEnabled());
    EXPECT_EQ(f->BA[2]->toolTip(), QStringLiteral("Rates : 100+20 , Burns"));
    EXPECT_TRUE(f->BA[1]->isEnabled());

    // A baby beside its mother may take an occupied bed.
    f->FBaby->setText(QStringLiteral("1002"));
    // The ward is chosen again because the buttons are set up at that moment, so a change in the
    // FBaby box shows only afterwards.
    chooseWard(f, QStringLiteral("Ward C"));
    EXPECT_TRUE(f->BA[2]->isEnabled());

    // "C&lose" puts back the ward of the bed still in FBedno.
    QTest::mouseClick(f->BedClose, Qt::LeftButton);
    EXPECT_TRUE(f->BedFrame->isHidden());
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("Ward A"));
    EXPECT_EQ(f->FBedno->text(), QStringLiteral("1"));
    // Closing without a pick leaves the original ward and bed in place, which is again a valid
    // choice for Transfer.
    EXPECT_TRUE(f->BTransfer->isEnabled());
}

// The picker stops at 60 buttons, while its height is worked out from all 66 beds, so the two
// figures are checked apart.
TEST_F(TransferForm, NoMoreThanSixtyButtonsButTheFrameCountsEveryBed)
{
    transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Big Ward"), 70);
    // Numbers are padded to two digits, B00 to B65, so text order equals counting order and the
    // last button, index 59, must show B59.
    for (int i = 0; i < 66; ++i)
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Big Ward"), QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')));
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    chooseWard(f, QStringLiteral("Big Ward"));
    int shown = 0;
    for (QPushButton* b : f->BA)
        shown += !b->isHidden();
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(f->BA[59]->text(), QStringLiteral("B59"));
    EXPECT_EQ(f->bedFrameTwips(), 5900);  // (66 / 6 + 1) x 450 + 500
}

// The data source is pointed at a name that does not exist, so a lookup that went to the database
// could not pass unnoticed: the only message expected is the one about the number.
TEST_F(TransferForm, NotANumberIsRefusedWithoutTouchingTheDatabase)
{
    IPTransfer* f = open();
    const QString source = db::D().dataSource();
    // Drops the open connection first; otherwise a query could still run over it despite the new
    // setting.
    db::D().R().disconnect();
    db::D().configure(QStringLiteral("DSN=no_such_source_anywhere"));
    for (const QString& typed : {QStringLiteral("0"), QString(), QStringLiteral("abc")}) {
        ui::script::clearShown();
        load(f, typed);
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Invalid Patient ID")}) << typed.toStdString();
    }
    // Puts the real source back, as the tear-down and later tests need the database again.
    db::D().configure(source);
}

// Patient 1002 is loaded first on purpose: the failed lookup must also wipe what the earlier one
// left, so that Transfer cannot act on 1002 while the clerk believes another patient is meant.
TEST_F(TransferForm, APatientWithoutCurrentStayIsNotFoundAndForgotten)
{
    transfertest::patient(1003, QStringLiteral("Meena"));  // registered, never admitted
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    EXPECT_TRUE(f->BTransfer->isEnabled());
    load(f, QStringLiteral("1003"));
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Patient is not an IP Patient or patient Not Found ")});
    EXPECT_EQ(f->FICode->text(), QString());
    EXPECT_FALSE(f->BTransfer->isEnabled());
    EXPECT_EQ(f->loadedPatient(), 0);
}

// Each case spoils one input of an otherwise valid transfer, then expects one exact message and
// unchanged tables.
TEST_F(TransferForm, RefusalsWriteNothing)
{
    transfertest::patient(1003, QStringLiteral("Meena"));
    // Occupies bed "5" of Ward B for the first case, and makes 1003 a real in-patient, so the last
    // case is refused for the changed number and not for a missing patient.
    transfertest::admit(1003, 2, 2, QStringLiteral("Ward B"), QStringLiteral("5"));
    transfertest::bed(QStringLiteral("PRIVATE"), QStringLiteral("Ward B"), QStringLiteral("9"));
    struct Case {
        const char* what;
        QString ward, bedNo, date, time, icode;
        QString message;
    } cases[] = {
        {"occupied bed", QStringLiteral("Ward B"), QStringLiteral("5"), QStringLiteral("15/03/2025"), QStringLiteral("14:30"),
         QStringLiteral("1002"), QStringLiteral("Bed already Occupied. Select another Bed")},
        {"bed of no ward", QStringLiteral("Ward B"), QStringLiteral("1"), QStringLiteral("15/03/2025"),
         QStringLiteral("14:30"), QStringLiteral("1002"), QStringLiteral("Bed not found in the Ward")},
        {"typed ward without the bed", QStringLiteral("Nowhere"), QStringLiteral("4"), QStringLiteral("15/03/2025"),
         QStringLiteral("14:30"), QStringLiteral("1002"), QStringLiteral("Bed not found in the Ward")},
        {"bad date", QStringLiteral("Ward B"), QStringLiteral("4"), QStringLiteral("31/02/2025"), QStringLiteral("14:30"),
         QStringLiteral("1002"), QStringLiteral("Invalid Date or Time")},
        {"empty date", QStringLiteral("Ward B"), QStringLiteral("4"), QString(), QStringLiteral("14:30"),
         QStringLiteral("1002"), QStringLiteral("Invalid Date or Time")},
        {"bad time", QStringLiteral("Ward B"), QStringLiteral("4"), QStringLiteral("15/03/2025"), QStringLiteral("25:10"),
         QStringLiteral("1002"), QStringLiteral("Invalid Date or Time")},
        {"number changed", QStringLiteral("Ward B"), QStringLiteral("4"), QStringLiteral("15/03/2025"),
         QStringLiteral("14:30"), QStringLiteral("1003"), QStringLiteral("Press Enter in the patient number to load the patient")},
    };
    // Taken after all seeding, so any difference found in the loop comes from a transfer.
    const QStringList before = transfertest::snapshot();
    for (const Case& c : cases) {
        IPTransfer* f = open();
        load(f, QStringLiteral("1002"));
        // Ward and bed are written straight into the boxes, which bypasses the picker and its
        // disabled buttons; the checks inside transfer() have to catch the bad values themselves.
        f->FWard->setEditText(c.ward);
        f->FBedno->setText(c.bedNo);
        when(f, c.date, c.time);
        // Changed without pressing Return, so in the last case the box says 1003 while the loaded
        // patient is still 1002.
        f->FICode->setText(c.icode);
        ui::script::clearShown();
        // Calls transfer() directly, so the outcome does not depend on whether the button is
        // enabled.
        EXPECT_FALSE(f->transfer()) << c.what;
        EXPECT_EQ(ui::script::shown(), QStringList{c.message}) << c.what;
        EXPECT_EQ(transfertest::snapshot(), before) << c.what;
        f->close();
    }
}

// The right is checked when Transfer is pressed, not just when the screen opens: clerk2 logs in
// while the form filled by clerk1 is still showing.
TEST_F(TransferForm, ALaterLoginWithoutTheRightIsRefused)
{
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    const QStringList before = transfertest::snapshot();
    QTest::mouseClick(f->BTransfer, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Right Not Assigned: IP Transfer")});
    EXPECT_EQ(transfertest::snapshot(), before);
}

// The baby shares bed "1" with its mother, 1002, who remains there. Unlike an ordinary move, the
// old bed must therefore stay 'T', and the new stay must still carry the mother's number.
TEST_F(TransferForm, ABabyLeavingItsMothersBedLeavesItOccupied)
{
    transfertest::patient(1010, QStringLiteral("Baby of Lakshmi"));
    transfertest::admit(1010, 2, 2, QStringLiteral("Ward A"), QStringLiteral("1"), 1002);
    IPTransfer* f = open();
    load(f, QStringLiteral("1010"));
    EXPECT_EQ(f->FBaby->text(), QStringLiteral("1002"));
    chooseWard(f, QStringLiteral("Ward B"));
    pickBed(f, QStringLiteral("6"));
    EXPECT_TRUE(f->transfer());
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("T|Fever|Medicine"));
    EXPECT_EQ(scalar(QStringLiteral("select MotherICode from IPPatientD where Status = 'ADMITTED' and RFIcode = 1010"))
                  .toInt(),
              1002);
    // The mother's own lookup empties "Mothers Code": she has none.
    load(f, QStringLiteral("1002"));
    // Loading a patient without a mother has to clear the box; a leftover 1002 would make the
    // picker offer occupied beds.
    EXPECT_EQ(f->FBaby->text(), QString());
}

// Stored statements run in order after the move, and their failure does not undo it: transfer()
// still returns true. They stand or fall together, though, since the valid first one leaves no
// trace.
TEST_F(TransferForm, FailingBedStatementsLeaveTheTransferDone)
{
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = 3"));
    transfertest::bedCalc(2, QStringLiteral("this is not sql"));
    IPTransfer* f = open();
    load(f, QStringLiteral("1002"));
    chooseWard(f, QStringLiteral("Ward B"));
    pickBed(f, QStringLiteral("4"));
    EXPECT_TRUE(f->transfer());
    ASSERT_EQ(ui::script::shown().size(), 1);
    // Compares only the start of the message, because what follows the statement's text is not
    // fixed here.
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("BED CALCULATE statement 2 failed:\nthis is not sql")));
    // NoofDays is 0 in both stays, not the 3 set by statement 1, while the TRANSFER and ADMITTED
    // rows remain.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Status, NoofDays from IPPatientD order by ICode")),
              (QStringList{QStringLiteral("1|TRANSFER|0"), QStringLiteral("2|ADMITTED|0")}));
}

// openForPatient shows the screen and loads the patient in one step, with no Return typed. Calling
// it again must give the same form, so a caller never ends up with two transfer screens.
TEST_F(TransferForm, TheBoardOpensTheScreenForAPatient)
{
    IPTransfer* f = IPTransfer::openForPatient(1002);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->FICode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_TRUE(f->BTransfer->isEnabled());
    EXPECT_EQ(IPTransfer::openForPatient(1002), f);  // the open screen, not a new one
}

}  // namespace
