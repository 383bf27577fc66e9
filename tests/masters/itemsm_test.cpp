// The stock items master driven as a storekeeper would: loading an item,
// the stock on hand, the entry rules, the save that replaces the item's row
// while keeping issues billed meanwhile, and the quick adds of units and
// categories. Also the read side the bills use.
#include "items_fixture.h"
#include "support/dropdown.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/itemsm.h"
#include "masters/stockitems.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Inserts one ItemsM row directly, past the form and its entry rules. The bound values follow the
// column order, so pprice goes in ahead of stock and issue although the parameters come the other
// way round. Batch, selling price, expiry, unit and category are the same for each item, and the
// tests compare against them literally.
void item(const QString& name, double stock, double issue, double pprice, const char* active = "T")
{
    exec(QStringLiteral("insert into ItemsM values (?, '08:00:00', 1, ?, 'B-17', 42.75, ?, ?, ?, ?, 'Strip', 'Tablet', "
                        "'su', ?)"),
         {QString::fromLatin1(active), name, pprice, stock, issue, QDate(2027, 6, 30), QDate(2026, 11, 2)});
}

// Starts each test with two current items, one retired item, two units and one category. The
// expected figures below are worked out from these rows, for example 100 - 10 = 90 on hand for
// paracetamol, so changing a seed value means going through the tests that read it.
class StockItems : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<masters::ItemsM>(QStringLiteral("ItemsM"));
        // The user name matters as well as the rights: a save writes it into the new row, where
        // SaveReplacesTheItemsRowAndResetsTheForm expects "stores" in place of the seeded "su".
        tst::logIn(QStringLiteral("stores"), {QStringLiteral("Login"), QStringLiteral("Stores Master")});
        item(QStringLiteral("paracetamol"), 100, 10, 12.5);
        item(QStringLiteral("Amoxycillin"), 50, 0, 3);
        item(QStringLiteral("Retired Syrup"), 5, 0, 1, "F");
        exec(QStringLiteral("insert into UnitsM values ('T', 'INS', 1, 'Strip')"));
        exec(QStringLiteral("insert into UnitsM values ('T', 'INS', 1, 'Bottle')"));
        exec(QStringLiteral("insert into CategoryM values ('T', 'INS', 1, 'Tablet')"));
    }
    // The session is reached through static calls and would outlive the test, so the login is
    // undone here before the base class tears down.
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Shows the form under the name SetUp registered it with. It is made the active window because
    // QApplication::focusWidget() reports a widget of the active window, and several tests check
    // or use the focus.
    masters::ItemsM* open()
    {
        auto* f = dynamic_cast<masters::ItemsM*>(ui::forms().show(QStringLiteral("ItemsM")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Picks a name from the list with the mouse.
    void pick(masters::ItemsM* f, const QString& name) { tst::clickEntry(f->FName, name); }

    // Selecting the old text first makes the first key replace it. Real key events pass through
    // the box's length limit and validators and emit textEdited, which a plain setText() does not,
    // so tests use this where the typing itself counts.
    void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Takes a snapshot of the whole table, retired rows included. Comparing two of them shows an
    // added row and also an old row whose Active mark or values changed, which a count would miss.
    QStringList itemRows()
    {
        return rowsOf(QStringLiteral("select * from ItemsM order by Name, Active"));
    }
};

TEST_F(StockItems, OpensResetWithTheSortedListsAndTheTabOrder)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Stores Master"));
    // "Retired Syrup" is stored with Active 'F' and so must be absent from the list.
    EXPECT_EQ(tst::itemsOf(f->FName), (QStringList{"Amoxycillin", "paracetamol"}));
    EXPECT_TRUE(f->FName->currentText().isEmpty());
    // Units come in the order they were inserted, not by the alphabet: Strip stands before Bottle.
    EXPECT_EQ(tst::itemsOf(f->FUnits), (QStringList{"Strip", "Bottle"}));
    EXPECT_EQ(tst::itemsOf(f->FCategory), QStringList{"Tablet"});
    EXPECT_EQ(f->FExpiry->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FSPrice->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->FPPrice->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FIssue->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand : 0"));
    EXPECT_FALSE(f->FrameUnits->isVisible());
    EXPECT_FALSE(f->FrameCategory->isVisible());
    EXPECT_EQ(f->FSPrice->maxLength(), 8);
    EXPECT_EQ(f->FPurchase->maxLength(), 8);
    EXPECT_EQ(f->FBatchNo->maxLength(), 40);
    EXPECT_TRUE(f->FIssue->alignment() & Qt::AlignRight);
    EXPECT_EQ(QApplication::focusWidget(), f->FName);

    // Enter walks the tab order; a price box selects its text on the way.
    const QList<QWidget*> order{f->FBatchNo, f->FUnits, f->FExpiry, f->FCategory, f->FSPrice, f->FPPrice, f->FPurchase, f->FIssue, f->BSave};
    // Each Enter goes to whichever widget has the focus at that moment, so the walk depends on
    // starting at FName, as checked just above, and one wrong step throws off the ones after it.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    f->FSPrice->setFocus();
    // The selection is checked after pending events have run, so the test also holds if the box
    // selects its text after the focus event itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->FSPrice->selectedText(), QStringLiteral("0.00"));
}

TEST_F(StockItems, LoadingAnItemShowsItsQuantitiesAndStockOnHand)
{
    auto* f = open();
    f->FName->setFocus();
    QTest::keyClicks(f->FName, QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("0"));  // typing a name loads nothing
    pick(f, QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("100"));
    EXPECT_EQ(f->FIssue->text(), QStringLiteral("10"));
    EXPECT_EQ(f->FPPrice->text(), QStringLiteral("12.5"));
    EXPECT_EQ(f->FSPrice->text(), QStringLiteral("42.75"));
    EXPECT_EQ(f->FBatchNo->text(), QStringLiteral("B-17"));
    EXPECT_EQ(f->FExpiry->text(), QStringLiteral("30/06/2027"));
    EXPECT_EQ(f->FUnits->currentText(), QStringLiteral("Strip"));
    EXPECT_EQ(f->FCategory->currentText(), QStringLiteral("Tablet"));
    // The label is compared to the letter: after a load there is no blank behind the colon, while
    // a recalculation after typing writes one. The figure is purchase less issue, 100 - 10 = 90,
    // and then 120 - 10 = 110.
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand :90"));
    retype(f->FPurchase, QStringLiteral("120"));
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand : 110"));
    // Text that is no number counts as 0 in the label, so 120 - 0 gives 120. This concerns the
    // display; Save refuses such text, as the tests of invalid entries show.
    retype(f->FIssue, QStringLiteral("abc"));
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand : 120"));
}

// A save does not update the row in place. The old row stays with its values and turns 'F', and a
// new 'T' row carries the entry with the time, user and date of the save. The issue of 10 goes
// over to the new row unchanged.
TEST_F(StockItems, SaveReplacesTheItemsRowAndResetsTheForm)
{
    auto* f = open();
    pick(f, QStringLiteral("paracetamol"));
    retype(f->FPurchase, QStringLiteral("120"));
    retype(f->FSPrice, QStringLiteral("44.125"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ItemsM where Name = 'paracetamol' order by Active")),
              (QStringList{"F|08:00:00|1|paracetamol|B-17|42.75|12.5|100|10|30/06/2027|Strip|Tablet|su|02/11/2026",
                           "T|09:15:30|1|paracetamol|B-17|44.125|12.5|120|10|30/06/2027|Strip|Tablet|stores|14/12/2026"}));
    // No row may be left marked 'P' once the save is through; such a row would be neither the
    // current 'T' one nor a retired 'F' one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ItemsM where Active = 'P'")).toInt(), 0);
    EXPECT_TRUE(f->FName->currentText().isEmpty());
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FSPrice->text(), QStringLiteral("0.00"));
    EXPECT_EQ(QApplication::focusWidget(), f->FName);

    // Saving under a new name adds an item and leaves the old one current.
    pick(f, QStringLiteral("Amoxycillin"));
    // The form still holds Amoxycillin as the loaded item, but the name in the box decides which
    // item is written. Both names therefore end up current with a stock of 50, and the list is
    // read again to show the new one.
    f->FName->setEditText(QStringLiteral("Amoxycillin 500"));
    f->save();
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Stock from ItemsM where Active = 'T' order by Name")),
              (QStringList{"Amoxycillin|50", "Amoxycillin 500|50", "paracetamol|120"}));
    EXPECT_EQ(tst::itemsOf(f->FName), (QStringList{"Amoxycillin", "Amoxycillin 500", "paracetamol"}));
}

// The Issue box is saved as a difference from the loaded value, not as a total. Here 10 was loaded
// and 10 is still in the box, so the difference is 0 and the stored 10 + 5 = 15 stands. Writing
// the box itself would lose the 5 just billed.
TEST_F(StockItems, SavingTheLoadedItemKeepsIssuesBilledMeanwhile)
{
    auto* f = open();
    pick(f, QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FIssue->text(), QStringLiteral("10"));
    {
        // A pharmacy bill issues 5 while the form shows the item.
        db::OpenScope r(db::D().R());
        db::SaveTransaction tx(*r, {QStringLiteral("ItemsM")});
        masters::items::addIssued(*r, QStringLiteral("paracetamol"), 5);
        tx.commit();
    }
    EXPECT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Active = 'T' and Name = 'paracetamol'")).toDouble(), 15);

    // A change typed into the Issue box is applied on top of what is stored.
    pick(f, QStringLiteral("paracetamol"));
    // The box was loaded with 15, so typing 12 means a change of -3. The bill then raises the
    // stored count to 17, and the save leaves 17 - 3 = 14.
    retype(f->FIssue, QStringLiteral("12"));
    {
        db::OpenScope r(db::D().R());
        masters::items::addIssued(*r, QStringLiteral("paracetamol"), 2);
    }
    EXPECT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Active = 'T' and Name = 'paracetamol'")).toDouble(), 14);

    // An item typed, not loaded, takes the boxes as they stand, but the
    // issues the bills counted stay: what the box holds is added to them.
    // (The count was set back to the box's before.)
    f->FName->setEditText(QStringLiteral("paracetamol"));
    // The last save reset the form, so no item is loaded and the whole 3 counts as new: 14 + 3 =
    // 17.
    retype(f->FIssue, QStringLiteral("3"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Active = 'T' and Name = 'paracetamol'")).toDouble(), 17);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ItemsM where Active = 'T' and Name = 'paracetamol'")).toInt(), 1);
}

