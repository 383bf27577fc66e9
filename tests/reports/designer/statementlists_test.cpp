// The designer's header and footer statement lists with their font and size
// lists, driven with the keys and clicks of a user; what lands in the
// window's definition and what the lists show.
#include "reports/window/reportwindow_fixture.h"

#include "common/ui/twips.h"

#include "common/ui/scaling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using reports::ReportWriter;

namespace statementstest {

// One statement block of the designer: the three lists, the editor, and
// the fields of the definition behind them.
struct Block {
    // Appended to the failure messages, since the tests that loop over both blocks would otherwise
    // not show which one failed.
    const char* name;
    // These are pointers to members, so one test body can drive either block: w->Frame1->*b.lines
    // is LMultiLine0 for the header and LMultiLine for the footer.
    QListWidget* reports::DesignerFrame::*lines;
    QListWidget* reports::DesignerFrame::*fonts;
    QListWidget* reports::DesignerFrame::*sizes;
    QLineEdit* reports::DesignerFrame::*editor;
    // The data behind the widgets, reached as w->def.*b.lineData. The three lists are separate and
    // joined only by index: row 1 of fontData and sizeData belongs to row 1 of lineData, and
    // either may be shorter than lineData.
    QStringList reports::ReportDefinition::*lineData;
    QStringList reports::ReportDefinition::*fontData;
    QStringList reports::ReportDefinition::*sizeData;
};

// The header block uses the members whose names end in 0.
const Block header{"header",
                   &reports::DesignerFrame::LMultiLine0,
                   &reports::DesignerFrame::LMFont0,
                   &reports::DesignerFrame::LMSize0,
                   &reports::DesignerFrame::MultiText0,
                   &reports::ReportDefinition::LMultiLine0,
                   &reports::ReportDefinition::LMFont0,
                   &reports::ReportDefinition::LMSize0};
// The footer block uses the same names without the 0. The order of the entries must follow Block,
// because a swap of two members of the same type, such as fonts and sizes, would still compile.
const Block footer{"footer",
                   &reports::DesignerFrame::LMultiLine,
                   &reports::DesignerFrame::LMFont,
                   &reports::DesignerFrame::LMSize,
                   &reports::DesignerFrame::MultiText,
                   &reports::ReportDefinition::LMultiLine,
                   &reports::ReportDefinition::LMFont,
                   &reports::ReportDefinition::LMSize};

// The point is in the coordinates of the list's viewport, so the mouse event has to go to
// list->viewport() and not to the list itself. The row must exist and be in view.
QPoint rowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

using windowtest::clickRow;
using windowtest::doubleClickRow;

QStringList shown(const QListWidget* list) { return tst::itemsOf(list); }

// Tests put data in through fill(), act on the widgets with keys and clicks, then compare w->def
// with literal lists. expectShown() closes the circle by comparing the widgets with w->def, so an
// edit that reached only one of the two is noticed.
class StatementLists : public windowtest::WindowFixture<tst::SchemaTest> {
protected:
    // Puts lines and font rows into the definition, as a load does.
    void fill(ReportWriter* w, const Block& b, const QStringList& lines, const QStringList& fonts,
              const QStringList& sizes)
    {
        // Writing to the definition does not touch the widgets; they follow at the
        // showDefinition() call below. The lists may differ in length, which several tests use to
        // get lines without a font row.
        w->def.*b.lineData = lines;
        w->def.*b.fontData = fonts;
        w->def.*b.sizeData = sizes;
        // This also leaves the lists with no selected row, so a test that needs one has to click
        // it after fill().
        w->Frame1->showDefinition();
    }
    // The three lists show the definition's three lists.
    void expectShown(ReportWriter* w, const Block& b)
    {
        // EXPECT and not ASSERT, so that a mismatch in one list still lets the other two be
        // reported.
        EXPECT_EQ(shown(w->Frame1->*b.lines), w->def.*b.lineData) << b.name;
        EXPECT_EQ(shown(w->Frame1->*b.fonts), w->def.*b.fontData) << b.name;
        EXPECT_EQ(shown(w->Frame1->*b.sizes), w->def.*b.sizeData) << b.name;
    }
};

TEST_F(StatementLists, PlacedAsTheDesignerShowsThem)
{
    ReportWriter* w = openFrame();
    using ui::twipsRect;
    // Neighbouring boxes overlap slightly: 6480 + 4095 = 10575 runs 15 twips past the font list's
    // left edge at 10560, and 600 + 1230 = 1830 runs 30 past the footer's top at 1800. A change
    // that makes the edges meet exactly would fail here.
    EXPECT_EQ(ui::designRect(w->Frame1->LMultiLine0), twipsRect(6480, 600, 4095, 1230));
    EXPECT_EQ(ui::designRect(w->Frame1->LMFont0), twipsRect(10560, 600, 855, 1230));
    EXPECT_EQ(ui::designRect(w->Frame1->LMSize0), twipsRect(11400, 600, 300, 1230));
    EXPECT_EQ(ui::designRect(w->Frame1->LMultiLine), twipsRect(6480, 1800, 4095, 1230));
    EXPECT_EQ(ui::designRect(w->Frame1->LMFont), twipsRect(10560, 1800, 855, 1230));
    EXPECT_EQ(ui::designRect(w->Frame1->LMSize), twipsRect(11400, 1800, 300, 1230));
    EXPECT_EQ(w->Frame1->LMultiHead->text(), QStringLiteral("Multi Line Statements - Query"));
    // Only the corner of the heading is compared, so the zero width and height are mere fillers.
    EXPECT_EQ(ui::designRect(w->Frame1->LMultiHead).topLeft(), twipsRect(6480, 360, 0, 0).topLeft());
    EXPECT_EQ(w->Frame1->LMFontHead->text(), QStringLiteral("Font"));
    EXPECT_EQ(w->Frame1->LMSizeHead->text(), QStringLiteral("Size"));
    for (QListWidget* l : {w->Frame1->LMultiLine0, w->Frame1->LMultiLine, w->Frame1->LMFont0, w->Frame1->LMFont})
        EXPECT_EQ(l->toolTip(), QStringLiteral("Press F2 to Add or Edit")) << l->objectName().toStdString();
    // The element type is spelled out because the braces mix QLineEdit and QComboBox pointers,
    // from which no common type can be deduced. isHidden() asks about the widget itself, whereas
    // isVisible() would also be false under a parent that is not shown.
    for (QWidget* c : std::initializer_list<QWidget*>{w->Frame1->MultiText0, w->Frame1->MultiText,
                                                      w->Frame1->CFontNames, w->Frame1->CFontSize})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_EQ(w->Frame1->MultiText0->maxLength(), 254);
    EXPECT_EQ(ui::designRect(w->Frame1->CFontNames).x(), ui::px(10560));
    // The size picker is wider than the list it serves: it covers 11280 to 11910, the list 11400
    // to 11700.
    EXPECT_EQ(ui::designRect(w->Frame1->CFontSize).x(), ui::px(11280));
    EXPECT_EQ(ui::designRect(w->Frame1->CFontNames).width(), ui::px(855));
    EXPECT_EQ(ui::designRect(w->Frame1->CFontSize).width(), ui::px(630));
    // The order counts for the other tests too: T reaches "Tahoma" before "Times New Roman", and
    // Down from "Tahoma" gives "Times New Roman".
    EXPECT_EQ(tst::itemsOf(w->Frame1->CFontNames),
              (QStringList{"Arial", "Arial Black", "Bookman Old Style", "Magneto", "MS Sans Serif", "MS Sans Serif",
                           "MS Serif", "Roman", "Script", "Script MT Bold", "System", "Tahoma", "Times New Roman"}));
}

TEST_F(StatementLists, InsOnLineTwoKeepsEveryLaterLineWithItsFont)
{
    // The same steps run for both blocks, each time in a window opened for that pass.
    for (const Block* b : {&header, &footer}) {
        ReportWriter* w = openFrame();
        fill(w, *b, {"Display a", "Display b", "Display c", "Display d", "Display e"},
             {"Arial", "Tahoma", "Roman", "System", "Magneto"}, {"8", "9", "10", "11", "12"});
        // Rows count from 0, so this is the second line, "Display b".
        clickRow(w->Frame1->*b->lines, 1);
        QTest::keyClick(w->Frame1->*b->lines, Qt::Key_Insert);
        // The blank line goes in before the selected one, and the five lines become six.
        EXPECT_EQ(w->def.*b->lineData,
                  (QStringList{"Display a", "", "Display b", "Display c", "Display d", "Display e"}))
            << b->name;
        // A blank row goes in at the same index here, so "Tahoma" moves from row 1 to row 2
        // together with "Display b". Without it each later line would take the font of the line
        // before it.
        EXPECT_EQ(w->def.*b->fontData, (QStringList{"Arial", "", "Tahoma", "Roman", "System", "Magneto"})) << b->name;
        EXPECT_EQ(w->def.*b->sizeData, (QStringList{"8", "", "9", "10", "11", "12"})) << b->name;
        // The index stays the same, which means the new blank line is now the selected one.
        EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->*b->lines), 1) << b->name;
        expectShown(w, *b);
        // The window is unloaded inside the loop so that the next pass does not start with this
        // one still open.
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

TEST_F(StatementLists, InsWithShortFontListsOrNoSelection)
{
    ReportWriter* w = openFrame();
    // Line 4 of five lines whose last three have no font row: only the
    // statements move.
    fill(w, header, {"a", "b", "c", "d", "e"}, {"Arial", "Tahoma"}, {"8", "9"});
    // Row 3 is "d". The font and size lists end at row 1, so there is nothing at that index to
    // move.
    clickRow(w->Frame1->LMultiLine0, 3);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Insert);
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"a", "b", "c", "", "d", "e"}));
    // The short lists are not padded up to the insertion point.
    EXPECT_EQ(w->def.LMFont0, (QStringList{"Arial", "Tahoma"}));
    EXPECT_EQ(w->def.LMSize0, (QStringList{"8", "9"}));

    // No selected line (as after a load): a line at the end, the first
    // line selected, the font lists as they were.
    fill(w, footer, {"x", "y"}, {"Arial", "Roman"}, {"8", "9"});
    // The rest of the test means nothing if a row is selected, hence ASSERT.
    ASSERT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine), -1);
    // The list gets the focus directly because a click on a row would select it.
    w->Frame1->LMultiLine->setFocus();
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_Insert);
    EXPECT_EQ(w->def.LMultiLine, (QStringList{"x", "y", ""}));
    EXPECT_EQ(w->def.LMFont, (QStringList{"Arial", "Roman"}));
    // The selection goes to row 0, not to the line just added at row 2.
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine), 0);
    expectShown(w, header);
    expectShown(w, footer);
}

