#include "common/ui/accessiblegrid.h"

#include "common/ui/flexgrid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace ui {

namespace {

class GridTable;

// One cell of a grid, read through the grid's textMatrix; or, at row or
// column -1, a place of the view's own heading row or column, which the
// grid keeps hidden (its headings are its fixed row): the view counts those
// places when it tells of a cell, so the table gives them too, as invisible
// headers without text.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(FlexGrid* grid, int row, int col) : grid_(grid), row_(row), col_(col) {}

    const FlexGrid* grid() const { return grid_.data(); }
    int row() const { return row_; }
    int col() const { return col_; }
    bool isHeading() const { return row_ < 0 || col_ < 0; }

    bool isValid() const override
    {
        return grid_ && row_ >= -1 && col_ >= -1 && row_ < grid_->rows() && col_ < grid_->cols();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return grid_ ? QAccessible::queryAccessibleInterface(grid_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid() || isHeading())
            return QString();
        return grid_->textMatrix(row_, col_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid() || isHeading())
            return QRect();
        const QRect r = grid_->visualRect(grid_->model()->index(row_, col_));
        return r.isValid() ? QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }

    QAccessible::Role role() const override
    {
        if (row_ < 0)
            return QAccessible::ColumnHeader;
        return col_ < 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        if (isHeading()) {
            s.invisible = true;
            return s;
        }
        const bool fixed = row_ < grid_->fixedRows() || col_ < grid_->fixedCols();
        s.selectable = !fixed;
        s.focusable = !fixed;
        s.selected = isSelected();
        s.focused = grid_->hasFocus() && grid_->currentIndex() == grid_->model()->index(row_, col_);
        s.invisible = grid_->isColumnHidden(col_) || grid_->isRowHidden(row_);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface && !isHeading())
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && !isHeading() && grid_->selectionModel() &&
               grid_->selectionModel()->isSelected(grid_->model()->index(row_, col_));
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<FlexGrid> grid_;
    int row_;
    int col_;
};

// The grid as a table of rows() x cols() cells. Its children are numbered
// as the item view numbers a cell when it tells of the current or selected
// cell (QTableView counts a heading row and a heading column, hidden or
// not): (row + 1) x (cols() + 1) + col + 1, the places of the view's hidden
// headings included, so that every child it announces exists and is the
// cell it means.
class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(FlexGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    ~GridTable() override
    {
        for (QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return (grid()->rows() + 1) * (grid()->cols() + 1); }

    QAccessibleInterface* child(int index) const override
    {
        const int across = grid()->cols() + 1;
        if (index < 0 || index >= childCount())
            return nullptr;
        return place(index / across - 1, index % across - 1);
    }

    int indexOfChild(const QAccessibleInterface* c) const override
    {
        const auto* cell = dynamic_cast<const GridCell*>(c);
        if (!cell || cell->grid() != grid() || !cell->isValid())
            return -1;
        return (cell->row() + 1) * (grid()->cols() + 1) + cell->col() + 1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex i = grid()->indexAt(p);
        return i.isValid() ? cellAt(i.row(), i.column()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex i = grid()->currentIndex();
        return i.isValid() ? cellAt(i.row(), i.column()) : nullptr;
    }

    QAccessibleInterface* cellAt(int row, int col) const override
    {
        if (row < 0 || col < 0)
            return nullptr;
        return place(row, col);
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int columnCount() const override { return grid()->cols(); }
    int rowCount() const override { return grid()->rows(); }
    QString columnDescription(int col) const override
    {
        return grid()->fixedRows() > 0 && col >= 0 && col < grid()->cols() ? grid()->textMatrix(0, col) : QString();
    }
    QString rowDescription(int) const override { return QString(); }

    int selectedCellCount() const override { return int(selected().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> out;
        for (const QModelIndex& i : selected())
            out << cellAt(i.row(), i.column());
        return out;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The grid's current cell is chosen by the user's keys and clicks only.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells are found by row and column each time they are read: nothing
    // kept goes stale when rows come and go.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    FlexGrid* grid() const { return static_cast<FlexGrid*>(widget()); }

    // A cell, or a place of a hidden heading at row or column -1. Made as
    // they are asked for and kept, so that a tool holds one interface per
    // cell however often it asks.
    QAccessibleInterface* place(int row, int col) const
    {
        if (row < -1 || col < -1 || row >= grid()->rows() || col >= grid()->cols())
            return nullptr;
        const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(col + 1);
        auto it = cells_.constFind(key);
        if (it == cells_.constEnd())
            it = cells_.insert(key, QAccessible::registerAccessibleInterface(new GridCell(grid(), row, col)));
        return QAccessible::accessibleInterface(*it);
    }
    QModelIndexList selected() const
    {
        return grid()->selectionModel() ? grid()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    mutable QHash<quint64, QAccessible::Id> cells_;
};

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const
{
    if (!isValid() || grid_->fixedRows() < 1 || row_ == 0)
        return {};
    auto* table = parent() ? parent()->tableInterface() : nullptr;
    QAccessibleInterface* heading = table ? table->cellAt(0, col_) : nullptr;
    return heading ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* gridFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ui::FlexGrid"))
        if (auto* grid = qobject_cast<FlexGrid*>(object))
            return new GridTable(grid);
    return nullptr;
}

}  // namespace

void readGridsByText()
{
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace ui
