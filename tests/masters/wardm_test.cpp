// The ward master driven as an administrator would: categories, their wards
// in three parallel lists, and the save that replaces a category's rows.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/wardm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <iterator>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Inserts an active row with no column list, so the values follow the table's column order: the
// bound ones are ICode, Company, Name, NoofBeds, WardAdvance and DateUP. A changed column order in
// WardM breaks this statement first. The user 'old' and the January date mark rows put in here, so
// a test can tell them from rows that the form saved as nurse1.
void addWard(const QString& company, const QString& name, int beds, int icode, double advance = 0)
{
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', ?, ?, 'W', ?, ?, 0, 0, ?, 0, 0, 0, ?, 'old')"),
         {icode, company, name, beds, advance, QDate(2026, 1, 5)});
}



// Replaces an editor's text as a user does: focus, select all, type.
void type(QLineEdit* e, const QString& text)
{
    // Selecting the whole text first makes the first key replace it instead of adding to it.
    e->setFocus();
    e->selectAll();
    // An empty string sends no keys at all, which would leave the old text standing, so the
    // selection is removed with Delete instead.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

// Each test gets its database from the base fixture and its form from the registry. Rows are put
// in with addWard before open(), as the choice lists are expected to be filled when the form is
// first shown.
class WardMaster : public tst::SchemaTest {
protected:
    // The base set-up runs first; the form is then registered under the name that open() asks for.
    // The login matters to the results: saved rows are expected to carry nurse1 in UserID.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<masters::WardM>(QStringLiteral("WardM"));
        tst::logIn(QStringLiteral("nurse1"), {QStringLiteral("Login"), QStringLiteral("Ward Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
    // Shows the form by its registered name and makes it the active window. Without an active
    // window QApplication::focusWidget() does not report the form's editors, and the focus checks
    // in these tests would fail. The cast gives null if the registry shows a form of another type.
    masters::WardM* open()
    {
        auto* f = dynamic_cast<masters::WardM*>(ui::forms().show(QStringLiteral("WardM")));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Picks a category by its text. findText returns the first match, or -1 when the category is
    // not listed. The ASSERT ends this helper alone, not the calling test, which carries on with
    // no category picked.
    void choose(masters::WardM* f, const QString& category)
    {
        const int i = f->CCompany->findText(category);
        ASSERT_GE(i, 0) << category.toStdString();
        f->CCompany->setCurrentIndex(i);
    }
};

// Walks the whole path of a new category: name it, fill two wards through the editors, save, then
// check both the stored rows and the form's state afterwards.
TEST_F(WardMaster, NewCategoryWithTwoWardsIsSavedWithPositionsAndNumericValues)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ward Master"));
    EXPECT_TRUE(f->TCategory->isHidden());

    f->CADD->click();
    EXPECT_FALSE(f->TCategory->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), f->TCategory);
    QTest::keyClicks(f->TCategory, QStringLiteral("Routine"));
    QTest::keyClick(f->TCategory, Qt::Key_Return);  // moves on to TWard: the category is taken

    EXPECT_TRUE(f->TCategory->isHidden());
    EXPECT_EQ(f->CCompany->currentText(), QStringLiteral("Routine"));
    // Taking the category also creates a first row in all three lists, so there is something to
    // type into at once. The three lists are parallel: row n of each describes the same ward.
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"New Ward"});
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), QStringList{"0"});
    EXPECT_EQ(tst::itemsOf(f->LWardAdvance), QStringList{"0"});
    EXPECT_EQ(QApplication::focusWidget(), f->TWard);
    // The proposed name is selected, so the plain key clicks below replace "New Ward" and need no
    // select-all.
    EXPECT_EQ(f->TWard->selectedText(), QStringLiteral("New Ward"));

    QTest::keyClicks(f->TWard, QStringLiteral("General"));
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"General"});  // each keystroke reaches the list
    // The list keeps "12abc" just as typed, as checked below; it becomes the number 12 at the
    // save.
    type(f->TNoofBeds, QStringLiteral("12abc"));
    type(f->TWardAdvance, QStringLiteral("500"));
    f->NewWard->click();
    QTest::keyClicks(f->TWard, QStringLiteral("ICU"));
    type(f->TNoofBeds, QStringLiteral("4"));
    // An emptied advance is accepted and stored as 0, as the ICU row below shows.
    type(f->TWardAdvance, QString());
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"12abc", "4"}));
    EXPECT_TRUE(scalar(QStringLiteral("select count(*) from WardM")).toInt() == 0);  // nothing before Save

    EXPECT_TRUE(f->save());
    // ICode is the ward's position in the list, counted from 0, so General gets 0 and ICU gets 1.
    // The three fee columns and both charges have no editor in this test and are expected as 0.
    // UserID is the user logged in by SetUp.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, Company, DeptWard, Name, NoofBeds, WardCharges, "
                                    "NursingCharges, WardAdvance, RegFee, RegFee2, RegFee3, DateUP, UserID "
                                    "from WardM order by ICode")),
              (QStringList{"T|Zem|0|Routine|W|General|12|0|0|500|0|0|0|14/12/2026|nurse1",
                           "T|Zem|1|Routine|W|ICU|4|0|0|0|0|0|0|14/12/2026|nurse1"}));
    EXPECT_TRUE(ui::script::shown().isEmpty());

    // After the save: no category chosen, empty lists, and the new wards listed.
    EXPECT_EQ(f->CCompany->currentIndex(), -1);
    EXPECT_EQ(tst::itemsOf(f->CCompany), QStringList{"Routine"});
    EXPECT_EQ(f->LWard->count(), 0);
    EXPECT_TRUE(f->TWard->text().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->ListWard), (QStringList{"General", "ICU"}));
}

