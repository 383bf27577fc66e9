#include "common/ui/form.h"

#include "common/ui/captions.h"
#include "common/ui/lists.h"
#include "common/ui/modal.h"
#include "common/ui/scaling.h"
#include "common/ui/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>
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
    // What the fitting changes belongs to this factor, not to the design.
    if (scaler_)
        scaler_->adjusting([this] { fitCaptions(this); });
    else
        fitCaptions(this);
    nameBoxes(this);
}

double Form::scale() const
{
    return scaler_ ? scaler_->factor() : 1.0;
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
    designSize_ = QSize(px(width), px(height));
    resize(scaledSize(designSize_, scale()));
}

void Form::centreOnScreen()
{
    // Before the first show there is nothing to do: the form opens centred
    // (or where its user left it) by itself.
    if (ownLayout_ || !opened_)
        return;
    placeInside(frameGeometry(), true);
}

void Form::placeInside(QRect frame, bool centre, bool again)
{
    const QRect area = freeArea(screen());
    const QMargins m = frameMargins(this);
    const QSize room = area.size().shrunkBy(m);
    QSize inside = frame.size().shrunkBy(m);
    // Larger than the free area: the whole screen is shown smaller (but no
    // smaller than its captions allow).
    if (inside.width() > room.width() || inside.height() > room.height())
        inside = scaledSize(inside, fitScale(inside, room));
    const bool was = placing_;
    placing_ = true;
    resize(inside.expandedTo(minimumSize()));
    const QSize outer = size().grownBy(m);
    const QRect at = centre ? centredIn(area, outer) : keptInside(QRect(frame.topLeft(), outer), area);
    move(at.topLeft());
    placing_ = was;
    followWindowSize(again);
}

bool Form::keepClearOf(const QRect& keep)
{
    const QRect frame = frameGeometry();
    if (!isVisible() || !frame.intersects(keep))
        return true;
    const QRect area = freeArea(screen());
    // The room left of `keep` and the room right of it, each a place.
    const QRect sides[] = {QRect(QPoint(area.left(), area.top()), QPoint(keep.left() - 1, area.bottom())),
                           QRect(QPoint(keep.right() + 1, area.top()), QPoint(area.right(), area.bottom()))};
    std::optional<QPoint> best;
    for (const QRect& side : sides) {
        if (side.width() < frame.width() || side.height() < frame.height())
            continue;
        const QPoint at = keptInside(frame, side).topLeft();
        if (!best || (at - frame.topLeft()).manhattanLength() < (*best - frame.topLeft()).manhattanLength())
            best = at;
    }
    if (!best)
        return false;
    const bool was = placing_;
    placing_ = true;
    move(*best);
    placing_ = was;
    return true;
}

void Form::openOnDesktop()
{
    opened_ = true;
    if (!designSize_.isValid())
        designSize_ = size();
    scaler_ = new ControlScaler(this);
    scaler_->start();
    keepCaptionsReadable();
    // Placed once at its first factor even where that is its design: on a
    // desktop of part pixels its borders want whole places.
    const QMargins m = frameMargins(this);
    const std::optional<QRect> last = rememberedPlace(formName());
    // A screen opened from another stands clear of it (its own buttons and
    // boxes never drawn over the other's): at the size its user last left
    // it, or its design size.
    if (const Form* from = opener(); from && !fillFreeArea_)
        placeInside(besideOrCascaded(from, (last ? last->size() : designSize_).grownBy(m)), false, true);
    else if (last)
        placeInside(QRect(last->topLeft(), last->size().grownBy(m)), false, true);
    else if (fillFreeArea_)
        placeInside(freeArea(screen()), false, true);
    else
        placeInside(QRect(QPoint(), designSize_.grownBy(m)), true, true);
}

const Form* Form::opener() const
{
    const auto* from = qobject_cast<const Form*>(QApplication::activeWindow());
    if (!from || from == this || from->ownLayout_ || !from->opened_ || !from->isVisible())
        return nullptr;
    return from;
}

