// What the bills take from their lists, picked as a clerk picks: a pick
// list reached with the keyboard (Tab, F6, Enter from the grid) has no
// current entry until one is picked, the first Down takes the first entry
// and Enter with nothing highlighted adds nothing; a ward picked from its
// drop-down loads the tariff lists. What is saved is checked on both engines.
#include "pharmacybilling_fixture.h"
#include "serbill_fixture.h"
#include "support/dropdown.h"
#include "support/printed.h"

#include "billing/pharmacybilling.h"
#include "common/ui/msgbox.h"

#include <QCheckBox>

using tst::rowsOf;

namespace {

class BillPicks : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        registerForms();
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Service Lab"),
                                                  QStringLiteral("Service and Lab"), QStringLiteral("Pharmacy Billing")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    template <class T>
    static T* open(const char* name)
    {
        auto* f = dynamic_cast<T*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }

    // The bills saved here are recorded, not shown in a report window.
    tst::PrintedDocuments printed;
};

TEST_P(BillPicks, ServicesBillLabListTakesNothingUntilPickedAndTheFirstDownTakesTheFirstTest)
{
    sbtest::workedExample();
    sbtest::tariff("LabM1", QStringLiteral("ESR"), QStringLiteral("Sedimentation Rate"), 60);
    auto* f = open<billing::SerNlab>("SerBill");
    sbtest::lookup(f, QStringLiteral("1002"));
    sbtest::chooseWard(f, QStringLiteral("General Ward"));
    ASSERT_EQ(tst::itemsOf(f->LLab), (QStringList{"CBC", "ESR"}));

    // F6 into the lab list and a bare Enter: no test was picked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), f->LLab);
    EXPECT_EQ(f->LLab->currentItem(), nullptr);
    QTest::keyClick(f->LLab, Qt::Key_Return);
    EXPECT_EQ(f->nextLineRow(), 1);
    EXPECT_TRUE(f->Fgrid->textMatrix(1, 1).isEmpty());

    // F6, Down, Enter: the first test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), f->LLab);
    QTest::keyClick(f->LLab, Qt::Key_Down);
    QTest::keyClick(f->LLab, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f->Fgrid);
    QTest::keyClicks(f->Fgrid, QStringLiteral("1"));
    EXPECT_EQ(f->nextLineRow(), 2);
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, particular, qty, amount from LabServD1")), QStringList{"1|CBC|1|150"});
}

TEST_P(BillPicks, PharmacyItemListTakesNothingUntilPickedAndTheFirstDownTakesTheFirstItem)
{
    phatest::workedExample();
    auto* f = open<billing::PharmacyBilling>("PharmacyBilling");
    f->FRFCode->setFocus();
    QTest::keyClicks(f->FRFCode, QStringLiteral("1002"));
    QTest::keyClick(f->FRFCode, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f->FName);
    ASSERT_EQ(tst::itemsOf(f->LItems), (QStringList{"ORS Sachet", "Paracetamol 500"}));

    // Tab on to the item list: nothing is current, a bare Enter adds nothing.
    for (QWidget* w : {static_cast<QWidget*>(f->FName), static_cast<QWidget*>(f->FAge),
                       static_cast<QWidget*>(f->FSex), static_cast<QWidget*>(f->FDoctor)}) {
        ASSERT_TRUE(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget())) << w->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), f->LItems);
    EXPECT_EQ(f->LItems->currentItem(), nullptr);
    QTest::keyClick(f->LItems, Qt::Key_Return);
    EXPECT_TRUE(f->Fgrid->textMatrix(1, 0).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->LItems);

    // Down takes the first item; Enter adds it.
    QTest::keyClick(f->LItems, Qt::Key_Down);
    QTest::keyClick(f->LItems, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f->Fgrid);
    QTest::keyClicks(f->Fgrid, QStringLiteral("2"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, itemname, qty from PharmacyD")), QStringList{"1|ORS Sachet|2"});
}

// A walk-in's ward picked from its drop-down, with the mouse or with
// Alt+Down, the arrow keys and Enter, loads the service lists as Enter
// does, on both forms; an arrow key in the closed list only moves.
TEST_P(BillPicks, AWalkInsWardPickedFromItsListLoadsTheServiceLists)
{
    sbtest::workedExample();
    sbtest::ward(QStringLiteral("General"), QStringLiteral("Annexe"), 4);
    struct Case {
        const char* form;
        bool mouse;
    };
    int saved = 0;
    for (const Case& k : {Case{"SerBill", true}, Case{"SerBill", false}, Case{"SerNlab", true}, Case{"SerNlab", false}}) {
        SCOPED_TRACE(std::string(k.form) + (k.mouse ? " mouse" : " keys"));
        auto* f = open<billing::SerNlab>(k.form);
        f->FOUT->click();
        ASSERT_EQ(QApplication::focusWidget(), f->FName);
        QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
        f->FWard->setFocus();
        QTest::keyClick(f->FWard, Qt::Key_Down);  // the closed list: a ward shown, nothing loaded
        ASSERT_EQ(f->FWard->currentText(), QStringLiteral("Annexe"));
        EXPECT_TRUE(f->LService->count() == 0 && f->LLab->count() == 0);
        const tst::DesktopFocusReturn back(f->FWard);
        if (k.mouse)
            tst::clickEntry(f->FWard, QStringLiteral("General Ward"));
        else
            tst::keyToEntry(f->FWard, QStringLiteral("General Ward"));
        EXPECT_EQ(tst::itemsOf(f->LService), QStringList{"Dressing"});
        EXPECT_EQ(tst::itemsOf(f->LLab), QStringList{"CBC"});
        ASSERT_EQ(QApplication::focusWidget(), f->LService);
        QTest::keyClick(f->LService, Qt::Key_Return);  // the first service, selected by the load
        QTest::keyClicks(f->Fgrid, QStringLiteral("2"));
        ASSERT_TRUE(f->save());
        ++saved;
        EXPECT_EQ(rowsOf(QStringLiteral("select m.Fout, m.RFCode, m.name, m.ward, d.particular, d.amount from LabServiceM m "
                                        "join LabServD1 d on d.Receiptno = m.Receiptno order by m.Receiptno desc")),
                  QStringList(saved, QStringLiteral("1|0|Walk In|General Ward|Dressing|35")));
        f->close();
    }
}

// A registered patient who is not admitted, looked up: the focus waits in
// the empty ward box. The first click on its arrow opens the list (the
// list taking the focus is no leaving of the box) and the first click on a
// ward takes it, with no message, on both forms.
TEST_P(BillPicks, TheFirstMouseClickPicksAWardFromTheEmptyWardBox)
{
    sbtest::workedExample();
    for (const char* form : {"SerNlab", "SerBill"}) {
        SCOPED_TRACE(form);
        ui::script::clearShown();
        auto* f = open<billing::SerNlab>(form);
        sbtest::lookup(f, QStringLiteral("1002"));
        ASSERT_EQ(QApplication::focusWidget(), f->FWard);
        ASSERT_TRUE(f->FWard->currentText().isEmpty());
        const tst::DesktopFocusReturn back(f->FWard);
        tst::clickEntry(f->FWard, QStringLiteral("General Ward"));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(f->FWard->currentText(), QStringLiteral("General Ward"));
        EXPECT_EQ(tst::itemsOf(f->LService), QStringList{"Dressing"});
        EXPECT_EQ(QApplication::focusWidget(), f->LService);
        f->close();
    }
}

TEST_ON_BOTH_ENGINES(BillPicks);

}  // namespace
