// The discharge screen driven as a ward clerk would: the patient loaded by
// number, the bill processed and printed, the patient discharged, and what
// lands in the stays, the episode, the register and the beds.
#include "iptransfer_fixture.h"
#include "support/printed.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/bedcharges.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/iptransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

using inpatient::IPDischarge;
using transfertest::occupancy;
using tst::rowsOf;
using tst::scalar;

namespace {

// Drives the discharge screen through its widgets and public methods, then checks the messages
// shown, the documents printed and the rows left in the database. Each test starts from one site
// with patient 1002 admitted, signed in as a clerk who holds the discharge right. A test opens the
// screen, loads a patient, sets the leaving date and time if it needs its own, then bills or
// discharges. Discharging runs the bill first, so a bill that is refused or fails leaves the
// patient admitted. The message log, the session and the database connection are shared with the
// screen, so several tests clear or restore them midway.
class DischargeForm : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<IPDischarge>(QStringLiteral("IPDischarge"));
        ui::forms().add<inpatient::IPTransfer>(QStringLiteral("IPTransfer"));
        // The discharge right is checked against the session when a button is pressed; the
        // transfer right serves the test that moves the patient first.
        tst::logIn(QStringLiteral("clerk1"),
                       {QStringLiteral("Login"), QStringLiteral("IP Transfer"), QStringLiteral("IP Discharge")});
        // Leaves patient 1002 in Ward A bed 1 as episode 1, with Fever and Medicine noted on the
        // bed. The expected strings below depend on these values.
        transfertest::standardSite();
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Qt reports keyboard focus only for widgets of the active window, so the window is activated
    // here; the check that focus lands on the Discharge button depends on it.
    IPDischarge* open()
    {
        auto* f = dynamic_cast<IPDischarge*>(ui::forms().show(QStringLiteral("IPDischarge")));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Types the number and presses Return, because the Return key is what makes the screen load a
    // patient. The box is cleared first, or the keys would be added to the number already there.
    static void load(IPDischarge* f, const QString& number)
    {
        f->FICode->setFocus();
        f->FICode->clear();
        QTest::keyClicks(f->FICode, number);
        QTest::keyClick(f->FICode, Qt::Key_Return);
    }
    // Call this after load(), which fills both boxes with the current date and time and would
    // overwrite what is set here.
    static void when(IPDischarge* f, const QString& date, const QString& time)
    {
        f->FDOD->setText(date);
        f->FTOD->setText(time);
    }
    // Joins the ten boxes with bars, so a fully emptied screen gives nine bars and nothing between
    // them.
    static QString shownBoxes(const IPDischarge* f)
    {
        QStringList out;
        for (const QLineEdit* b : {f->FICode, f->FRDICode, f->FName, f->FAge, f->Fadd1, f->Fadd2, f->Fadd3,
                                   f->FCompany, f->FWard, f->FBedno})
            out << b->text();
        return out.join(QLatin1Char('|'));
    }

    // Records each print as the bill type, a bar, a space and the episode number. It is the
    // episode and not the stay: after a transfer the open stay is 2, yet the bill still prints
    // with 1.
    tst::PrintedDocuments prints;
};

TEST_F(DischargeForm, TransferredPatientIsBilledAndDischarged)
{
    // The worked example: moved from "Ward A" "1" to "Ward B" "4" first.
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("4"), 0, 0, 0, QStringLiteral("F"),
                QStringLiteral("F"));  // a history row of the bed
    inpatient::IPTransfer* t = inpatient::IPTransfer::openForPatient(1002);
    const int i = t->FWard->findText(QStringLiteral("Ward B"));
    t->FWard->setCurrentIndex(i);
    // Qt does not emit activated() when the index is set from code, so the signal a user's choice
    // would send is raised by hand.
    emit t->FWard->activated(i);
    for (QPushButton* b : t->BA)
        if (b->text() == QLatin1String("4"))
            QTest::mouseClick(b, Qt::LeftButton);
    t->FDOD->setText(QStringLiteral("15/03/2025"));
    t->FTOD->setText(QStringLiteral("14:30"));
    ASSERT_TRUE(t->transfer());
    // Gives the new bed an ailment and a department, so that the later check for empty values
    // proves the discharge cleared them.
    tst::exec(QStringLiteral("update BedM set Ailgnment = 'Fever', Dept = 'Medicine' where Active = 'T' and Ward = 'Ward B' "
                             "and bedNo = '4'"));
    // The statement adds one day to admitted stays on each run, so NoofDays counts the runs: 1
    // after the bill, 2 after the discharge. Reaching 2 also shows that it runs before the
    // discharge takes the stay out of ADMITTED.
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = NoofDays + 1 where Status = 'ADMITTED'"));

