// The seven column lists read as one table, their editors and switches.
#include "workbench_fixture.h"

#include <QPushButton>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

// Drives the designer's column lists with simulated clicks and keys and compares what they show
// with the string lists kept in w->def. Most tests start from withFourColumns, which opens the
// designer and checks a query of four columns, and several then walk the widgets that seven
// returns. The selected row is the state they share: a click in one list is expected to move the
// others, and the editors write into that row. A definition changed directly in w->def reaches the
// widgets only after showDefinition. Tests that open the designer repeatedly unload the forms
// after each pass.
class ColumnLists : public DesignerFixture<tst::SchemaTest> {
protected:
    // The condition is appended as it stands, so it must be complete SQL. It decides which data
    // rows come back, not the columns: a condition that matches nothing still gives four entries
    // in f1.
    ReportWriter* withFourColumns(const QString& where = QStringLiteral("Active = 'T'"))
    {
        ReportWriter* w = openDesigner();
        checkQuery(w, QStringLiteral("select Code, Name, Specialist, ICode from DoctorM where ") + where);
        return w;
    }
    // Built anew from the window passed in, so a test that reopens the designer gets the new
    // window's widgets.
    QList<QListWidget*> seven(ReportWriter* w)
    {
        return {w->Frame1->f1, w->Frame1->f2, w->Frame1->LWidth, w->Frame1->LSpace, w->Frame1->LTotal, w->Frame1->LGroup, w->Frame1->LFormat};
    }
};

TEST_F(ColumnLists, EnterInWidthTypingAndEnterStepsThroughTheRows)
{
    ReportWriter* w = withFourColumns();
    clickRow(w->Frame1->LWidth, 1);
    QTest::keyClick(w->Frame1->LWidth, Qt::Key_Return);
    EXPECT_EQ(w->Frame1->Twidth->text(), QStringLiteral("10"));
    // The whole text is selected, so the typed 12 replaces the 10 instead of making 1012.
    EXPECT_EQ(w->Frame1->Twidth->selectedText(), QStringLiteral("10"));
    QTest::keyClicks(w->Frame1->Twidth, QStringLiteral("12"));
    // List and definition already hold the new width before Enter is pressed; Enter only moves on.
    EXPECT_EQ(w->Frame1->LWidth->item(1)->text(), QStringLiteral("12"));
    EXPECT_EQ(w->def.LWidth, (QStringList{"10", "12", "10", "10"}));
    QTest::keyClick(w->Frame1->Twidth, Qt::Key_Return);
    for (QListWidget* l : seven(w))
        EXPECT_EQ(l->currentRow(), 2) << l->objectName().toStdString();
    EXPECT_EQ(w->Frame1->Twidth->text(), QStringLiteral("10"));
    // Stepping on must write nothing: row 2 still has its own 10, not the 12 typed for row 1.
    EXPECT_EQ(w->def.LWidth, (QStringList{"10", "12", "10", "10"}));
    // On the last row Enter leaves the selection where it is.
    clickRow(w->Frame1->LWidth, 3);
    // The first Enter goes from the list into the editor, the second is the one that would step
    // past the end.
    QTest::keyClick(w->Frame1->LWidth, Qt::Key_Return);
    QTest::keyClick(w->Frame1->Twidth, Qt::Key_Return);
    EXPECT_EQ(w->Frame1->LWidth->currentRow(), 3);
}

TEST_F(ColumnLists, SelectingInAnyListSelectsTheRowInAllSeven)
{
    ReportWriter* w = withFourColumns();
    for (QListWidget* source : seven(w)) {
        const int row = source == w->Frame1->f2 ? 1 : 2;
        clickRow(source, row);
        for (QListWidget* l : seven(w))
            EXPECT_EQ(l->currentRow(), row) << source->objectName().toStdString() << " -> " << l->objectName().toStdString();
        EXPECT_EQ(w->Frame1->Twidth->text(), w->Frame1->LWidth->item(row)->text());
        // Back to row 0, so that the next list's click on row 1 or 2 has to move the selection and
        // cannot pass on what is left over.
        clickRow(source, 0);
    }
}

