// The form base on a small test form: the registry's one-instance rule, the
// step runner, the scripted message boxes, Enter and posted keys, the flex
// grid, twips and pictures.
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/ui/flexgrid.h"
#include "common/ui/form.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a small form, its message boxes and a grid through real Qt events and checks what the
// user would find afterwards. The form tests share a fixture that registers the form, clears the
// two globals here and puts the boxes under a script; answers are queued before the click that
// needs them, because the handler runs inside that click. What a handler did is read back from the
// trail and from the texts of the boxes shown. The grid, twips, picture and colour tests need
// neither form nor script and build their own widgets.
int loads = 0;
// Notes left by the save handler in the order it reached them, which shows how far it got before
// it returned or failed.
QStringList trail;

// A form with fields, a button that asks before it saves, and a load with one failing step. The
// controls are public so that tests can type into them and click them directly.
class TestForm : public ui::Form {
public:
    TestForm() : ui::Form(QStringLiteral("TestForm"))
    {
        FName = control<QLineEdit>(QStringLiteral("FName"));
        FAge = control<QLineEdit>(QStringLiteral("FAge"));
        FWard = control<QComboBox>(QStringLiteral("FWard"));
        BSave = control<QPushButton>(QStringLiteral("BSave"), QStringLiteral("&Save"));
        // arrayName joins name and index, so the last button is found as "BB(2)".
        for (int i = 0; i < 3; ++i)
            BB[i] = control<QPushButton>(arrayName(QStringLiteral("BB"), i), QStringLiteral("B%1").arg(i));
        FName->move(0, 0);
        FAge->move(0, 30);
        FWard->move(0, 60);
        BSave->move(0, 90);
        QObject::connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    }

    // Leaves "asked" before the box and "saved" plus the name after a Yes, then fails on purpose.
    // A No gives the trail one entry, a Yes two and an error box.
    void save()
    {
        ui::runHandler([&] {
            trail << QStringLiteral("asked");
            // Returns from the lambda alone, so runHandler sees a normal end and reports nothing.
            if (ui::msgBox(QStringLiteral("Save the patient?"), ui::Buttons::YesNo) == ui::Answer::No)
                return;
            trail << QStringLiteral("saved ") + FName->text();
            // A plain exception carries no error number, so the report gives -1 in its place.
            throw std::runtime_error("disk full");
            trail << QStringLiteral("after the failure");  // never reached
        });
    }

    QLineEdit* FName;
    QLineEdit* FAge;
    QComboBox* FWard;
    QPushButton* BSave;
    QPushButton* BB[3];

protected:
    // Counts each load, then runs three steps of which the middle one throws. The list ends with
    // two entries only if the runner catches each step by itself.
    void onLoad() override
    {
        ++loads;
        ui::runLoadSteps({
            [&] { FWard->addItem(QStringLiteral("General")); },
            [&] { throw std::runtime_error("picture missing"); },
            [&] { FWard->addItem(QStringLiteral("Surgical")); },
        });
    }
};

// Gives each form test a fresh count, an empty trail and boxes that take their answers from a
// script instead of waiting for a user.
class FormBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        loads = 0;
        trail.clear();
        ui::forms().add<TestForm>(QStringLiteral("TestForm"));
        ui::script::begin();
    }
    // The forms go first and the script last, so a box raised while a form unloads or while
    // pending events run still meets the script and cannot stall the tests.
    void TearDown() override
    {
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
        ui::script::end();
    }
    // Returns the one open instance, loading it first if there is none. It does not show the form;
    // tests that need focus or keys call show() themselves.
    TestForm* form() { return ui::forms().access<TestForm>(QStringLiteral("TestForm")); }
};

