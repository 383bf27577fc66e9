// The rate master's "Rates Review" panel: raises, lowers or fixes the rates
// of the ticked (category, ward) pairs in the grid; the database is written
// only when the user saves.
#include "masters/ratemaster.h"

#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "masters/numbers.h"
#include "masters/raterules.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace masters {

namespace {

// Gives the texts of the ticked entries in list order; with nothing ticked the result is empty and
// no pair is selected.
QStringList ticked(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

}  // namespace

// A pair counts only if both its category and its ward are ticked, so ticks in just one of the
// lists select nothing.
bool RateMasterEditor::isPairSelected(const QString& category, const QString& ward) const
{
    return ticked(FCategory).contains(category) && ticked(FWard).contains(ward);
}

// The button's caption decides the direction and is flipped after each press. Ticks set by hand do
// not change it.
void RateMasterEditor::toggleAll(QPushButton* button, QListWidget* list)
{
    const bool tick = button->text() == QLatin1String("Select All");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    button->setText(tick ? QStringLiteral("UnSelect All") : QStringLiteral("Select All"));
}

// Gives positions, not values, so the same cells can be read first and written later. Print-name
// cells are never among them.
QList<QPair<int, int>> RateMasterEditor::reviewCells() const
{
    QList<QPair<int, int>> cells;
    if (!allNamesMode()) {
        const QStringList wards = ticked(FWard);
        for (const QString& category : ticked(FCategory))
            for (const QString& ward : wards)
                for (int row = 1; row < Fgrid->rows(); ++row)
                    if (Fgrid->textMatrix(row, 0) == category && Fgrid->textMatrix(row, 1) == ward)
                        cells << qMakePair(row, 3);
        return cells;
    }
    // Rate columns end at PairCount + 1; the second bound keeps the loop inside the grid. Three
    // pairs in eight columns give min(4, 7) = 4.
    const int last = std::min(PairCount + 1, Fgrid->cols() - 1);
    QList<int> columns;
    // The columns are chosen once, so the tick lists are not read again for every row.
    for (int c = 2; c <= last; ++c)
        if (isPairSelected(Fgrid->textMatrix(0, c), Fgrid->textMatrix(1, c)))
            columns << c;
    for (int row = 2; row < Fgrid->rows(); ++row)
        for (int c : columns)
            if (!Fgrid->textMatrix(row, c).isEmpty())
                cells << qMakePair(row, c);
    return cells;
}

// Works in two passes: f turns each present rate into a new one, then all results are written.
// With no cells selected it does nothing and shows no message.
void RateMasterEditor::setReviewed(const QList<QPair<int, int>>& cells,
                                   const std::function<std::optional<double>(double)>& f)
{
    // Every new rate is worked out before the first cell changes, so a
    // refused press leaves the grid as it was.
    QStringList values;
    values.reserve(cells.size());
    for (const auto& [row, col] : cells) {
        const std::optional<double> x = numberIn(Fgrid->textMatrix(row, col));
        // A cell that holds no number and a result that f refuses both end as an empty value and
        // take the same way out.
        const std::optional<double> v = x ? f(*x) : std::nullopt;
        if (!v) {
            ui::msgBox(QStringLiteral("A reviewed rate is too large to be a number. No rate was changed."));
            return;
        }
        values << rt::plainNumber(*v);
    }
    // values was filled in the order of cells, so the same index fits both.
    for (qsizetype i = 0; i < cells.size(); ++i)
        Fgrid->setTextMatrix(cells[i].first, cells[i].second, values[i]);
}

// Only the second entry of FWhat means an amount; the first entry, or none selected, counts as
// percent. The grid alone changes here, which is why Save is enabled.
void RateMasterEditor::review(bool increase)
{
    BSave->setEnabled(true);
    rates::Review r;
    if (const QString refused = rates::readReview(FBy->text(), FWhat->currentRow() != 1, FRound->text(), r);
        !refused.isEmpty()) {
        ui::msgBox(refused + QStringLiteral(". No rate was changed."));
        return;
    }
    const rates::Change change = increase ? rates::Change::Increase : rates::Change::Decrease;
    // The lambda refers to local variables, which is sound because setReviewed calls it before
    // returning.
    setReviewed(reviewCells(), [&](double x) { return rates::reviewed(x, r, change); });
}

// Replaces the rates whatever they were, without using FWhat or FRound. It still goes through
// setReviewed, so each present cell must read as a number there.
void RateMasterEditor::setFixedAmount()
{
    double amount = 0;
    if (const QString refused = rates::readFixedAmount(FBy->text(), amount); !refused.isEmpty()) {
        ui::msgBox(refused + QStringLiteral(". No rate was changed."));
        return;
    }
    setReviewed(reviewCells(), [&](double) { return std::optional<double>(amount); });
}

void RateMasterEditor::fixedAmount()
{
    BSave->setEnabled(true);
    setFixedAmount();
}

void RateMasterEditor::byEntered()
{
    // In the matrix the single-name columns hold serials and names: Enter
    // there changes nothing (Fixed Amount serves the matrix).
    if (!allNamesMode())
        setFixedAmount();
}

}  // namespace masters
