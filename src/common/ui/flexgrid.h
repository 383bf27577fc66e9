#pragma once

#include <QColor>
#include <QTableWidget>

#include <memory>
#include <optional>
#include <vector>

namespace ui {

// The texts of rows that a grid shows without a cell object each (see
// FlexGrid::showRows), made when the grid reads them: a long list costs what
// its source holds, and only the rows on the screen are made into texts.
class RowTexts {
public:
    virtual ~RowTexts() = default;
    virtual int rows() const = 0;
    // The text of a cell: `row` counted from the first shown row, `col` the grid's column.
    virtual QString text(int row, int col) const = 0;
};

// The flex grid of the screens: a table of text cells whose first rows and
// columns may be fixed (headings, line numbers). Cells are addressed as
// (row, column) from 0 including the fixed ones. The grid edits nothing
// itself: key presses go to the form's own cell editor through the signals.
class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int n);
    int cols() const { return columnCount(); }
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // The current cell, which the program may also set to a fixed cell; the
    // user never makes a cell of a fixed row current, by mouse or by keys.
    int row() const { return row_; }
    void setRow(int r);
    int col() const { return col_; }
    void setCol(int c);
    QString text() const { return textMatrix(row_, col_); }
    void setText(const QString& t) { setTextMatrix(row_, col_, t); }

    // Column widths in twips; a width of 0 hides the column.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    // Left edge of a column and top edge of a row inside the grid, in twips.
    int colPos(int col) const;
    int rowPos(int row) const;

    // The grid is shown `factor` times its design size, with its screen:
    // columns, rows and the types of its cells scale with it, so that it
    // keeps its proportions. Widths and positions in twips stay those of
    // the design.
    double scale() const { return scale_; }
    void setScale(double factor);

    // A grid whose columns are meant to be seen side by side, not scrolled
    // to: it keeps them inside its visible width (see keepColumnsInView)
    // whenever its widths, scale, size or rows change, a vertical scroll
    // bar that its rows bring included. Set on, it fits them at once.
    bool columnsInView() const { return columnsInView_; }
    void setColumnsInView(bool on);

    void setColAlignment(int col, Qt::Alignment a);
    void setCellAlignment(Qt::Alignment a);  // the current cell

    // Empties every cell, the fixed ones included.
    void clearCells();
    // Shows the rows of `texts` from `firstRow` down, the grid ending with
    // them, without a cell object per value, so that a list of tens of
    // thousands of rows is filled at once. Their cells read, change and
    // empty as any others; a change of the grid's shape (columns, fixed rows
    // or columns, rows added, removed or sorted) first gives each of them
    // its own cell.
    void showRows(int firstRow, std::shared_ptr<const RowTexts> texts);
    // The same for texts given whole, row by row, cols() of them to a row.
    void showRows(int firstRow, std::vector<QString> texts);
    // The text shown in a cell of those rows that has no cell of its own;
    // nothing elsewhere.
    std::optional<QString> shownText(int row, int col) const;
    // Appends a row (or inserts it at `index`) with tab-separated cell texts.
    void addItem(const QString& tabbedText, int index = -1);
    void removeItem(int row);

    // The generic sort: orders every row below the fixed rows (whole rows,
    // the fixed columns included) by one column. Two cells compare as numbers
    // when both read as numbers, otherwise as text. Stable.
    void sortRows(int col, bool descending);

    // The cell under the mouse at the last press.
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }

signals:
    void keyDown(int key, Qt::KeyboardModifiers mods);
    void keyPress(QChar ch);  // a character typed, Enter, Backspace or Escape
    void keyUp(int key, Qt::KeyboardModifiers mods);
    void gridClick();
    void gridDblClick();
    void rowColChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers mods) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QTableWidgetItem* cell(int row, int col);
    QTableWidgetItem* newCell(int row, int col, const QString& text);  // styled as fixed or not
    void styleFixed();
    void unfix(int row, int col);  // a cell that a fixed row or column no longer covers
    // The headings shown whole (see fitHeadings), and the columns kept in
    // view where the grid keeps them, once the grid is laid out.
    void headingsChanged();
    int designWidth(int col) const;
    void settleShown();  // gives each shown cell its own cell

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    bool headingsFitDue_ = false;
    bool columnsInView_ = false;
    double scale_ = 1.0;
    std::vector<int> designWidths_;  // pixels at design size; -1 where never set
    bool pressOnFixedRow_ = false;
    // The rows shown by showRows: shownRows_ of them from shownFirst_ on,
    // their texts read from shown_ (none once they were emptied).
    int shownFirst_ = 0;
    int shownRows_ = 0;
    std::shared_ptr<const RowTexts> shown_;
};

// The width a cell needs to show `text` whole in font `f`: an item view
// draws a cell's text inside a margin on either side.
int cellNeed(const QTableWidget* grid, const QString& text, const QFont& f);
// The font a cell's text is drawn in: its own, or else the grid's.
QFont itemFont(const QTableWidget* grid, const QTableWidgetItem* it);

// A grid whose headings do not all fit shows them in headingFont(). A grid
// does this itself whenever its headings or widths change.
void fitHeadings(FlexGrid* grid);
// The grid's headings in 8 points, bold as far as they fit, then narrower,
// so that every heading shown is whole at its column's width.
QFont headingFont(const FlexGrid* grid, QFont f);
// Widens a column to show `sample` (the longest value it holds, as a date
// "00/00/0000") whole in the grid's font; a wider column stays as it is. A
// widened column that starts inside the grid's visible width is kept inside
// it: the columns before it give up room they do not need.
void fitColumn(FlexGrid* grid, int col, const QString& sample);
// The same for a column of dates shown as dd/MM/yyyy.
void fitDateColumn(FlexGrid* grid, int col);
// Keeps the grid's columns inside its visible width: its last column ends
// inside it, the columns before it giving up room they do not need (as in
// fitColumn). A grid set to keep its columns in view does this itself.
void keepColumnsInView(FlexGrid* grid);

}  // namespace ui
