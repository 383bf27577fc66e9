// The in-patient status board driven as ward staff would: the ward list and
// the patient lists, a patient shown by name or by number, the stay history,
// the bed map of a ward and the five buttons that open another screen for
// the patient selected.
#include "iptransfer_fixture.h"

#include "billing/pharmacybilling.h"
#include "billing/serbill.h"
#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "common/ui/twips.h"
#include "inpatient/admitted.h"
#include "inpatient/docvisit.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ippstat.h"
#include "inpatient/ippstat_data.h"
#include "masters/lookups.h"
#include "inpatient/iptransfer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using inpatient::IPPStat;
using tst::exec;
using tst::itemsOf;

namespace ippstattest {

// The right names must be spelled exactly as in the right column of Actions below: the test that
// takes one right away does so by removing the matching string, and a name that matched nothing
// would leave the clerk with all of them. "Login" belongs to no button.
const QStringList AllRights = {QStringLiteral("Login"),           QStringLiteral("IP Transfer"),
                               QStringLiteral("Service and Lab"), QStringLiteral("IP Doctor Visit"),
                               QStringLiteral("Pharmacy Billing"), QStringLiteral("IP Discharge")};

// A later stay of an episode, closed or current.
void stay(int icode, int patient, int episode, const QString& ward, const QString& bedNo, const QDate& doa,
          const QString& toa, const QString& status)
{
    // The name is read back from RegM, so the patient must be registered before a stay is added.
    // The discharge falls two days after the admission at 11:00:00, whatever the status: a stay
    // from 5 March shows 07/03/2025 and 11:00:00 in the grid.
    tst::stay({.icode = icode,
               .patient = patient,
               .episode = episode,
               .name = tst::scalar(QStringLiteral("select Name from RegM where Icode = ?"), {patient}),
               .company = QStringLiteral("GENERAL"),
               .ward = ward,
               .bed = bedNo,
               .doa = doa,
               .toa = toa,
               .dod = doa.addDays(2),
               .tod = QStringLiteral("11:00:00"),
               .days = 0,
               .status = status,
               .charges = 300,
               .nCharges = 50,
               .others = 0,
               .nDays = 0,
               .mother = 0});
}

// The board's grid as text: each row's cells joined by "|", rows by "/".
QString gridText(const ui::FlexGrid* g)
{
    // Row 0, the headings, is part of the text, and a blank row of six cells comes out as five
    // bars. A grid with headings and one blank row therefore ends in "/|||||", and the number of
    // rows can be read off the string.
    QStringList rows;
    for (int r = 0; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

// The episode boxes, FRDICode and the current ward and bed, joined by "|".
QString episodeBoxes(const IPPStat* f)
{
    // The order of this list fixes the order in the expected strings: episode number first, ward
    // and bed last. Ten empty boxes give nine bars, which is the "|||||||||" the tests compare
    // with when nobody is shown.
    QStringList out;
    for (const QLineEdit* b : {f->FRDICode, f->ICategory, f->IName, f->IAge, f->IAilgnment, f->IDepartment,
                               f->IDoctor, f->Iadmitted, f->IWard, f->IBedno})
        out << b->text();
    return out.join(QLatin1Char('|'));
}

// The five address boxes are kept apart from the episode boxes because the board empties them on
// different occasions: Refresh clears the episode and leaves the address. Five empty boxes give
// four bars.
QString addressBoxes(const IPPStat* f)
{
    QStringList out;
    for (const QLineEdit* b : {f->IAdd1, f->IAdd2, f->ICity, f->IPin, f->IPhone})
        out << b->text();
    return out.join(QLatin1Char('|'));
}

// The bed map as shown: each visible button's caption, "-" after a disabled one.
QString bedMap(const IPPStat* f)
{
    // isHidden() tells whether the button itself was hidden and does not depend on its frame being
    // on screen, as isVisible() would. With bed 1 taken and 2 and 3 free the result is "1- 2 3".
    QStringList out;
    for (const QPushButton* b : f->BA)
        if (!b->isHidden())
            out << b->text() + (b->isEnabled() ? QString() : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}

// Fixture for the tests that work the screen. Each test starts with a clerk who holds all the
// rights and with two admitted patients, 1002 and 1005, in different wards. The helpers act
// through key and mouse events, so the board's own handlers do the work and the tests read the
// boxes, lists and messages afterwards.
class IPPStatBoard : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything here and torn down after the logout, so the
        // rows and the session of a test lie wholly within its lifetime.
        tst::SchemaTest::SetUp();
        // The screens are registered under the names the tests later pass to forms().find().
        // Actions repeats five of these names, so a change here has to be made there too.
        ui::forms().add<IPPStat>(QStringLiteral("IPPStat"));
        ui::forms().add<inpatient::IPTransfer>(QStringLiteral("IPTransfer"));
        ui::forms().add<inpatient::IPDischarge>(QStringLiteral("IPDischarge"));
        ui::forms().add<inpatient::DocVisit>(QStringLiteral("DocVisit"));
        ui::forms().add<billing::PharmacyBilling>(QStringLiteral("PharmacyBilling"));
        // SerNlab is given a function instead of a bare type because its constructor takes the
        // variant to build.
        ui::forms().add(QStringLiteral("SerNlab"), [] { return new billing::SerNlab(billing::SerNlab::Variant::Full); });
        tst::logIn(QStringLiteral("clerk1"), AllRights);
        // "Ravi Kumar" 1002 in "Ward A" bed "1"; "Anita Das" 1005 in "Ward B" bed "4".
        transfertest::standardSite();
        transfertest::patient(1005, QStringLiteral("Anita Das"));
        // Episode 2 and stay row 2 belong to 1005, while 1002 has number 1 for both. Later tests
        // count on this when they expect "2" in FRDICode or update the stay with ICode 1, and rows
        // they add take numbers from 3 up.
        transfertest::admit(1005, 2, 2, QStringLiteral("Ward B"), QStringLiteral("4"));
        // Only 1002 is given a phone number here. For a patient without one the address string
        // ends in a bar, as it does for 1010 further down.
        exec(QStringLiteral("update RegM set phone = '0452 2345678' where Icode = 1002"));
    }
    void TearDown() override
    {
        // The sign-in is process-wide state reached through a static call, so it is ended here and
        // does not carry over into the next test.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    static IPPStat* open()
    {
        auto* f = dynamic_cast<IPPStat*>(ui::forms().show(QStringLiteral("IPPStat")));
        // Qt gives the keyboard focus only to a widget of the active window. Without this call the
        // focus checks and whatever the board does on focus would not take place.
        QApplication::setActiveWindow(f);
        return f;
    }
    static void chooseWard(IPPStat* f, const QString& ward)
    {
        // By keys, as the list takes no typing: Home, then Down to the ward.
        const int i = f->FWard->findText(ward);
        // The ASSERT macros need a function that returns void, which is why this helper hands
        // nothing back. The index found is also the number of Down keys: "Ward B" stands third
        // after "All Wards" and "Ward A", so i is 2 and two keys reach it from the top.
        ASSERT_GE(i, 0) << ward.toStdString();
        f->FWard->setFocus();
        QTest::keyClick(f->FWard, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(f->FWard, Qt::Key_Down);
        ASSERT_EQ(f->FWard->currentText(), ward);
    }
    static void clickRow(QListWidget* l, const QString& text)
    {
        // Exactly one item may carry the text, so two patients of the same name would stop the
        // helper here. The item's rectangle is in the viewport's coordinates, hence the click goes
        // to the viewport and not to the list; the row has to be scrolled into view already.
        const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.first()).center());
    }
    static void typeNumber(IPPStat* f, const QString& number)
    {
        f->SRFICode->setFocus();
        // The box keeps its number between views, so without clearing it the new digits would be
        // added to the old ones. The patient is looked up on Return.
        f->SRFICode->clear();
        QTest::keyClicks(f->SRFICode, number);
        QTest::keyClick(f->SRFICode, Qt::Key_Return);
    }
    static QString selectedNumber(const IPPStat* f)
    {
        // The number list is what the action buttons go by, so this is the patient they would act
        // on. An empty string means that no row is selected.
        const QList<QListWidgetItem*> s = f->FPatient0->selectedItems();
        return s.isEmpty() ? QString() : s.first()->text();
    }
};

TEST_F(IPPStatBoard, OpensWithEveryAdmittedPatientByNameAndNothingShown)
{
    transfertest::ward(QStringLiteral("PRIVATE"), QStringLiteral("Ward A"));  // the same ward in another category
    transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Casualty"), 0);  // no beds
    // The third ward row that must not add a line: it has beds but is marked 'F' in Active.
    // Together with the repeated "Ward A" and the ward with no beds it leaves two names under "All
    // Wards".
    exec(QStringLiteral("insert into WardM (Active, Code, ICode, Company, DeptWard, Name, NoofBeds) "
                        "values ('F', 'WARD', 1, 'GENERAL', 'W', 'Old Ward', 5)"));
    IPPStat* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("IP Patient Status"));
    EXPECT_EQ(f->size(), QSize(ui::px(11010), ui::px(7860)));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("InPatient Details"));
    EXPECT_EQ(itemsOf(f->FWard), (QStringList{"All Wards", "Ward A", "Ward B"}));
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("All Wards"));
    // The order is by name and not by number: Anita comes before Ravi, so 1005 stands above 1002.
    // Both lists hold the same patients in the same order, which is what lets a row in one stand
    // for the row in the other.
    EXPECT_EQ(itemsOf(f->FPatient0), (QStringList{"1005", "1002"}));
    EXPECT_EQ(itemsOf(f->FPatient1), (QStringList{"Anita Das", "Ravi Kumar"}));
    EXPECT_TRUE(f->FPatient0->selectedItems().isEmpty());
    EXPECT_TRUE(f->FPatient1->selectedItems().isEmpty());
    EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||"));
    EXPECT_TRUE(f->IMotherICode->isHidden());
    EXPECT_TRUE(f->LMotherICode->isHidden());
    EXPECT_FALSE(f->RefreshPending);
    EXPECT_TRUE(f->Fgrid->isHidden());
    EXPECT_TRUE(f->BedFrame->isHidden());
    EXPECT_EQ(gridText(f->Fgrid), QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/|||||"));
    // The admission and discharge columns widen where a date needs more
    // room at the desktop's font; the others keep their widths.
    const int widths[] = {800, 2000, 1000, 1000, 1000, 1000};
    // Each expected width is turned into pixels and back into twips, because the grid holds whole
    // pixels and the plain twip figure could differ by the rounding.
    for (int c = 0; c < 6; ++c)
        if (c == 2 || c == 4)
            EXPECT_GE(f->Fgrid->colWidth(c), ui::twips(ui::px(widths[c]))) << c;
        else
            EXPECT_EQ(f->Fgrid->colWidth(c), ui::twips(ui::px(widths[c]))) << c;  // whole pixels
    // Only the faults reported for the grid count here; the filter drops those of other widgets.
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("Fgrid ")).isEmpty());
    EXPECT_EQ(f->Fgrid->geometry(), ui::twipsRect(3480, 2640, 7215, 2655));
    const QStringList captions = {"Beds", "&Transfer", "&Service", "Doctor &Visit", "&Pharmacy", "&Discharge",
                                  "&Ward On/Off", "&Refresh", "E&xit"};
    const QPushButton* buttons[] = {f->BBed,      f->BIPTransfer, f->BIPService, f->BDoctorVisit, f->BPharmacy,
                                    f->BDischarge, f->BWardDet,    f->BRefresh,   f->BExit};
    // The captions are compared with their ampersands, so a lost or moved shortcut letter fails as
    // well. Both arrays must keep the same order.
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(buttons[i]->text(), captions[i]);
}

