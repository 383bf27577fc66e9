// The rate master's all-names matrix and the cell editors of both modes.
#include "masters/ratemaster.h"

#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "masters/numbers.h"
#include "masters/raterules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace masters {

namespace {

constexpr int HiddenBelow = 10;  // a column narrower than this (twips) is hidden

}  // namespace

// Lays out names from row 2 down, with the serial in column 0, the name in column 1, then n rate
// columns and n print-name columns. With three pairs that makes eight columns: rates in 2 to 4,
// print names in 5 to 7. Edits not yet saved are lost.
void RateMasterEditor::buildMatrix()
{
    // This caption switches allNamesMode() to true, on which the cell editors, the review and the
    // save depend.
    Label1->setText(QString::fromLatin1(twin_.allCaption));
    FName->hide();
    FServiceAdd->show();

    // The matrix runs across as many pairs as there are: it scrolls.
    Fgrid->setColumnsInView(false);
    Fgrid->clearCells();
    Fgrid->setRows(4);
    Fgrid->setCols(4);
    Fgrid->setFixedRows(2);
    Fgrid->setFixedCols(2);
    Fgrid->setColWidth(0, 500);
    Fgrid->setTextMatrix(1, 0, QStringLiteral("Sl."));
    Fgrid->setTextMatrix(1, 1, QStringLiteral("Service"));

    // Emptied before the read, so a failed one does not leave the rows of an earlier matrix to be
    // compared with this grid.
    matrixNames_.clear();
    matrixRows_.clear();
    ui::runOnR([&](db::Connection& r) {
        const QList<Pair> pairs = readPairs(r);
        const int n = rt::toInt16(double(pairs.size()));
        PairCount = n;
        Fgrid->setCols(rt::toInt16(2.0 * n + 2));
        for (int k = 1; k <= n; ++k) {
            // Both columns of a pair carry the same two headings, which the save and the review
            // read back to learn the pair.
            for (int c : {k + 1, n + k + 1}) {
                Fgrid->setTextMatrix(0, c, pairs[k - 1].category);
                Fgrid->setTextMatrix(1, c, pairs[k - 1].ward);
            }
            Fgrid->setColWidth(k + 1, 1000);
            Fgrid->setColWidth(n + k + 1, 1500);
        }

        const QStringList names = tariffs::currentNames(r, twin_.tariff);
        // Two heading rows, one row per name and one blank row for addName: ten names give 13
        // rows, with the names in 2 to 11 and row 12 blank.
        Fgrid->setRows(rt::toInt16(double(names.size()) + 3));
        // One read of the tariff fills every cell: the first current row of
        // each (name, category, ward), as a query per cell would find it.
        const auto stored = tariffs::currentRows(r, twin_.tariff);
        for (int i = 1; i <= names.size(); ++i) {
            const int row = i + 1;
            const QString& name = names[i - 1];
            Fgrid->setTextMatrix(row, 0, QString::number(i));
            Fgrid->setTextMatrix(row, 1, name);
            for (int k = 1; k <= n; ++k) {
                const auto it = stored.constFind({name, pairs[k - 1].category, pairs[k - 1].ward});
                const bool found = it != stored.constEnd();
                // A pair without a stored row shows 0 and no print name.
                Fgrid->setTextMatrix(row, k + 1, found ? rt::plainNumber(it->rate) : QStringLiteral("0"));
                Fgrid->setTextMatrix(row, n + k + 1, found ? it->printName : QString());
            }
        }
        // The save tells the user's changes from another workstation's by these.
        matrixNames_ = QSet<QString>(names.cbegin(), names.cend());
        matrixRows_ = stored;
        Fgrid->setColAlignment(1, Qt::AlignLeft);
        for (int k = 1; k <= n; ++k)
            Fgrid->setColAlignment(n + k + 1, Qt::AlignLeft);
    });
}

// Puts the typed name into the first blank row, after comparing it with the rows above. An empty
// box equals the blank row itself and is refused as a duplicate. The rates of the new row are left
// for changeAmount, which is why the focus moves there.
void RateMasterEditor::addName()
{
    const QString text = FServiceAdd->text();
    const int n = PairCount;
    for (int row = 1; row < Fgrid->rows(); ++row) {
        const QString cell = Fgrid->textMatrix(row, 1);
        if (cell == text) {
            ui::msgBox(QStringLiteral("Cannot Add Duplicate"));
            return;
        }
        if (rt::trimBlanks(cell).isEmpty()) {
            Fgrid->setTextMatrix(row, 1, text);
            // Names start at row 2, so row 12 gets serial 11.
            Fgrid->setTextMatrix(row, 0, QString::number(row - 1));
            // The name becomes the print name for every pair; with three pairs these are columns 5
            // to 7.
            for (int c = n + 2; c <= 2 * n + 1 && c < Fgrid->cols(); ++c)
                Fgrid->setTextMatrix(row, c, text);
            // Keeps a blank row at the bottom for the next name.
            Fgrid->setRows(Fgrid->rows() + 1);
            fchangeamt->setText(QStringLiteral("0"));
            fchangeamt->setSelection(0, 10);
            fchangeamt->setFocus();
            return;
        }
    }
}