TEST_F(StatementLists, FontPickedFromAListGoesIntoThatListOnly)
{
    ReportWriter* w = openFrame();
    // Both blocks start with blank rows, so a font or size written to the wrong list or row shows
    // up as a non-blank entry.
    fill(w, header, {"Display a", "Display b"}, {"", ""}, {"", ""});
    fill(w, footer, {"print x", "print y"}, {"", ""}, {"", ""});

    // The click selects the row, and a pick is written to the selected row of the list the picker
    // is bound to.
    clickRow(w->Frame1->LMFont0, 1);
    doubleClickRow(w->Frame1->LMFont0, 1);
    ASSERT_TRUE(w->Frame1->CFontNames->isVisible());
    // The tooltip carries the name of the list the picker serves at the moment; fontNamesBound()
    // gives the list itself.
    EXPECT_EQ(w->Frame1->CFontNames->toolTip(), QStringLiteral("LMFont0"));
    EXPECT_EQ(w->Frame1->fontNamesBound(), w->Frame1->LMFont0);
    // The bottom edges line up, with one pixel allowed for rounding.
    EXPECT_NEAR(w->Frame1->CFontNames->geometry().bottom(), w->Frame1->LMFont0->geometry().bottom(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->Frame1->CFontNames);
    // Typing T moves the choice to "Tahoma", which is written at once.
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    EXPECT_EQ(w->Frame1->CFontNames->currentText(), QStringLiteral("Tahoma"));
    // The definition already holds the font here, before Enter. Enter then only hides the picker
    // and leaves the same value in place.
    EXPECT_EQ(w->def.LMFont0, (QStringList{"", "Tahoma"}));
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    EXPECT_TRUE(w->Frame1->CFontNames->isHidden());
    EXPECT_EQ(w->def.LMFont0, (QStringList{"", "Tahoma"}));
    EXPECT_EQ(w->def.LMFont, (QStringList{"", ""}));
    EXPECT_EQ(w->def.LMSize0, (QStringList{"", ""}));
    expectShown(w, header);
    expectShown(w, footer);

    // A key on the footer font list binds the picker to it; Enter at once
    // writes the picker's last choice there.
    clickRow(w->Frame1->LMFont, 0);
    // The A opens the picker but is not passed on as a choice: the Enter that follows writes
    // "Tahoma", kept from the header pick, and not "Arial".
    QTest::keyClick(w->Frame1->LMFont, Qt::Key_A);
    ASSERT_TRUE(w->Frame1->CFontNames->isVisible());
    EXPECT_EQ(w->Frame1->CFontNames->toolTip(), QStringLiteral("LMFont"));
    EXPECT_NEAR(w->Frame1->CFontNames->geometry().bottom(), w->Frame1->LMFont->geometry().bottom(), 1);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    EXPECT_EQ(w->def.LMFont, (QStringList{"Tahoma", ""}));
    EXPECT_EQ(w->def.LMFont0, (QStringList{"", "Tahoma"}));

    // Every move of the choice is written: Down from "Tahoma".
    clickRow(w->Frame1->LMFont, 1);
    doubleClickRow(w->Frame1->LMFont, 1);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Down);
    // Row 0 keeps its earlier font, as only the selected row 1 is written.
    EXPECT_EQ(w->def.LMFont, (QStringList{"Tahoma", "Times New Roman"}));
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);

    // Sizes: the size picker bound to the header's size list.
    clickRow(w->Frame1->LMSize0, 0);
    doubleClickRow(w->Frame1->LMSize0, 0);
    ASSERT_TRUE(w->Frame1->CFontSize->isVisible());
    EXPECT_EQ(w->Frame1->CFontSize->toolTip(), QStringLiteral("LMSize0"));
    EXPECT_EQ(w->Frame1->fontSizeBound(), w->Frame1->LMSize0);
    // The digits arrive as two keys, and together they have to lead to the one entry "12".
    QTest::keyClicks(w->Frame1->CFontSize, QStringLiteral("12"));
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Return);
    EXPECT_EQ(w->def.LMSize0, (QStringList{"12", ""}));
    EXPECT_EQ(w->def.LMSize, (QStringList{"", ""}));
    expectShown(w, header);
    expectShown(w, footer);
}