TEST_F(StockItems, ABlankTypedAfterTheLoadedNameSavesTheLoadedItem)
{
    // The storekeeper picks the item, then a blank slips in after its name:
    // it is still the item he loaded, known by its name without blanks around
    // it, so another desk's price stands and the issues are not counted twice.
    auto* f = open();
    pick(f, QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FIssue->text(), QStringLiteral("10"));
    {
        db::OpenScope r(db::D().R());
        // The form was filled before this save and still shows 42.75. As the storekeeper leaves
        // that box alone, his save must keep the 50 stored here and not put the old price back.
        masterstest::itemSavedAt(*r, "paracetamol",
                                 [](masters::items::ItemEntry& e) { e.sellingPrice = QStringLiteral("50"); });
    }
    f->FName->setFocus();
    QTest::keyClick(f->FName, Qt::Key_End);
    QTest::keyClick(f->FName, Qt::Key_Space);
    EXPECT_EQ(f->FName->currentText(), QStringLiteral("paracetamol "));
    retype(f->FUnits->lineEdit(), QStringLiteral("Bottle"));
    EXPECT_TRUE(f->save());
    // Trimming the name in the query also catches a row stored with the blank, so a second current
    // item would show up as an extra line. An issue of 20 would mean the name was taken as typed
    // and not loaded, with the box's 10 added to the stored 10.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Units, SPrice, Issue from ItemsM where Active = 'T' and "
                                    "trim(Name) = 'paracetamol'")),
              (QStringList{"paracetamol|Bottle|50|10"}));
}

