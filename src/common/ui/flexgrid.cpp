#include "common/ui/flexgrid.h"

#include "common/ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Draws the cells of the rows that showRows fills, which have no cell
// object for the view to read: their text, and the fixed columns' colour.
class ShownRowsDelegate : public QStyledItemDelegate {
public:
    explicit ShownRowsDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        std::optional<QString> text = grid_->shownText(index.row(), index.column());
        if (!text)
            return;
        o->text = std::move(*text);
        o->features |= QStyleOptionViewItem::HasDisplay;
        if (index.column() < grid_->fixedCols()) {
            o->backgroundBrush = grid_->palette().button();
            o->state &= ~QStyle::State_Selected;
        }
    }

private:
    FlexGrid* grid_;
};

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new ShownRowsDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(px(240));
    horizontalHeader()->setDefaultSectionSize(px(960));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setRowCount(2);
    setColumnCount(2);
    styleFixed();
    // Rows that run below the grid bring a scroll bar, which takes its
    // width from the room of columns kept in view.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (columnsInView_)
            headingsChanged();
    });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) {
        if (r >= 0 && c >= 0 && (r != row_ || c != col_)) {
            row_ = r;
            col_ = c;
            emit rowColChanged();
        }
    });
}

void FlexGrid::setRows(int n)
{
    // Shown rows cut off go with the rows.
    shownRows_ = std::clamp(n - shownFirst_, 0, shownRows_);
    if (shownRows_ == 0)
        shown_.reset();
    setRowCount(std::max(0, n));
    if (row_ >= n)
        row_ = std::max(0, n - 1);
    styleFixed();
}

void FlexGrid::setCols(int n)
{
    settleShown();
    setColumnCount(std::max(0, n));
    if (designWidths_.size() > size_t(std::max(0, n)))
        designWidths_.resize(size_t(std::max(0, n)));
    if (col_ >= n)
        col_ = std::max(0, n - 1);
    styleFixed();
}

void FlexGrid::setFixedRows(int n)
{
    settleShown();
    for (int r = std::max(0, n); r < std::min(fixedRows_, rowCount()); ++r)
        for (int c = fixedCols_; c < columnCount(); ++c)
            unfix(r, c);
    fixedRows_ = n;
    styleFixed();
}

void FlexGrid::setFixedCols(int n)
{
    settleShown();
    for (int c = std::max(0, n); c < std::min(fixedCols_, columnCount()); ++c)
        for (int r = fixedRows_; r < rowCount(); ++r)
            unfix(r, c);
    fixedCols_ = n;
    styleFixed();
}

void FlexGrid::unfix(int row, int col)
{
    if (QTableWidgetItem* it = item(row, col)) {
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setBackground(QBrush());
    }
}

QTableWidgetItem* FlexGrid::cell(int row, int col)
{
    if (QTableWidgetItem* it = item(row, col))
        return it;
    return newCell(row, col, shownText(row, col).value_or(QString()));
}

QTableWidgetItem* FlexGrid::newCell(int row, int col, const QString& text)
{
    // The item gets its text before it joins the grid: one change, not two.
    auto* it = new QTableWidgetItem(text);
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    it->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (fixed)
        it->setBackground(palette().button());
    setItem(row, col, it);
    return it;
}

void FlexGrid::styleFixed()
{
    // Only the fixed rows and columns: a grid that grows row by row stays cheap.
    for (int r = 0; r < std::min(fixedRows_, rowCount()); ++r)
        for (int c = 0; c < columnCount(); ++c)
            cell(r, c);
    // Shown rows are drawn as fixed in their fixed columns without a cell each.
    const int shownEnd = shownFirst_ + shownRows_;
    for (int r = fixedRows_; r < rowCount(); ++r) {
        if (r >= shownFirst_ && r < shownEnd)
            continue;
        for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c)
            cell(r, c);
    }
}

std::optional<QString> FlexGrid::shownText(int row, int col) const
{
    if (row < shownFirst_ || row >= shownFirst_ + shownRows_ || col < 0 || col >= columnCount())
        return std::nullopt;
    return shown_ ? shown_->text(row - shownFirst_, col) : QString();
}