TEST_F(StatementLists, APickWithNoSelectedRowChangesNothing)
{
    ReportWriter* w = openFrame();
    fill(w, header, {"Display a"}, {"Arial"}, {"8"});
    // The call is made directly because a real double-click would select a row first and so remove
    // the condition under test.
    w->Frame1->openFontPicker(w->Frame1->LMFont0);  // as a key on the list would, with no row selected
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    // The T does change the picker's choice, but with no selected row there is nowhere to write
    // it, and row 0 must not serve as a fallback.
    EXPECT_EQ(w->def.LMFont0, QStringList{"Arial"});
    expectShown(w, header);
}

// A picker opened for the first time holds no choice: Enter then closes it
// and the row keeps the font or size it had; the first real choice is
// written and remembered for the next opening.
TEST_F(StatementLists, EnterInAPickerNeverUsedKeepsTheRow)
{
    // One run of the test for one picker: the list it is opened from, the definition's list behind
    // that, the value stored in row 0, and the key that moves the choice to `chosen`. `stored` and
    // `chosen` must differ, or the last check could not tell a write from no write.
    struct Case {
        const char* name;
        QListWidget* reports::DesignerFrame::*list;
        QComboBox* reports::DesignerFrame::*picker;
        QStringList reports::ReportDefinition::*data;
        QString stored;
        Qt::Key key;
        QString chosen;
    };
    // The font case works on the header and the size case on the footer, so both pickers and both
    // blocks are used.
    const Case cases[] = {
        {"font", &reports::DesignerFrame::LMFont0, &reports::DesignerFrame::CFontNames, &reports::ReportDefinition::LMFont0,
         QStringLiteral("Times New Roman"), Qt::Key_T, QStringLiteral("Tahoma")},
        {"size", &reports::DesignerFrame::LMSize, &reports::DesignerFrame::CFontSize, &reports::ReportDefinition::LMSize,
         QStringLiteral("10"), Qt::Key_9, QStringLiteral("9")},
    };
    for (const Case& c : cases) {
        ReportWriter* w = openFrame();
        // Both blocks are filled in each pass, whichever list is tested. The font pass therefore
        // also puts "Times New Roman" into the footer's size list, which that pass does not check.
        fill(w, header, {"Display a", "Display b"}, {c.stored, ""}, {"", ""});
        fill(w, footer, {"print x", "print y"}, {"", ""}, {c.stored, ""});
        QListWidget* list = w->Frame1->*c.list;
        QComboBox* picker = w->Frame1->*c.picker;
        clickRow(list, 0);
        doubleClickRow(list, 0);
        ASSERT_TRUE(picker->isVisible()) << c.name;
        QTest::keyClick(picker, Qt::Key_Return);
        EXPECT_TRUE(picker->isHidden()) << c.name;
        // Neither a blank nor the first entry of the picker may replace the stored value.
        EXPECT_EQ(w->def.*c.data, (QStringList{c.stored, ""})) << c.name;
        EXPECT_EQ(shown(list), (QStringList{c.stored, ""})) << c.name;

        // A choice is written; Enter at the next opening writes it again.
        clickRow(list, 1);
        doubleClickRow(list, 1);
        QTest::keyClick(picker, c.key);
        QTest::keyClick(picker, Qt::Key_Return);
        // Row 0 still has its stored value here; only row 1 received the choice.
        EXPECT_EQ(w->def.*c.data, (QStringList{c.stored, c.chosen})) << c.name;
        clickRow(list, 0);
        doubleClickRow(list, 0);
        QTest::keyClick(picker, Qt::Key_Return);
        // The picker reopens with its own last choice and not with the row's value, so Enter
        // replaces "Times New Roman" by "Tahoma" in row 0, and "10" by "9" in the size case.
        EXPECT_EQ(w->def.*c.data, (QStringList{c.chosen, c.chosen})) << c.name;
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

// A double-click in the empty part of a list, below its last row, works on
// the row selected before: the editor opens that line, the picker writes
// into that font row, and no empty line is added. Ctrl with a click or with
// Space does not unselect a row either.
TEST_F(StatementLists, ClicksBelowTheRowsOrWithCtrlKeepTheSelectedRow)
{
    ReportWriter* w = openFrame();
    fill(w, header, {"Display a", "Display b"}, {"", ""}, {"", ""});
    // A point 5 pixels in from the left and 5 up from the bottom of the viewport.
    const auto belowRows = [](QListWidget* l) { return QPoint(5, l->viewport()->height() - 5); };
    // Makes sure the two rows do not reach down to that point; otherwise the clicks below would
    // hit a row and prove nothing.
    ASSERT_EQ(w->Frame1->LMultiLine0->itemAt(belowRows(w->Frame1->LMultiLine0)), nullptr);

    clickRow(w->Frame1->LMultiLine0, 1);
    QTest::mouseClick(w->Frame1->LMultiLine0->viewport(), Qt::LeftButton, {}, belowRows(w->Frame1->LMultiLine0));
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine0), 1);
    QTest::mouseDClick(w->Frame1->LMultiLine0->viewport(), Qt::LeftButton, {}, belowRows(w->Frame1->LMultiLine0));
    ASSERT_TRUE(w->Frame1->MultiText0->isVisible());
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("Display b"));
    // The c lands after the existing text, giving "Display bc", so the editor has to open with the
    // cursor at the end and nothing selected.
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("c"));
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"Display a", "Display bc"}));
    // After Enter the list has the focus again, ready for the next key.
    EXPECT_EQ(QApplication::focusWidget(), w->Frame1->LMultiLine0);

    // Ctrl+click or Ctrl+Space on the selected line leaves it selected.
    QTest::mouseClick(w->Frame1->LMultiLine0->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(w->Frame1->LMultiLine0, 1));
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine0), 1);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine0), 1);
    // F2 works on the selected row, so the text it opens confirms that row 1 is still the one in
    // use.
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("Display bc"));
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"Display a", "Display bc"}));

    clickRow(w->Frame1->LMFont0, 1);
    // The same clicks on a font list, where the outcome is seen in the row the picker writes to.
    QTest::mouseClick(w->Frame1->LMFont0->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(w->Frame1->LMFont0, 1));
    QTest::mouseClick(w->Frame1->LMFont0->viewport(), Qt::LeftButton, {}, belowRows(w->Frame1->LMFont0));
    QTest::mouseDClick(w->Frame1->LMFont0->viewport(), Qt::LeftButton, {}, belowRows(w->Frame1->LMFont0));
    ASSERT_TRUE(w->Frame1->CFontNames->isVisible());
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    EXPECT_EQ(w->def.LMFont0, (QStringList{"", "Tahoma"}));
    expectShown(w, header);
}