TEST_F(FormBase, SecondShowRaisesTheOpenFormWithItsState)
{
    auto* f = dynamic_cast<TestForm*>(ui::forms().show(QStringLiteral("TestForm")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(f->isVisible());
    QTest::keyClicks(f->FName, QStringLiteral("Ravi"));
    // The same pointer, an unchanged load count and the typed name together show that no second
    // form was made.
    EXPECT_EQ(ui::forms().show(QStringLiteral("TestForm")), f);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi"));
    // An unregistered name gives null rather than an exception.
    EXPECT_EQ(ui::forms().show(QStringLiteral("NoSuchForm")), nullptr);
}

TEST_F(FormBase, ClosingUnloadsAndTheNextShowLoadsAnew)
{
    TestForm* f = form();
    f->FName->setText(QStringLiteral("typed"));
    f->close();
    // No event loop runs here, so deletions put off until later are delivered by hand. From here
    // on f must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::forms().find(QStringLiteral("TestForm")), nullptr);
    TestForm* again = form();
    // One load for the first form and one for its successor; the text typed into the first is gone
    // with it.
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(again->FName->text().isEmpty());
}

TEST_F(FormBase, FailingLoadStepIsSkippedAndTheNextRuns)
{
    TestForm* f = form();
    // Stops the test if an entry is missing, since the next check reads index 1.
    ASSERT_EQ(f->FWard->count(), 2);
    EXPECT_EQ(f->FWard->itemText(1), QStringLiteral("Surgical"));
    // A failing load step stays silent, unlike a failing handler, which shows an error box.
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(FormBase, ScriptedAnswersReachTheHandlerAndAFailureStopsIt)
{
    TestForm* f = form();
    f->FName->setText(QStringLiteral("Asha"));
    // Must be queued before the click: click() runs the handler at once and the box takes its
    // answer there.
    ui::script::answer(ui::Answer::No);
    f->BSave->click();
    EXPECT_EQ(trail, QStringList{QStringLiteral("asked")});

    ui::script::answer(ui::Answer::Yes);
    f->BSave->click();
    // The trail is not cleared between the clicks, so the first "asked" is from the No and the
    // other two entries are from the Yes.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("asked"), QStringLiteral("asked"), QStringLiteral("saved Asha")}));
    // The error box comes after the question, so it is the last one shown.
    EXPECT_EQ(ui::script::last(), QStringLiteral("ERROR No.: -1\ndisk full"));
    EXPECT_EQ(ui::script::shown().count(QStringLiteral("Save the patient?")), 2);
}

TEST_F(FormBase, DatabaseFailureIsReportedWithItsNumber)
{
    // SQLite creates a missing file but not a missing folder, so opening this database fails.
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=/nonexistent-folder/x.db;"));
    const bool ran = ui::runHandler([] { db::OpenScope r(db::D().R()); });
    EXPECT_FALSE(ran);
    // Only the start is compared, as the number and text after it come from the database side.
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    // Leaves R disconnected, since later tests configure the same environment anew.
    db::D().R().disconnect();
}

// Work on R has it open while it runs and closed after, however it ends, so
// that the next open never finds it open.
TEST_F(FormBase, WorkOnRHasItOpenOnlyWhileItRuns)
{
    QTemporaryDir dir;
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;").arg(dir.filePath(QStringLiteral("r.db"))));
    QStringList seen;
    // Builds a piece of work that records whether R was open while it ran. The returned lambda
    // outlives this call, so it holds its own copy of the text and refers only to the list
    // outside.
    const auto note = [&](const QString& what) {
        return [&seen, what](db::Connection& r) { seen << what + (r.isOpen() ? QStringLiteral(" open") : QString()); };
    };

    EXPECT_TRUE(ui::runOnR(note(QStringLiteral("handler"))));
    EXPECT_FALSE(ui::runOnR([](db::Connection&) { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(ui::script::last(), QStringLiteral("ERROR No.: -1\ndisk full"));
    EXPECT_FALSE(db::D().R().isOpen());

    // As load steps: a failing one is passed over and the next opens R again.
    ui::runLoadSteps({
        ui::onR([](db::Connection&) { throw std::runtime_error("picture missing"); }),
        ui::onR(note(QStringLiteral("step"))),
    });
    // The two throwing pieces add nothing. An entry without " open" would mean that the work was
    // handed a closed connection.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("handler open"), QStringLiteral("step open")}));
    EXPECT_FALSE(db::D().R().isOpen());
    // Comes before dir leaves scope and removes the folder that holds the database file.
    db::D().R().disconnect();
}

TEST_F(FormBase, FailureEscapingAHandlerIsReportedAndTheProgramGoesOn)
{
    QPushButton b;
    // Thrown without runHandler around it, so nothing in the slot itself catches it.
    QObject::connect(&b, &QPushButton::clicked, [] { throw std::runtime_error("slipped through"); });
    b.show();
    // Sent as mouse events rather than by click(), so the exception rises through Qt's event
    // delivery and not straight into the test.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(ui::script::last(), QStringLiteral("ERROR No.: -1\nslipped through"));
}

TEST_F(FormBase, InputBoxTakesScriptedText)
{
    ui::script::input(QStringLiteral("1500"));
    EXPECT_EQ(ui::inputBox(QStringLiteral("Advance ?")), QStringLiteral("1500"));
    // The one queued text is used up, so this box returns its default, the third argument. Both
    // prompts are still recorded.
    EXPECT_EQ(ui::inputBox(QStringLiteral("Again ?"), {}, QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(ui::script::shown(), (QStringList{QStringLiteral("Advance ?"), QStringLiteral("Again ?")}));
}

TEST_F(FormBase, EveryControlCarriesItsName)
{
    TestForm* f = form();
    EXPECT_EQ(f->objectName(), QStringLiteral("TestForm"));
    EXPECT_EQ(f->find<QLineEdit>(QStringLiteral("FName")), f->FName);
    // A member of a control array is found by the name with its index in brackets, and the result
    // is the very pointer kept in BB.
    EXPECT_EQ(f->find<QPushButton>(QStringLiteral("BB(2)")), f->BB[2]);
    EXPECT_EQ(f->BB[2]->text(), QStringLiteral("B2"));
}

TEST_F(FormBase, EnterMovesToTheNextFieldAndPressesAFocusedButton)
{
    TestForm* f = form();
    f->show();
    // Focus goes to widgets of the active window, so without this the focus checks below could
    // fail whatever the form does.
    QApplication::setActiveWindow(f);
    f->FName->setFocus();
    QTest::keyClick(f->FName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FAge);

    // A No ends the handler right after the question, so one "asked" in the trail means that Enter
    // pressed the button exactly once.
    ui::script::answer(ui::Answer::No);
    f->BSave->setFocus();
    QTest::keyClick(f->BSave, Qt::Key_Return);
    EXPECT_EQ(trail, QStringList{QStringLiteral("asked")});

    // A check box is a field: Enter moves on and leaves its tick alone.
    auto* credit = new QCheckBox(QStringLiteral("Credit"), f);
    credit->setChecked(true);
    // A child added to a form already on screen stays hidden until shown, and a hidden widget
    // cannot take the focus.
    credit->show();
    credit->setFocus();
    QTest::keyClick(credit, Qt::Key_Return);
    EXPECT_TRUE(credit->isChecked());
    EXPECT_NE(QApplication::focusWidget(), credit);
}

TEST_F(FormBase, PostedKeysArriveAfterTheHandler)
{
    TestForm* f = form();
    f->show();
    QApplication::setActiveWindow(f);
    f->FName->setFocus();
    // Posts the keys instead of typing them: "ab" goes to the field that has the focus on arrival,
    // and {TAB} then moves on to FAge.
    ui::sendKeys(QStringLiteral("ab{TAB}"));
    EXPECT_TRUE(f->FName->text().isEmpty());  // nothing until the handler ends
    QCoreApplication::processEvents();
    EXPECT_EQ(f->FName->text(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), f->FAge);
}

// A list reached by the keyboard has no current entry until one is picked,
// also after it is filled again: the first Down takes the first entry.
TEST_F(FormBase, AListReachedByTheKeyboardHasNoCurrentEntryUntilOnePicks)
{
    TestForm* f = form();
    auto* list = new QListWidget(f);  // made after the form, before it is shown
    list->move(0, 120);
    list->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // Puts the list straight after the last button, so that a single Tab from there reaches it.
    QWidget::setTabOrder(f->BB[2], list);
    f->show();
    QApplication::setActiveWindow(f);
    // The first round meets a list never touched, the second one that was cleared and refilled
    // after an entry had been current.
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        f->BB[2]->setFocus();
        QTest::keyClick(f->BB[2], Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
        // Qt's item views by themselves make the first entry current when they take the focus;
        // Down would then land on Beta.
        EXPECT_EQ(list->currentItem(), nullptr);
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Alpha"));
        EXPECT_TRUE(list->currentItem()->isSelected());
        list->clear();
        list->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    }
}

TEST(FlexGrid, CellsRowsAndKeys)
{
    // Row and column counts include the fixed ones: 3 rows are numbered 0 to 2, with the heading
    // in row 0.
    ui::FlexGrid g;
    g.setCols(4);
    g.setRows(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral("Item"));
    g.setTextMatrix(1, 0, QStringLiteral("1"));
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Item"));
    // A cell never written reads as an empty text, while a row past the end throws.
    EXPECT_EQ(g.textMatrix(2, 3), QString());
    EXPECT_THROW(g.textMatrix(3, 0), std::out_of_range);

    // Tabs separate the cells, starting with column 0, and the line is appended: "3" goes to
    // column 0 and "Syrup" to column 1 of the new row 3.
    g.addItem(QStringLiteral("3\tSyrup\t2\t45.00"));
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("Syrup"));
    g.removeItem(2);
    EXPECT_EQ(g.rows(), 3);
    // With row 2 removed, the line added as row 3 has moved up to row 2.
    EXPECT_EQ(g.textMatrix(2, 3), QStringLiteral("45.00"));

    g.setColWidth(2, 0);
    EXPECT_EQ(g.colWidth(2), 0);
    g.setColWidth(1, 1500);
    EXPECT_EQ(g.colWidth(1), 1500);

    // Row and column choose the current cell, and setText writes there.
    g.setRow(2);
    g.setCol(3);
    g.setText(QStringLiteral("50.00"));
    EXPECT_EQ(g.textMatrix(2, 3), QStringLiteral("50.00"));

    QSignalSpy typed(&g, &ui::FlexGrid::keyPress);
    QTest::keyClick(&g, Qt::Key_7);
    QTest::keyClick(&g, Qt::Key_Backspace);
    ASSERT_EQ(typed.count(), 2);
    EXPECT_EQ(typed[0][0].value<QChar>(), QLatin1Char('7'));
    // Backspace arrives as character 8 in the same signal as the digit, so one handler can serve
    // both.
    EXPECT_EQ(typed[1][0].value<QChar>(), QChar(8));
    EXPECT_EQ(g.textMatrix(2, 3), QStringLiteral("50.00"));  // the grid edits nothing itself

    g.clearCells();
    // Clearing empties the heading row as well, not just the lines below it.
    EXPECT_EQ(g.textMatrix(0, 1), QString());
}

// The user never stands on a heading: a click there leaves the current cell
// (and is still told as a click on row 0), the keys stop at the first line,
// and a grid taking the focus with no current cell starts on its first line.
TEST(FlexGrid, FixedRowsAreNeverCurrent)
{
    ui::FlexGrid g;
    g.setCols(3);
    g.setRows(4);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral("ID"));
    g.resize(400, 200);
    g.show();
    QApplication::setActiveWindow(&g);
    QSignalSpy clicks(&g, &ui::FlexGrid::gridClick);
    // visualRect answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the grid.
    auto centre = [&](int row, int col) { return g.visualRect(g.model()->index(row, col)).center(); };

    // Showing and activating the grid gave it the focus, and that alone put the current cell at 1,
    // 1, the first one outside the fixed row and column.
    ASSERT_TRUE(g.hasFocus());
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 1);
    EXPECT_EQ(g.mouseRow(), 0);
    EXPECT_EQ(clicks.count(), 1);
    // Home needs Ctrl to aim at the top of the table; alone it moves within the row.
    for (const Qt::Key k : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) {
        QTest::keyClick(&g, k, k == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(g.currentRow(), 1) << k;
    }
    // Starts from row 2 so that the heading click is seen to keep the current row, not to send it
    // back to the first line.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(g.row(), 2);
    // A drag that begins on a line and ends on the heading must not carry the current cell there
    // either.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, centre(3, 1));
    QTest::mouseMove(g.viewport(), centre(0, 1));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, centre(0, 1));
    EXPECT_EQ(g.currentRow(), 3);
}

// Rows shown from a table of texts read, change, draw and take part in
// the grid's changes as rows of cells do, without a cell object per value.
TEST(FlexGrid, ShownRowsActAsCells)
{
    // Gives both grids the same shape, headings and size, so that any difference between them
    // comes from the way the rows were filled.
    const auto grid = [](ui::FlexGrid& g) {
        g.setCols(3);
        g.setRows(6);
        g.setFixedRows(1);
        g.setFixedCols(1);
        g.setTextMatrix(0, 1, QStringLiteral("Name"));
        g.setTextMatrix(0, 2, QStringLiteral("Age"));
        g.resize(300, 200);
    };
    // Three texts to a row, read across: index 5, the empty one, belongs to row 1 + 5 / 3 = 2 and
    // column 5 % 3 = 2.
    const std::vector<QString> texts{QStringLiteral("1"), QStringLiteral("Asha"), QStringLiteral("30"),
                                     QStringLiteral("2*"), QStringLiteral("Ravi"), QString(),
                                     QStringLiteral("3"), QStringLiteral("Zoya"), QStringLiteral("7")};
    ui::FlexGrid cells, shown;
    grid(cells);
    grid(shown);
    for (int i = 0; i < 9; ++i)
        cells.setTextMatrix(1 + i / 3, i % 3, texts[size_t(i)]);
    // showRows sets the row count itself, 1 + 9 / 3 = 4; the grid of cells is cut from 6 to match.
    cells.setRows(4);
    shown.showRows(1, texts);

    EXPECT_EQ(shown.rows(), 4);
    EXPECT_EQ(shown.item(2, 1), nullptr);  // no cell object
    EXPECT_EQ(shown.textMatrix(0, 1), QStringLiteral("Name"));
    EXPECT_EQ(shown.textMatrix(2, 0), QStringLiteral("2*"));
    EXPECT_EQ(shown.textMatrix(3, 1), QStringLiteral("Zoya"));
    EXPECT_EQ(shown.textMatrix(2, 2), QString());
    EXPECT_THROW(shown.textMatrix(4, 0), std::out_of_range);
    // Drawn exactly as the same texts in cells, the fixed column's colour included.
    cells.show();
    shown.show();
    EXPECT_EQ(shown.grab().toImage(), cells.grab().toImage());

    // A shown row can be written to; the new text takes the place of the empty one from the list.
    shown.setTextMatrix(2, 2, QStringLiteral("41"));
    EXPECT_EQ(shown.textMatrix(2, 2), QStringLiteral("41"));
    // Assistive tools read the same texts, shown rows and cells alike.
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&shown)->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(3, 1)->text(QAccessible::Name), QStringLiteral("Zoya"));
    EXPECT_EQ(table->cellAt(2, 2)->text(QAccessible::Name), QStringLiteral("41"));
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Name"));
    EXPECT_EQ(table->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("2*"));
    // Row 4 lies past the end, and here that gives null where textMatrix throws.
    EXPECT_EQ(table->cellAt(4, 0), nullptr);
    shown.setRows(3);  // the last row goes, texts and all
    // Growing again must bring an empty row 3, not the Zoya line that was cut off.
    shown.setRows(5);
    EXPECT_EQ(shown.textMatrix(3, 1), QString());
    EXPECT_EQ(shown.textMatrix(2, 1), QStringLiteral("Ravi"));
    shown.addItem(QStringLiteral("9\tMala\t12"), 1);  // a change of shape gives each shown text its cell
    EXPECT_EQ(shown.textMatrix(1, 1), QStringLiteral("Mala"));
    // Mala went in at row 1, so Asha and Ravi each moved down by one.
    EXPECT_EQ(shown.textMatrix(3, 1), QStringLiteral("Ravi"));
    ASSERT_NE(shown.item(3, 1), nullptr);
    shown.sortRows(1, false);
    // Sorting by name in ascending order puts the two empty rows first, then Asha, Mala and Ravi
    // in rows 3 to 5; the heading stays out of it.
    EXPECT_EQ(shown.textMatrix(1, 1), QString());
    EXPECT_EQ(shown.textMatrix(3, 1), QStringLiteral("Asha"));

    // A second list replaces the first whole; emptying empties them all.
    shown.showRows(1, {QStringLiteral("1"), QStringLiteral("Bina"), QStringLiteral("50")});
    // One heading and 3 / 3 = 1 line; nothing of the longer list before it remains.
    EXPECT_EQ(shown.rows(), 2);
    EXPECT_EQ(shown.textMatrix(1, 1), QStringLiteral("Bina"));
    shown.clearCells();
    EXPECT_EQ(shown.textMatrix(1, 1), QString());
    EXPECT_EQ(shown.textMatrix(0, 1), QString());
}

// Rows shown from a source are made into texts only as they are read: a
// list of a hundred thousand rows costs, when shown and drawn, the rows on
// the screen; a far row reads when asked; a change keeps to its cell.
TEST(FlexGrid, ShownRowsFromASourceAreReadWhenShown)
{
    // Makes each text from its row and column and counts the requests. The counter is mutable
    // because text() is const.
    struct Numbers : ui::RowTexts {
        mutable int asked = 0;
        int rows() const override { return 100000; }
        QString text(int row, int col) const override
        {
            ++asked;
            // Rows are counted from the source's own start, so grid row 100000 under one heading
            // asks for source row 99999.
            return QStringLiteral("%1/%2").arg(row).arg(col);
        }
    };
    ui::FlexGrid g;
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.resize(300, 200);
    // The test keeps its own share of the source to read the counter after handing it to the grid.
    auto source = std::make_shared<Numbers>();
    g.showRows(1, source);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Forces a full drawing, so the counter below covers the painting too.
    g.grab();
    EXPECT_EQ(g.rows(), 100001);
    EXPECT_GT(source->asked, 0);
    // 300 requests would be 100 rows of three cells read once each, more than a grid 200 pixels
    // high needs; reading the whole list would take 300000.
    EXPECT_LT(source->asked, 300);
    EXPECT_EQ(g.textMatrix(100000, 2), QStringLiteral("99999/2"));
    EXPECT_EQ(g.item(100000, 2), nullptr);
    g.setTextMatrix(5, 1, QStringLiteral("changed"));
    EXPECT_EQ(g.textMatrix(5, 1), QStringLiteral("changed"));
    // The neighbour in the changed row still comes from the source: grid row 5 is source row 4.
    EXPECT_EQ(g.textMatrix(5, 2), QStringLiteral("4/2"));
    g.setTextMatrix(6, 1, QString());
    // An empty text counts as a change and must hide the source's "5/1" rather than let it
    // through.
    EXPECT_EQ(g.textMatrix(6, 1), QString());
    g.clearCells();
    // Clearing keeps the row count but cuts off the source, so even untouched cells read empty.
    EXPECT_EQ(g.rows(), 100001);
    EXPECT_EQ(g.textMatrix(5, 1), QString());
    EXPECT_EQ(g.textMatrix(7, 2), QString());
    g.setRows(3);
    g.setRows(9);
    // Rows cut off and added again start empty.
    EXPECT_EQ(g.textMatrix(8, 2), QString());
}

TEST(Twips, FifteenToAPixel)
{
    EXPECT_EQ(ui::px(15), 1);
    EXPECT_EQ(ui::px(1440), 96);
    EXPECT_EQ(ui::px(3375), 225);
    // Each of the four values is divided by 15: 150, 300, 1500 and 375 become 10, 20, 100 and 25.
    EXPECT_EQ(ui::twipsRect(150, 300, 1500, 375), QRect(10, 20, 100, 25));
    EXPECT_EQ(ui::twips(96), 1440);
}

TEST(Pictures, FoundWhateverTheirLetterCaseAndMissingOnesIgnored)
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // Saved in mixed case, which neither lookup below matches letter for letter, so a
    // case-sensitive file system is covered as well.
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("Button.Jpg")), "JPG"));
    ui::addPictureFolder(dir.path());
    EXPECT_FALSE(ui::picture(QStringLiteral("button.jpg")).isNull());
    EXPECT_FALSE(ui::picture(QStringLiteral("BUTTON.JPG")).isNull());
    EXPECT_TRUE(ui::picture(QStringLiteral("nothere.jpg")).isNull());
    QWidget w;
    // A QPointer turns null when its label is deleted, which would reveal a background call that
    // removed the widget's children.
    QPointer<QLabel> control = new QLabel(QStringLiteral("Name"), &w);
    ui::setBackgroundPicture(&w, QStringLiteral("nothere.jpg"));  // no effect, no failure
    ui::setBackgroundPicture(&w, QStringLiteral("button.jpg"));
    ui::setBackgroundPicture(&w, QStringLiteral("button.jpg"));  // set again: the controls stay
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_FALSE(control.isNull());
    // The picture keeps covering the widget as it grows (a maximised main
    // window showed the picture's edge half-way down).
    w.resize(300, 200);
    w.show();
    // Grows after the picture was set and the widget shown, so the brush has to be made again for
    // the new size.
    w.resize(900, 700);
    QApplication::processEvents();
    // The background is a textured brush in the palette, and a texture smaller than the widget
    // would not cover it in one piece.
    const QSize drawn = w.palette().brush(QPalette::Window).texture().size();
    EXPECT_GE(drawn.width(), 900);
    EXPECT_GE(drawn.height(), 700);
}

TEST(SystemColours, HighlightDiffersFromWindowText)
{
    EXPECT_TRUE(ui::sysColor(ui::SysColor::Highlight).isValid());
    // If the two were one colour, text drawn in WindowText on a highlight could not be read.
    EXPECT_NE(ui::sysColor(ui::SysColor::Highlight), ui::sysColor(ui::SysColor::WindowText));
}

}  // namespace