// Right after a fill nothing is selected; the first click may land in any
// list, also in "Space", whose own rule leaves "Data" out while it has no
// selected row: the field list, following, brings "Data" along.
TEST_F(ColumnLists, FirstClickAfterAFillSelectsTheRowInAllSevenFromAnyList)
{
    // Lists are looked up by name because each pass has a new window, so widget pointers cannot be
    // kept from one pass to the next.
    for (const char* name : {"f1", "f2", "LWidth", "LSpace", "LTotal", "LGroup", "LFormat"}) {
        ReportWriter* w = withFourColumns();
        QListWidget* source = w->Frame1->findChild<QListWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(source);
        for (QListWidget* l : seven(w))
            ASSERT_EQ(l->currentRow(), -1) << l->objectName().toStdString();
        clickRow(source, 2);
        for (QListWidget* l : seven(w)) {
            EXPECT_EQ(l->currentRow(), 2) << name << " -> " << l->objectName().toStdString();
            // In Qt the current row and the selected row are separate states, so both are checked.
            EXPECT_TRUE(l->item(2)->isSelected()) << name << " -> " << l->objectName().toStdString();
        }
        EXPECT_EQ(w->Frame1->Twidth->text(), QStringLiteral("10"));
        ui::forms().unloadAll();
    }
}

// Many columns: a row chosen in one list shows the same first visible row
// in all seven.
TEST_F(ColumnLists, SelectingALowRowScrollsAllSevenAlike)
{
    ReportWriter* w = openDesigner();
    QStringList fields;
    // Twenty aliases of one column, C0 to C19, give more rows than the lists can show at once.
    for (int i = 0; i < 20; ++i)
        fields << QStringLiteral("Code as C%1").arg(i);
    checkQuery(w, QStringLiteral("select ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from DoctorM"));
    ASSERT_EQ(w->Frame1->f1->count(), 20);
    QApplication::processEvents();
    w->Frame1->LFormat->verticalScrollBar()->setValue(8);
    clickRow(w->Frame1->LFormat, 10);
    // Read after the click, which may itself scroll. It must be above 0, or seven lists that never
    // scrolled would also agree.
    const int top = w->Frame1->LFormat->verticalScrollBar()->value();
    EXPECT_GT(top, 0);
    for (QListWidget* l : seven(w)) {
        EXPECT_EQ(l->currentRow(), 10) << l->objectName().toStdString();
        EXPECT_EQ(l->verticalScrollBar()->value(), top) << l->objectName().toStdString();
    }
}

// Moving into a list with the keyboard selects nothing by itself: an editor
// typed into afterwards changes no row.
TEST_F(ColumnLists, TabbingIntoAListSelectsNoRow)
{
    ReportWriter* w = withFourColumns();
    w->Frame1->LSpace->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Qt may make a row current when an item view gains focus, so a current item is allowed here
    // as long as it is not selected.
    for (QListWidget* l : seven(w))
        EXPECT_FALSE(l->currentItem() && l->currentItem()->isSelected()) << l->objectName().toStdString();
    const QStringList before = w->def.LSpace;
    w->Frame1->TSpace->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w->Frame1->TSpace, QStringLiteral("4"));
    EXPECT_EQ(w->def.LSpace, before);
}

TEST_F(ColumnLists, WithoutRowsTheDataListStaysEmptyAndUnselected)
{
    ReportWriter* w = withFourColumns(QStringLiteral("Active = 'X'"));
    ASSERT_EQ(w->Frame1->f1->count(), 4);
    clickRow(w->Frame1->LGroup, 2);
    EXPECT_EQ(w->Frame1->f1->currentRow(), 2);
    EXPECT_EQ(w->Frame1->f2->count(), 0);
    EXPECT_EQ(w->Frame1->f2->currentRow(), -1);
}