// Enter pressed while the picker's list is open takes the item the list
// shows as current, closes the list and hides the picker, as Enter on the
// closed picker does.
TEST_F(StatementLists, EnterInThePickersOpenListWritesAndHidesIt)
{
    ReportWriter* w = openFrame();
    fill(w, footer, {"DISPLAY x"}, {""}, {""});
    clickRow(w->Frame1->LMSize, 0);
    doubleClickRow(w->Frame1->LMSize, 0);
    ASSERT_TRUE(w->Frame1->CFontSize->isVisible());
    w->Frame1->CFontSize->showPopup();
    QAbstractItemView* view = w->Frame1->CFontSize->view();
    ASSERT_TRUE(view->isVisible());
    // Moving the current index in the view does not yet choose anything in the combo box; the
    // Enter below does.
    view->setCurrentIndex(view->model()->index(4, 0));  // "10"
    // The key goes to the view and not to the combo box, since the open list is what receives
    // keys.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(w->Frame1->CFontSize->isHidden());
    EXPECT_EQ(w->def.LMSize, QStringList{"10"});
    EXPECT_EQ(w->def.LMFont, QStringList{""});
    expectShown(w, footer);
}

TEST_F(StatementLists, F2OnAnEmptyListThenEnterBuildsTheFirstLines)
{
    for (const Block* b : {&header, &footer}) {
        ReportWriter* w = openFrame();
        QListWidget* lines = w->Frame1->*b->lines;
        QLineEdit* editor = w->Frame1->*b->editor;
        // There is no row to click in an empty list, so the focus is set directly.
        lines->setFocus();
        QTest::keyClick(lines, Qt::Key_F2);
        // F2 first adds a blank line and selects it, so that the editor has a row to write back
        // to.
        EXPECT_EQ(w->def.*b->lineData, QStringList{""}) << b->name;
        EXPECT_EQ(reports::DesignerFrame::selectedRow(lines), 0) << b->name;
        ASSERT_TRUE(editor->isVisible()) << b->name;
        const QRect list = ui::designRect(lines);
        // The editor sits directly below the list, as wide as the list and 285 twips high.
        EXPECT_EQ(ui::designRect(editor), QRect(list.x(), list.y() + list.height(), list.width(), ui::px(285)))
            << b->name;
        EXPECT_EQ(QApplication::focusWidget(), editor) << b->name;

        QTest::keyClicks(editor, QStringLiteral("Display Total Patients"));
        EXPECT_EQ(w->def.*b->lineData, QStringList{""}) << b->name << ": nothing is written before Enter";
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(editor->isHidden()) << b->name;
        EXPECT_EQ(QApplication::focusWidget(), lines) << b->name;
        EXPECT_EQ(w->def.*b->lineData, QStringList{"Display Total Patients"}) << b->name;
        // Adding a line with F2 gives it no font or size row; the Enter below is what creates
        // them.
        EXPECT_TRUE((w->def.*b->fontData).isEmpty()) << b->name;

        // Enter on the last line: a row more in each of the three lists.
        QTest::keyClick(lines, Qt::Key_Return);
        EXPECT_EQ(w->def.*b->lineData, (QStringList{"Display Total Patients", ""})) << b->name;
        // The lines go from one to two, while fonts and sizes go from none to one. The new font
        // row has index 0 and so belongs to the line typed first, not to the new blank one.
        EXPECT_EQ(w->def.*b->fontData, QStringList{""}) << b->name;
        EXPECT_EQ(w->def.*b->sizeData, QStringList{""}) << b->name;
        EXPECT_EQ(reports::DesignerFrame::selectedRow(lines), 1) << b->name;

        // Enter on any other line changes nothing.
        clickRow(lines, 0);
        QTest::keyClick(lines, Qt::Key_Return);
        EXPECT_EQ((w->def.*b->lineData).size(), 2) << b->name;
        EXPECT_EQ((w->def.*b->fontData).size(), 1) << b->name;
        expectShown(w, *b);
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

TEST_F(StatementLists, EditorOpensUnderTheListWhereverTheListStands)
{
    ReportWriter* w = openFrame();
    // The header list enlarged by "H".
    w->Frame1->BHeader->click();
    // The editor's expected place below is worked out from this rectangle, so the test stops if
    // the list was not enlarged.
    ASSERT_EQ(ui::designRect(w->Frame1->LMultiLine0), ui::twipsRect(1400, 600, 8000, 2500));
    fill(w, header, {"Display a"}, {}, {});
    doubleClickRow(w->Frame1->LMultiLine0, 0);
    ASSERT_TRUE(w->Frame1->MultiText0->isVisible());
    // The top edge is 600 + 2500 = 3100, taken from the enlarged list and not from its usual
    // place.
    EXPECT_EQ(ui::designRect(w->Frame1->MultiText0), ui::twipsRect(1400, 3100, 8000, 285));
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("Display a"));
}

TEST_F(StatementLists, EnterOnTheLastLineAddsARowToAllThreeLists)
{
    ReportWriter* w = openFrame();
    // The trailing blank in "display Sum " is deliberate: the line has to come through unchanged.
    fill(w, footer, {"column 1", "total", "display Sum "}, {"", "", "Arial"}, {"", "", "10"});
    clickRow(w->Frame1->LMultiLine, 2);
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_Return);
    EXPECT_EQ(w->def.LMultiLine, (QStringList{"column 1", "total", "display Sum ", ""}));
    EXPECT_EQ(w->def.LMFont, (QStringList{"", "", "Arial", ""}));
    EXPECT_EQ(w->def.LMSize, (QStringList{"", "", "10", ""}));
    // Unlike after Ins with no selected line, the new last line becomes the selected one.
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine), 3);
    // The header was never filled, so an entry here would be a footer row written to the wrong
    // block.
    EXPECT_TRUE(w->def.LMultiLine0.isEmpty());
    EXPECT_TRUE(w->def.LMFont0.isEmpty());
    expectShown(w, footer);
}

