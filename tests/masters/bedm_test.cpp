// The bed master driven as an administrator would: the beds of a category
// and ward, their charges in parallel lists, and the save that replaces the
// pair's rows without ever presenting an occupied bed as free.
#include "beds_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "masters/bedm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using masterstest::addBed;
using masterstest::addWard;
using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;

// A mouse click on a row of a list.
void click(QListWidget* l, int row)
{
    // The click goes to the viewport, because an item view takes its mouse events there and
    // visualItemRect gives viewport coordinates. The row must exist: item(row) is null past the
    // end of the list.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
}


// The form is registered under the name BedM and then reached through the registry, with a
// logged-in user who holds the Bed Master right. open() shows the form, choose() picks a category
// and ward on it, and expectCurrent() checks that the lists and editors agree on one row.
class BedMaster : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the registration and the login
        // run inside its environment and the logout comes before that environment goes away.
        tst::SchemaTest::SetUp();
        ui::forms().add<masters::BedM>(QStringLiteral("BedM"));
        // The user name matters beyond the login: the first test expects nurse1 in the UserID
        // column of the rows it saves.
        tst::logIn(QStringLiteral("nurse1"), {QStringLiteral("Login"), QStringLiteral("Bed Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
    masters::BedM* open()
    {
        auto* f = dynamic_cast<masters::BedM*>(ui::forms().show(QStringLiteral("BedM")));
        // QApplication::focusWidget() reports the focus of the active window, so the focus checks
        // in the tests depend on this call.
        QApplication::setActiveWindow(f);
        return f;
    }
    // Category and ward are picked in that order because the ward box is filled for the chosen
    // category. A failed ASSERT leaves this helper alone; the calling test records the failure but
    // goes on.
    void choose(masters::BedM* f, const QString& category, const QString& ward)
    {
        const int c = f->FCompany->findText(category);
        ASSERT_GE(c, 0) << category.toStdString();
        f->FCompany->setCurrentIndex(-1);  // picking the same entry again picks it anew
        f->FCompany->setCurrentIndex(c);
        // The ward is looked up after the category is set, since its index belongs to the list
        // that choice has just filled.
        const int w = f->FWard->findText(ward);
        ASSERT_GE(w, 0) << ward.toStdString();
        f->FWard->setCurrentIndex(w);
    }
    // Four stored beds of Routine / General with their charges.
    void fourBeds()
    {
        // The ward's bed count matches the number of stored rows. Tests that need a mismatch
        // change NoofBeds afterwards.
        addWard(QStringLiteral("Routine"), QStringLiteral("General"), 4);
        // Charges grow with the row so that a list out of step shows at once: G3 gets 100 * 3 =
        // 300 and a nursing charge of 10 * 3 = 30.
        for (int i = 1; i <= 4; ++i)
            addBed({i, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G%1").arg(i), 100.0 * i,
                    10.0 * i});
    }
    // The bed, charge and nursing lists share one current row, and each editor shows its own
    // list's text for that row. The serial list is left out because it does not follow the others.
    // The row must exist, as its items are dereferenced.
    void expectCurrent(masters::BedM* f, int row)
    {
        EXPECT_EQ(f->bedno->currentRow(), row);
        EXPECT_EQ(f->Charges->currentRow(), row);
        EXPECT_EQ(f->nCharges->currentRow(), row);
        EXPECT_EQ(f->TbedNo->text(), f->bedno->item(row)->text());
        EXPECT_EQ(f->TCharges->text(), f->Charges->item(row)->text());
        EXPECT_EQ(f->TNCharges->text(), f->nCharges->item(row)->text());
    }
};

// A pair without stored beds takes its bed numbers from beds stored for a ward of the same name in
// another category. Staff / General has G1 and G2, so Routine / General with its 3 beds is offered
// G1, G2 and one empty row.
TEST_F(BedMaster, NewPairIsOfferedTheWardsBedNumbersAndSavedAfterTheHighestRowNumber)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 3);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2);
    addWard(QStringLiteral("Routine"), QStringLiteral("OPD"), 0);
    addBed({1, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G1"), 400, 40});
    addBed({2, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G2"), 400, 40});
    // Superseded rows count for the row number too.
    addBed({40, QStringLiteral("Staff"), QStringLiteral("Private"), QStringLiteral("P1"), 900, 90, QStringLiteral("F")});

    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Bed Master"));
    EXPECT_EQ(f->noofbeds->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FCompany->currentIndex(), -1);
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Routine")));
    QStringList wards;
    for (int i = 0; i < f->FWard->count(); ++i)
        wards << f->FWard->itemText(i);
    // Staff has a ward General too, so finding General once shows that the box is narrowed to the
    // chosen category.
    EXPECT_EQ(wards, (QStringList{"General", "OPD"}));
    EXPECT_EQ(f->FWard->currentIndex(), -1);
    f->FWard->setCurrentIndex(0);

    EXPECT_EQ(f->noofbeds->text(), QStringLiteral("3"));
    EXPECT_EQ(tst::itemsOf(f->sl), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", ""}));
    // The bed numbers are borrowed from the Staff beds but their charges are not: those cost 400
    // and 40, while the new rows start at 0.
    EXPECT_EQ(tst::itemsOf(f->Charges), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(tst::itemsOf(f->nCharges), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(f->bedno->currentRow(), -1);  // no row is selected

    f->FBedCharges->setText(QStringLiteral("250"));
    // Enter in the box above the list copies its text into each row as typed, so 35.50 further
    // down keeps its last zero in the list.
    QTest::keyClick(f->FBedCharges, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(f->Charges), (QStringList{"250", "250", "250"}));
    f->FNursingCharges->setText(QStringLiteral("35.50"));
    QTest::keyClick(f->FNursingCharges, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(f->nCharges), (QStringList{"35.50", "35.50", "35.50"}));
    // Filling a column changes the lists alone; the table has no row for Routine until the save.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Company = 'Routine'")).toInt(), 0);

    click(f->bedno, 2);
    EXPECT_EQ(QApplication::focusWidget(), f->TbedNo);
    expectCurrent(f, 2);
    // No Enter follows, yet G3 is expected in the saved row, so a bed number has to count without
    // being confirmed by a key.
    QTest::keyClicks(f->TbedNo, QStringLiteral("G3"));

    ASSERT_TRUE(f->save());
    // The highest ICode in the table is 40, on a row whose Active is F, so the three beds get 41,
    // 42 and 43. The charge typed as 35.50 reads back as the number 35.5. The length shows that a
    // free bed's Ailgnment holds one character and is not empty.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, bedNo, Company, Ward, RoomNo, length(Ailgnment), Dept, "
                                    "Occupied, Advance, Charges, NCharges, Others, UserID, DateUp from BedM "
                                    "where Company = 'Routine' order by ICode")),
              (QStringList{"T|INS|41|G1|Routine|General|ROOM|1|DEPT|F|0|250|35.5|0|nurse1|14/12/2026",
                           "T|INS|42|G2|Routine|General|ROOM|1|DEPT|F|0|250|35.5|0|nurse1|14/12/2026",
                           "T|INS|43|G3|Routine|General|ROOM|1|DEPT|F|0|250|35.5|0|nurse1|14/12/2026"}));
    // After the save the form is in its opening state.
    EXPECT_EQ(f->FCompany->currentIndex(), -1);
    // The wards hang on the category, so clearing the category empties this box too.
    EXPECT_EQ(f->FWard->count(), 0);
    EXPECT_EQ(f->bedno->count(), 0);
    EXPECT_EQ(f->sl->count(), 0);
    EXPECT_EQ(f->noofbeds->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->TbedNo->text().isEmpty());
}

TEST_F(BedMaster, EmptyChargesAreSavedAsZeroAndTypedOnesAsTyped)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 4);
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // Pairs of typed text and the value read back from the table. Spaces around a number are
    // dropped, so " 15 " is stored as 15, while the three decimals of 0.125 are kept.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"", "0"}, {"99.95", "99.95"}, {" 15 ", "15"}, {"0.125", "0.125"}};
    for (int i = 0; i < 4; ++i) {
        f->Charges->setCurrentRow(i);
        QTest::keyClicks(f->TCharges, QString::fromLatin1(cases[i].typed));
        // An empty string sends no key at all, so this case presses Delete to take away the 0 that
        // a new pair starts with.
        if (!*cases[i].typed)
            QTest::keyClick(f->TCharges, Qt::Key_Delete);
    }
    ASSERT_TRUE(f->save());
    // Sorting by ICode brings the rows back in list order, so saved[i] belongs to cases[i].
    const QStringList saved = rowsOf(QStringLiteral("select Charges from BedM where Active = 'T' order by ICode"));
    // The size is asserted first because the loop indexes into the result.
    ASSERT_EQ(saved.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(saved[i], QString::fromLatin1(cases[i].saved)) << cases[i].typed;
}

// A bed or nursing charge that is not a number as typed, typed into its
// editor or filled into its whole column, is refused at Save naming its
// column and row, and nothing is stored (admission would copy it into the
// stay): never stored as the number the text begins with. A charge below 0
// is refused too. The lists keep what was typed, to be put right.
TEST_F(BedMaster, AChargeThatIsNotANumberAsTypedIsRefusedNamingItsColumn)
{
    fourBeds();
    const QString stored = QStringLiteral("select * from BedM order by ICode");
    // Pointers to members let one loop drive both charge columns: f->*c.list is the list, and the
    // editor and fill box are reached alike. The caption is the wording the message uses; the
    // column is the name in the table.
    const struct {
        const char* caption;
        QListWidget* masters::BedM::*list;
        QLineEdit* masters::BedM::*editor;
        QLineEdit* masters::BedM::*fill;
        const char* column;
    } columns[] = {
        {"Bed Charges", &masters::BedM::Charges, &masters::BedM::TCharges, &masters::BedM::FBedCharges, "Charges"},
        {"Nursing Charge", &masters::BedM::nCharges, &masters::BedM::TNCharges, &masters::BedM::FNursingCharges, "NCharges"},
    };
    auto* f = open();
    for (const auto& c : columns) {
        SCOPED_TRACE(c.caption);
        const QString caption = QString::fromLatin1(c.caption);
        // Read anew for each column, because the pass over the bed charges ends with a save that
        // changes the stored rows.
        const QStringList before = rowsOf(stored);
        // Presses the real button, then compares the complete list of messages, so a second
        // message would fail as well. The stored rows are compared in all columns with the state
        // at the start of this pass.
        const auto refused = [&](const QString& message) {
            ui::script::clearShown();
            QTest::mouseClick(f->BSave, Qt::LeftButton);
            EXPECT_EQ(ui::script::shown(), QStringList{message});
            EXPECT_EQ(rowsOf(stored), before);
        };
        // A thousands comma, a currency prefix, a letter l in place of 1 and letters O in place of
        // zeros are not numbers. -100 is a number but below 0, so it gets the other message.
        for (const char* typed : {"1,500", "Rs200", "l500", "2OO", "-100"}) {
            const QString text = QString::fromLatin1(typed);
            // Picking the pair again reloads the lists from the table, so the text refused in the
            // previous round is gone.
            choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
            click(f->*c.list, 1);  // the editor takes the focus with the row's text selected
            ASSERT_EQ(QApplication::focusWidget(), f->*c.editor);
            QTest::keyClicks(f->*c.editor, text);
            // Rows are counted from 1 in messages, so list index 1 is Row 2. For the first text
            // this builds: Row 2: Bed Charges must be a number as typed: "1,500". Nothing was
            // saved.
            refused(QStringLiteral("Row 2: ") + caption +
                    (text.startsWith(QLatin1Char('-')) ? QStringLiteral(" cannot be negative: \"")
                                                       : QStringLiteral(" must be a number as typed: \"")) +
                    text + QStringLiteral("\". Nothing was saved."));
            // value(1) gives an empty string when the list is too short, so the check fails
            // cleanly instead of reading past the end.
            EXPECT_EQ(tst::itemsOf(f->*c.list).value(1), text);
        }
        // Filled into every row of the column.
        choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
        (f->*c.fill)->setFocus();
        (f->*c.fill)->selectAll();
        QTest::keyClicks(f->*c.fill, QStringLiteral("Rs200"));
        QTest::keyClick(f->*c.fill, Qt::Key_Return);
        // All four rows now hold Rs200, yet one message naming row 1 is expected: the first bad
        // row is reported and the others are not listed.
        refused(QStringLiteral("Row 1: ") + caption + QStringLiteral(" must be a number as typed: \"Rs200\". Nothing was saved."));

        // A number as typed is stored exactly; the other beds keep theirs.
        choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
        // The reload above also dropped the Rs200 filled into the column; with it still there, row
        // 1 would be refused again.
        click(f->*c.list, 1);
        QTest::keyClicks(f->*c.editor, QStringLiteral("1500.50"));
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        // G1 is not edited and must keep what fourBeds() gave it: 100 as bed charge or 10 as
        // nursing charge, depending on the column under test.
        const QString first = QString::fromLatin1(c.column) == QStringLiteral("Charges") ? QStringLiteral("100") : QStringLiteral("10");
        const QStringList saved =
            rowsOf(QStringLiteral("select bedNo, %1 from BedM where Active = 'T' order by ICode").arg(QString::fromLatin1(c.column)));
        ASSERT_EQ(saved.size(), 4);
        EXPECT_EQ(saved[0], QStringLiteral("G1|") + first);
        // The typed 1500.50 comes back as 1500.5 because the column yields a number, not the typed
        // text.
        EXPECT_EQ(saved[1], QStringLiteral("G2|1500.5"));
    }
}

TEST_F(BedMaster, StoredBedsFillTheRowsAndTheFirstIsSelected)
{
    fourBeds();
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "G4"}));
    EXPECT_EQ(tst::itemsOf(f->Charges), (QStringList{"100", "200", "300", "400"}));
    EXPECT_EQ(tst::itemsOf(f->nCharges), (QStringList{"10", "20", "30", "40"}));
    // A pair with stored beds starts on its first row, whereas a new pair starts with no row
    // selected.
    expectCurrent(f, 0);
    EXPECT_EQ(f->sl->currentRow(), -1);  // the serial list follows only its own clicks

    // After a fill-all the editor still shows the row's earlier text.
    f->FBedCharges->setFocus();
    f->FBedCharges->setText(QStringLiteral("999"));
    QTest::keyClick(f->FBedCharges, Qt::Key_Return);
    EXPECT_EQ(f->TCharges->text(), QStringLiteral("100"));
    EXPECT_EQ(QApplication::focusWidget(), f->FBedCharges);

    // Selecting in the serial list moves the three linked lists to the same row.
    f->sl->setCurrentRow(2);
    expectCurrent(f, 2);
    // Moving to another row loads its list text into the editor, and with it the 999 that the fill
    // left in the list.
    EXPECT_EQ(f->TCharges->text(), QStringLiteral("999"));
    click(f->nCharges, 1);
    expectCurrent(f, 1);
    // The link runs one way: the click took the other lists to row 1, while the serial list stays
    // on row 2 where it was set.
    EXPECT_EQ(f->sl->currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), f->TNCharges);
}