TEST_F(ColumnLists, SpaceEditorWritesIntoTheRowSelectedNow)
{
    ReportWriter* w = withFourColumns();
    clickRow(w->Frame1->LSpace, 0);
    QTest::keyClick(w->Frame1->LSpace, Qt::Key_Return);
    QTest::keyClicks(w->Frame1->TSpace, QStringLiteral("3"));
    EXPECT_EQ(w->def.LSpace, (QStringList{"3", "1", "1", "1"}));
    clickRow(w->Frame1->f1, 3);
    w->Frame1->TSpace->setFocus();
    // The editor still holds the 3 typed for row 0. End puts the cursor behind it, so typing 2
    // makes 32, and the whole text goes into row 3, the one selected now.
    QTest::keyClick(w->Frame1->TSpace, Qt::Key_End);
    QTest::keyClicks(w->Frame1->TSpace, QStringLiteral("2"));
    EXPECT_EQ(w->def.LSpace, (QStringList{"3", "1", "1", "32"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LSpace), w->def.LSpace);

    clickRow(w->Frame1->LFormat, 2);
    QTest::keyClick(w->Frame1->LFormat, Qt::Key_Return);
    QTest::keyClicks(w->Frame1->TotalFormat, QStringLiteral("##0.00"));
    QTest::keyClick(w->Frame1->TotalFormat, Qt::Key_Return);
    EXPECT_EQ(w->def.LFormat, (QStringList{"", "", "##0.00", ""}));
    EXPECT_EQ(w->Frame1->LFormat->currentRow(), 3);
}

TEST_F(ColumnLists, EditorsAndSwitchesChangeNothingWithoutASelectedRow)
{
    ReportWriter* w = withFourColumns();
    const reports::ReportDefinition before = w->def;
    w->Frame1->TSpace->setText(QStringLiteral("7"));
    w->Frame1->TotalFormat->setText(QStringLiteral("0.0"));
    // The switches are called directly, because a double-click would select a row first.
    w->Frame1->toggleTotal();
    w->Frame1->toggleGroup();
    EXPECT_EQ(w->def, before);
}

TEST_F(ColumnLists, TotalAndGroupSwitches)
{
    struct Case {
        const char* what;
        QStringList totals, groups;
        int row;
        QStringList cycle;  // the row after each double-click
    };
    // Switching on gives T only while some total is exactly "Y" and no other column has T. In the
    // first case row 1 goes N, T, N, T; with no total, a T elsewhere or only a lower-case y it
    // becomes Y instead.
    const Case cases[] = {
        {"a total set, no T", {"N", "N", "N", "Y"}, {"N", "N", "N", "N"}, 1, {"T", "N", "T"}},
        {"no total", {"N", "N", "N", "N"}, {"N", "N", "N", "N"}, 1, {"Y", "N", "Y"}},
        {"another column T", {"N", "N", "N", "Y"}, {"T", "N", "N", "N"}, 1, {"Y", "N", "Y"}},
        {"a lower-case total", {"N", "N", "N", "y"}, {"N", "N", "N", "N"}, 2, {"Y", "N"}},
    };
    for (const Case& c : cases) {
        ReportWriter* w = withFourColumns();
        w->def.LTotal = c.totals;
        w->def.LGroup = c.groups;
        w->Frame1->showDefinition();
        for (const QString& expected : c.cycle) {
            doubleClickRow(w->Frame1->LGroup, c.row);
            EXPECT_EQ(w->Frame1->LGroup->item(c.row)->text(), expected) << c.what;
            EXPECT_EQ(w->def.LGroup.at(c.row), expected) << c.what;
        }
        ui::forms().unloadAll();
    }
    ReportWriter* w = withFourColumns();
    // A lower-case y does not count as switched on, so the first double-click gives Y and only the
    // second gives N.
    w->def.LTotal = {"N", "N", "y", "N"};
    w->Frame1->showDefinition();
    doubleClickRow(w->Frame1->LTotal, 2);
    EXPECT_EQ(w->def.LTotal, (QStringList{"N", "N", "Y", "N"}));
    doubleClickRow(w->Frame1->LTotal, 2);
    EXPECT_EQ(w->def.LTotal, (QStringList{"N", "N", "N", "N"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LTotal), w->def.LTotal);
}

TEST_F(ColumnLists, SerialNumberSwitchIsTheDefinitions)
{
    ReportWriter* w = openDesigner();
    EXPECT_TRUE(w->Frame1->SLNo->isChecked());
    QTest::mouseClick(w->Frame1->SLNo, Qt::LeftButton);
    EXPECT_EQ(w->def.SLNo, 0);
    w->def.SLNo = 1;
    w->Frame1->showDefinition();
    EXPECT_TRUE(w->Frame1->SLNo->isChecked());
}

}  // namespace