TEST_F(StatementLists, TypingOnALineOpensTheEditorWithTheCharacter)
{
    ReportWriter* w = openFrame();
    fill(w, header, {"x", "Display y"}, {}, {});
    clickRow(w->Frame1->LMultiLine0, 0);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_A, Qt::NoModifier);
    ASSERT_TRUE(w->Frame1->MultiText0->isVisible());
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("xa"));
    EXPECT_EQ(w->Frame1->MultiText0->cursorPosition(), 2);
    // With a selection, the next typed character would replace the whole line.
    EXPECT_FALSE(w->Frame1->MultiText0->hasSelectedText());
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"xa", "Display y"}));

    // A double-click opens the clicked line; moving away leaves the editor
    // open and its text uncommitted, and the next opening replaces it.
    doubleClickRow(w->Frame1->LMultiLine0, 1);
    ASSERT_TRUE(w->Frame1->MultiText0->isVisible());
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("Display y"));
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("yy"));
    w->Frame1->LMultiLine0->setFocus();
    EXPECT_TRUE(w->Frame1->MultiText0->isVisible());
    // The editor holds "Display yyy" at this point, but only Enter writes to the definition.
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"xa", "Display y"}));
    clickRow(w->Frame1->LMultiLine0, 0);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("xa"));
    expectShown(w, header);
}