TEST_F(BedMaster, EnterInTheBedNumberEditorWritesTheRowAndStepsAllListsDown)
{
    fourBeds();
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    click(f->bedno, 2);
    ASSERT_EQ(QApplication::focusWidget(), f->TbedNo);
    // The click on the row left the editor's text selected, so these keys replace G3 and are not
    // added to it.
    QTest::keyClicks(f->TbedNo, QStringLiteral("B-7"));
    QTest::keyClick(f->TbedNo, Qt::Key_Return);

    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "B-7", "G4"}));
    // Enter wrote B-7 into row 2 and then moved on to row 3. The editor must be read before the
    // move, since the move reloads it.
    expectCurrent(f, 3);
    EXPECT_EQ(f->TbedNo->text(), QStringLiteral("G4"));
    // The next row's text arrives selected, so bed numbers can be entered one after another
    // without clearing the box.
    EXPECT_EQ(f->TbedNo->selectedText(), QStringLiteral("G4"));
    EXPECT_EQ(f->TCharges->text(), QStringLiteral("400"));
    EXPECT_EQ(f->TNCharges->text(), QStringLiteral("40"));
    EXPECT_EQ(QApplication::focusWidget(), f->TbedNo);  // Enter does not move the focus
}

TEST_F(BedMaster, KeysStopAtTheEndsOfTheList)
{
    fourBeds();
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // Rows count from 0, so 3 is the last of the four beds. Equal from and to mark a key pressed
    // at an end of the list, where the row must stay.
    const struct {
        const char* what;
        QLineEdit* masters::BedM::*editor;
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {"Up on the first row", &masters::BedM::TbedNo, 0, Qt::Key_Up, 0},
        {"Enter on the last row", &masters::BedM::TbedNo, 3, Qt::Key_Return, 3},
        {"Down on the last row", &masters::BedM::TNCharges, 3, Qt::Key_Down, 3},
        {"Enter on the last charge", &masters::BedM::TCharges, 3, Qt::Key_Return, 3},
        {"Up from row 2", &masters::BedM::TNCharges, 2, Qt::Key_Up, 1},
        {"Down from row 1", &masters::BedM::TCharges, 1, Qt::Key_Down, 2},
        {"Enter in the charge editor", &masters::BedM::TCharges, 1, Qt::Key_Return, 2},
        {"Enter in the nursing editor", &masters::BedM::TNCharges, 0, Qt::Key_Return, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* e = f->*c.editor;
        // The starting row is set before the focus, so the editor already holds that row's text
        // when it is read into before.
        f->bedno->setCurrentRow(c.from);
        e->setFocus();
        const QString before = e->text();
        QTest::keyClick(e, c.key);
        expectCurrent(f, c.to);
        EXPECT_EQ(QApplication::focusWidget(), e);
        // At an end of the list the editor must keep its text, not just its row.
        if (c.from == c.to) {
            EXPECT_EQ(e->text(), before);
        }
    }
    // Enter writes the editor back into its row; with nothing typed, the bed numbers must come
    // through unchanged.
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "G4"}));
}