namespace {

// Texts given whole, a row of `cols` after another.
class GivenTexts : public RowTexts {
public:
    GivenTexts(std::vector<QString> texts, int cols) : texts_(std::move(texts)), cols_(cols) {}
    int rows() const override { return cols_ > 0 ? int(texts_.size()) / cols_ : 0; }
    QString text(int row, int col) const override { return texts_[size_t(row) * size_t(cols_) + size_t(col)]; }

private:
    std::vector<QString> texts_;
    int cols_;
};

}  // namespace

void FlexGrid::showRows(int firstRow, std::vector<QString> texts)
{
    showRows(firstRow, std::make_shared<GivenTexts>(std::move(texts), columnCount()));
}

void FlexGrid::showRows(int firstRow, std::shared_ptr<const RowTexts> texts)
{
    // The rows from firstRow on go with their cells (and any texts shown
    // there before), then come back empty, all at once, to show the texts;
    // rows shown before above them keep theirs in cells.
    firstRow = std::clamp(firstRow, 0, rowCount());
    setRows(firstRow);
    settleShown();
    const int n = texts ? texts->rows() : 0;
    shownFirst_ = firstRow;
    shownRows_ = n;
    shown_ = std::move(texts);
    setRowCount(firstRow + n);
    if (row_ >= rowCount())
        row_ = std::max(0, rowCount() - 1);
    styleFixed();
    viewport()->update();
}

void FlexGrid::settleShown()
{
    if (shownRows_ == 0) {
        shown_.reset();
        return;
    }
    const std::shared_ptr<const RowTexts> texts = std::move(shown_);
    const int first = shownFirst_, n = shownRows_;
    shownRows_ = 0;
    if (texts)
        for (int i = 0; i < n && first + i < rowCount(); ++i)
            for (int c = 0; c < columnCount(); ++c)
                if (!item(first + i, c))
                    if (const QString t = texts->text(i, c); !t.isEmpty())
                        newCell(first + i, c, t);
    styleFixed();
}

QString FlexGrid::textMatrix(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw std::out_of_range("Subscript out of range");
    if (const QTableWidgetItem* it = item(row, col))
        return it->text();
    return shownText(row, col).value_or(QString());
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw std::out_of_range("Subscript out of range");
    if (row == 0 && fixedRows_ > 0)
        headingsChanged();
    if (QTableWidgetItem* it = item(row, col)) {
        it->setText(text);
        return;
    }
    // A shown cell changed gets a cell of its own, which is read before the
    // shown text; an empty cell reads as empty without an item.
    if (!text.isEmpty() || shownText(row, col))
        newCell(row, col, text);
}

void FlexGrid::headingsChanged()
{
    // Headings are set one by one and the widths after them; they are
    // fitted once all are in place, when the program next waits.
    if (headingsFitDue_)
        return;
    headingsFitDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            headingsFitDue_ = false;
            fitHeadings(this);
            if (columnsInView_)
                keepColumnsInView(this);
        },
        Qt::QueuedConnection);
}

void FlexGrid::setColumnsInView(bool on)
{
    columnsInView_ = on;
    if (on)
        keepColumnsInView(this);
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    if (columnsInView_)
        headingsChanged();
}

void FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rowCount())
        throw std::out_of_range("Invalid Row value");
    row_ = r;
    if (r >= fixedRows_ && col_ >= fixedCols_)
        setCurrentCell(row_, col_);
}

void FlexGrid::setCol(int c)
{
    if (c < 0 || c >= columnCount())
        throw std::out_of_range("Invalid Col value");
    col_ = c;
    if (row_ >= fixedRows_ && c >= fixedCols_)
        setCurrentCell(row_, col_);
}

namespace {

int scaledPx(int designPx, double factor)
{
    return int(std::lround(designPx * factor));
}

}  // namespace

int FlexGrid::designWidth(int col) const
{
    if (col >= 0 && size_t(col) < designWidths_.size() && designWidths_[size_t(col)] >= 0)
        return designWidths_[size_t(col)];
    return scaledPx(columnWidth(col), 1.0 / scale_);
}

