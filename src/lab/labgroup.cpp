/*
 * Lets the user edit one charge's numbered test list in a grid and write it back. Choosing a
 * charge runs loadCharge, which fills the grid and keeps the same rows in loaded_; rowToEditor
 * copies the current grid row into the boxes, and editorToRow copies them back and enables Save.
 * The save hands over the grid's rows together with loaded_, so that saveComposition can tell what
 * this screen changed. rowCounter_ ties the steps together: it decides how many rows are sent.
 */
#include "lab/labgroup.h"

#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "lab/composition.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace lab {

namespace {

// Columns 0 to 4 hold type, name, department, normal value and normal result, an order that
// loading, editing and saving share. Nothing here writes into column 5.
constexpr int Columns = 6;

}  // namespace

LabGroup::LabGroup() : ui::Form(QStringLiteral("LabGroup"))
{
    setWindowTitle(QStringLiteral("Lab Group Definition"));
    setTwipsSize(10200, 6600);

    label(QStringLiteral("Label1"), QStringLiteral("Test"), 240, 120, 2000);
    FDisplayTest = placed<ui::FlexGrid>(240, 420, 4455, 5400, QStringLiteral("FDisplayTest"));
    FDisplayTest->setFixedRows(1);
    FDisplayTest->setFixedCols(1);

    label(QStringLiteral("Label2"), QStringLiteral("Test Grouping"), 4920, 120, 3000);
    label(QStringLiteral("Label3"), QStringLiteral("Charged as"), 4920, 600, 1600);
    FCharge = placed<QComboBox>(6600, 540, 3375, 315, QStringLiteral("FCharge"));
    label(QStringLiteral("Label4"), QStringLiteral("Type"), 4920, 1080, 1600);
    FType = placed<QComboBox>(6600, 1020, 1815, 315, QStringLiteral("FType"));
    label(QStringLiteral("Label5"), QStringLiteral("Test Name"), 4920, 1560, 1600);
    FName = placed<QLineEdit>(6600, 1500, 3375, 315, QStringLiteral("FName"));
    FName->setMaxLength(40);
    label(QStringLiteral("Label6"), QStringLiteral("Department"), 4920, 2040, 1600);
    FLabType = placed<QComboBox>(6600, 1980, 3375, 315, QStringLiteral("FLabType"));
    label(QStringLiteral("Label7"), QStringLiteral("Normal Value"), 4920, 2520, 1600);
    FNormalValue = placed<QLineEdit>(6600, 2460, 3375, 315, QStringLiteral("FNormalValue"));
    FNormalValue->setMaxLength(40);
    label(QStringLiteral("Label8"), QStringLiteral("Normal Result"), 4920, 3000, 1600);
    FNormalResult = placed<QLineEdit>(6600, 2940, 3375, 315, QStringLiteral("FNormalResult"));
    FNormalResult->setMaxLength(40);

    BOK = placed<QPushButton>(6600, 3540, 1095, 375, QStringLiteral("BOK"), QStringLiteral("OK"));
    BClear = placed<QPushButton>(4920, 5400, 1215, 375, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BSave = placed<QPushButton>(6240, 5400, 1215, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(7560, 5400, 1215, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FDisplayTest}, {"Label3", FCharge}, {"Label4", FType}, {"Label5", FName},
                  {"Label6", FLabType}, {"Label7", FNormalValue}, {"Label8", FNormalResult}});

    // Each call starts with the widget the call before it ended with. Qt links the tab order pair
    // by pair, so a call taken out or moved breaks the chain from the charge to Save.
    setTabOrder(FCharge, FDisplayTest);
    setTabOrder(FDisplayTest, FType);
    setTabOrder(FType, FName);
    setTabOrder(FName, FLabType);
    setTabOrder(FLabType, FNormalValue);
    setTabOrder(FNormalValue, FNormalResult);
    setTabOrder(FNormalResult, BOK);
    setTabOrder(BOK, BSave);

    for (QWidget* w : std::initializer_list<QWidget*>{FCharge, FName, FNormalValue})
        w->installEventFilter(this);

    connect(FCharge, &QComboBox::activated, this, [this] { loadCharge(); });
    connect(FDisplayTest, &ui::FlexGrid::gridClick, this, [this] { rowToEditor(); });
    // Enter in the grid leads to the name box and editorToRow leads back to the grid, so a list
    // can be edited row by row from the keyboard.
    connect(FDisplayTest, &ui::FlexGrid::keyPress, this, [this](QChar k) {
        if (k == QChar(13)) {
            rowToEditor();
            FName->setFocus();
        }
    });
    connect(BOK, &QPushButton::clicked, this, [this] { editorToRow(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clearEditor(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

bool LabGroup::eventFilter(QObject* o, QEvent* e)
{
    if (ui::isEnterPress(e)) {
        if (o == FCharge) {
            loadCharge();
            FDisplayTest->setFocus();
        } else {
            editorToRow();  // Enter in the test name or the normal value presses OK
        }
        return true;
    }
    return ui::Form::eventFilter(o, e);
}

void LabGroup::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BClear, BSave, BExit, BOK});
        },
        [&] { BSave->setEnabled(false); },
        [&] {
            FType->addItems({QStringLiteral("Group"), QStringLiteral("Test"), QStringLiteral(" ")});
            // Adding items to an empty combo box selects the first one; -1 undoes that, so
            // editorToRow writes an empty type until one is chosen.
            FType->setCurrentIndex(-1);
        },
        [&] {
            FDisplayTest->setCols(Columns);
            // Row 0 is the heading, so 1 + 21 gives 22 rows, with data in rows 1 to 21.
            FDisplayTest->setRows(1 + DataRows);
            FDisplayTest->setCol(2);
            FDisplayTest->setColWidth(0, 800);
            FDisplayTest->setColWidth(1, 5000);
            FDisplayTest->setTextMatrix(0, 0, QStringLiteral("Type"));
            FDisplayTest->setTextMatrix(0, 1, QStringLiteral("Name"));
        },
        [&] {
            FCharge->addItems(chargeNames());
            FCharge->setCurrentIndex(-1);
        },
        [&] {
            FLabType->addItems(labDepartments());
            FLabType->setCurrentIndex(FLabType->count() ? 0 : -1);
        },
        [&] { FDisplayTest->setRow(1); },
    });
}

