/*
 * Keeps several list widgets in step as one table and ties each column's editor to the selected
 * row. A user's selection in any wired list ends in select(), which moves the other columns and
 * then emits rowSelected. Editors are not filled by that: a caller runs loadEditors() for it, and
 * their text changes flow back into the row. While the class itself changes the lists, busy_ mutes
 * their signals so that one change does not set off another. Columns and leaders are to be added
 * before the first row, since a list added later is not filled up to the others.
 */
#include "masters/parallellists.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace masters {

ParallelLists::ParallelLists(QObject* parent) : QObject(parent) {}

void ParallelLists::wireList(QListWidget* list)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // One scroll step per row, so that the first visible row is the scroll value.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
        if (!busy_)
            select(row, list);
    });
    // A click on the row that is already selected counts as a click too.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
        // A click on a new row arrives through both connections, so rowSelected can be emitted
        // twice for it; its slots must bear being run again for the same row.
        if (!busy_)
            select(list->row(item), list);
    });
}

int ParallelLists::addColumn(QListWidget* list, QLineEdit* editor, int editorLimit)
{
    const int col = columnCount();
    columns_.push_back({list, editor, editorLimit});
    wireList(list);
    if (editor) {
        if (editorLimit > 0)
            editor->setMaxLength(editorLimit);
        // Captures the column's index, not a pointer into columns_, which may move its elements as
        // it grows. Columns are never removed, so the index stays right.
        connect(editor, &QLineEdit::textChanged, this, [this, col](const QString& t) { editorChanged(col, t); });
    }
    return col;
}

void ParallelLists::addLeader(QListWidget* list)
{
    leaders_.push_back(list);
    wireList(list);
}

int ParallelLists::columnOf(const QObject* listOrEditor) const
{
    // The test for a null editor keeps a null argument from matching a column that has none.
    for (int c = 0; c < columnCount(); ++c)
        if (list(c) == listOrEditor || (editor(c) && editor(c) == listOrEditor))
            return c;
    return -1;
}

int ParallelLists::rowCount() const
{
    // The first column speaks for all of them, which holds as long as rows are added and removed
    // only through this class.
    return columns_.empty() ? 0 : columns_.front().list->count();
}

int ParallelLists::currentRow() const
{
    return columns_.empty() ? -1 : columns_.front().list->currentRow();
}

void ParallelLists::clear()
{
    // Emptying a list changes its current row; unmuted, that would call select() while some lists
    // are still full. No rowSelected is emitted, and the editors keep their text.
    busy_ = true;
    for (const Column& c : columns_)
        c.list->clear();
    for (QListWidget* l : leaders_)
        l->clear();
    busy_ = false;
}

void ParallelLists::appendRow(const QStringList& texts)
{
    busy_ = true;
    // Missing texts become empty items and surplus ones are dropped, so every column still gains
    // exactly one row.
    for (int c = 0; c < columnCount(); ++c)
        list(c)->addItem(c < texts.size() ? texts[c] : QString());
    for (QListWidget* l : leaders_)
        l->addItem(QString::number(l->count() + 1));
    busy_ = false;
}

void ParallelLists::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Afterwards no row is selected, though Qt would move to a neighbour, and rowSelected is not
    // emitted. takeItem() hands the item over to the caller, so it is deleted here.
    busy_ = true;
    for (const Column& c : columns_) {
        delete c.list->takeItem(row);
        c.list->setCurrentRow(-1);
        c.list->clearSelection();
    }
    // The serial numbers stay 1 to N: the last one goes.
    for (QListWidget* l : leaders_) {
        // Removing row 1 of five takes away the "5" and leaves 1 to 4.
        delete l->takeItem(l->count() - 1);
        l->setCurrentRow(-1);
        l->clearSelection();
    }
    busy_ = false;
}

QString ParallelLists::text(int col, int row) const
{
    const QListWidgetItem* it = list(col)->item(row);
    return it ? it->text() : QString();
}

void ParallelLists::setText(int col, int row, const QString& text)
{
    if (QListWidgetItem* it = list(col)->item(row))
        it->setText(text);
}

void ParallelLists::fillColumn(int col, const QString& text)
{
    for (int r = 0; r < list(col)->count(); ++r)
        list(col)->item(r)->setText(text);
}

int ParallelLists::topRow(const QListWidget* list)
{
    return list->verticalScrollBar()->value();
}

void ParallelLists::setTopRow(QListWidget* list, int row)
{
    list->verticalScrollBar()->setValue(row);
}

void ParallelLists::select(int row, QListWidget* by)
{
    // A row past the end clears the selection instead, and rowSelected then reports -1.
    if (row >= rowCount())
        row = -1;
    busy_ = true;
    auto put = [row](QListWidget* l) {
        if (row < 0) {
            l->setCurrentRow(-1);
            l->clearSelection();
        } else {
            l->setCurrentRow(row);
        }
    };
    if (by)
        put(by);
    for (const Column& c : columns_)
        if (c.list != by)
            put(c.list);
    if (by) {
        // Read only after `by` has its new row, since making a row current can scroll the list. If
        // `by` then shows row 10 first, every other column is scrolled to 10. Leaders are left
        // where they are.
        const int top = topRow(by);
        for (const Column& c : columns_)
            if (c.list != by)
                setTopRow(c.list, top);
    }
    // Released before the signal, so that a slot may call select() or change the rows itself.
    busy_ = false;
    emit rowSelected(row, by);
}

void ParallelLists::loadEditor(int col)
{
    QLineEdit* ed = editor(col);
    const int row = list(col)->currentRow();
    if (!ed || row < 0)
        return;
    const QString t = text(col, row);
    // A stored text may be longer than what the editor lets the user type;
    // it is shown whole, since the editor writes its text back into the row.
    if (t.size() > ed->maxLength())
        ed->setMaxLength(int(t.size()));
    // This fires editorChanged(), which writes the same text back into the row. With a limit of 10
    // and a stored text of 14 characters, the editor accepts 14 until the text is down to 10
    // again.
    ed->setText(t);
    ed->setSelection(0, int(t.size()));
}

void ParallelLists::loadEditors()
{
    for (int c = 0; c < columnCount(); ++c)
        loadEditor(c);
}

void ParallelLists::editorChanged(int col, const QString& text)
{
    const Column& c = columns_[size_t(col)];
    // Back to the typing limit once the text fits it again.
    if (c.limit > 0 && text.size() <= c.limit && c.editor->maxLength() != c.limit)
        c.editor->setMaxLength(c.limit);
    // With no row selected the typed text stays in the editor alone.
    const int row = c.list->currentRow();
    if (row >= 0)
        setText(col, row, text);
}

}  // namespace masters