int FlexGrid::colWidth(int col) const
{
    return isColumnHidden(col) ? 0 : twips(designWidth(col));
}

void FlexGrid::setColWidth(int col, int tw)
{
    if (tw <= 0) {
        setColumnHidden(col, true);
        return;
    }
    setColumnHidden(col, false);
    if (col >= 0 && col < columnCount()) {
        if (designWidths_.size() <= size_t(col))
            designWidths_.resize(size_t(col) + 1, -1);
        designWidths_[size_t(col)] = px(tw);
    }
    setColumnWidth(col, scaledPx(px(tw), scale_));
    headingsChanged();
}

int FlexGrid::colPos(int col) const
{
    return twips(scaledPx(columnViewportPosition(col), 1.0 / scale_));
}

int FlexGrid::rowPos(int row) const
{
    return twips(scaledPx(rowViewportPosition(row), 1.0 / scale_));
}

void FlexGrid::setScale(double factor)
{
    if (factor == scale_ || factor <= 0)
        return;
    std::vector<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths.push_back(designWidth(c));
    const double by = factor / scale_;
    scale_ = factor;
    designWidths_ = widths;
    verticalHeader()->setDefaultSectionSize(scaledPx(px(240), factor));
    horizontalHeader()->setDefaultSectionSize(scaledPx(px(960), factor));
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            setColumnWidth(c, scaledPx(widths[size_t(c)], factor));
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c); it && it->data(Qt::FontRole).isValid()) {
                QFont f = it->font();
                f.setPointSizeF(f.pointSizeF() * by);
                it->setFont(f);
            }
    headingsChanged();
}

void FlexGrid::setColAlignment(int col, Qt::Alignment a)
{
    for (int r = 0; r < rowCount(); ++r)
        cell(r, col)->setTextAlignment(a | Qt::AlignVCenter);
}

void FlexGrid::setCellAlignment(Qt::Alignment a)
{
    cell(row_, col_)->setTextAlignment(a | Qt::AlignVCenter);
}

void FlexGrid::clearCells()
{
    if (shown_) {
        shown_.reset();  // the shown rows stay, empty
        viewport()->update();
    }
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}

void FlexGrid::addItem(const QString& tabbedText, int index)
{
    settleShown();
    const int r = index < 0 || index > rowCount() ? rowCount() : index;
    insertRow(r);
    const QStringList parts = tabbedText.split(QLatin1Char('\t'));
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* it = cell(r, c);
        if (c < parts.size())
            it->setText(parts[c]);
    }
}

void FlexGrid::removeItem(int row)
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("Subscript out of range");
    settleShown();
    // The remembered row follows the row the grid shows as current: one up
    // when a row above it goes.
    const int current = row_;
    removeRow(row);
    row_ = row < current ? current - 1 : current;
    if (row_ >= rowCount())
        row_ = std::max(0, rowCount() - 1);
}

