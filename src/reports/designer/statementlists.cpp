#include "reports/designer/designerframe.h"

#include "common/ui/scaling.h"

#include "common/characters.h"
#include "common/db/names.h"
#include "common/ui/captions.h"
#include "common/ui/keys.h"
#include "common/ui/twips.h"
#include "reports/designer/designerwidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractItemView>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

namespace reports {

namespace {

// Statement lines are at most this long when typed: the width of a stored
// list item.
constexpr int LineLimit = 254;
constexpr int EditorHeight = 285;
constexpr int PickerHeight = 315;

using ui::isEnter;

// A key that types a character (not a control character such as Tab,
// Backspace or Escape, nor a Ctrl combination).
bool typesCharacter(const QKeyEvent* k)
{
    if (k->text().isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QChar c = k->text().front();
    return c.unicode() >= 0x20 && c.unicode() != 0x7f;
}

void selectRow(QListWidget* list, int row)
{
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        list->setCurrentItem(nullptr);
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Makes the list show `data`. When it showed something else (the
// definition was loaded or changed elsewhere), no row stays selected.
void showItems(QListWidget* list, const QStringList& data)
{
    bool same = list->count() == data.size();
    for (int i = 0; same && i < data.size(); ++i)
        same = list->item(i)->text() == data[i];
    if (same)
        return;
    list->clear();
    list->addItems(data);
    selectRow(list, -1);
}

}  // namespace

int DesignerFrame::selectedRow(const QListWidget* list)
{
    const QListWidgetItem* it = list->currentItem();
    return it && it->isSelected() ? list->row(it) : -1;
}

QStringList& DesignerFrame::statementData(const QListWidget* list)
{
    if (list == LMultiLine0)
        return def.LMultiLine0;
    if (list == LMFont0)
        return def.LMFont0;
    if (list == LMSize0)
        return def.LMSize0;
    if (list == LMultiLine)
        return def.LMultiLine;
    if (list == LMFont)
        return def.LMFont;
    return def.LMSize;
}

void DesignerFrame::buildStatementLists()
{
    const QString hint = QStringLiteral("Press F2 to Add or Edit");
    LMultiHead = namedChild<QLabel>(this, QStringLiteral("LMultiHead"), QStringLiteral("Multi Line Statements - Query"));
    LMFontHead = namedChild<QLabel>(this, QStringLiteral("LMFontHead"), QStringLiteral("Font"));
    LMSizeHead = namedChild<QLabel>(this, QStringLiteral("LMSizeHead"), QStringLiteral("Size"));
    // Each heading ends where its list begins, its letters at its top.
    ui::setTwipsGeometry(LMultiHead, 6480, 360, 4095, 240);
    ui::setTwipsGeometry(LMFontHead, 10560, 360, 855, 240);
    // The size lists end inside the frame's border.
    ui::setTwipsGeometry(LMSizeHead, 11400, 360, 300, 240);
    for (QLabel* l : {LMultiHead, LMFontHead, LMSizeHead})
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const auto list = [this](const char* name, int left, int top, int width) {
        auto* l = namedChild<QListWidget>(this, QString::fromLatin1(name));
        ui::setTwipsGeometry(l, left, top, width, 1230);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };
    LMultiLine0 = list("LMultiLine0", 6480, 600, 4095);
    LMFont0 = list("LMFont0", 10560, 600, 855);
    LMSize0 = list("LMSize0", 11400, 600, 300);
    LMultiLine = list("LMultiLine", 6480, 1800, 4095);
    LMFont = list("LMFont", 10560, 1800, 855);
    LMSize = list("LMSize", 11400, 1800, 300);
    ui::pairCaption(LMultiHead, LMultiLine0);
    ui::pairCaption(LMFontHead, LMFont0);
    ui::pairCaption(LMSizeHead, LMSize0);
    for (QListWidget* l : {LMultiLine0, LMFont0, LMultiLine, LMFont})
        l->setToolTip(hint);
    for (QListWidget* l : {LMFont0, LMSize0, LMFont, LMSize})
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    MultiText0 = namedChild<QLineEdit>(this, QStringLiteral("MultiText0"));
    MultiText = namedChild<QLineEdit>(this, QStringLiteral("MultiText"));
    ui::setTwipsGeometry(MultiText0, 6480, 1830, 4095, EditorHeight);
    ui::setTwipsGeometry(MultiText, 6480, 3030, 4095, EditorHeight);
    for (QLineEdit* e : {MultiText0, MultiText}) {
        e->setMaxLength(LineLimit);
        // A line longer than the typing limit (written by an older version
        // or a script) stays whole; deleting from it lowers the limit
        // again, never below the typing limit.
        connect(e, &QLineEdit::textEdited, e,
                [e](const QString& t) { e->setMaxLength(std::max<int>(LineLimit, int(t.size()))); });
        e->hide();
    }

    CFontNames = namedChild<QComboBox>(this, QStringLiteral("CFontNames"));
    CFontSize = namedChild<QComboBox>(this, QStringLiteral("CFontSize"));
    ui::setTwipsGeometry(CFontNames, 10560, 3120, 855, PickerHeight);
    ui::setTwipsGeometry(CFontSize, 11280, 3120, 630, PickerHeight);
    for (QComboBox* p : {CFontNames, CFontSize}) {
        p->setEditable(false);
        connect(p, &QComboBox::activated, this, [this, p] { writePickerChoice(p); });
        p->hide();
    }

    auto* hook = new EventHook(this, [this](QObject* o, QEvent* e) { return statementEvent(o, e); });
    for (QListWidget* l : {LMultiLine0, LMFont0, LMSize0, LMultiLine, LMFont, LMSize}) {
        l->installEventFilter(hook);
        l->viewport()->installEventFilter(hook);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{MultiText0, MultiText, CFontNames, CFontSize})
        w->installEventFilter(hook);
    // Enter in a picker's open list is Enter in the picker.
    for (QComboBox* p : {CFontNames, CFontSize})
        p->view()->installEventFilter(hook);
}

void DesignerFrame::initStatementLists()
{
    CFontNames->clear();
    QStringList names;
    for (const char* f : {"Arial", "Arial Black", "MS Sans Serif", "MS Serif", "Script", "System", "Tahoma",
                          "Times New Roman", "Script MT Bold", "Roman", "MS Sans Serif", "Magneto",
                          "Bookman Old Style"})
        names << QString::fromLatin1(f);
    CFontNames->addItems(db::sortedIgnoringCase(names));
    CFontSize->clear();
    for (int s = 6; s <= 100; ++s)
        CFontSize->addItem(QString::number(s));
    // Until the user makes a choice there is none: Enter in a picker opened
    // for the first time must not write the first entry into a row.
    CFontNames->setCurrentIndex(-1);
    CFontSize->setCurrentIndex(-1);
}

void DesignerFrame::showStatements()
{
    for (QListWidget* l : {LMultiLine0, LMFont0, LMSize0, LMultiLine, LMFont, LMSize})
        showItems(l, statementData(l));
}

bool DesignerFrame::statementEvent(QObject* o, QEvent* e)
{
    const auto owner = [](QObject* o, std::initializer_list<QListWidget*> lists) -> QListWidget* {
        for (QListWidget* l : lists)
            if (o == l || o == l->viewport())
                return l;
        return nullptr;
    };
    QListWidget* lines = owner(o, {LMultiLine0, LMultiLine});
    QListWidget* fonts = owner(o, {LMFont0, LMSize0, LMFont, LMSize});

    // A click below the last row keeps the selected row, so that a
    // double-click there opens that row rather than a new empty line (an
    // item view would clear the selection on such a click).
    // Likewise a Ctrl+click selects the row clicked, as a plain click does,
    // and never leaves the list without a selected row.
    if (e->type() == QEvent::MouseButtonPress && (lines || fonts)) {
        QListWidget* list = lines ? lines : fonts;
        const auto* m = static_cast<QMouseEvent*>(e);
        if (o != list->viewport())
            return false;
        QListWidgetItem* item = list->itemAt(m->position().toPoint());
        if (!item || (m->modifiers() & Qt::ControlModifier)) {
            if (item)
                selectRow(list, list->row(item));
            list->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (lines) {
            openLineEditor(lines);
            return true;
        }
        if (fonts) {
            openFontPicker(fonts);
            return true;
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // Ctrl+Space would unselect the current row of a list.
    if ((lines || fonts) && k->key() == Qt::Key_Space && (k->modifiers() & Qt::ControlModifier))
        return true;

    if (lines && o == lines) {
        if (k->key() == Qt::Key_F2) {
            openLineEditor(lines);
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            insertStatementLine(lines);
            return true;
        }
        if (isEnter(k)) {
            enterOnStatements(lines);
            return true;
        }
        if (typesCharacter(k)) {
            openLineEditor(lines, rt::cutToWidth(k->text(), 1));
            return true;
        }
        return false;
    }
    if (fonts && o == fonts) {
        if (k->text().isEmpty())
            return false;  // moving keys keep moving in the list
        openFontPicker(fonts);
        return true;
    }
    if ((o == MultiText0 || o == MultiText) && isEnter(k)) {
        commitLineEditor(static_cast<QLineEdit*>(o));
        return true;
    }
    if ((o == CFontNames->view() || o == CFontSize->view()) && isEnter(k)) {
        auto* picker = o == CFontNames->view() ? CFontNames : CFontSize;
        const QModelIndex at = picker->view()->currentIndex();
        picker->hidePopup();
        if (at.isValid() && at.row() != picker->currentIndex()) {
            picker->setCurrentIndex(at.row());
            writePickerChoice(picker);
        }
        closePicker(picker);
        return true;
    }
    if ((o == CFontNames || o == CFontSize) && !k->text().isEmpty()) {
        auto* picker = static_cast<QComboBox*>(o);
        // The choice showing when the key comes is written first; a key
        // that moves the choice writes again through `activated`.
        writePickerChoice(picker);
        if (isEnter(k)) {
            closePicker(picker);
            return true;
        }
    }
    return false;
}

void DesignerFrame::openLineEditor(QListWidget* lines, const QString& typed)
{
    QStringList& data = statementData(lines);
    showItems(lines, data);
    QLineEdit* editor = lines == LMultiLine0 ? MultiText0 : MultiText;
    if (selectedRow(lines) < 0) {
        data.append(QString());
        lines->addItem(QString());
        selectRow(lines, 0);
    }
    QString text = data.at(selectedRow(lines));
    // A typed character goes in only while the line is under the limit.
    if (!typed.isEmpty() && text.size() + typed.size() <= LineLimit)
        text += typed;
    showWhole(editor, text, LineLimit);
    editor->deselect();
    editor->setCursorPosition(int(text.size()));
    // Placed by the list's design place: the frame shows both scaled.
    const QRect list = ui::designRect(lines);
    editor->setGeometry(list.x(), list.y() + list.height(), list.width(), ui::px(EditorHeight));
    editor->show();
    editor->raise();
    editor->setFocus();
}

void DesignerFrame::commitLineEditor(QLineEdit* editor)
{
    QListWidget* lines = editor == MultiText0 ? LMultiLine0 : LMultiLine;
    QStringList& data = statementData(lines);
    showItems(lines, data);
    if (const int row = selectedRow(lines); row >= 0) {
        data[row] = editor->text();
        lines->item(row)->setText(editor->text());
    }
    editor->hide();
    lines->setFocus();
}

void DesignerFrame::insertStatementLine(QListWidget* lines)
{
    QStringList& data = statementData(lines);
    showItems(lines, data);
    const int row = selectedRow(lines);
    if (row < 0) {
        data.append(QString());
        lines->addItem(QString());
        selectRow(lines, 0);
        return;
    }
    data.insert(row, QString());
    lines->insertItem(row, QString());
    // Each later line keeps its font and size: their rows move down with it.
    const bool header = lines == LMultiLine0;
    for (QListWidget* f : {header ? LMFont0 : LMFont, header ? LMSize0 : LMSize}) {
        QStringList& rows = statementData(f);
        showItems(f, rows);
        if (row < rows.size()) {
            rows.insert(row, QString());
            f->insertItem(row, QString());
        }
    }
    selectRow(lines, row);
}

void DesignerFrame::enterOnStatements(QListWidget* lines)
{
    QStringList& data = statementData(lines);
    showItems(lines, data);
    const qsizetype count = data.size();
    if (count > 0 && selectedRow(lines) != count - 1)
        return;
    const bool header = lines == LMultiLine0;
    for (QListWidget* l : {lines, header ? LMFont0 : LMFont, header ? LMSize0 : LMSize}) {
        QStringList& rows = statementData(l);
        showItems(l, rows);
        rows.append(QString());
        l->addItem(QString());
    }
    selectRow(lines, int(count));
}

void DesignerFrame::openFontPicker(QListWidget* fonts)
{
    QComboBox* picker = fonts == LMFont0 || fonts == LMFont ? CFontNames : CFontSize;
    (picker == CFontNames ? fontNamesBound_ : fontSizeBound_) = fonts;
    picker->setToolTip(fonts->objectName());
    // Its bottom on the list's bottom, in design units (the frame shows
    // both scaled): the whole place, so that its size stays as designed.
    const QRect list = ui::designRect(fonts), own = ui::designRect(picker);
    picker->setGeometry(own.x(), list.y() + list.height() - own.height(), own.width(), own.height());
    picker->show();
    picker->raise();
    picker->setFocus();
}

void DesignerFrame::closePicker(QComboBox* picker)
{
    writePickerChoice(picker);
    picker->hide();
    if (QListWidget* bound = picker == CFontNames ? fontNamesBound_ : fontSizeBound_)
        bound->setFocus();
}

void DesignerFrame::writePickerChoice(QComboBox* picker)
{
    QListWidget* bound = picker == CFontNames ? fontNamesBound_ : fontSizeBound_;
    // No choice made yet: the row keeps its font or size.
    if (!bound || picker->currentIndex() < 0)
        return;
    QStringList& rows = statementData(bound);
    showItems(bound, rows);
    // After a load no row is selected: there is no row to change.
    const int row = selectedRow(bound);
    if (row < 0)
        return;
    rows[row] = picker->currentText();
    bound->item(row)->setText(rows[row]);
}

}  // namespace reports