TEST_F(StockItems, AnInvalidExpiryOrAFailingStatementWritesNothing)
{
    auto* f = open();
    pick(f, QStringLiteral("paracetamol"));
    const QStringList before = itemRows();
    // Has the form of a date, but February has no 31st day, so a check of the pattern alone would
    // let it through.
    f->FExpiry->setText(QStringLiteral("31/02/2027"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Expiry is not a valid date (dd/mm/yyyy). Nothing was saved."));
    EXPECT_EQ(itemRows(), before);

    f->FExpiry->setText(QStringLiteral("28/02/2027"));
    // Reads like a number but is too large for a double, so it has to be refused like any other
    // text that gives no usable value.
    f->FIssue->setText(QStringLiteral("1e999"));
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand :90"));  // the last value it could read
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Issue must be a number as typed: \"1e999\". Nothing was saved."));
    EXPECT_EQ(itemRows(), before);
    // Puts a valid issue back, so that the next save gets past the entry checks and fails in the
    // database.
    retype(f->FIssue, QStringLiteral("10"));

    // Makes the insert of the new row fail inside the database. Since the snapshot must still
    // match afterwards, whatever the save had already done to the old row has to be rolled back
    // with it, or paracetamol would be left without a current row.
    exec(QStringLiteral("create trigger refuse_items before insert on ItemsM begin select raise(abort, 'stores closed'); end"));
    f->FExpiry->setText(QStringLiteral("28/02/2027"));
    retype(f->FPurchase, QStringLiteral("130"));
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: ")));
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("stores closed")));
    EXPECT_EQ(itemRows(), before);
    // After a failed save the form is not reset: the name and the typed 130 stay, so the
    // storekeeper can try again without entering them anew.
    EXPECT_EQ(f->FName->currentText(), QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("130"));
}