void LabGroup::showEvent(QShowEvent* e)
{
    ui::Form::showEvent(e);
    // The view opens at the type and name columns, though the current cell lies to their right.
    FDisplayTest->horizontalScrollBar()->setValue(0);
}

void LabGroup::loadCharge()
{
    // The data rows are blanked first, with those a longer list added, so that a list of 3 loaded
    // after one of 8 leaves nothing in rows 4 to 8.
    ui::runHandler([&] {
        for (int r = 1; r < FDisplayTest->rows(); ++r)
            for (int c = 0; c <= 4; ++c)
                FDisplayTest->setTextMatrix(r, c, QString());
        rowCounter_ = 1;
        loaded_.clear();
        // This text belongs with loaded_: save uses loaded_ only while FCharge shows exactly the
        // same charge.
        loadedCharge_ = FCharge->currentText();
        const std::vector<CompositionRow> rows = loadComposition(loadedCharge_);
        loaded_ = rows;
        for (const CompositionRow& row : rows) {
            // A list stored longer than the grid (by other means) grows it, so
            // that a later save drops none of its rows.
            if (rowCounter_ >= FDisplayTest->rows())
                FDisplayTest->setRows(rowCounter_ + 1);
            const QString cells[] = {row.type, row.name, row.labType, row.normalValue, row.normalResult};
            for (int c = 0; c <= 4; ++c)
                FDisplayTest->setTextMatrix(rowCounter_, c, cells[c]);
            // The counter ends one past the last row filled: 3 stored rows leave it at 4, the
            // first free row, and an empty list leaves it at 1.
            ++rowCounter_;
        }
        FDisplayTest->setRow(1);
        FDisplayTest->setCol(1);
        BSave->setEnabled(false);
    });
}

