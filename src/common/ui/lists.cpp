#include "common/ui/lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTimer>

#include <utility>
#include <vector>

namespace ui {

QListWidgetItem* pickedEntry(const QListWidget* list)
{
    QListWidgetItem* it = list->currentItem();
    return it && it->isSelected() ? it : nullptr;
}

QString pickedText(const QListWidget* list)
{
    const QListWidgetItem* it = pickedEntry(list);
    return it ? it->text() : QString();
}

namespace {

const char* const NoCurrentRuleName = "ui::NoCurrentOnFocus";
const char* const DropDownWatchName = "ui::DropDownWatch";

class NoCurrentOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            auto* list = static_cast<QListView*>(o);
            // Set through the view, "no current entry" counts as set, and the
            // view taking the focus then leaves it so. A list with a
            // selection but no current entry is left to Qt.
            if (!list->currentIndex().isValid() && list->selectionModel() && !list->selectionModel()->hasSelection())
                list->setCurrentIndex(QModelIndex());
        }
        return false;
    }
};

// Follows a combo box's drop-down list: whether it is open or just closing,
// and which `activated` signals are picks. A pick from the open list
// closes it first and is then taken, within the same event; a list closed
// by Escape or a click outside takes nothing.
class DropDownWatch : public QObject {
public:
    explicit DropDownWatch(QComboBox* box) : QObject(box), box_(box), popup_(box->view()->window())
    {
        setObjectName(QLatin1String(DropDownWatchName));
        box_->installEventFilter(this);
        popup_->installEventFilter(this);
        connect(box_, &QComboBox::activated, this, [this] { activated(); });
    }

    static DropDownWatch* of(QComboBox* box)
    {
        for (QObject* child : box->children())
            if (auto* w = dynamic_cast<DropDownWatch*>(child))
                return w;
        return new DropDownWatch(box);
    }

    void addPick(std::function<void()> handler, ArrowSteps arrows) { picks_.emplace_back(std::move(handler), arrows); }
    void addFocusEntry(std::function<void()> handler) { entries_.push_back(std::move(handler)); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == popup_) {
            if (e->type() == QEvent::Show) {
                open_ = true;
            } else if (e->type() == QEvent::Hide && open_) {
                open_ = false;
                closing_ = true;
                // Until the event that closed the list has been handled.
                QTimer::singleShot(0, this, [this] { closing_ = false; });
            }
        } else if (o == box_) {
            if (e->type() == QEvent::FocusIn && !open_ && !closing_ &&
                static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
                for (const auto& handler : entries_)
                    handler();
            } else if (e->type() == QEvent::KeyPress && !open_) {
                const auto* k = static_cast<const QKeyEvent*>(e);
                const bool step = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
                                  k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Home || k->key() == Qt::Key_End;
                if (step && !(k->modifiers() & Qt::AltModifier)) {
                    stepping_ = true;
                    QTimer::singleShot(0, this, [this] { stepping_ = false; });
                }
            }
        }
        return false;
    }

private:
    void activated()
    {
        const bool fromList = closing_;
        const bool step = stepping_;
        closing_ = stepping_ = false;
        for (const auto& [handler, arrows] : picks_)
            if (fromList || (step && arrows == ArrowSteps::Pick))
                handler();
    }

    QComboBox* box_;
    QWidget* popup_;
    bool open_ = false;
    bool closing_ = false;
    bool stepping_ = false;
    std::vector<std::pair<std::function<void()>, ArrowSteps>> picks_;
    std::vector<std::function<void()>> entries_;
};

}  // namespace

void keepNoCurrentOnFocus(QListView* list)
{
    if (list->findChild<QObject*>(QLatin1String(NoCurrentRuleName), Qt::FindDirectChildrenOnly))
        return;
    auto* rule = new NoCurrentOnFocus(list);
    rule->setObjectName(QLatin1String(NoCurrentRuleName));
    list->installEventFilter(rule);
}

void onPick(QComboBox* box, std::function<void()> handler, ArrowSteps arrows)
{
    DropDownWatch::of(box)->addPick(std::move(handler), arrows);
}

void onFocusEntry(QComboBox* box, std::function<void()> handler)
{
    DropDownWatch::of(box)->addFocusEntry(std::move(handler));
}

bool leavesBox(const QObject* box, const QEvent* e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason why = static_cast<const QFocusEvent*>(e)->reason();
    if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason)
        return false;
    // The list, once made, is a window of its own, shown before Qt moves
    // the focus into it and hidden before the focus comes back.
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return !combo->view()->window()->isVisible();
    return true;
}

void followTyping(QComboBox* box)
{
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
        const int entry = box->findText(text);
        if (entry < 0 || entry == box->currentIndex())
            return;
        QLineEdit* edit = box->lineEdit();
        const int caret = edit->cursorPosition();
        box->setCurrentIndex(entry);  // its text is the typed text
        edit->setCursorPosition(caret);
    });
}

}  // namespace ui