TEST_F(IPPStatBoard, WardChoiceListsThatWardsPatientsAndSelectsNone)
{
    IPPStat* f = open();
    chooseWard(f, QStringLiteral("Ward A"));
    EXPECT_EQ(itemsOf(f->FPatient0), QStringList{"1002"});
    EXPECT_EQ(itemsOf(f->FPatient1), QStringList{"Ravi Kumar"});
    chooseWard(f, QStringLiteral("Ward B"));
    EXPECT_EQ(itemsOf(f->FPatient1), QStringList{"Anita Das"});
    // Anita is shown before the ward changes so that there is a selection to lose and a filled
    // name box to keep. Reloading the lists does the first and must not do the second.
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    chooseWard(f, QStringLiteral("All Wards"));
    EXPECT_EQ(itemsOf(f->FPatient1), (QStringList{"Anita Das", "Ravi Kumar"}));
    EXPECT_TRUE(f->FPatient0->selectedItems().isEmpty());
    // The details are left as the patient view wrote them.
    EXPECT_EQ(f->IName->text(), QStringLiteral("Anita Das"));
}

TEST_F(IPPStatBoard, WardNamedWithAQuoteListsItsPatientsAndItsBeds)
{
    // The apostrophe stands in the ward's name and in the patient's, so a query that pasted either
    // into its text would break on it. The ward is used twice, for the patient list and for the
    // bed map, and both have to find it.
    const QString ward = QStringLiteral("St. Mary's");
    transfertest::ward(QStringLiteral("GENERAL"), ward);
    transfertest::bed(QStringLiteral("GENERAL"), ward, QStringLiteral("M1"));
    transfertest::bed(QStringLiteral("GENERAL"), ward, QStringLiteral("M2"));
    transfertest::patient(1007, QStringLiteral("O'Brien"));
    transfertest::admit(1007, 3, 3, ward, QStringLiteral("M1"));
    IPPStat* f = open();
    chooseWard(f, ward);
    EXPECT_EQ(itemsOf(f->FPatient0), QStringList{"1007"});
    EXPECT_EQ(itemsOf(f->FPatient1), QStringList{"O'Brien"});
    QTest::mouseClick(f->BBed, Qt::LeftButton);
    // The script keeps the messages the program put up. A failed read would show one, so an empty
    // list says that both reads went through; the last message is printed if there was one.
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // M1 is greyed because 1007 was admitted to it; M2 has no patient.
    EXPECT_EQ(bedMap(f), QStringLiteral("M1- M2"));
}

TEST_F(IPPStatBoard, NameClickShowsTheEpisodeAddressAndStaysAndSelectsTheNumber)
{
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1002"));
    // The rows agree because the two lists are filled in the same order, so the click on a name
    // can select the number at the same row.
    EXPECT_EQ(f->FPatient0->currentRow(), f->FPatient1->currentRow());
    // The date and time of admission share one box, while the grid below has a cell for each. The
    // first field is the episode number and not the patient's.
    EXPECT_EQ(episodeBoxes(f),
              QStringLiteral("1|GENERAL|Ravi Kumar|34|Fever|Medicine|Dr. Rao|01/03/2025 10:00|Ward A|1"));
    EXPECT_EQ(addressBoxes(f), QStringLiteral("12 Hill Road|Near Temple|Madurai|625001|0452 2345678"));
    EXPECT_TRUE(f->IMotherICode->isHidden());
    EXPECT_TRUE(f->LMotherICode->isHidden());
    // The grid shows the stored discharge date and time even though this stay is still open, and a
    // blank row follows the last stay.
    EXPECT_EQ(gridText(f->Fgrid),
              QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/1|Ward A|01/03/2025|10:00|01/03/2025|10:05:00/"
                             "|||||"));
    EXPECT_TRUE(f->Fgrid->isHidden());  // the view does not show the grid

    // The arrow keys in the names show the next patient too.
    QTest::keyClick(f->FPatient1, Qt::Key_Up);
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1005"));
    EXPECT_EQ(f->IName->text(), QStringLiteral("Anita Das"));
    EXPECT_EQ(f->IWard->text(), QStringLiteral("Ward B"));
    EXPECT_EQ(f->IBedno->text(), QStringLiteral("4"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("2"));
}