namespace {

// A cell that holds a number and nothing else.
bool numberIn(const QString& text, double& v)
{
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    return ok;
}

// Negative, zero or positive as a is before, equal to or after b.
int compareCells(const QString& a, const QString& b)
{
    double x = 0, y = 0;
    if (numberIn(a, x) && numberIn(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b);
}

// A merge sort: it stays sound whatever the comparison, which mixing
// numbers and texts does not keep transitive.
template <class Less>
void mergeSort(std::vector<int>& v, Less less)
{
    if (v.size() < 2)
        return;
    std::vector<int> a(v.begin(), v.begin() + v.size() / 2), b(v.begin() + v.size() / 2, v.end());
    mergeSort(a, less);
    mergeSort(b, less);
    size_t i = 0, j = 0, k = 0;
    while (i < a.size() && j < b.size())
        v[k++] = less(b[j], a[i]) ? b[j++] : a[i++];
    while (i < a.size())
        v[k++] = a[i++];
    while (j < b.size())
        v[k++] = b[j++];
}

}  // namespace

void FlexGrid::sortRows(int col, bool descending)
{
    if (col < 0 || col >= columnCount())
        throw std::out_of_range("Invalid Col value");
    const int first = fixedRows_;
    const int n = rowCount() - first;
    if (n < 2)
        return;
    settleShown();
    std::vector<QString> keys(n);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) {
        keys[i] = textMatrix(first + i, col);
        order[i] = i;
    }
    mergeSort(order, [&](int x, int y) {
        const int c = compareCells(keys[x], keys[y]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<std::vector<QTableWidgetItem*>> taken(n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < columnCount(); ++c)
            taken[i].push_back(takeItem(first + i, c));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = taken[order[i]][c])
                setItem(first + i, c, it);
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    emit keyDown(e->key(), e->modifiers());
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QTableWidget::keyPressEvent(e);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        e->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit keyPress(QChar(13));
        e->accept();
        return;
    case Qt::Key_Backspace:
        emit keyPress(QChar(8));
        e->accept();
        return;
    case Qt::Key_Escape:
        emit keyPress(QChar(27));
        e->accept();
        return;
    default:
        break;
    }
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint())
        emit keyPress(t[0]);
    e->accept();
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e)
{
    emit keyUp(e->key(), e->modifiers());
    QTableWidget::keyReleaseEvent(e);
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers mods)
{
    const QModelIndex next = QTableWidget::moveCursor(action, mods);
    if (!next.isValid() || next.row() >= fixedRows_)
        return next;
    // Up, Home or Page Up from the first line stays on it; a grid taking the
    // focus with no current cell starts on its first line.
    const QModelIndex here = currentIndex();
    if (here.isValid() && here.row() >= fixedRows_)
        return here;
    if (rowCount() <= fixedRows_)
        return QModelIndex();
    return model()->index(fixedRows_, std::min(std::max(next.column(), fixedCols_), columnCount() - 1));
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    mouseRow_ = rowAt(p.y());
    mouseCol_ = columnAt(p.x());
    // A heading is no cell to stand on: a click there is told to the form
    // (mouseRow, gridClick) and leaves the current cell where it is.
    pressOnFixedRow_ = mouseRow_ >= 0 && mouseRow_ < fixedRows_;
    if (pressOnFixedRow_) {
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    const int over = rowAt(e->position().toPoint().y());
    if (pressOnFixedRow_ || (e->buttons() != Qt::NoButton && over >= 0 && over < fixedRows_)) {
        e->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(e);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressOnFixedRow_) {
        pressOnFixedRow_ = false;
        e->accept();
    } else {
        QTableWidget::mouseReleaseEvent(e);
    }
    emit gridClick();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableWidget::mouseDoubleClickEvent(e);
    emit gridDblClick();
}

// ---- fitting headings and columns to their texts ----

// The width a cell needs to show `text` whole in font `f`: an item view
// draws a cell's text inside a margin on either side.
int cellNeed(const QTableWidget* grid, const QString& text, const QFont& f)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return QFontMetrics(f).horizontalAdvance(text) + 2 * margin;
}

// The font a cell's text is drawn in.
QFont itemFont(const QTableWidget* grid, const QTableWidgetItem* it)
{
    return it && it->data(Qt::FontRole).isValid() ? it->font() : grid->font();
}

void fitHeadings(FlexGrid* grid)
{
    if (grid->rows() < 1 || grid->fixedRows() < 1)
        return;
    const auto cut = [grid](int c, const QFont& f) {
        const QTableWidgetItem* it = grid->item(0, c);
        return it && !grid->isColumnHidden(c) && cellNeed(grid, it->text(), f) > grid->columnWidth(c);
    };
    bool fits = true;
    for (int c = 0; c < grid->cols() && fits; ++c)
        fits = !cut(c, itemFont(grid, grid->item(0, c)));
    if (fits)
        return;
    const QFont small = headingFont(grid, grid->font());
    for (int c = 0; c < grid->cols(); ++c) {
        QTableWidgetItem* it = grid->item(0, c);
        if (!it)
            continue;
        it->setFont(small);
        // A heading too long for its column even in the narrowest type
        // widens the column.
        if (cut(c, small))
            grid->setColumnWidth(c, cellNeed(grid, it->text(), small));
    }
}