QRect Form::besideOrCascaded(const Form* from, QSize outer) const
{
    const QRect area = freeArea(screen());
    const QRect f = from->frameGeometry();
    const int top = std::clamp(f.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    for (const QRect beside : {QRect(QPoint(f.right() + 1, top), outer), QRect(QPoint(f.left() - outer.width(), top), outer)})
        if (area.contains(beside))
            return beside;
    // The opener's title bar and left edge stay in sight.
    const int step = std::max(frameMargins(from).top(), px(450));
    return QRect(f.topLeft() + QPoint(step, step), outer);
}

void Form::keepCaptionsReadable()
{
    if (!scaler_ || !designSize_.isValid())
        return;
    // Told by the captions as they are shown now: a factor that the fitting
    // of captions shrinks further raises the bound, and it never falls back.
    // A screen may always be shown as drawn: a caption under 8 points at
    // its design is the screen's own fault, not a reason to grow it.
    double least = std::min(1.0, scaler_->smallestFactor(8));
    if (least <= 0)
        return;
    // A check box's square keeps its size at every factor: made smaller, a
    // box narrower than its square and a gap of 2 pixels would draw it
    // against the caption beside.
    for (const QAbstractButton* b : findChildren<QAbstractButton*>()) {
        const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
        if ((!radio && !qobject_cast<const QCheckBox*>(b)) || !b->isVisibleTo(this))
            continue;
        const int square = b->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                                   nullptr, b);
        if (const int designed = scaler_->designRect(b).width(); designed > 0)
            least = std::max(least, std::min(1.0, double(square + 2) / designed));
    }
    const QSize smallest(int(std::ceil(designSize_.width() * least - 1e-9)), int(std::ceil(designSize_.height() * least - 1e-9)));
    if (smallest.width() > minimumWidth() || smallest.height() > minimumHeight())
        setMinimumSize(smallest.expandedTo(minimumSize()));
}

void Form::followWindowSize(bool again)
{
    if (!scaler_ || placing_)
        return;
    double factor = scaler_->factor();
    QPoint origin;
    // A size the factor already gives (a screen resizing itself to its
    // design at this factor) keeps the factor. Any other shows the whole
    // design as large as it fits, in the window's middle.
    if (scaledSize(designSize_, factor) != size()) {
        factor = fitScale(designSize_, size());
        if (factor <= 0)
            return;
        const QSize shown = scaledSize(designSize_, factor);
        origin = QPoint(std::max(0, (width() - shown.width()) / 2), std::max(0, (height() - shown.height()) / 2));
    }
    if (again || std::abs(factor - scaler_->factor()) > 1e-9 || origin != scaler_->origin()) {
        scaler_->apply(factor, origin);
        keepCaptionsReadable();
    }
}

bool Form::event(QEvent* e)
{
    // Every list of the form, a list made after an earlier show included;
    // the drop-down lists of combo boxes are windows of their own.
    if (e->type() == QEvent::Show) {
        if (!opened_ && !ownLayout_ && isWindow())
            openOnDesktop();
        else
            keepCaptionsReadable();
        for (QListView* list : findChildren<QListView*>())
            if (list->window() == window())
                keepNoCurrentOnFocus(list);
        tidyCaptions();
    } else if (e->type() == QEvent::Resize && opened_) {
        followWindowSize();
    } else if (e->type() == QEvent::WindowStateChange && !ownLayout_ && isWindow() &&
               (windowState() & Qt::WindowMaximized)) {
        // Maximised, a screen fills the free area, below the main window's
        // menu rows, and its controls grow with it.
        fillFreeArea_ = true;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        if (opened_)
            placeInside(freeArea(screen()), false);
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
    if (opened_ && isVisible()) {
        // Its frame's top left and its inside size, as it opens next time.
        const QRect inside = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
        const QMargins m = frameMargins(this);
        rememberPlace(formName(), QRect(inside.topLeft() - QPoint(m.left(), m.top()), inside.size()));
    }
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