TEST_F(BedMaster, KeysDoNothingOnEmptyLists)
{
    // A ward of 0 beds leaves the lists without a row and so without a current item, which a key
    // handler must allow for before it reads or writes one.
    addWard(QStringLiteral("Routine"), QStringLiteral("OPD"), 0);
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("OPD"));
    EXPECT_EQ(f->noofbeds->text(), QStringLiteral("0"));
    EXPECT_EQ(f->bedno->count(), 0);
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(f->TbedNo, k);
        QTest::keyClick(f->TNCharges, k);
    }
    // With no rows to fill, Enter in the fill box must not create one.
    f->FBedCharges->setText(QStringLiteral("250"));
    QTest::keyClick(f->FBedCharges, Qt::Key_Return);
    EXPECT_EQ(f->bedno->count(), 0);
    EXPECT_EQ(f->Charges->count(), 0);
}

TEST_F(BedMaster, TheFocusedEditorsListIsDrawnInTheHighlightColour)
{
    fourBeds();
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // Both colours come from the same source the form's look is measured against, so the test
    // holds whatever the system palette is.
    const QColor highlight = ui::sysColor(ui::SysColor::Highlight);
    const QColor plain = ui::sysColor(ui::SysColor::WindowText);
    f->TNCharges->setFocus();
    // The list of the focused editor is marked through its palette's Text colour; the other two
    // must fall back to the plain one.
    EXPECT_EQ(f->nCharges->palette().color(QPalette::Text), highlight);
    EXPECT_EQ(f->bedno->palette().color(QPalette::Text), plain);
    EXPECT_EQ(f->Charges->palette().color(QPalette::Text), plain);
    f->Charges->setFocus();  // a list hands the focus on to its editor
    EXPECT_EQ(QApplication::focusWidget(), f->TCharges);
    EXPECT_EQ(f->Charges->palette().color(QPalette::Text), highlight);
    EXPECT_EQ(f->nCharges->palette().color(QPalette::Text), plain);
}