// The number of beds is read by its numeric value; the advance, money, is
// the number typed.
TEST_F(WardMaster, BedsAreSavedByTheirNumericValueAndTheAdvanceAsTyped)
{
    // The seed ward makes the category available for choosing. It is deleted from the list again
    // before the cases are typed, so that row 0 belongs to the first case.
    addWard(QStringLiteral("Routine"), QStringLiteral("Seed"), 1, 0);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    f->LWard->setCurrentRow(0);
    f->WDel->click();
    // Beds take the leading number, or 0 if there is none, and a half goes to the even neighbour:
    // "10.5" gives 10 but "11.5" gives 12. The advance keeps its fraction and sign, and spaces
    // around it are allowed: " 15 " gives 15.
    const struct {
        const char* beds;
        const char* advance;
        const char* saved;
    } cases[] = {
        {"12abc", "250.75", "12|250.75"}, {"", "", "0|0"},           {"abc", "-1", "0|-1"},
        {" 7 ", " 15 ", "7|15"},          {"10.5", "0.125", "10|0.125"}, {"11.5", "1500.50", "12|1500.5"},
    };
    // NewWard selects the row it adds, so both editors write to that row. Each case thus lands at
    // the list position equal to its index.
    for (const auto& c : cases) {
        f->NewWard->click();
        type(f->TNoofBeds, QString::fromLatin1(c.beds));
        type(f->TWardAdvance, QString::fromLatin1(c.advance));
    }
    ASSERT_TRUE(f->save());
    // The filter on Active leaves out the seed ward, whose row stays in the table as retired.
    // Ordering by ICode puts the saved rows in the order of the cases.
    const QStringList saved =
        rowsOf(QStringLiteral("select NoofBeds, WardAdvance from WardM where Active = 'T' order by ICode"));
    // This has to stop the test on a mismatch, as the loop below indexes the saved rows by case
    // number.
    ASSERT_EQ(saved.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(saved[int(i)], QString::fromLatin1(cases[i].saved)) << cases[i].beds << " / " << cases[i].advance;
}

// An advance that is not a number as typed is refused at Save naming its
// column and row, and nothing is stored: never the number the text begins
// with. The list keeps what was typed.
TEST_F(WardMaster, AnAdvanceThatIsNotANumberAsTypedIsRefused)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 1, 1000);
    // A snapshot of all columns, so that a changed date, user or Active flag would show up as well
    // as a changed amount.
    const QStringList before = rowsOf(QStringLiteral("select * from WardM order by ICode"));
    auto* f = open();
    // Several of these begin with a valid number, such as "1,500" and "250.75x", and must not be
    // cut down to it. "1e3" is refused although it is a number in exponent form. " 1 5" differs
    // from the accepted " 15 " by the space between its digits.
    for (const char* typed : {"1,500", "Rs200", "l500", "2OO", "250.75x", "&H10", "1e3", " 1 5", "-"}) {
        const QString text = QString::fromLatin1(typed);
        choose(f, QStringLiteral("Routine"));
        // Selecting ICU's advance loads it into the editor. The row index is 1 here, while the
        // message below counts rows from 1 and so says "Row 2".
        f->LWardAdvance->setCurrentRow(1);
        type(f->TWardAdvance, text);
        // The messages are compared as a whole list, so those of the previous pass must go first.
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QStringLiteral("Row 2: Ward Advance must be a number as typed: \"") + text +
                              QStringLiteral("\". Nothing was saved.")});
        EXPECT_EQ(rowsOf(QStringLiteral("select * from WardM order by ICode")), before) << typed;
        EXPECT_EQ(tst::itemsOf(f->LWardAdvance), (QStringList{"0", text}));
    }
}

