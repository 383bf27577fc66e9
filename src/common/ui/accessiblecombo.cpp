#include "common/ui/accessiblecombo.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace ui {

namespace {

QString entryOf(const QComboBox* box)
{
    return box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
}

// A drop-down as assistive tools see it: its name is its caption and its
// value the entry it shows; its list (while open) and, when it can be typed
// in, its text are its children; "Press" and "ShowMenu" open and close the
// list, as the toolkit's own reading does.
//
// The entry is also offered as the box's read-only text. The desktop's
// accessibility bus (AT-SPI) has no text value for anything but a text: the
// toolkit's own reading there puts the entry in the box's name and leaves
// the caption to a label relation, and a screen reader takes a closed
// drop-down's value from its selected list row or from its text. The list
// of a closed box has no selected row on the bus, so without a text the
// entry the program set ("OPD") would reach no one once the name is the
// caption.
class AccessibleDropDown : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        const QString entry = entryOf(box());
        if (t == QAccessible::Value)
            return entry;
        if (t == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? entry : name;
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* c) const override
    {
        if (!c)
            return -1;
        if (c->object() == box()->view())
            return 0;
        if (box()->isEditable() && c->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (box()->isEditable() && box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction()};
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return QAccessibleWidget::doAction(action);
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    // The entry as a read-only text: it is read, never edited or selected here.
    QString text(int startOffset, int endOffset) const override
    {
        const QString entry = entryOf(box());
        if (endOffset < 0 || endOffset > entry.size())
            endOffset = int(entry.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return entry.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(entryOf(box()).size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int offset) const override
    {
        const QString entry = entryOf(box());
        if (offset < 0 || offset >= entry.size())
            return QRect();
        const QFontMetrics fm = box()->fontMetrics();
        const QRect r = box()->rect();
        const QPoint at = box()->mapToGlobal(QPoint(r.left() + 4 + fm.horizontalAdvance(entry.left(offset)), r.top()));
        return QRect(at, QSize(fm.horizontalAdvance(entry.at(offset)), r.height()));
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

const char* const ValueSent = "ui_accessibleValue";

QAccessibleInterface* dropDownFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new AccessibleDropDown(box);
    return nullptr;
}

// A changed entry reaches the bus as a changed text too, so that a reader
// that keeps the box's text hears the new entry and not the old.
void announceEntryChanges(QComboBox* box)
{
    if (box->property(ValueSent).isValid())
        return;
    box->setProperty(ValueSent, entryOf(box));
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box] {
        const QString before = box->property(ValueSent).toString();
        const QString now = entryOf(box);
        box->setProperty(ValueSent, now);
        if (before == now)
            return;
        QAccessibleTextUpdateEvent e(box, 0, before, now);
        QAccessible::updateAccessibility(&e);
    });
}

}  // namespace

void readByName(QComboBox* box)
{
    // Drop-downs made from now on are read so from the start.
    static const bool installed = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    (void)installed;
    announceEntryChanges(box);
    QAccessibleInterface* now = QAccessible::queryAccessibleInterface(box);
    if (dynamic_cast<AccessibleDropDown*>(now))
        return;
    // The toolkit's reading of this box gives way to ours for good.
    if (now)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(now));
    QAccessible::registerAccessibleInterface(new AccessibleDropDown(box));
}

}  // namespace ui