TEST_F(BedMaster, ChangedNumberOfBedsShowsTheFirstBedsOrEmptyRows)
{
    fourBeds();
    // Four beds are stored but the ward now counts 2, so the lists show G1 and G2 and leave G3 and
    // G4 out.
    exec(QStringLiteral("update WardM set NoofBeds = 2"));
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2"}));
    // The beds after the second are not shown, so the save never retires
    // them unseen: it names them.
    ui::script::clearShown();
    // A save replaces the pair's rows with those on screen. G3 and G4 would be dropped without
    // having been shown, so the save as a whole is refused.
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Beds G3, G4 of ward General of Routine are stored beyond its 2 Total Beds, and this list "
                          "does not show them. Nothing was saved: give the ward as many beds in the Ward Master to "
                          "show them, then pick the ward again."});
    EXPECT_EQ(rowsOf(QStringLiteral("select bedNo, Charges from BedM where Active = 'T' order by ICode")),
              (QStringList{"G1|100", "G2|200", "G3|300", "G4|400"}));

    exec(QStringLiteral("update WardM set NoofBeds = 6"));
    // The new count is read when the ward is picked, so the pair has to be chosen again. Four
    // stored beds in a ward of 6 leave two rows with no bed number and charges of 0.
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "G4", "", ""}));
    EXPECT_EQ(tst::itemsOf(f->Charges), (QStringList{"100", "200", "300", "400", "0", "0"}));
    EXPECT_EQ(tst::itemsOf(f->sl), (QStringList{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(BedMaster, SaveDoesNothingWithoutAChosenWard)
{
    fourBeds();
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 1);
    auto* f = open();
    EXPECT_FALSE(f->save());
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // This sets the category alone and leaves the ward open. Saving now would file the Routine
    // beds still on screen under Staff.
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Staff")));
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "G4"}));  // the previous pair stays on screen
    f->BSave->click();
    // The refusal is silent: neither save() nor the button shows a message.
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM")).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Company = 'Staff'")).toInt(), 0);
}