// A price or quantity that is not a number as typed is refused at Save
// naming its box, and nothing is stored: never the number the text begins
// with ("1,500" as 1, "Rs200" as 0, "2OO" as 2), which the bills would
// charge. A price below 0 is refused too. A number as typed is stored
// exactly.
TEST_F(StockItems, APriceThatIsNotANumberAsTypedIsRefusedNamingItsBox)
{
    // Ties each box to the caption used in its message and to the column it is stored in. The
    // member pointer lets one loop reach the box on the open form. With atLeastZero false, the
    // "-5" case is left out for Purchase.
    const struct {
        const char* caption;
        QLineEdit* masters::ItemsM::*box;
        const char* column;
        bool atLeastZero;
    } boxes[] = {
        {"Selling Rate", &masters::ItemsM::FSPrice, "SPrice", true},
        {"Pur. Rate", &masters::ItemsM::FPPrice, "PPrice", true},
        {"Purchase", &masters::ItemsM::FPurchase, "Stock", false},
    };
    auto* f = open();
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.caption);
        // Taken anew for each box, because the valid save that ends the previous round has changed
        // the table.
        const QStringList before = itemRows();
        // "l500" begins with a small letter L and "2OO" ends in two capital letters O, typing
        // slips that are easily read as digits.
        for (const char* typed : {"1,500", "Rs200", "l500", "2OO", "-5"}) {
            const QString text = QString::fromLatin1(typed);
            if (text == QStringLiteral("-5") && !b.atLeastZero)
                continue;
            // Loading the item again puts stored values back into the boxes, so each round tests
            // one bad text by itself.
            pick(f, QStringLiteral("paracetamol"));
            retype(f->*b.box, text);
            ui::script::clearShown();
            QTest::mouseClick(f->BSave, Qt::LeftButton);
            EXPECT_EQ(ui::script::shown(),
                      QStringList{QString::fromLatin1(b.caption) +
                                  (text == QStringLiteral("-5") ? QStringLiteral(" cannot be negative: \"")
                                                                : QStringLiteral(" must be a number as typed: \"")) +
                                  text + QStringLiteral("\". Nothing was saved.")});
            EXPECT_EQ(itemRows(), before);
            EXPECT_EQ((f->*b.box)->text(), text);  // the box keeps what was typed
        }
        pick(f, QStringLiteral("paracetamol"));
        // The trailing zero is lost because the column holds a number and not the typed text:
        // 1500.50 is read back as 1500.5.
        retype(f->*b.box, QStringLiteral("1500.50"));
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("select %1 from ItemsM where Active = 'T' and Name = 'paracetamol'")
                             .arg(QString::fromLatin1(b.column))),
                  QStringList{"1500.5"});
    }
}