void LabGroup::chooseIn(QComboBox* list, const QString& text)
{
    const int i = list->findText(text);
    if (i >= 0)
        list->setCurrentIndex(i);
}

void LabGroup::rowToEditor()
{
    const int r = FDisplayTest->row();
    if (r < 1)
        return;
    // An empty type or department leaves the list at its previous choice.
    const QString type = rt::trimBlanks(FDisplayTest->textMatrix(r, 0));
    if (!type.isEmpty())
        chooseIn(FType, type);
    FName->setText(FDisplayTest->textMatrix(r, 1));
    const QString dept = rt::trimBlanks(FDisplayTest->textMatrix(r, 2));
    if (!dept.isEmpty())
        chooseIn(FLabType, dept);
    FNormalValue->setText(FDisplayTest->textMatrix(r, 3));
    FNormalResult->setText(FDisplayTest->textMatrix(r, 4));
}

void LabGroup::editorToRow()
{
    const int r = FDisplayTest->row();
    if (r < 1)
        return;  // the heading row is no test
    FDisplayTest->setTextMatrix(r, 0, FType->currentIndex() >= 0 ? FType->currentText() : QString());
    FDisplayTest->setTextMatrix(r, 1, FName->text());
    FDisplayTest->setTextMatrix(r, 2, FLabType->currentIndex() >= 0 ? FLabType->currentText() : QString());
    FDisplayTest->setTextMatrix(r, 3, FNormalValue->text());
    FDisplayTest->setTextMatrix(r, 4, FNormalResult->text());
    BSave->setEnabled(true);
    // The counter can only rise here. With 3 rows loaded it is 4: OK on row 2 leaves it at 4,
    // while OK on row 7 makes it 7, and the blank rows 4 to 6 are then sent as well, so that row 7
    // keeps its number.
    if (r >= rowCounter_)
        rowCounter_ = r;
    FDisplayTest->setFocus();
}

// Empties the boxes only: the grid row keeps its values until OK is pressed. The department stays
// at its choice.
void LabGroup::clearEditor()
{
    FType->setCurrentIndex(-1);
    FName->clear();
    FNormalValue->clear();
    FNormalResult->clear();
}

bool LabGroup::save()
{
    if (!ui::rightAssigned(QStringLiteral("Lab Report")))
        return false;
    // Rows 1 to the counter, but never past the last data row: a full grid
    // leaves the counter one past it.
    const int last = std::min(rowCounter_, FDisplayTest->rows() - 1);
    // The position in this vector is the row number: element 0 is grid row 1, priority 1. Blank
    // rows must stay in it, or the tests after them would move up a number.
    std::vector<CompositionRow> rows;
    for (int r = 1; r <= last; ++r)
        rows.push_back({FDisplayTest->textMatrix(r, 0), FDisplayTest->textMatrix(r, 1), FDisplayTest->textMatrix(r, 2),
                        FDisplayTest->textMatrix(r, 3), FDisplayTest->textMatrix(r, 4)});
    // Rows of another charge than the one loaded were never shown for this one.
    const QString charge = FCharge->currentText();
    // When FCharge no longer reads the charge that was loaded, null goes out instead of that
    // charge's rows. saveComposition takes null as "no list loaded" and refuses to replace a
    // stored one.
    const std::vector<CompositionRow>* loaded = charge == loadedCharge_ ? &loaded_ : nullptr;
    const bool saved = ui::runOnR([&](db::Connection& r) { saveComposition(r, charge, loaded, rows); });
    if (saved) {
        // Only a written list becomes the new basis for comparison. After a failure loaded_ and
        // the Save button stay as they were, so the same edits can be sent again.
        BSave->setEnabled(false);
        // The grid is not read again: what it shows is what a further save compares with.
        loadedCharge_ = charge;
        loaded_ = rows;
    }
    return saved;
}

}  // namespace lab