TEST_F(BedMaster, AnOccupiedBedStaysOccupiedWithItsOccupantAfterASave)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 3);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 3);
    for (const char* company : {"Routine", "Staff"}) {
        const QString c = QString::fromLatin1(company);
        // Keeps the row numbers of the two categories apart: 1 to 3 for Routine, 11 to 13 for
        // Staff.
        const int base = c == QStringLiteral("Routine") ? 0 : 10;
        addBed({base + 1, c, QStringLiteral("General"), QStringLiteral("G1"), 100, 10});
        addBed({base + 2, c, QStringLiteral("General"), QStringLiteral("G2"), 100, 10, QStringLiteral("T"),
                QStringLiteral("T"), QStringLiteral("Fever"), QStringLiteral("Medicine")});
        addBed({base + 3, c, QStringLiteral("General"), QStringLiteral("G3"), 100, 10});
    }
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    f->FBedCharges->setText(QStringLiteral("150"));
    QTest::keyClick(f->FBedCharges, Qt::Key_Return);
    ASSERT_TRUE(f->save());
    // The new charge of 150 reaches all three beds, while G2 keeps its occupied mark, ailment and
    // department although its row was replaced.
    EXPECT_EQ(rowsOf(QStringLiteral("select bedNo, Occupied, Ailgnment, Dept, Charges from BedM "
                                    "where Active = 'T' and Company = 'Routine' order by ICode")),
              (QStringList{"G1|F||DEPT|150", "G2|T|Fever|Medicine|150", "G3|F||DEPT|150"}));
}