// Works in both modes. A click in the first column offers to show hidden columns again; a click on
// another column offers to hide that one.
void RateMasterEditor::gridClicked()
{
    if (Fgrid->mouseRow() != 0 || Fgrid->mouseCol() < 0)
        return;
    const int clicked = Fgrid->mouseCol();
    if (clicked == 0) {
        if (ui::msgBox(QStringLiteral("Display all Hidden Columns"), ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
        // Shown columns get a width of 2000, not the one they had before.
        for (int c = 1; c < Fgrid->cols(); ++c)
            if (Fgrid->colWidth(c) < HiddenBelow)
                Fgrid->setColWidth(c, 2000);
        return;
    }
    // The width of 1 falls below HiddenBelow, by which the column is found again. Its cells stay
    // in the grid, so a hidden column is still saved and reviewed.
    if (ui::msgBox(QStringLiteral("Hide This Column"), ui::Buttons::YesNoCancel) == ui::Answer::Yes)
        Fgrid->setColWidth(clicked, 1);
}

// Takes one key for the current cell and rebuilds the cell's text from the old text and that key.
// Which rule applies depends on whether the column holds a rate or a print name.
void RateMasterEditor::editCell(QChar key)
{
    BSave->setEnabled(true);
    const int row = Fgrid->row();
    const int col = Fgrid->col();
    // 13 is the carriage return that Enter sends. It moves down within the column, and from the
    // last row on to Save.
    if (key.unicode() == 13) {
        if (row >= Fgrid->rows() - 1)
            BSave->setFocus();
        else
            Fgrid->setRow(row + 1);
        return;
    }
    if (row < Fgrid->fixedRows() || row >= Fgrid->rows() || col >= Fgrid->cols())
        return;
    bool rate = false;
    if (allNamesMode()) {
        // A row without a name would be skipped by the save, so it takes no typing; serial and
        // name are not editable here either.
        if (Fgrid->textMatrix(row, 1).isEmpty() || col < 2)
            return;
        // With three pairs, column 4 is the last rate and column 5 the first print name.
        rate = col <= PairCount + 1;
    } else {
        if (col != 2 && col != 3)
            return;
        rate = col == 3;
    }
    Fgrid->setCellAlignment(rate ? Qt::AlignRight : Qt::AlignLeft);
    Fgrid->setText(rate ? rates::typeIntoRate(Fgrid->text(), key) : rates::typeIntoPrintName(Fgrid->text(), key));
}

// In single-name mode the amount goes to every pair; in the matrix only to the rows whose name
// equals the text in FServiceAdd, normally the name just added.
void RateMasterEditor::changeAmount()
{
    // The box takes keys as any box does; Enter takes the number typed, and
    // "1,500" is said to be no number rather than written as 1 into every rate.
    QString refusal;
    const std::optional<double> number =
        typedAmount(QStringLiteral("Change Amt"), fchangeamt->text(), Sign::Any, refusal);
    if (!number) {
        ui::msgBox(refusal + QStringLiteral(". No rate was changed."));
        return;
    }
    // The box and the cells get the same plain form of the number, not the text as typed.
    const QString amount = rt::plainNumber(*number);
    fchangeamt->setText(amount);
    if (!allNamesMode()) {
        for (int row = 1; row < Fgrid->rows(); ++row)
            Fgrid->setTextMatrix(row, 3, amount);
        Fgrid->setFocus();
        return;
    }
    const QString name = FServiceAdd->text();
    for (int row = 2; row < Fgrid->rows(); ++row) {
        if (Fgrid->textMatrix(row, 1) != name)
            continue;
        for (int c = 2; c <= PairCount + 1 && c < Fgrid->cols(); ++c)
            Fgrid->setTextMatrix(row, c, amount);
    }
    // Back to the name box with its text selected (40 is its maximum length), so names and amounts
    // can be entered in turn with Enter alone.
    FServiceAdd->setFocus();
    FServiceAdd->setSelection(0, 40);
}

}  // namespace masters