TEST_F(IPPStatBoard, NameClickedAgainShowsItAfterANumberShowedSomeoneElse)
{
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
    typeNumber(f, QStringLiteral("1005"));
    ASSERT_EQ(f->IName->text(), QStringLiteral("Anita Das"));
    ASSERT_EQ(f->FPatient1->currentItem()->text(), QStringLiteral("Ravi Kumar"));
    // A typed number does not touch the lists, so Ravi is still the current name although Anita is
    // on the screen. This click changes no current row; the view has to come from the click itself
    // and not from a change of the current item.
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));  // the current name
    EXPECT_EQ(f->IName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("1"));
    EXPECT_EQ(addressBoxes(f), QStringLiteral("12 Hill Road|Near Temple|Madurai|625001|0452 2345678"));
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1002"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

// A list that takes the focus by Tab, Shift+Tab or from the program, right
// after it was filled, makes no name current: nobody is selected, nobody is
// shown, and the action buttons still ask for a patient.
TEST_F(IPPStatBoard, FocusOnAListByKeysOrByTheProgramChoosesNobody)
{
    IPPStat* f = open();
    // The boxes alone would not prove that nobody is chosen, so each step also presses Doctor
    // Visit and expects the request for a patient. The messages are cleared first, otherwise those
    // of earlier steps would be counted too.
    const auto expectNobody = [&](const char* step) {
        EXPECT_TRUE(f->FPatient0->selectedItems().isEmpty()) << step;
        EXPECT_TRUE(f->FPatient1->selectedItems().isEmpty()) << step;
        // A Qt item view with no current item makes its first item current when it gets the focus
        // other than by the mouse. Row -1 in both lists shows that the board does not let this
        // happen; otherwise merely tabbing through would show the first patient.
        EXPECT_EQ(f->FPatient0->currentRow(), -1) << step;
        EXPECT_EQ(f->FPatient1->currentRow(), -1) << step;
        EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||")) << step;
        EXPECT_EQ(addressBoxes(f), QStringLiteral("||||")) << step;
        ui::script::clearShown();
        QTest::mouseClick(f->BDoctorVisit, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{"Select the patient"}) << step;
        EXPECT_EQ(ui::forms().find(QStringLiteral("DocVisit")), nullptr) << step;
    };
    const auto focusEach = [&](const char* when) {
        const std::string at(when);
        f->FWard->setFocus();
        QTest::keyClick(f->FWard, Qt::Key_Tab);
        ASSERT_TRUE(f->FPatient0->hasFocus()) << at;
        expectNobody((at + ", Tab into the numbers").c_str());
        // The button pressed in the check before may have taken the focus, so each step puts it
        // back at its starting point before sending the Tab.
        f->FPatient0->setFocus();
        QTest::keyClick(f->FPatient0, Qt::Key_Tab);
        ASSERT_TRUE(f->FPatient1->hasFocus()) << at;
        expectNobody((at + ", Tab into the names").c_str());
        f->BBed->setFocus();
        QTest::keyClick(f->BBed, Qt::Key_Backtab);
        ASSERT_TRUE(f->FPatient1->hasFocus()) << at;
        expectNobody((at + ", Shift+Tab into the names").c_str());
        for (QListWidget* l : {f->FPatient0, f->FPatient1}) {
            // The focus is moved elsewhere first, because setting it on a widget that already has
            // it sends no focus event and would test nothing.
            f->BRefresh->setFocus();
            l->setFocus();
            expectNobody((at + ", focus set on " + l->objectName().toStdString()).c_str());
        }
    };
    // The same walk is made after each of the three ways the lists get filled: the load, a ward
    // choice and Refresh.
    focusEach("at the load");
    chooseWard(f, QStringLiteral("Ward B"));
    focusEach("after a ward choice");
    QTest::mouseClick(f->BRefresh, Qt::LeftButton);
    focusEach("after Refresh");

    // The arrow keys are the user's own move: Down shows the first name.
    f->FPatient1->setFocus();
    // With no current row, Down goes to row 0, which is Anita in "Ward B" as in the full list.
    QTest::keyClick(f->FPatient1, Qt::Key_Down);
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1005"));
    EXPECT_EQ(f->IName->text(), QStringLiteral("Anita Das"));
}

TEST_F(IPPStatBoard, PendingRefreshOnFocusChoosesNobody)
{
    // The pending refresh runs in the middle of a focus change, so both ways of giving focus are
    // tried: the first pass sets it from the program, the second uses Tab. In each the refill must
    // not leave a current name behind.
    for (const bool byTab : {false, true}) {
        IPPStat* f = open();
        clickRow(f->FPatient0, QStringLiteral("1005"));
        // Opening the discharge screen is what raises RefreshPending. The lists are not reloaded
        // at that moment but when one of them next gets the focus.
        QTest::mouseClick(f->BDischarge, Qt::LeftButton);
        ASSERT_TRUE(f->RefreshPending) << byTab;
        // The discharge screen was opened in front, so the board has to be made active again
        // before its lists can receive the focus.
        QApplication::setActiveWindow(f);
        if (byTab) {
            f->FWard->setFocus();
            QTest::keyClick(f->FWard, Qt::Key_Tab);  // the refresh runs as the numbers take the focus
            ASSERT_TRUE(f->FPatient0->hasFocus());
            QTest::keyClick(f->FPatient0, Qt::Key_Tab);
            ASSERT_TRUE(f->FPatient1->hasFocus());
        } else {
            f->BRefresh->setFocus();
            f->FPatient1->setFocus();
        }
        EXPECT_FALSE(f->RefreshPending) << byTab;
        EXPECT_TRUE(f->FPatient0->selectedItems().isEmpty()) << byTab;
        EXPECT_TRUE(f->FPatient1->selectedItems().isEmpty()) << byTab;
        EXPECT_EQ(f->FPatient1->currentRow(), -1) << byTab;
        EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||")) << byTab;
        ui::script::clearShown();
        // 1005 was selected before the refresh. The request for a patient shows that the selection
        // went with the old list and that the button does not act on a remembered number.
        QTest::mouseClick(f->BIPTransfer, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{"Select the patient"}) << byTab;
        EXPECT_EQ(ui::forms().find(QStringLiteral("IPTransfer")), nullptr) << byTab;
        // Both screens are closed and the events run, so that the second pass opens a board with
        // no refresh pending and no discharge screen beside it.
        f->close();
        if (auto* d = ui::forms().find(QStringLiteral("IPDischarge")))
            d->close();
        QApplication::processEvents();
    }
}