TEST_F(BedMaster, ABedOccupiedInAnotherCategoryIsNotOfferedAsFreeInANewPair)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2);
    addBed({1, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G1"), 100, 10});
    addBed({2, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G2"), 100, 10, QStringLiteral("T"),
            QStringLiteral("T"), QStringLiteral("Fracture"), QStringLiteral("Ortho")});
    auto* f = open();
    choose(f, QStringLiteral("Staff"), QStringLiteral("General"));
    // Staff has no beds of its own yet, so both numbers are taken from the Routine beds of the
    // same ward.
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2"}));
    ASSERT_TRUE(f->save());
    // G2 is occupied under Routine, so its new Staff row must carry that occupant. Saved as free,
    // the same bed could be given out twice.
    EXPECT_EQ(rowsOf(QStringLiteral("select bedNo, Occupied, Ailgnment, Dept from BedM "
                                    "where Active = 'T' and Company = 'Staff' order by ICode")),
              (QStringList{"G1|F||DEPT", "G2|T|Fracture|Ortho"}));
}

TEST_F(BedMaster, AnOccupiedBedCannotBeRetired)
{
    fourBeds();
    exec(QStringLiteral("update BedM set Occupied = 'T', Ailgnment = 'Fever' where bedNo in ('G3', 'G4')"));
    // The snapshot takes in all columns, so a change to a row that is only marked, not removed,
    // would show as well.
    const QStringList before = rowsOf(QStringLiteral("select * from BedM order by ICode"));
    auto* f = open();

    // The ward master lowered the number of beds below an occupied bed.
    exec(QStringLiteral("update WardM set NoofBeds = 2"));
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    EXPECT_FALSE(f->save());
    // The beds are both occupied and beyond the ward's count. The message about the occupants is
    // expected here, not the one about beds that are not shown.
    EXPECT_EQ(ui::script::last(),
              QStringLiteral("Beds G3, G4 of ward General are occupied and cannot be removed. Nothing was saved."));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from BedM order by ICode")), before);
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2"}));  // the form keeps its rows

    // Renumbering an occupied bed would retire it as well.
    exec(QStringLiteral("update WardM set NoofBeds = 4"));
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    f->bedno->setCurrentRow(3);
    QTest::keyClicks(f->TbedNo, QStringLiteral("G9"));
    EXPECT_FALSE(f->save());
    // The list now holds G1, G2, G3 and G9. G3 is occupied too but still has its row, so G4 alone
    // is named, in the singular.
    EXPECT_EQ(ui::script::last(),
              QStringLiteral("Bed G4 of ward General is occupied and cannot be removed. Nothing was saved."));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from BedM order by ICode")), before);
}

TEST_F(BedMaster, ALongStoredChargeIsShownAndSavedWhole)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 1);
    // Nine digits, one more than the charge editor lets a user type.
    addBed({1, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G1"), 123456789, 10});
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // QLineEdit cuts a text that is set to its maximum length, so the limit of 8 must not apply
    // while a stored charge is loaded. Otherwise 12345678 would be shown and then saved.
    EXPECT_EQ(f->TCharges->text(), QStringLiteral("123456789"));
    EXPECT_EQ(tst::itemsOf(f->Charges), QStringList{"123456789"});
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Charges from BedM where Active = 'T'")), QStringList{"123456789"});

    // Typed text keeps to the editors' limits.
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    f->TCharges->setFocus();
    // End drops any selection first, so that Backspace removes the last digit and not the whole
    // text.
    QTest::keyClick(f->TCharges, Qt::Key_End);
    QTest::keyClick(f->TCharges, Qt::Key_Backspace);
    EXPECT_EQ(f->TCharges->maxLength(), 8);
    // After the Backspace 12345678 fills the 8 places, so none of these three digits is taken.
    QTest::keyClicks(f->TCharges, QStringLiteral("123"));
    EXPECT_EQ(f->TCharges->text(), QStringLiteral("12345678"));
    f->TbedNo->setFocus();
    f->TbedNo->selectAll();
    // The bed number editor holds 5 characters, so F and G are dropped.
    QTest::keyClicks(f->TbedNo, QStringLiteral("ABCDEFG"));
    EXPECT_EQ(f->TbedNo->text(), QStringLiteral("ABCDE"));
}

TEST_F(BedMaster, AWardNameTooLongForItsColumnIsRefusedBeforeAnyStatement)
{
    // One character more than the 40 the Ward column can hold.
    const QString ward41 = QString(41, QLatin1Char('W'));
    addWard(QStringLiteral("Routine"), ward41, 1);  // written behind the ward master's back
    auto* f = open();
    choose(f, QStringLiteral("Routine"), ward41);
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Row 1: Ward can hold at most 40 characters (41 given). Nothing was saved."));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM")).toInt(), 0);
}

TEST_F(BedMaster, AFailingSaveLeavesTheStoredRowsAsTheyWere)
{
    fourBeds();
    // The trigger makes the insert of one particular bed fail. SQLite's raise(abort) undoes just
    // the failing statement, so whatever the save did before it must be rolled back by the save
    // itself.
    exec(QStringLiteral("create trigger NoBoom before insert on BedM when new.bedNo = 'Boom' "
                        "begin select raise(abort, 'no boom beds'); end"));
    const QStringList before = rowsOf(QStringLiteral("select * from BedM order by ICode"));
    auto* f = open();
    choose(f, QStringLiteral("Routine"), QStringLiteral("General"));
    // Boom goes into the last row, so the failure comes after the other three beds have had their
    // turn.
    f->bedno->setCurrentRow(3);
    QTest::keyClicks(f->TbedNo, QStringLiteral("Boom"));
    EXPECT_FALSE(f->save());
    // The database's own error text must reach the user.
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("no boom beds"))) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select * from BedM order by ICode")), before);
    EXPECT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "Boom"}));
}

}  // namespace