    IPDischarge* f = open();
    EXPECT_FALSE(f->BBill->isEnabled());
    EXPECT_FALSE(f->BDischarge->isEnabled());
    EXPECT_EQ(f->BType->count(), 11);
    EXPECT_EQ(f->BType->currentText(), QStringLiteral("IP BILL1"));
    EXPECT_EQ(f->BType->itemText(10), QStringLiteral("IP BILL11"));
    EXPECT_EQ(f->FDOD->text(), QStringLiteral("//"));  // the mask alone
    load(f, QStringLiteral("1002"));
    // The ward and bed shown are those of the episode's row in RegD, which still holds Ward A bed
    // 1 although the patient now lies in Ward B bed 4.
    EXPECT_EQ(shownBoxes(f), QStringLiteral("1002|1|Ravi Kumar|34|12 Hill Road|Near Temple|Madurai - 625001|GENERAL|"
                                            "Ward A|1"));
    EXPECT_EQ(f->FDOD->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FTOD->text(), QStringLiteral("09:15"));
    EXPECT_TRUE(f->BBill->isEnabled());
    EXPECT_TRUE(f->BDischarge->isEnabled());
    EXPECT_TRUE(f->BDischarge->hasFocus());

    // The list counts from 0, so index 2 is IP BILL3, the name expected in the print record.
    f->BType->setCurrentIndex(2);
    when(f, QStringLiteral("20/03/2025"), QStringLiteral("11:45"));
    QTest::mouseClick(f->BBill, Qt::LeftButton);
    EXPECT_EQ(prints.calls(), QStringList{QStringLiteral("IP BILL3| 1")});
    // Processing the bill already writes the leaving date and time to the open stay, before any
    // discharge.
    EXPECT_EQ(rowsOf(QStringLiteral("select DOD, TOD from IPPatientD where ICode = 2")),
              QStringList{QStringLiteral("20/03/2025|11:45:00")});
    EXPECT_EQ(scalar(QStringLiteral("select NoofDays from IPPatientD where ICode = 2")).toInt(), 1);
    // Discharge processes the bill again by itself, which accounts for the second identical print
    // and the second day counted.
    QTest::mouseClick(f->BDischarge, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(prints.calls(), (QStringList{QStringLiteral("IP BILL3| 1"), QStringLiteral("IP BILL3| 1")}));
    EXPECT_EQ(scalar(QStringLiteral("select NoofDays from IPPatientD where ICode = 2")).toInt(), 2);

    // The text reads occupied, ailment, department; the bed being left is freed and both notes are
    // emptied.
    EXPECT_EQ(occupancy(QStringLiteral("Ward B"), QStringLiteral("4")), QStringLiteral("F||"));
    EXPECT_EQ(rowsOf(QStringLiteral("select Occupied, Ailgnment from BedM where Active = 'F'")),
              QStringList{QStringLiteral("F|")});
    // The bed left at the transfer is free but keeps its old notes; the discharge clears the notes
    // of the patient's last bed and does not touch this one.
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("F|Fever|Medicine"));
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), QStringLiteral("D"));
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Code, Status, DOD, TOD from IPPatientD order by ICode")),
              (QStringList{QStringLiteral("1|OUT|TRANSFER|15/03/2025|10:05:00"),
                           QStringLiteral("2|OUT|DISCHARGE|20/03/2025|11:45:00")}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Status, Pstatus, DOD, Ward, Bed from RegD")),
              QStringList{QStringLiteral("D|IP Discharged|20/03/2025|Ward A|1")});
    // Compares the time of day alone, so the date part stored along with it does not matter.
    const QVariant tod = scalar(QStringLiteral("select TOD from RegD"));
    EXPECT_EQ(tod.toDateTime().time(), QTime(11, 45)) << tod.toString().toStdString();
    EXPECT_FALSE(f->BBill->isEnabled());
    EXPECT_FALSE(f->BDischarge->isEnabled());

    // Discharged: no longer found, and the boxes are emptied.
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Patient is not an IP Patient or patient Not Found ")});
    EXPECT_EQ(shownBoxes(f), QStringLiteral("|||||||||"));
}

