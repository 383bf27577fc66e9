// The designer's seven column lists read as one table: a row selected in
// one is selected in all, three editors change the widths, spaces and
// formats, and double-clicks switch totals and groups.
#include "reports/designer/designerframe.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace reports {

namespace {

void selectRow(QListWidget* list, int row)
{
    if (row >= 0 && row < list->count() && list->currentRow() != row)
        list->setCurrentRow(row);
}

}  // namespace

void DesignerFrame::columnSelected(QListWidget* source)
{
    // The rows set here run this handler again for the other lists; only
    // the list the user chose leads.
    static bool following = false;
    const int row = source->currentRow();
    if (row < 0 || following)
        return;
    following = true;
    QList<QListWidget*> followers;
    bool f2Follows = f2->count() > 0;
    if (source == f1)
        followers = {f2, LWidth, LTotal, LGroup, LSpace, LFormat};
    else if (source == f2)
        followers = {f1, LWidth, LTotal, LGroup, LSpace, LFormat};
    else if (source == LWidth)
        followers = {f2, f1, LTotal, LGroup, LSpace, LFormat};
    else if (source == LSpace) {
        followers = {f2, f1, LWidth, LTotal, LGroup, LFormat};
        f2Follows = f2->currentRow() >= 0;
    } else if (source == LTotal)
        followers = {f2, f1, LWidth, LGroup, LSpace, LFormat};
    else if (source == LGroup)
        followers = {f2, f1, LWidth, LTotal, LSpace, LFormat};
    else
        followers = {f2, f1, LWidth, LTotal, LSpace, LGroup};
    if (source != f2 && !f2Follows) {
        followers.removeAll(f2);
        // A row set by code runs that list's handler too: the field list's
        // handler, run when the field list follows, takes "Data" along
        // whenever it has rows ("Space" alone asks for a selected row).
        if (f2->count() > 0 && followers.contains(f1))
            followers.insert(followers.indexOf(f1) + 1, f2);
    }
    for (QListWidget* l : followers)
        selectRow(l, row);
    source->scrollToItem(source->item(row));
    const int top = source->verticalScrollBar()->value();
    for (QListWidget* l : followers)
        l->verticalScrollBar()->setValue(top);
    following = false;
    // The width editor follows every change of the shared selection.
    if (const int w = LWidth->currentRow(); w >= 0 && w < def.LWidth.size())
        Twidth->setText(def.LWidth.at(w));
}

void DesignerFrame::widthScrolled()
{
    const int row = LWidth->currentRow();
    if (row < 0)
        return;
    if (f2->count() > 0)
        selectRow(f2, row);
    selectRow(f1, row);
    selectRow(LSpace, row);
}

namespace {

QListWidget* listOf(QLineEdit* editor, QLineEdit* Twidth, QLineEdit* TSpace, QListWidget* LWidth,
                    QListWidget* LSpace, QListWidget* LFormat)
{
    return editor == Twidth ? LWidth : editor == TSpace ? LSpace : LFormat;
}

}  // namespace

void DesignerFrame::editorChanged(QLineEdit* editor)
{
    QListWidget* list = listOf(editor, Twidth, TSpace, LWidth, LSpace, LFormat);
    setEntry(list, list->currentRow(), editor->text());
}

void DesignerFrame::enterInColumnList(QListWidget* list)
{
    QLineEdit* editor = list == LWidth ? Twidth : list == LSpace ? TSpace : TotalFormat;
    const int row = list->currentRow();
    const QStringList& entries = entriesOf(list);
    editor->setText(row >= 0 && row < entries.size() ? entries.at(row) : editor->text());
    editor->setFocus();
    editor->selectAll();
}

void DesignerFrame::enterInEditor(QLineEdit* editor)
{
    QListWidget* list = listOf(editor, Twidth, TSpace, LWidth, LSpace, LFormat);
    list->setFocus();
    // As a Down key in the list: the next row, the first when none is
    // selected, the last stays where it is.
    const int row = list->currentRow();
    if (row < 0 && list->count() > 0)
        list->setCurrentRow(0);
    else if (row >= 0 && row + 1 < list->count())
        list->setCurrentRow(row + 1);
}

void DesignerFrame::toggleTotal()
{
    const int row = LTotal->currentRow();
    if (row < 0 || row >= def.LTotal.size())
        return;
    setEntry(LTotal, row, def.LTotal.at(row) == QStringLiteral("Y") ? QStringLiteral("N") : QStringLiteral("Y"));
}

void DesignerFrame::toggleGroup()
{
    const int row = LGroup->currentRow();
    if (row < 0 || row >= def.LGroup.size())
        return;
    const QString now = def.LGroup.at(row);
    QString next;
    if (now == QStringLiteral("Y") || now == QStringLiteral("T"))
        next = QStringLiteral("N");
    else if (!def.LGroup.contains(QStringLiteral("T")) && def.LTotal.contains(QStringLiteral("Y")))
        next = QStringLiteral("T");
    else
        next = QStringLiteral("Y");
    setEntry(LGroup, row, next);
}

}  // namespace reports