// A read of the patient view that fails shows its message and leaves
// nothing of the patient shown before, whichever table it reads.
TEST_F(IPPStatBoard, PatientViewThatFailsLeavesNothingOfThePatientBefore)
{
    // The baby is used as the patient before because she has a mother: the mother's box and label,
    // the address, the episode and the stays are then all filled, and each has something to lose.
    transfertest::patient(1009, QStringLiteral("Baby of Anita"));
    transfertest::admit(1009, 3, 3, QStringLiteral("Ward B"), QStringLiteral("4"), 1005);
    IPPStat* f = open();
    for (const char* table : {"RegD", "IPPatientD", "RegM"}) {
        clickRow(f->FPatient1, QStringLiteral("Baby of Anita"));
        ASSERT_EQ(f->IName->text(), QStringLiteral("Baby of Anita")) << table;
        ASSERT_FALSE(f->IMotherICode->isHidden()) << table;
        ASSERT_NE(gridText(f->Fgrid), QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/|||||")) << table;
        // The renamed table makes the next read of it fail while the others still work.
        // QString::arg replaces both %1 marks at once, so "RegD" gives "alter table RegD rename to
        // GoneRegD".
        exec(QStringLiteral("alter table %1 rename to Gone%1").arg(QLatin1String(table)));
        ui::script::clearShown();
        clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
        // One failed view gives exactly one message, whichever of the three reads it was, so the
        // view stops at the first failure or reports it once.
        EXPECT_EQ(ui::script::shown().size(), 1) << table;
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
        EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||")) << table;
        EXPECT_EQ(addressBoxes(f), QStringLiteral("||||")) << table;
        EXPECT_TRUE(f->IMotherICode->text().isEmpty()) << table;
        EXPECT_TRUE(f->IMotherICode->isHidden()) << table;
        EXPECT_TRUE(f->LMotherICode->isHidden()) << table;
        QString emptyGrid = QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time");
        // The grid does not shrink when it is emptied, so the blank rows are counted from its
        // present size and not written out.
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            emptyGrid += QStringLiteral("/|||||");
        EXPECT_EQ(gridText(f->Fgrid), emptyGrid) << table;
        // The name goes back at once, since the next pass needs all three tables to show the baby.
        exec(QStringLiteral("alter table Gone%1 rename to %1").arg(QLatin1String(table)));
        // Clicked again once the table is back, the name shows.
        clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
        EXPECT_EQ(f->IName->text(), QStringLiteral("Ravi Kumar")) << table;
    }
}

// With more names than the lists show, a name clicked further down selects
// the number beside it, and the numbers scroll so that their top item is the
// names' top item again: the number shown beside a name is always its own.
TEST_F(IPPStatBoard, NameClickedFarDownScrollsTheNumbersAlongside)
{
    for (int i = 0; i < 40; ++i) {
        const int number = 2000 + i;
        // The number is padded to two digits so that order by name equals order by number: "Zed
        // 02" sorts before "Zed 10", which "Zed 2" would not.
        transfertest::patient(number, QStringLiteral("Zed %1").arg(i, 2, 10, QLatin1Char('0')));
        // Episode and stay numbers start at 100, clear of 1 and 2, which the fixture's patients
        // use.
        transfertest::admit(number, 100 + i, 100 + i, QStringLiteral("Ward A"), QStringLiteral("1"));
    }
    IPPStat* f = open();
    // Forty new patients and the fixture's two. Anita takes row 0 and Ravi row 1, so "Zed 00" is
    // in row 2 and row 10 holds "Zed 08", number 2008.
    ASSERT_EQ(f->FPatient1->count(), 42);
    QApplication::processEvents();
    // The user scrolls the names halfway down and clicks the top one shown.
    f->FPatient1->verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    ASSERT_EQ(f->FPatient1->indexAt(QPoint(2, 2)).row(), 10);
    QTest::mouseClick(f->FPatient1->viewport(), Qt::LeftButton, {},
                      f->FPatient1->visualItemRect(f->FPatient1->item(10)).center());
    EXPECT_EQ(f->IName->text(), QStringLiteral("Zed 08"));
    EXPECT_EQ(selectedNumber(f), QStringLiteral("2008"));
    // Selecting the number would by itself bring it only somewhere into view. The equal scroll
    // value shows that the two lists are lined up again row by row.
    EXPECT_EQ(f->FPatient0->verticalScrollBar()->value(), 10);
    EXPECT_EQ(f->FPatient0->indexAt(QPoint(2, 2)).row(), 10);

    // Scrolled back up, a click on the top name scrolls the numbers up too.
    f->FPatient1->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    QTest::mouseClick(f->FPatient1->viewport(), Qt::LeftButton, {},
                      f->FPatient1->visualItemRect(f->FPatient1->item(0)).center());
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1005"));
    EXPECT_EQ(f->FPatient0->verticalScrollBar()->value(), 0);
}

TEST_F(IPPStatBoard, ClickInTheNumbersOnlySelects)
{
    IPPStat* f = open();
    // The lists are not symmetrical. A name click shows the patient and selects the number; a
    // number click selects and leaves the names and the boxes alone. That selection is still
    // enough for the action buttons, as the Transfer and Doctor Visit tests show.
    clickRow(f->FPatient0, QStringLiteral("1002"));
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1002"));
    EXPECT_TRUE(f->FPatient1->selectedItems().isEmpty());
    EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||"));
}

TEST_F(IPPStatBoard, MotherOfABabyShowsWithItsLabel)
{
    transfertest::patient(1009, QStringLiteral("Baby of Anita"));
    transfertest::admit(1009, 3, 3, QStringLiteral("Ward B"), QStringLiteral("4"), 1005);
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Baby of Anita"));
    EXPECT_FALSE(f->IMotherICode->isHidden());
    EXPECT_FALSE(f->LMotherICode->isHidden());
    EXPECT_EQ(f->IMotherICode->text(), QStringLiteral("1005"));
    EXPECT_EQ(f->LMotherICode->text(), QStringLiteral("Mother's ID"));
    // Anita has no mother recorded, so moving to her must hide the box and the label that the
    // baby's view had shown.
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    EXPECT_TRUE(f->IMotherICode->isHidden());
    EXPECT_TRUE(f->LMotherICode->isHidden());
}

TEST_F(IPPStatBoard, NumberTypedShowsThatPatientAndEmptiesWhatItFindsNoRowFor)
{
    transfertest::patient(1010, QStringLiteral("Out Patient"));  // registered, never admitted
    exec(QStringLiteral("update RegM set Add1 = '5 Lake View' where Icode = 1010"));
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    typeNumber(f, QStringLiteral("1002"));
    EXPECT_EQ(f->SRFICode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->IName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("1"));
    // Number and selection now point to different people: 1002 is on the screen and 1005 is still
    // selected. The action buttons follow the selection.
    EXPECT_EQ(selectedNumber(f), QStringLiteral("1005"));  // the lists keep their selection

    // No open episode: the episode, its stays and the mother go; the address stays his own.
    transfertest::patient(1011, QStringLiteral("Baby"));
    // The baby is admitted after the board was opened and so is in neither list. The typed number
    // finds him all the same, as it reads the database and does not search the lists.
    transfertest::admit(1011, 4, 4, QStringLiteral("Ward B"), QStringLiteral("5"), 1005);
    typeNumber(f, QStringLiteral("1011"));
    EXPECT_FALSE(f->IMotherICode->isHidden());
    typeNumber(f, QStringLiteral("1010"));
    EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||"));
    EXPECT_TRUE(f->IMotherICode->text().isEmpty());
    EXPECT_TRUE(f->IMotherICode->isHidden());
    EXPECT_TRUE(f->LMotherICode->isHidden());
    // Only the first address line was changed for him, and the phone is empty, hence the bar at
    // the end.
    EXPECT_EQ(addressBoxes(f), QStringLiteral("5 Lake View|Near Temple|Madurai|625001|"));
    // The grid opened with a heading and one blank row. Showing a patient with one stay made it
    // three rows, heading, stay and blank, and it keeps that size when it is emptied.
    const QString emptyGrid = QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/|||||/|||||");  // grown by one
    EXPECT_EQ(gridText(f->Fgrid), emptyGrid);

    // Not a number, or nobody's: nothing of anyone is left on the screen.
    for (const char* typed : {"abc", "99999", "0", "1002.5"}) {
        typeNumber(f, QStringLiteral("1002"));
        typeNumber(f, QString::fromLatin1(typed));
        EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||")) << typed;
        EXPECT_EQ(addressBoxes(f), QStringLiteral("||||")) << typed;
        EXPECT_EQ(gridText(f->Fgrid), emptyGrid) << typed;
    }
    // None of these entries counts as an error for the user: the boxes are emptied and no message
    // comes up.
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, StayGridGrowsAndIsOnlyEmptiedAfterwards)
{
    // 1002 moved twice: "Ward A" 1 then "Ward A" 2 then "Ward B" 5.
    exec(QStringLiteral("update IPPatientD set Status = 'TRANSFER' where ICode = 1"));
    ippstattest::stay(3, 1002, 1, QStringLiteral("Ward A"), QStringLiteral("2"), QDate(2025, 3, 5), QStringLiteral("09:30"),
                      QStringLiteral("TRANSFER"));
    ippstattest::stay(4, 1002, 1, QStringLiteral("Ward B"), QStringLiteral("5"), QDate(2025, 3, 8), QStringLiteral("16:45"),
                      QStringLiteral("ADMITTED"));
    // The copy has 'F' in its first column and the bed 'X', and it belongs to the same episode. If
    // retired rows were read, a fourth stay with bed X would appear in the grid.
    exec(QStringLiteral("insert into IPPatientD select 'F', Code, 9, RFIcode, RDICode, Name, Company, Ward, 'X', DOA, "
                        "TOA, DOD, TOD, NoofDays, Status, Charges, NCharges, Others, NNoofdays, MotherICode "
                        "from IPPatientD where ICode = 1"));  // a retired row
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
    // Five rows are the heading, three stays and the blank row at the end.
    EXPECT_EQ(f->Fgrid->rows(), 5);
    EXPECT_EQ(gridText(f->Fgrid), QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/"
                                                 "1|Ward A|01/03/2025|10:00|01/03/2025|10:05:00/"
                                                 "2|Ward A|05/03/2025|09:30|07/03/2025|11:00:00/"
                                                 "5|Ward B|08/03/2025|16:45|10/03/2025|11:00:00/"
                                                 "|||||"));
    // The boxes show the stay that is still open and not the first one of the episode.
    EXPECT_EQ(f->IWard->text(), QStringLiteral("Ward B"));
    EXPECT_EQ(f->IBedno->text(), QStringLiteral("5"));
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    // Anita has one stay, so three of the five rows are blank. The rows left from Ravi must be
    // emptied, otherwise his transfers would read as hers.
    EXPECT_EQ(f->Fgrid->rows(), 5);
    EXPECT_EQ(gridText(f->Fgrid), QStringLiteral("Bedno|Ward|Admission|Time|Discharge|Time/"
                                                 "4|Ward B|01/03/2025|10:00|01/03/2025|10:05:00/"
                                                 "|||||/|||||/|||||"));
}