// The connection is dropped and pointed at a source that does not exist, so a lookup could not
// succeed; the single expected message shows that the number was refused before one was tried.
TEST_F(DischargeForm, NotANumberIsRefusedWithoutTouchingTheDatabase)
{
    IPDischarge* f = open();
    const QString source = db::D().dataSource();
    db::D().R().disconnect();
    db::D().configure(QStringLiteral("DSN=no_such_source_anywhere"));
    for (const QString& typed : {QStringLiteral("0"), QString(), QStringLiteral("abc")}) {
        ui::script::clearShown();
        // Emptied on each round, so the date seen afterwards must have been set by this load and
        // not by the one before.
        f->FDOD->clear();
        load(f, typed);
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Invalid Patient ID")}) << typed.toStdString();
        EXPECT_EQ(f->FDOD->text(), QStringLiteral("14/12/2026"));  // set to now all the same
    }
    // The connection settings are shared, so the real source is put back for whatever uses the
    // database next.
    db::D().configure(source);
}

// Status T on the RegM row hides it from the lookup. Name and address come from that row and stay
// empty, while age, company, ward and bed are still shown and the patient can be discharged.
TEST_F(DischargeForm, AnAdmittedPatientWithoutRegisterRowShowsEmptyNameBoxes)
{
    transfertest::patient(1003, QStringLiteral("Meena"));
    transfertest::admit(1003, 2, 2, QStringLiteral("Ward B"), QStringLiteral("5"));
    tst::exec(QStringLiteral("update RegM set Status = 'T' where Icode = 1003"));
    IPDischarge* f = open();
    // Loads a complete patient first, so that a name or address left over from 1002 would show up
    // in the boxes of 1003.
    load(f, QStringLiteral("1002"));
    load(f, QStringLiteral("1003"));
    EXPECT_EQ(shownBoxes(f), QStringLiteral("1003|2||34||||GENERAL|Ward B|5"));
    EXPECT_TRUE(f->BDischarge->isEnabled());
}