// Shows how a save replaces a category: its stored rows are kept but turned to Active = 'F', and
// the listed wards are stored as new active rows. Rows of other categories stay as they are.
TEST_F(WardMaster, DeletingARowAndSavingLeavesOnlyTheListedRowsCurrent)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 1, 1000);
    addWard(QStringLiteral("Routine"), QStringLiteral("OPD"), 0, 2);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 12, 0);
    auto* f = open();
    EXPECT_EQ(tst::itemsOf(f->CCompany), (QStringList{"Routine", "Staff"}));
    EXPECT_EQ(f->CCompany->currentIndex(), -1);
    choose(f, QStringLiteral("Routine"));
    EXPECT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "ICU", "OPD"}));
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"10", "4", "0"}));
    EXPECT_EQ(tst::itemsOf(f->LWardAdvance), (QStringList{"0", "1000", "0"}));
    EXPECT_EQ(f->LWard->currentRow(), -1);  // no row selected yet

    // Moving the row in one list moves the other two, fills all three editors, and puts the focus
    // in the editor that belongs to the list that was clicked.
    f->LWardAdvance->setCurrentRow(1);  // a click on the advance of ICU
    EXPECT_EQ(f->LWard->currentRow(), 1);
    EXPECT_EQ(f->LNoofBeds->currentRow(), 1);
    EXPECT_EQ(f->TWard->text(), QStringLiteral("ICU"));
    EXPECT_EQ(f->TNoofBeds->text(), QStringLiteral("4"));
    EXPECT_EQ(f->TWardAdvance->text(), QStringLiteral("1000"));
    EXPECT_EQ(QApplication::focusWidget(), f->TWardAdvance);
    EXPECT_EQ(f->TWardAdvance->selectedText(), QStringLiteral("1000"));

    // Deleting takes the same row out of all three lists; a row left behind in one of them would
    // pair OPD with ICU's beds.
    f->WDel->click();
    EXPECT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "OPD"}));
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"10", "0"}));
    EXPECT_EQ(f->LWard->currentRow(), 0);  // the first row is selected again
    EXPECT_EQ(f->TWard->text(), QStringLiteral("General"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WardM where Active = 'T'")).toInt(), 4);  // not yet stored

    ASSERT_TRUE(f->save());
    // Positions are given afresh from the list: with ICU gone, OPD moves from ICode 2 to 1. Staff
    // also has a ward named General, which shows that the replacement goes by category and not by
    // ward name.
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, ICode, Name, NoofBeds from WardM where Active = 'T' "
                                    "order by Company, ICode")),
              (QStringList{"Routine|0|General|10", "Routine|1|OPD|0", "Staff|0|General|12"}));
    // All three earlier Routine rows are retired, including General and OPD, which are still
    // listed and now stand in the table twice, once as 'F' and once as 'T'. Retiring a row leaves
    // its UserID alone.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, UserID from WardM where Active = 'F' order by ICode")),
              (QStringList{"General|old", "ICU|old", "OPD|old"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WardM where Active not in ('T', 'F')")).toInt(), 0);
}

// With nothing listed, the save retires the category's rows and stores none in their place. The
// category then drops out of the choice list, because no active row names it any more.
TEST_F(WardMaster, SavingAnEmptyListRetiresTheCategory)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 12, 0);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    f->LWard->setCurrentRow(0);
    f->WDel->click();
    EXPECT_EQ(f->LWard->count(), 0);
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Company from WardM where Active = 'T'")), QStringList{"Staff"});
    EXPECT_EQ(tst::itemsOf(f->CCompany), QStringList{"Staff"});
}