TEST_F(StatementLists, EditorTakes254TypedCharactersAndShowsALongerLineWhole)
{
    ReportWriter* w = openFrame();
    w->Frame1->LMultiLine->setFocus();
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_F2);
    QTest::keyClicks(w->Frame1->MultiText, QString(300, QLatin1Char('s')));
    // 300 characters are typed and the last 46 are refused.
    EXPECT_EQ(w->Frame1->MultiText->text().size(), 254);
    QTest::keyClick(w->Frame1->MultiText, Qt::Key_Return);
    EXPECT_EQ(w->def.LMultiLine, QStringList{QString(254, QLatin1Char('s'))});

    // A line of 254 characters takes no typed character more.
    clickRow(w->Frame1->LMultiLine, 0);
    // This key opens the editor and is itself meant as the first character, so the limit has to
    // hold on that path as well as for typing in the open editor.
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_Z);
    EXPECT_EQ(w->Frame1->MultiText->text(), QString(254, QLatin1Char('s')));
    QTest::keyClick(w->Frame1->MultiText, Qt::Key_Return);

    // A stored line longer than the limit is shown and committed whole;
    // typing on it adds nothing, deleting from it works.
    const QString longLine = QStringLiteral("Display ") + QString(292, QLatin1Char('w'));
    // "Display " has 8 characters, which with the 292 makes 300, or 46 over the limit.
    fill(w, header, {longLine}, {""}, {""});
    clickRow(w->Frame1->LMultiLine0, 0);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    // A QLineEdit cuts text that is set beyond its maxLength, so this fails if a long line is put
    // in while the limit of 254 is in force.
    EXPECT_EQ(w->Frame1->MultiText0->text(), longLine);
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_X);
    EXPECT_EQ(w->Frame1->MultiText0->text(), longLine);
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    // Opening a long line and pressing Enter must not shorten it.
    EXPECT_EQ(w->def.LMultiLine0, QStringList{longLine});
    clickRow(w->Frame1->LMultiLine0, 0);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Q);
    EXPECT_EQ(w->Frame1->MultiText0->text(), longLine);
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Backspace);
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    // One character goes, from 300 to 299. The result is still over 254 and must not be cut down
    // to it.
    EXPECT_EQ(w->def.LMultiLine0, QStringList{longLine.left(299)});
}