TEST_F(StockItems, QuickAddsOfUnitsAndCategories)
{
    auto* f = open();
    f->BUnitAdd->click();
    EXPECT_TRUE(f->FrameUnits->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f->FFUnits);
    // Enter on an empty name gives the message and also closes the frame, so the button has to be
    // pressed again before the next try.
    QTest::keyClick(f->FFUnits, Qt::Key_Return);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Units Cannot be Blank"));
    EXPECT_FALSE(f->FrameUnits->isVisible());

    f->BUnitAdd->click();
    QTest::keyClicks(f->FFUnits, QStringLiteral("Vial"));
    // Puts text into the unit box beforehand, so that finding it empty after the add proves the
    // add cleared it.
    f->FUnits->setEditText(QStringLiteral("Strip"));
    QTest::keyClick(f->FFUnits, Qt::Key_Return);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Added New Unit by Name :Vial"));
    EXPECT_FALSE(f->FrameUnits->isVisible());
    EXPECT_EQ(f->FFUnits->text(), QStringLiteral("Vial"));
    EXPECT_TRUE(f->FUnits->currentText().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->FUnits), (QStringList{"Strip", "Bottle", "Vial"}));

    // Adding a name again keeps the old row 'M' for good.
    f->FFUnits->setText(QStringLiteral("Strip"));
    EXPECT_TRUE(f->addUnit());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Added New Unit by Name :Strip"));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from UnitsM where Name = 'Strip' order by Active")),
              (QStringList{"M|INS|1|Strip", "T|INS|1|Strip"}));
    // The list follows the order of the rows. Strip's current row is now the newest, so the name
    // moves from first place to last.
    EXPECT_EQ(tst::itemsOf(f->FUnits), (QStringList{"Bottle", "Vial", "Strip"}));
    f->FFUnits->setText(QStringLiteral("Strip"));
    f->addUnit();
    // Each repeat leaves one more 'M' row behind: after the second there are two of them beside
    // the single 'T' row that the list shows.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from UnitsM where Name = 'Strip' order by Active")),
              (QStringList{"M", "M", "T"}));

    // A name longer than an item can hold is refused.
    f->BUnitAdd->click();
    // The text has 11 characters, one more than the limit of 10. "Injectables" further down is
    // also 11 long and does the same for categories.
    f->FFUnits->setText(QStringLiteral("Ampoule 5ml"));
    EXPECT_FALSE(f->addUnit());
    EXPECT_EQ(ui::script::last(), QStringLiteral("A unit can hold at most 10 characters. Nothing was added."));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UnitsM where Name = 'Ampoule 5ml'")).toInt(), 0);

    f->BCategoryAdd->click();
    QTest::keyClick(f->FFCategory, Qt::Key_Return);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Category Cannot be Blank"));
    f->BCategoryAdd->click();
    QTest::keyClicks(f->FFCategory, QStringLiteral("Syrup"));
    QTest::keyClick(f->FFCategory, Qt::Key_Return);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Added New Category by Name :Syrup"));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from CategoryM where Name = 'Syrup'")), QStringList{"T|INS|1|Syrup"});
    EXPECT_EQ(tst::itemsOf(f->FCategory), (QStringList{"Tablet", "Syrup"}));
    f->FFCategory->setText(QStringLiteral("Injectables"));
    EXPECT_FALSE(f->addCategory());
    EXPECT_EQ(ui::script::last(), QStringLiteral("A category can hold at most 10 characters. Nothing was added."));
}

// Adding Strip again has to mark its old row and insert a new one. When the insert is refused the
// mark must be undone too, or the unit would drop out of the list. The frame stays open with the
// name in it, unlike after a blank name.
TEST_F(StockItems, AQuickAddThatFailsLeavesTheTableAsItWas)
{
    exec(QStringLiteral("create trigger refuse_units before insert on UnitsM begin select raise(abort, 'units closed'); end"));
    auto* f = open();
    f->BUnitAdd->click();
    f->FFUnits->setText(QStringLiteral("Strip"));
    EXPECT_FALSE(f->addUnit());
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("units closed")));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from UnitsM order by Name")), (QStringList{"T|INS|1|Bottle", "T|INS|1|Strip"}));
    EXPECT_TRUE(f->FrameUnits->isVisible());
    EXPECT_EQ(f->FFUnits->text(), QStringLiteral("Strip"));
}