TEST_F(WardMaster, AddWardProposesTheLargestNumberOfBedsAcrossCategories)
{
    // General has 10 beds in Routine and 12 in Staff, so 12 must be proposed. The advance of 300
    // is there to show that it is not carried over.
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0, 300);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 12, 0);
    addWard(QStringLiteral("Staff"), QStringLiteral("OPD"), 0, 1);
    auto* f = open();
    EXPECT_EQ(tst::itemsOf(f->ListWard), (QStringList{"General", "OPD"}));
    EXPECT_EQ(f->ListWard->currentRow(), 0);

    f->CADD->click();
    QTest::keyClicks(f->TCategory, QStringLiteral("Insurance"));
    QTest::keyClick(f->TCategory, Qt::Key_Return);
    // Taking the new category created a "New Ward" row; it is removed so that the lists hold just
    // what WAdd puts there.
    f->LWard->setCurrentRow(0);
    f->WDel->click();  // the "New Ward" row goes

    // Adds the ward that is current in ListWard, then moves ListWard on by one, so repeated clicks
    // add the listed wards in turn.
    f->WAdd->click();
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"General"});
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), QStringList{"12"});
    EXPECT_EQ(tst::itemsOf(f->LWardAdvance), QStringList{"0"});  // the advance is not copied
    EXPECT_EQ(f->ListWard->currentRow(), 1);             // the next listed ward is ready
    EXPECT_EQ(QApplication::focusWidget(), f->TWard);
    f->WAdd->click();
    f->WAdd->click();  // the last listed ward again: it stands twice
    EXPECT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "OPD", "OPD"}));
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"12", "0", "0"}));
    EXPECT_EQ(f->LWard->currentRow(), 2);
    EXPECT_EQ(f->TWard->text(), QStringLiteral("OPD"));

    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Name, NoofBeds from WardM where Company = 'Insurance' "
                                    "and Active = 'T' order by ICode")),
              (QStringList{"0|General|12", "1|OPD|0", "2|OPD|0"}));
}

// Typing the name of a stored category does not select its existing entry. A second entry is added
// and chosen, and the lists show the stored wards followed by the new row.
TEST_F(WardMaster, AnExistingCategoryAddedAgainIsListedTwiceWithItsWards)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    auto* f = open();
    f->CADD->click();
    QTest::keyClicks(f->TCategory, QStringLiteral("Routine"));
    QTest::keyClick(f->TCategory, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(f->CCompany), (QStringList{"Routine", "Routine"}));
    // Both entries have the same text, so the index is what tells the added one from the first.
    EXPECT_EQ(f->CCompany->currentIndex(), 1);
    EXPECT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "New Ward"}));
    EXPECT_EQ(f->LWard->currentRow(), 1);
}

TEST_F(WardMaster, LeavingTheEmptyCategoryBoxKeepsItShown)
{
    auto* f = open();
    f->CADD->click();
    // Moving the focus away is what normally takes the typed category. With an empty box no
    // category and no "New Ward" row may come of it.
    f->BExit->setFocus();
    EXPECT_FALSE(f->TCategory->isHidden());
    EXPECT_EQ(f->CCompany->count(), 0);
    EXPECT_EQ(f->LWard->count(), 0);
}