TEST_F(IPPStatBoard, WardOnOffAndEscShowAndHideTheGrid)
{
    IPPStat* f = open();
    QTest::mouseClick(f->BWardDet, Qt::LeftButton);
    EXPECT_FALSE(f->Fgrid->isHidden());
    // The grid takes the focus when it is shown, so Esc reaches it without a click.
    EXPECT_TRUE(f->Fgrid->hasFocus());
    QTest::mouseClick(f->BWardDet, Qt::LeftButton);
    EXPECT_TRUE(f->Fgrid->isHidden());
    QTest::mouseClick(f->BWardDet, Qt::LeftButton);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    EXPECT_TRUE(f->Fgrid->isHidden());
    // A patient view leaves it as it was.
    QTest::mouseClick(f->BWardDet, Qt::LeftButton);
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
    EXPECT_FALSE(f->Fgrid->isHidden());
}

TEST_F(IPPStatBoard, BedMapOfAWardGreysTheOccupiedBeds)
{
    IPPStat* f = open();
    chooseWard(f, QStringLiteral("Ward A"));
    QTest::mouseClick(f->BBed, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_FALSE(f->BedFrame->isHidden());
    EXPECT_EQ(f->BedFrame->title(), QStringLiteral("Beds"));
    // Bed 1 is greyed because 1002 was admitted to it; the map draws its captions from the ward's
    // beds and its grey from their occupancy.
    EXPECT_EQ(bedMap(f), QStringLiteral("1- 2 3"));
    // The height is 950 twips plus 75 for each bed number: three beds give 950 + 225 = 1175. The
    // Close button hangs on the same figure, 350 above the lower edge, so its top is at 825.
    EXPECT_EQ(f->bedFrameTwips(), 1175);
    EXPECT_EQ(f->BedFrame->pos(), QPoint(ui::px(2500), ui::px(1000)));
    EXPECT_EQ(f->BedFrame->height(), ui::px(1175));
    EXPECT_EQ(f->BA[0]->geometry(), ui::twipsRect(360, 360, 800, 375));
    // The buttons are 800 wide and start 840 apart, so the third one begins at 360 + 1680 = 2040.
    EXPECT_EQ(f->BA[2]->geometry(), ui::twipsRect(360 + 2 * 840, 360, 800, 375));
    EXPECT_EQ(f->BedClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(f->BedClose->geometry(), ui::twipsRect(4440, 1175 - 350, 1000, 375));
    // With the focus on Close the map can be dismissed from the keyboard straight away.
    EXPECT_TRUE(f->BedClose->hasFocus());
    QTest::mouseClick(f->BedClose, Qt::LeftButton);
    EXPECT_TRUE(f->BedFrame->isHidden());
}

TEST_F(IPPStatBoard, BedMapLayout)
{
    // Expected heights follow 950 + 75 for each bed number: 7 beds give 1475 and 60 give 5450.
    // With 75 beds the height still counts them all, 6575, though no more than 60 buttons are
    // shown. A bed in two categories counts once, so three beds stay at 1175. Captions sort as
    // text, which puts "10" straight after "1".
    const struct {
        const char* name;
        int beds;
        const char* extra;  // "B": one bed of the ward 'B'; "2": every bed also in a second category
        int height;
        const char* first;  // the first captions shown
        int shown;
    } cases[] = {
        {"no beds", 0, "", 950, "", 0},
        {"seven beds", 7, "", 1475, "1 2 3 4 5 6", 7},
        {"sixty beds", 60, "", 5450, "1 10 11 12 13 14", 60},
        {"more than sixty", 75, "", 6575, "1 10 11 12 13 14", 60},
        {"blocked bed", 2, "B", 1100, "1 2-", 2},
        {"two categories, same occupancy", 3, "2", 1175, "1 2 3", 3},
    };
    IPPStat* f = open();
    for (const auto& c : cases) {
        const QString ward = QString::fromLatin1(c.name);
        // The ward row by itself puts the name into the ward list; the buttons come from the bed
        // rows. That is how the first case can be chosen and still have an empty map.
        transfertest::ward(QStringLiteral("GENERAL"), ward);
        for (int b = 1; b <= c.beds; ++b) {
            const QString no = QString::number(b);
            const QString occupied = (QLatin1String(c.extra) == QLatin1String("B") && b == 2) ? QStringLiteral("B")
                                                                                             : QStringLiteral("F");
            transfertest::bed(QStringLiteral("GENERAL"), ward, no, 0, 0, 0, occupied);
            if (QLatin1String(c.extra) == QLatin1String("2"))
                transfertest::bed(QStringLiteral("PRIVATE"), ward, no);
        }
        // The ward was added after the board had opened, so the list must be read again before the
        // name can be found in it.
        QTest::mouseClick(f->BRefresh, Qt::LeftButton);
        chooseWard(f, ward);
        QTest::mouseClick(f->BBed, Qt::LeftButton);
        EXPECT_EQ(f->bedFrameTwips(), c.height) << c.name;
        EXPECT_EQ(f->BedClose->geometry().top(), ui::px(c.height - 350)) << c.name;
        // Empty parts are dropped because splitting an empty text would otherwise give one piece,
        // and the ward without beds would count as having one button.
        QStringList shown = bedMap(f).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(shown.size(), c.shown) << c.name;
        EXPECT_EQ(QStringList(shown.mid(0, 6)).join(QLatin1Char(' ')), QString::fromLatin1(c.first)) << c.name;
        QTest::mouseClick(f->BedClose, Qt::LeftButton);
    }
}

TEST_F(IPPStatBoard, BedFreeInOneCategoryAndTakenInAnotherShowsTwice)
{
    // The fixture's bed 1 of "Ward A" is taken by 1002, and the new one in the other category is
    // free. Beds are merged only when number and occupancy both agree, so this pair stays apart,
    // the free one first.
    transfertest::bed(QStringLiteral("PRIVATE"), QStringLiteral("Ward A"), QStringLiteral("1"));
    IPPStat* f = open();
    chooseWard(f, QStringLiteral("Ward A"));
    QTest::mouseClick(f->BBed, Qt::LeftButton);
    EXPECT_EQ(bedMap(f), QStringLiteral("1 1- 2 3"));
}

TEST_F(IPPStatBoard, BedsOnAllWardsIsRefused)
{
    IPPStat* f = open();
    // "All Wards" is the choice the board opens with, so the button is pressed without choosing a
    // ward.
    QTest::mouseClick(f->BBed, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList{"The beds cannot be checked for all the wards at a time"});
    EXPECT_TRUE(f->BedFrame->isHidden());
}

// The five buttons: the right each checks, the screen's caption and the form it opens.
struct Action {
    // Object name of the button, by which the tests find it on the board.
    const char* button;
    // Must equal one of the strings in AllRights, from which the rights test removes it.
    const char* right;
    // Appears word for word in the refusal, as in "You have no right to open the Patient
    // Transfer."
    const char* caption;
    // The name the screen was registered under in SetUp, used to check whether it was opened.
    const char* form;
};
const Action Actions[] = {
    {"BIPTransfer", "IP Transfer", "Patient Transfer", "IPTransfer"},
    {"BIPService", "Service and Lab", "Services and Laboratory", "SerNlab"},
    {"BDoctorVisit", "IP Doctor Visit", "Doctor Visit", "DocVisit"},
    {"BPharmacy", "Pharmacy Billing", "Pharmacy Billing", "PharmacyBilling"},
    {"BDischarge", "IP Discharge", "In Patient Discharge", "IPDischarge"},
};

TEST_F(IPPStatBoard, ActionWithNoPatientSelectedOpensNothing)
{
    // With nobody admitted both lists are empty, so no button can find a row to fall back on.
    tst::exec(QStringLiteral("update IPPatientD set Status = 'DISCHARGE'"));  // nobody admitted
    IPPStat* f = open();
    EXPECT_EQ(f->FPatient0->count(), 0);
    for (const Action& a : Actions) {
        ui::script::clearShown();
        QTest::mouseClick(f->find<QPushButton>(QString::fromLatin1(a.button)), Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{"Select the patient"}) << a.button;
        EXPECT_EQ(ui::forms().find(QString::fromLatin1(a.form)), nullptr) << a.button;
    }
    // Discharge is among the buttons tried. A press that opens nothing must not leave a refresh
    // waiting.
    EXPECT_FALSE(f->RefreshPending);
}

TEST_F(IPPStatBoard, ActionWithoutTheScreensRightOpensNothing)
{
    for (const Action& a : Actions) {
        // The list is copied afresh in each pass, so exactly one right is missing at a time and
        // the other four buttons' rights are in place.
        QStringList rights = ippstattest::AllRights;
        rights.removeAll(QString::fromLatin1(a.right));
        tst::logIn(QStringLiteral("clerk2"), rights);
        IPPStat* f = open();
        // A patient is selected so that the refusal can come only from the missing right and not
        // from the request for a patient.
        clickRow(f->FPatient1, QStringLiteral("Anita Das"));
        ui::script::clearShown();
        QTest::mouseClick(f->find<QPushButton>(QString::fromLatin1(a.button)), Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QStringLiteral("You have no right to open the %1.").arg(QLatin1String(a.caption))})
            << a.button;
        EXPECT_EQ(ui::forms().find(QString::fromLatin1(a.form)), nullptr) << a.button;
        EXPECT_FALSE(f->RefreshPending) << a.button;
    }
}

TEST_F(IPPStatBoard, TransferOpensForTheSelectedPatient)
{
    IPPStat* f = open();
    clickRow(f->FPatient0, QStringLiteral("1005"));
    QTest::mouseClick(f->BIPTransfer, Qt::LeftButton);
    auto* t = dynamic_cast<inpatient::IPTransfer*>(ui::forms().find(QStringLiteral("IPTransfer")));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->FICode->text(), QStringLiteral("1005"));
    // The box could hold the number without the screen having read the patient, so the loaded
    // number and the name are checked as well.
    EXPECT_EQ(t->loadedPatient(), 1005);
    EXPECT_EQ(t->FName->text(), QStringLiteral("Anita Das"));
    EXPECT_EQ(t->FromWard->text(), QStringLiteral("Ward B"));
    // Only a discharge takes a patient off the lists through these buttons' bookkeeping; opening a
    // transfer leaves no refresh waiting.
    EXPECT_FALSE(f->RefreshPending);
    // Already open with another patient: the board's patient replaces him.
    f->FPatient0->clearSelection();
    clickRow(f->FPatient0, QStringLiteral("1002"));
    QTest::mouseClick(f->BIPTransfer, Qt::LeftButton);
    // The check goes through the pointer taken before the second press: the open screen is loaded
    // anew and no second one takes its place.
    EXPECT_EQ(t->loadedPatient(), 1002);
    EXPECT_EQ(t->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, DischargeOpensForTheSelectedPatientAndTheListsReloadOnTheirNextFocus)
{
    IPPStat* f = open();
    chooseWard(f, QStringLiteral("Ward B"));
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    // The number is only written into the box, without Return, so nothing is looked up. It is
    // there to show that the refresh later keeps it.
    f->SRFICode->setText(QStringLiteral("1005"));
    QTest::mouseClick(f->BDischarge, Qt::LeftButton);
    auto* d = dynamic_cast<inpatient::IPDischarge*>(ui::forms().find(QStringLiteral("IPDischarge")));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->FICode->text(), QStringLiteral("1005"));
    EXPECT_EQ(d->loadedPatient(), 1005);
    EXPECT_EQ(d->FName->text(), QStringLiteral("Anita Das"));
    EXPECT_TRUE(f->RefreshPending);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();

    // She leaves; back on the board, touching a list brings it up to date.
    exec(QStringLiteral("update IPPatientD set Status = 'DISCHARGE' where RFIcode = 1005"));
    QApplication::setActiveWindow(f);
    // The focus has to leave the lists first, so that the next line is a real focus change and
    // sets off the pending refresh.
    f->BRefresh->setFocus();
    f->FPatient0->setFocus();
    EXPECT_FALSE(f->RefreshPending);
    // The ward was "Ward B" before. The refresh returns to all wards, which is why Ravi of "Ward
    // A" is listed below.
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("All Wards"));
    EXPECT_EQ(itemsOf(f->FPatient1), QStringList{"Ravi Kumar"});
    EXPECT_TRUE(f->IName->text().isEmpty());
    EXPECT_EQ(f->SRFICode->text(), QStringLiteral("1005"));

    // Once only: the next focus reloads nothing.
    transfertest::patient(1020, QStringLiteral("Zara Khan"));
    // A new admission makes a second reload visible: Zara is missing as long as the lists are left
    // alone and appears once Refresh is pressed.
    transfertest::admit(1020, 5, 5, QStringLiteral("Ward A"), QStringLiteral("3"));
    f->BRefresh->setFocus();
    f->FPatient1->setFocus();
    EXPECT_EQ(itemsOf(f->FPatient1), QStringList{"Ravi Kumar"});
    QTest::mouseClick(f->BRefresh, Qt::LeftButton);
    EXPECT_EQ(itemsOf(f->FPatient1), (QStringList{"Ravi Kumar", "Zara Khan"}));
}