TEST_F(StatementLists, ALoadReplacesTheListsWithNoRowSelected)
{
    ReportWriter* w = openFrame();
    fill(w, header, {"a", "b"}, {"Arial", ""}, {"8", ""});
    clickRow(w->Frame1->LMultiLine0, 1);
    clickRow(w->Frame1->LMFont0, 0);
    // The new lists still have the rows that were selected, row 1 of the lines and row 0 of the
    // fonts, so the -1 below cannot come merely from a row that is gone.
    fill(w, header, {"Display one", "Display two", "Display three"}, {"Tahoma"}, {"14"});
    expectShown(w, header);
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMultiLine0), -1);
    EXPECT_EQ(reports::DesignerFrame::selectedRow(w->Frame1->LMFont0), -1);
    // The editor then appends a line and edits the first.
    w->Frame1->LMultiLine0->setFocus();
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    EXPECT_EQ(w->Frame1->MultiText0->text(), QStringLiteral("Display one"));
    // With no selection, F2 adds its blank line at the end but opens the first line, so the text
    // in the editor belongs to row 0 and not to row 3.
    EXPECT_EQ(w->def.LMultiLine0, (QStringList{"Display one", "Display two", "Display three", ""}));
    EXPECT_EQ(w->def.LMFont0, QStringList{"Tahoma"});
}