// Each case presses one button in a state where it must refuse, then checks that there is exactly
// one message and that neither the lists nor the table changed.
TEST_F(WardMaster, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        bool wards;      // a ward is stored
        bool chosen;     // its category is chosen first
        // A pointer to member lets the table name a button before any form exists; it is applied
        // to the form opened in each pass.
        QPushButton* masters::WardM::*button;
        const char* message;
    };
    // The second case has neither wards nor a category, so its message shows that WAdd looks for
    // wards first. In the delete case a category is chosen but no row is, since choosing a
    // category selects none.
    const Case cases[] = {
        {"new ward without category", false, false, &masters::WardM::NewWard, "Category Not Selected "},
        {"add ward with no wards", false, false, &masters::WardM::WAdd, "Wards are not yet Defined"},
        {"add ward without category", true, false, &masters::WardM::WAdd, "Category Not Selected "},
        {"delete with nothing selected", true, true, &masters::WardM::WDel, "Nothing to Delete"},
        {"save without category", true, false, &masters::WardM::BSave, "Category Not Selected "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from WardM"));
        if (c.wards)
            addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
        // The old form is unloaded after the table is changed, so that open() starts from a form
        // that has read this case's rows and has no category left over from the last case.
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
        auto* f = open();
        if (c.chosen)
            choose(f, QStringLiteral("Routine"));
        ui::script::clearShown();
        const int rowsBefore = f->LWard->count();
        (f->*c.button)->click();
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f->LWard->count(), rowsBefore);
        EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name from WardM")),
                  c.wards ? QStringList{"T|General"} : QStringList{});
    }
}

// Guards against losing wards: a save with a category chosen and empty lists retires that
// category. If adding a category emptied the lists but kept Routine chosen, the save below would
// retire both of its wards.
TEST_F(WardMaster, AddCategoryLetsGoOfTheChosenCategorySoItsWardsAreNotRetired)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 1);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    f->CADD->click();  // the lists are emptied for the new category ...
    EXPECT_EQ(f->LWard->count(), 0);
    f->BExit->setFocus();  // ... which is never typed
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Category Not Selected "));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name from WardM order by ICode")),
              (QStringList{"T|General", "T|ICU"}));
}

TEST_F(WardMaster, TextsLongerThanTheirColumnsAreRefusedBeforeAnyStatement)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    // One character over the limit of 40, the shortest text that must be refused.
    const QString name41 = QString(41, QLatin1Char('W'));
    const QString category41 = QString(41, QLatin1Char('C'));
    struct {
        const char* what;
        // Brings a freshly opened form to the point just before the save, with one text too long.
        std::function<void(masters::WardM*)> edit;
        QString message;
    } cases[] = {
        {"ward name",
         [&](masters::WardM* f) {
             // General is already listed as row 1, so the long name stands in row 2, which is the
             // row named in the message.
             choose(f, QStringLiteral("Routine"));
             f->NewWard->click();
             QTest::keyClicks(f->TWard, name41);
         },
         QStringLiteral("Row 2: Ward Name can hold at most 40 characters (41 given). Nothing was saved.")},
        {"category",
         [&](masters::WardM* f) {
             // The new category holds just its "New Ward" row, so the message names row 1 even
             // though the text at fault is the category.
             f->CADD->click();
             QTest::keyClicks(f->TCategory, category41);
             QTest::keyClick(f->TCategory, Qt::Key_Return);
         },
         QStringLiteral("Row 1: Patient Category can hold at most 40 characters (41 given). Nothing was saved.")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
        auto* f = open();
        c.edit(f);
        const int rows = f->LWard->count();
        EXPECT_FALSE(f->save());
        EXPECT_EQ(ui::script::last(), c.message);
        EXPECT_EQ(f->LWard->count(), rows);  // the form keeps what was typed
        EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name from WardM")), QStringList{"T|General"});
    }
}

TEST_F(WardMaster, AFailingSaveLeavesTheStoredRowsAsTheyWere)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 12, 0);
    // The trigger makes the database itself reject one ward name, which the form has no reason to
    // refuse. The insert therefore fails in the middle of a save.
    exec(QStringLiteral("create trigger NoBoom before insert on WardM when new.Name = 'Boom' "
                        "begin select raise(abort, 'no boom wards'); end"));
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    // Boom is listed after General, so the save may already have dealt with General when the
    // insert fails.
    f->NewWard->click();
    QTest::keyClicks(f->TWard, QStringLiteral("Boom"));
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("no boom wards"))) << ui::script::last().toStdString();
    // One active General in Routine means that neither the retiring of the old row nor any new row
    // has survived: the save takes effect as a whole or not at all.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Company, Name from WardM order by Company")),
              (QStringList{"T|Routine|General", "T|Staff|General"}));
    EXPECT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "Boom"}));
}