// A screen opened from the board stands beside it, or cascaded from it
// where there is no room beside it: never centred over it, its own Exit
// beside the board's and the board's boxes showing round its edges (a screen
// shown maximised fills the free area). Opened from the menu, where no
// screen is active, the same screen opens centred.
TEST_F(IPPStatBoard, ScreensOpenedFromTheBoardStandBesideOrCascadedFromIt)
{
    IPPStat* f = open();
    const struct {
        // Pointers to members are used, so the compiler checks the button names and the loop
        // reaches each button through the open board.
        QPushButton* IPPStat::*button;
        const char* screen;
    } cases[] = {{&IPPStat::BIPTransfer, "IPTransfer"},
                 {&IPPStat::BIPService, "SerNlab"},
                 {&IPPStat::BDoctorVisit, "DocVisit"},
                 {&IPPStat::BPharmacy, "PharmacyBilling"},
                 {&IPPStat::BDischarge, "IPDischarge"}};
    const QRect area = ui::freeArea(f->screen());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The screen opened is placed relative to the active window, so the board must be active
        // again after the last one was closed.
        QApplication::setActiveWindow(f);
        clickRow(f->FPatient1, QStringLiteral("Anita Das"));
        QTest::mouseClick(f->*c.button, Qt::LeftButton);
        ui::Form* opened = ui::forms().find(QString::fromLatin1(c.screen));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->isVisible());
        const QRect board = f->frameGeometry();
        const QRect at = opened->frameGeometry();
        const bool beside = !at.intersects(board);
        const QPoint from = at.topLeft() - board.topLeft();
        // A cascaded screen has to be moved at least 450 twips both right and down from the
        // board's corner; one direction alone would not leave the board's edges showing.
        const bool cascaded = from.x() >= ui::px(450) && from.y() >= ui::px(450);
        // The services bill opens maximised: it fills the free area, over everything.
        const bool fills = at == area;
        EXPECT_TRUE(beside || cascaded || fills) << "board " << board.x() << "," << board.y() << " " << board.width() << "x"
                                        << board.height() << "; screen " << at.x() << "," << at.y() << " "
                                        << at.width() << "x" << at.height();
        EXPECT_TRUE(area.contains(at));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        // Each screen is closed and its events are run before the next, so every placement is
        // judged against the board alone.
        opened->close();
        QApplication::processEvents();
    }

    // From the menu: nothing of the board's is active.
    ui::forgetPlaces();
    QApplication::setActiveWindow(nullptr);
    ui::Form* d = ui::forms().show(QStringLiteral("IPDischarge"));
    ASSERT_TRUE(d);
    const QPoint off = d->frameGeometry().center() - area.center();
    // The centre of a rectangle is rounded to whole pixels, so a difference of up to two pixels in
    // all still counts as centred.
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
}