TEST_F(StockItems, SavesCheckTheStoresRightAgain)
{
    auto* f = open();
    pick(f, QStringLiteral("paracetamol"));
    // The login changes while the form is already open, so the right granted at opening no longer
    // holds. Save and the quick add each have to ask the session again, and a refusal leaves the
    // tables and the boxes as they were.
    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Services Master")});
    const QStringList before = itemRows();
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Stores Master"));
    f->FFCategory->setText(QStringLiteral("Syrup"));
    EXPECT_FALSE(f->addCategory());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Stores Master"));
    EXPECT_EQ(itemRows(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from CategoryM")).toInt(), 1);
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("100"));
}

TEST_F(StockItems, EntryRulesCutNamesToWhatTheColumnsHold)
{
    auto* f = open();
    f->FName->setFocus();
    // Types 41 letters into a box that takes 40: the last key is dropped, with no message and no
    // loss of the first 40.
    QTest::keyClicks(f->FName, QString(41, QLatin1Char('a')));
    EXPECT_EQ(f->FName->currentText(), QString(40, QLatin1Char('a')));

    // A unit box steps to the next entry of its list after each key it takes.
    f->FUnits->setFocus();
    QTest::keyClicks(f->FUnits, QStringLiteral("x"));
    // The step to the next entry shows once pending events have run. The box started empty, so the
    // next entry is the first of the list, Strip, and the typed "x" is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->FUnits->currentText(), QStringLiteral("Strip"));

    f->FCategory->setFocus();
    // Fills the box to its 10 characters from code, so the one key that follows tests the limit
    // alone.
    f->FCategory->setEditText(QStringLiteral("0123456789"));
    QTest::keyClick(f->FCategory->lineEdit(), Qt::Key_A);
    EXPECT_EQ(f->FCategory->currentText(), QStringLiteral("0123456789"));
}

TEST_F(StockItems, TheReadSideTheBillsUse)
{
    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::items::itemNames(*r, db::Listed::AsReturned), (QStringList{"Amoxycillin", "paracetamol"}));
    const auto sale = masters::items::saleFields(*r, QStringLiteral("paracetamol"));
    ASSERT_TRUE(sale.has_value());
    EXPECT_EQ(sale->sellingPrice, 42.75);
    EXPECT_EQ(sale->batchNo, QStringLiteral("B-17"));
    EXPECT_EQ(sale->expiry, QDate(2027, 6, 30));
    // A retired item gives an empty result and not its old price, so a caller has to check for a
    // value before reading the fields.
    EXPECT_FALSE(masters::items::saleFields(*r, QStringLiteral("Retired Syrup")).has_value());
    // Quantities may be fractions, and the amount is added to the stored count: 10 + 2.5 = 12.5.
    masters::items::addIssued(*r, QStringLiteral("paracetamol"), 2.5);
    // Closed by hand because the scope would otherwise keep the connection until the end of the
    // test, after the query below.
    r->close();
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Name = 'paracetamol'")).toDouble(), 12.5);
}

TEST_F(StockItems, NamesThatLookLikeSqlAreStoredAndFoundLiterally)
{
    // Holds a quote, a comment mark, a semicolon and a condition that is true for each row. Pasted
    // into a statement it would break it or match other items; as a bound value it is plain text.
    const QString name = QStringLiteral("O'Neil -- x; ' or '1'='1");
    auto* f = open();
    f->FName->setEditText(name);
    retype(f->FPurchase, QStringLiteral("7"));
    EXPECT_TRUE(f->save());
    pick(f, name);
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("7"));
    // The three seeded rows and the new one make four: a new name adds a row and retires none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ItemsM")).toInt(), 4);
    db::OpenScope r(db::D().R());
    ASSERT_TRUE(masters::items::saleFields(*r, name).has_value());
}

}  // namespace