QFont headingFont(const FlexGrid* grid, QFont f)
{
    f.setPointSizeF(8 * grid->scale());
    for (const bool bold : {true, false})
        for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
            f.setBold(bold);
            f.setStretch(stretch);
            bool fits = true;
            for (int c = 0; c < grid->cols() && fits; ++c)
                fits = grid->isColumnHidden(c) || cellNeed(grid, grid->textMatrix(0, c), f) <= grid->columnWidth(c);
            if (fits)
                return f;
        }
    return f;  // the narrowest
}

namespace {

// The width a column needs for its heading and the texts of its first rows.
int columnNeed(const FlexGrid* grid, int col)
{
    int need = 0;
    for (int r = 0; r < std::min(grid->rows(), 200); ++r)
        if (const QString text = grid->textMatrix(r, col); !text.isEmpty())
            need = std::max(need, cellNeed(grid, text, itemFont(grid, grid->item(r, col))));
    return need;
}

// The width a grid shows its columns in: its viewport once it is laid out
// on the screen, before that its inside.
int visibleWidth(const FlexGrid* grid)
{
    return grid->isVisible() ? grid->viewport()->width() : grid->width() - 2 * grid->frameWidth();
}

// Where a column starts in the grid, its hidden columns left out.
int columnStart(const FlexGrid* grid, int col)
{
    int start = 0;
    for (int c = 0; c < col; ++c)
        if (!grid->isColumnHidden(c))
            start += grid->columnWidth(c);
    return start;
}

// Takes `over` pixels, a pixel at a time, from the widest columns before
// `col` (fixed columns keep theirs) that hold more than their heading and
// texts need. A design width is whole pixels at the grid's scale: it is
// rounded down, so the column shown never grows back over what it gave.
void giveUpRoom(FlexGrid* grid, int col, int over)
{
    std::vector<int> width(size_t(col), 0), floor(size_t(col), 0);
    for (int c = grid->fixedCols(); c < col; ++c)
        if (!grid->isColumnHidden(c)) {
            width[size_t(c)] = grid->columnWidth(c);
            floor[size_t(c)] = std::min(width[size_t(c)], columnNeed(grid, c));
        }
    for (; over > 0; --over) {
        int widest = -1;
        for (int c = 0; c < col; ++c)
            if (width[size_t(c)] > floor[size_t(c)] && (widest < 0 || width[size_t(c)] > width[size_t(widest)]))
                widest = c;
        if (widest < 0)
            break;
        --width[size_t(widest)];
    }
    for (int c = grid->fixedCols(); c < col; ++c) {
        if (grid->isColumnHidden(c) || width[size_t(c)] == grid->columnWidth(c))
            continue;
        // Only a width that changes is set: setting one refits the grid.
        if (const int tw = twips(int(std::floor(width[size_t(c)] / grid->scale()))); tw != grid->colWidth(c))
            grid->setColWidth(c, tw);
    }
}

// A column that starts inside the grid's visible width ends inside it too:
// the room it lacks is taken from the columns before it.
void keepInView(FlexGrid* grid, int col)
{
    const int room = visibleWidth(grid);
    const int start = columnStart(grid, col);
    const int over = start + grid->columnWidth(col) - room;
    if (start < room && over > 0)
        giveUpRoom(grid, col, over);
}

}  // namespace

void fitColumn(FlexGrid* grid, int col, const QString& sample)
{
    if (grid->colWidth(col) == 0)
        return;
    const int need = cellNeed(grid, sample, grid->font());
    if (need > grid->columnWidth(col)) {
        grid->setColWidth(col, twips(int(std::ceil(need / grid->scale()))) + TwipsPerPixel);
        keepInView(grid, col);
    }
}

void fitDateColumn(FlexGrid* grid, int col)
{
    fitColumn(grid, col, QStringLiteral("00/00/0000"));
}

void keepColumnsInView(FlexGrid* grid)
{
    int last = grid->cols() - 1;
    while (last >= 0 && (grid->isColumnHidden(last) || grid->columnWidth(last) <= 0))
        --last;
    if (last < 0)
        return;
    const int over = columnStart(grid, last) + grid->columnWidth(last) - visibleWidth(grid);
    if (over > 0)
        giveUpRoom(grid, last, over);
}

}  // namespace ui