TEST_F(IPPStatBoard, PharmacyOpensInCreditModeForTheSelectedPatient)
{
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Anita Das"));
    QTest::mouseClick(f->BPharmacy, Qt::LeftButton);
    auto* p = dynamic_cast<billing::PharmacyBilling*>(ui::forms().find(QStringLiteral("PharmacyBilling")));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->FRFCode->text(), QStringLiteral("1005"));
    EXPECT_EQ(p->loadedPatient(), 1005);
    EXPECT_EQ(p->FName->text(), QStringLiteral("Anita Das"));
    // An in-patient's bill goes on credit, so the screen opens with that box ticked and with the
    // out-patient choice FOUT out of sight.
    EXPECT_TRUE(p->FCredit->isChecked());
    EXPECT_TRUE(p->FOUT->isHidden());
    EXPECT_TRUE(p->Label15->isHidden());
    EXPECT_TRUE(p->Line2->isHidden());
    EXPECT_FALSE(f->RefreshPending);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, ServiceOpensTheServicesBillInCreditModeForTheSelectedPatient)
{
    IPPStat* f = open();
    clickRow(f->FPatient1, QStringLiteral("Ravi Kumar"));
    QTest::mouseClick(f->BIPService, Qt::LeftButton);
    auto* s = dynamic_cast<billing::SerNlab*>(ui::forms().find(QStringLiteral("SerNlab")));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->FRFCode->text(), QStringLiteral("1002"));
    EXPECT_EQ(s->FName->text(), QStringLiteral("Ravi Kumar"));
    // The bill also carries the episode number, 1 for Ravi, and not just the patient's number.
    EXPECT_EQ(s->FRDICode->text(), QStringLiteral("1"));
    EXPECT_TRUE(s->FCredit->isChecked());
    // The list's type is written out because the widgets are of different classes, and a bare
    // braced list of different pointer types gives the compiler no common type.
    for (const QWidget* w : std::initializer_list<const QWidget*>{s->FOUT, s->Label1, s->BOPRegistation,
                                                                  s->BRegisterNew})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, DoctorVisitLoadsTheSelectedPatient)
{
    IPPStat* f = open();
    // A click in the numbers is enough for the button, although the board's own boxes stay empty
    // after it.
    clickRow(f->FPatient0, QStringLiteral("1005"));
    QTest::mouseClick(f->BDoctorVisit, Qt::LeftButton);
    auto* v = dynamic_cast<inpatient::DocVisit*>(ui::forms().find(QStringLiteral("DocVisit")));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->FRFICode->text(), QStringLiteral("1005"));
    EXPECT_EQ(v->loadedPatient(), 1005);
    EXPECT_EQ(v->FName->text(), QStringLiteral("Anita Das"));
    EXPECT_EQ(v->FWard->text(), QStringLiteral("Ward B"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, DoctorVisitAlreadyOpenWithItsGridFocusedLoadsThePatientAndAddsNoLine)
{
    // The visit screen needs a doctor to pick before a line can be entered, and the fixture adds
    // none.
    exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, DoctorType) values ('T', 'D', 1, 'Dr Rao', "
                        "'Consultant')"));
    IPPStat* f = open();
    clickRow(f->FPatient0, QStringLiteral("1002"));
    QTest::mouseClick(f->BDoctorVisit, Qt::LeftButton);
    auto* v = dynamic_cast<inpatient::DocVisit*>(ui::forms().find(QStringLiteral("DocVisit")));
    ASSERT_TRUE(v);
    ASSERT_EQ(v->loadedPatient(), 1002);
    // A line for 1002, which leaves the focus in the grid.
    QApplication::setActiveWindow(v);
    v->LDoctor->setFocus();
    v->LDoctor->setCurrentItem(v->LDoctor->findItems(QStringLiteral("Dr Rao"), Qt::MatchExactly).value(0));
    QTest::keyClick(v->LDoctor, Qt::Key_Return);
    // The line counter starts at 1 and stands at 2 once a line is in. This and the focus in the
    // grid are the state the second opening has to cope with.
    ASSERT_EQ(v->NextVisitLine, 2);
    ASSERT_TRUE(v->Fgrid->hasFocus());

    QApplication::setActiveWindow(f);
    f->FPatient0->clearSelection();
    clickRow(f->FPatient0, QStringLiteral("1005"));
    QTest::mouseClick(f->BDoctorVisit, Qt::LeftButton);
    // Any keystroke still in the queue would land in the grid, which had the focus, and could
    // enter a line there. Running the events now brings such a line out before the checks.
    QApplication::processEvents();  // no keystroke is on its way to whatever has the focus
    EXPECT_EQ(v->FRFICode->text(), QStringLiteral("1005"));
    EXPECT_EQ(v->loadedPatient(), 1005);
    EXPECT_EQ(v->FName->text(), QStringLiteral("Anita Das"));
    // The counter is back at 1 and the first line is empty, so the visit entered for 1002 is not
    // carried over to 1005.
    EXPECT_EQ(v->NextVisitLine, 1);
    EXPECT_TRUE(v->Fgrid->textMatrix(1, 1).isEmpty());
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(IPPStatBoard, RefreshEmptiesTheEpisodeAndKeepsTheAddressNumberAndGrid)
{
    IPPStat* f = open();
    // The number is typed so that the address, the stays and the number box are all filled and can
    // be seen to outlast the refresh.
    typeNumber(f, QStringLiteral("1002"));
    const QString grid = gridText(f->Fgrid);
    chooseWard(f, QStringLiteral("Ward B"));
    // Patient views in these tests leave these two boxes alone, so they are filled by hand;
    // otherwise their being empty afterwards would prove nothing.
    f->IAproxBill->setText(QStringLiteral("1200"));
    f->IDischarge->setText(QStringLiteral("x"));
    QTest::mouseClick(f->BRefresh, Qt::LeftButton);
    EXPECT_EQ(episodeBoxes(f), QStringLiteral("|||||||||"));
    EXPECT_TRUE(f->IAproxBill->text().isEmpty());
    EXPECT_TRUE(f->IDischarge->text().isEmpty());
    EXPECT_EQ(addressBoxes(f), QStringLiteral("12 Hill Road|Near Temple|Madurai|625001|0452 2345678"));
    EXPECT_EQ(f->SRFICode->text(), QStringLiteral("1002"));
    EXPECT_EQ(gridText(f->Fgrid), grid);
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("All Wards"));
    EXPECT_EQ(itemsOf(f->FPatient1), (QStringList{"Anita Das", "Ravi Kumar"}));
}