TEST_F(DischargeForm, RefusalsWriteAndPrintNothing)
{
    // Patient 1003 is really admitted, so the changed number is refused because it is not the one
    // loaded, and not because it is unknown.
    transfertest::patient(1003, QStringLiteral("Meena"));
    transfertest::admit(1003, 2, 2, QStringLiteral("Ward B"), QStringLiteral("5"));
    const QStringList before = transfertest::snapshot();
    struct Case {
        const char* what;
        QString date, time, icode, message;
    } cases[] = {
        {"bad date", QStringLiteral("32/01/2025"), QStringLiteral("10:00"), QStringLiteral("1002"),
         QStringLiteral("Invalid Date or Time")},
        {"empty time", QStringLiteral("20/03/2025"), QString(), QStringLiteral("1002"), QStringLiteral("Invalid Date or Time")},
        {"number changed", QStringLiteral("20/03/2025"), QStringLiteral("10:00"), QStringLiteral("1003"),
         QStringLiteral("Press Enter in the patient number to load the patient")},
    };
    for (const Case& c : cases) {
        // Each case runs once through processBill() and once through discharge(), six rounds in
        // all, since both must refuse with the same message.
        for (bool discharge : {false, true}) {
            IPDischarge* f = open();
            load(f, QStringLiteral("1002"));
            when(f, c.date, c.time);
            // Sets the text without pressing Return, so the screen still holds 1002 while the box
            // may show another number.
            f->FICode->setText(c.icode);
            ui::script::clearShown();
            EXPECT_FALSE(discharge ? f->discharge() : f->processBill()) << c.what;
            EXPECT_EQ(ui::script::shown(), QStringList{c.message}) << c.what;
            EXPECT_EQ(transfertest::snapshot(), before) << c.what;
            EXPECT_TRUE(prints.calls().isEmpty()) << c.what;
            f->close();
        }
    }
}

// The screen is opened and loaded with the right, then another clerk logs in without it. The
// buttons can still be pressed, and each press gives its own refusal, hence two messages.
TEST_F(DischargeForm, ALaterLoginWithoutTheRightIsRefused)
{
    IPDischarge* f = open();
    load(f, QStringLiteral("1002"));
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    const QStringList before = transfertest::snapshot();
    QTest::mouseClick(f->BBill, Qt::LeftButton);
    QTest::mouseClick(f->BDischarge, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList(2, QStringLiteral("Right Not Assigned: IP Discharge")));
    EXPECT_EQ(transfertest::snapshot(), before);
    EXPECT_TRUE(prints.calls().isEmpty());
}

// The stored statement names a table that does not exist. Bed statements run before printing and
// before anything is closed, so their failure leaves the stay, the register and the bed as they
// were, and the Discharge button stays enabled for another try.
TEST_F(DischargeForm, FailingBedStatementsStopTheBillAndTheDischarge)
{
    transfertest::bedCalc(1, QStringLiteral("update nothing_here set x = 1"));
    IPDischarge* f = open();
    load(f, QStringLiteral("1002"));
    when(f, QStringLiteral("20/03/2025"), QStringLiteral("11:45"));
    EXPECT_FALSE(f->discharge());
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("BED CALCULATE statement 1 failed:")));
    EXPECT_TRUE(prints.calls().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select Status from IPPatientD where ICode = 1")).toString(), QStringLiteral("ADMITTED"));
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), QStringLiteral("A"));
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("T|Fever|Medicine"));
    EXPECT_TRUE(f->BDischarge->isEnabled());
}

// Having no bed statements is reported but does not fail the bill, unlike a statement that breaks.
// The type is left at the first entry, IP BILL1.
TEST_F(DischargeForm, ABillWithoutBedChargeStatementsSaysSoAndStillPrints)
{
    IPDischarge* f = open();
    load(f, QStringLiteral("1002"));
    when(f, QStringLiteral("20/03/2025"), QStringLiteral("11:45"));
    QTest::mouseClick(f->BBill, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList{inpatient::RunBedCalculate::notSetUp()});
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Bed charges are not set up")));
    EXPECT_EQ(prints.calls(), QStringList{QStringLiteral("IP BILL1| 1")});

    ui::script::clearShown();
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = 1"));
    QTest::mouseClick(f->BBill, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('/')).toStdString();
}

