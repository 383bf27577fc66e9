#include "common/ui/form.h"

#include "common/ui/captions.h"
#include "common/ui/lists.h"
#include "common/ui/modal.h"
#include "common/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>

#include <stdexcept>

namespace ui {

Form::Form(const QString& formName, QWidget* parent) : QWidget(parent)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose);
}

void Form::runLoad()
{
    if (loaded_)
        return;
    loaded_ = true;
    onLoad();
    // A load handler that shows its form early sets captions after the show.
    if (isVisible())
        tidyCaptions();
}

void Form::tidyCaptions()
{
    fitCaptions(this);
    nameBoxes(this);
}

QLabel* Form::label(const QString& name, const QString& text, int left, int top, int width, int height)
{
    return placed<QLabel>(left, top, width, height, name, text);
}

void Form::pairCaptions(std::initializer_list<std::pair<const char*, QWidget*>> pairs)
{
    for (const auto& [name, box] : pairs) {
        const QList<QLabel*> found = findChildren<QLabel*>(QString::fromLatin1(name));
        if (found.size() != 1 || !box)
            throw std::logic_error(QStringLiteral("%1: caption %2 %3")
                                       .arg(objectName(), QString::fromLatin1(name),
                                            found.isEmpty() ? QStringLiteral("missing")
                                            : box           ? QStringLiteral("not unique")
                                                            : QStringLiteral("has no box"))
                                       .toStdString());
        pairCaption(found.front(), box);
    }
}

int Form::pxOf(int tw)
{
    return px(tw);
}

void Form::setTwipsSize(int width, int height)
{
    resize(px(width), px(height));
}

void Form::centreOnScreen()
{
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        move(avail.center() - rect().center());
    }
}

bool Form::event(QEvent* e)
{
    // Every list of the form, a list made after an earlier show included;
    // the drop-down lists of combo boxes are windows of their own.
    if (e->type() == QEvent::Show) {
        for (QListView* list : findChildren<QListView*>())
            if (list->window() == window())
                keepNoCurrentOnFocus(list);
        tidyCaptions();
    }
    return QWidget::event(e);
}

void Form::keyPressEvent(QKeyEvent* e)
{
    // Line edits and combo boxes leave Enter to their window; on a
    // data-entry form it moves on to the next field.
    if (enterMovesFocus_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        e->modifiers() == Qt::NoModifier) {
        // Enter on a focused push button presses it; on a check box it moves
        // on like any field, so Enter never flips a tick by the way.
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && isAncestorOf(b))
            b->click();
        else
            focusNextChild();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form::closeEvent(QCloseEvent* e)
{
    if (!onQueryUnload()) {
        e->ignore();
        return;
    }
    onUnload();
    e->accept();
    // A box still waiting belongs to this form, or its handler runs on it
    // (or both): the form goes once the box has returned and its handler
    // has ended.
    if (ModalScope::open() && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenNoBoxWaits(this);
    }
    emit unloaded();
}

}  // namespace ui