TEST_F(IPPStatBoard, ExitUnloadsTheBoard)
{
    IPPStat* f = open();
    chooseWard(f, QStringLiteral("Ward A"));
    QTest::mouseClick(f->BExit, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ui::forms().find(QStringLiteral("IPPStat")), nullptr);
    f = open();
    // "Ward A" was chosen before the exit. A board that had only been hidden would come back with
    // it, while a new one starts on all wards.
    EXPECT_EQ(f->FWard->currentText(), QStringLiteral("All Wards"));
}

// The board's reads, on both engines.
class IPPStatReads : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base set-up ends only that function, so this one has to return by itself
        // before it touches a database that is not there.
        if (IsSkipped())
            return;
        transfertest::standardSite();
        transfertest::patient(1005, QStringLiteral("Anita Das"));
        transfertest::admit(1005, 2, 2, QStringLiteral("Ward B"), QStringLiteral("4"));
    }
};

TEST_P(IPPStatReads, WardsPatientsStaysAndBeds)
{
    const QString quoted = QStringLiteral("St. Mary's");
    transfertest::ward(QStringLiteral("GENERAL"), quoted);
    // The same ward in a second category, which the list of names must give once.
    transfertest::ward(QStringLiteral("PRIVATE"), quoted);
    transfertest::bed(QStringLiteral("GENERAL"), quoted, QStringLiteral("10"));
    transfertest::bed(QStringLiteral("GENERAL"), quoted, QStringLiteral("2"), 0, 0, 0, QStringLiteral("B"));
    transfertest::bed(QStringLiteral("PRIVATE"), quoted, QStringLiteral("2"), 0, 0, 0, QStringLiteral("B"));
    // Marked 'T' while the bed 10 above starts out free. The two agree only after 1007 is admitted
    // to the first, and only then does the map merge them into one.
    transfertest::bed(QStringLiteral("PRIVATE"), quoted, QStringLiteral("10"), 0, 0, 0, QStringLiteral("T"));
    transfertest::patient(1007, QStringLiteral("O'Brien"));
    transfertest::admit(1007, 3, 3, quoted, QStringLiteral("10"));
    // This stay starts later than the open one but is closed as a transfer, so it tells apart a
    // read of the open stay from a read of the latest.
    ippstattest::stay(4, 1005, 2, QStringLiteral("Ward A"), QStringLiteral("2"), QDate(2025, 3, 4),
                      QStringLiteral("08:15"), QStringLiteral("TRANSFER"));

    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::inpatientWardNames(*r, db::Listed::AsReturned), (QStringList{"St. Mary's", "Ward A", "Ward B"}));
    QStringList listed;
    for (const inpatient::ListedPatient& p : inpatient::admittedPatients(*r))
        listed << p.number + QLatin1Char(' ') + p.name;
    // The order is by name, so O'Brien with the number 1007 stands between 1005 and 1002.
    EXPECT_EQ(listed, (QStringList{"1005 Anita Das", "1007 O'Brien", "1002 Ravi Kumar"}));
    listed.clear();
    for (const inpatient::ListedPatient& p : inpatient::admittedPatients(*r, quoted))
        listed << p.number + QLatin1Char(' ') + p.name;
    EXPECT_EQ(listed, QStringList{"1007 O'Brien"});

    QStringList stays;
    for (const inpatient::StayLine& s : inpatient::episodeStays(*r, 2))
        stays << QStringList{s.bedNo, s.ward, s.doa, s.toa, s.dod, s.tod, s.status}.join(QLatin1Char('|'));
    // The stays come in order of admission, closed and open alike, with dates as dd/mm/yyyy text
    // and the times as they were stored, 10:00 beside 10:05:00.
    EXPECT_EQ(stays, (QStringList{"4|Ward B|01/03/2025|10:00|01/03/2025|10:05:00|ADMITTED",
                                  "2|Ward A|04/03/2025|08:15|06/03/2025|11:00:00|TRANSFER"}));

    // The admission's time of day comes back with the open episode.
    const std::optional<inpatient::OpenEpisode> episode = inpatient::openEpisode(*r, 1005);
    ASSERT_TRUE(episode);
    // 1 March at 10:00 belongs to the stay that is ADMITTED; the transfer row of 4 March does not
    // replace it.
    EXPECT_EQ(episode->doa, QDate(2025, 3, 1));
    EXPECT_EQ(episode->toa, QTime(10, 0));

    QStringList beds;
    for (const inpatient::MapBed& b : inpatient::wardBedMap(*r, quoted))
        beds << b.bedNo + (b.taken ? QStringLiteral("-") : QString());
    // "10" before "2"; "10" occupied in both categories after the admission shows once.
    EXPECT_EQ(beds, (QStringList{"10-", "2-"}));
}

// A TEST_P body runs only when its suite is instantiated, and this line does that for
// IPPStatReads.
TEST_ON_BOTH_ENGINES(IPPStatReads);

}  // namespace ippstattest