// With no bed statements stored, each patient's bill says so once, in one
// message, and prints all the same: pressed again, and by Discharge, which
// processes the bill once more before it discharges, it is not said again.
TEST_F(DischargeForm, WithoutBedStatementsEachBillSaysSoOnceThenPrints)
{
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = 1"));
    transfertest::bedCalc(2, QStringLiteral("update IPPatientD set NNoofdays = 1"));
    // The statements are the QueryM rows with this name; deleting them takes away the two just
    // stored.
    tst::exec(QStringLiteral("delete from QueryM where Name = 'BED CALCULATE'"));
    const struct {
        const char* what;
        // The cases are listed before the screen is opened, so buttons are given as pointers to
        // members and applied to the screen later.
        std::vector<QPushButton* IPDischarge::*> presses;
        // Discharge prints one bill of its own, so a bill followed by a discharge makes two.
        int printed;
        bool discharged;
    } cases[] = {
        {"Process IP Bill", {&IPDischarge::BBill}, 1, false},
        {"Process IP Bill twice", {&IPDischarge::BBill, &IPDischarge::BBill}, 2, false},
        {"Discharge", {&IPDischarge::BDischarge}, 1, true},
        {"Process IP Bill, then Discharge", {&IPDischarge::BBill, &IPDischarge::BDischarge}, 2, true},
    };
    // One screen serves all four cases, so the message coming back for each new patient shows that
    // it is held back per patient's bill and not per opening of the screen.
    IPDischarge* f = open();
    int number = 2001;
    int episode = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transfertest::patient(number, QStringLiteral("Patient %1").arg(number));
        // Beds "2" and "3" of Ward A, then "4" and "5" of Ward B.
        const int bed = episode - 9;
        transfertest::admit(number, episode, episode, bed < 4 ? QStringLiteral("Ward A") : QStringLiteral("Ward B"),
                            QString::number(bed));
        prints.clear();
        ui::script::clearShown();
        load(f, QString::number(number));
        for (QPushButton* IPDischarge::*button : c.presses)
            QTest::mouseClick(f->*button, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{inpatient::RunBedCalculate::notSetUp()});
        EXPECT_EQ(prints.calls(), QStringList(c.printed, QStringLiteral("IP BILL1| %1").arg(episode)));
        EXPECT_EQ(scalar(QStringLiteral("select Status from RegD where ICode = ?"), {episode}).toString(),
                  c.discharged ? QStringLiteral("D") : QStringLiteral("A"));
        ++number;
        ++episode;
    }
}

// Mother and baby are both admitted to Ward A bed 1, the baby's admission naming 1002 as its last
// argument. The bed stays occupied, notes included, until the second of them is discharged.
TEST_F(DischargeForm, AMotherLeavingKeepsHerBabysBedOccupied)
{
    transfertest::patient(1010, QStringLiteral("Baby of Lakshmi"));
    transfertest::admit(1010, 2, 2, QStringLiteral("Ward A"), QStringLiteral("1"), 1002);
    IPDischarge* f = open();
    load(f, QStringLiteral("1002"));
    // No leaving time is set here, so the discharge uses the current one that load() filled in.
    EXPECT_TRUE(f->discharge());
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("T|Fever|Medicine"));
    // Only the mother's episode closed.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Code, Status from IPPatientD order by ICode")),
              (QStringList{QStringLiteral("1|OUT|DISCHARGE"), QStringLiteral("2|IP|ADMITTED")}));
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Status from RegD order by ICode")),
              (QStringList{QStringLiteral("1|D"), QStringLiteral("2|A")}));
    load(f, QStringLiteral("1010"));
    EXPECT_TRUE(f->discharge());
    EXPECT_EQ(occupancy(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("F||"));
    EXPECT_EQ(prints.calls(), (QStringList{QStringLiteral("IP BILL1| 1"), QStringLiteral("IP BILL1| 2")}));
}

// openForPatient() shows the screen and loads the patient in one call, with the same result as
// typing the number and pressing Return.
TEST_F(DischargeForm, TheBoardOpensTheScreenForAPatient)
{
    IPDischarge* f = IPDischarge::openForPatient(1002);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->FICode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FDOD->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FTOD->text(), QStringLiteral("09:15"));
    EXPECT_TRUE(f->BDischarge->isEnabled());
}

}  // namespace