// A load of the definition already shown (its lists unchanged) still
// leaves no row selected and closes the editors and pickers, whose next
// commit or pick would otherwise land in the loaded lines.
TEST_F(StatementLists, LoadingTheSameDefinitionAgainSelectsNothingAndClosesEditorsAndPickers)
{
    reports::ReportDefinition d = windowtest::definition(
        QStringLiteral("Accounts"), QStringLiteral("Day Book"), QStringLiteral("select Name from Receipts"),
        {QStringLiteral("Name")});
    d.LMultiLine0 = QStringList{"Display a", "Display b"};
    d.LMFont0 = QStringList{"Arial", "Tahoma"};
    d.LMSize0 = QStringList{"8", "9"};
    d.LMultiLine = QStringList{"print x", "print y"};
    d.LMFont = QStringList{"Roman", "System"};
    d.LMSize = QStringList{"10", "11"};
    // The definition has to be stored before load() can find it by section and report name.
    windowtest::save(d);

    ReportWriter* w = openFrame();
    // The handlers are called outright because setting a combo box to the index it already has
    // emits no change signal, as happens with the section on the second load. The report is looked
    // up only after sectionChosen() has run.
    const auto load = [w] {
        w->UPassword->setText(QStringLiteral("Master9"));
        w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Accounts")));
        w->sectionChosen();
        w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Day Book")));
        w->reportChosen();
    };
    load();
    ASSERT_EQ(shown(w->Frame1->LMultiLine0), d.LMultiLine0);
    ASSERT_EQ(shown(w->Frame1->LMSize), d.LMSize);

    // The next steps open both editors and both pickers and leave them open together, the pickers
    // bound to one header list and one footer list.
    doubleClickRow(w->Frame1->LMultiLine0, 1);
    clickRow(w->Frame1->LMultiLine, 0);
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_F2);
    doubleClickRow(w->Frame1->LMFont0, 1);
    doubleClickRow(w->Frame1->LMSize, 0);
    const std::initializer_list<QListWidget*> lists{w->Frame1->LMultiLine0, w->Frame1->LMFont0, w->Frame1->LMSize0,
                                                    w->Frame1->LMultiLine,  w->Frame1->LMFont,  w->Frame1->LMSize};
    // A row is selected in all six lists, which does not close what was opened; the assertions
    // below confirm both, so that the checks after the reload have something to detect.
    for (QListWidget* l : lists)
        clickRow(l, 1);
    const std::initializer_list<QWidget*> openers{w->Frame1->MultiText0, w->Frame1->MultiText, w->Frame1->CFontNames, w->Frame1->CFontSize};
    for (QWidget* o : openers)
        ASSERT_TRUE(o->isVisible()) << o->objectName().toStdString();
    for (QListWidget* l : lists)
        ASSERT_EQ(reports::DesignerFrame::selectedRow(l), 1) << l->objectName().toStdString();

    // The same data comes in a second time, so a refresh that skipped unchanged lists would leave
    // the old selection and the open editors behind.
    load();
    for (QListWidget* l : lists) {
        EXPECT_EQ(reports::DesignerFrame::selectedRow(l), -1) << l->objectName().toStdString();
        // Checked apart from selectedRow(), because Qt keeps the current row and the selected
        // items separately.
        EXPECT_TRUE(l->selectedItems().isEmpty()) << l->objectName().toStdString();
    }
    for (QWidget* o : openers)
        EXPECT_TRUE(o->isHidden()) << o->objectName().toStdString();
    // Closing the editors and pickers must not commit what they held.
    EXPECT_EQ(w->def.LMultiLine0, d.LMultiLine0);
    EXPECT_EQ(w->def.LMFont0, d.LMFont0);
    EXPECT_EQ(w->def.LMSize, d.LMSize);
    expectShown(w, header);
    expectShown(w, footer);
}

}  // namespace statementstest