// Up and Down change the row and stay in the same editor, stopping at both ends. Enter goes across
// to the next editor and also down a row.
TEST_F(WardMaster, EditorKeysWalkTheRows)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 1);
    addWard(QStringLiteral("Routine"), QStringLiteral("OPD"), 0, 2);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    f->LNoofBeds->setCurrentRow(0);
    ASSERT_EQ(QApplication::focusWidget(), f->TNoofBeds);

    // Selecting the row has selected the editor's text, so "20" replaces the 10 without a
    // select-all.
    QTest::keyClicks(f->TNoofBeds, QStringLiteral("20"));
    QTest::keyClick(f->TNoofBeds, Qt::Key_Down);
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"20", "4", "0"}));
    EXPECT_EQ(f->LWard->currentRow(), 1);
    EXPECT_EQ(f->LWardAdvance->currentRow(), 1);
    EXPECT_EQ(f->TNoofBeds->text(), QStringLiteral("4"));
    EXPECT_EQ(f->TNoofBeds->selectedText(), QStringLiteral("4"));
    EXPECT_EQ(f->TWard->text(), QStringLiteral("ICU"));
    EXPECT_EQ(QApplication::focusWidget(), f->TNoofBeds);

    QTest::keyClick(f->TNoofBeds, Qt::Key_Down);
    QTest::keyClick(f->TNoofBeds, Qt::Key_Down);  // the last row: stays
    EXPECT_EQ(f->LWard->currentRow(), 2);
    QTest::keyClick(f->TNoofBeds, Qt::Key_Up);
    QTest::keyClick(f->TNoofBeds, Qt::Key_Up);
    QTest::keyClick(f->TNoofBeds, Qt::Key_Up);  // the first row: stays
    EXPECT_EQ(f->LWard->currentRow(), 0);
    EXPECT_EQ(f->TNoofBeds->text(), QStringLiteral("20"));

    // Enter moves on to the next editor and, released, to the next row.
    f->TWard->setFocus();
    QTest::keyClick(f->TWard, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->TNoofBeds);
    EXPECT_EQ(f->LWard->currentRow(), 1);
    // Combines the two ends: the last row, where Enter cannot go further down, and the last
    // editor, after which the focus goes to the Save button.
    f->LWard->setCurrentRow(2);
    f->TWardAdvance->setFocus();
    QTest::keyClick(f->TWardAdvance, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->BSave);  // focused, not pressed
    EXPECT_EQ(f->LWard->currentRow(), 2);
    // The 20 typed above is still held by the form alone. If Enter had pressed Save, General would
    // be stored with 20 beds.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WardM where Active = 'T'")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select NoofBeds from WardM where Name = 'General'")).toInt(), 10);
}

// Choosing a category selects no row, so the typed key has no list entry to go to. It must neither
// change General nor create a row.
TEST_F(WardMaster, TypingWithNoRowSelectedStoresNothing)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    ASSERT_EQ(f->LWard->currentRow(), -1);
    QTest::keyClicks(f->TWard, QStringLiteral("X"));
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"General"});
}

TEST_F(WardMaster, ChoosingAnotherCategoryDropsUnsavedEdits)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Staff"), QStringLiteral("Private"), 2, 0);
    auto* f = open();
    choose(f, QStringLiteral("Routine"));
    // Leaves an unsaved "New Ward" row in Routine, which must be gone when the category is chosen
    // again.
    f->NewWard->click();
    choose(f, QStringLiteral("Staff"));
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"Private"});
    // The editors are emptied along with the lists, as no row is selected after the change; text
    // left from Routine could otherwise be taken for a Staff ward.
    EXPECT_TRUE(f->TWard->text().isEmpty());
    choose(f, QStringLiteral("Routine"));
    EXPECT_EQ(tst::itemsOf(f->LWard), QStringList{"General"});
}

}  // namespace
