#include "common/ui/scaling.h"

#include "common/session.h"
#include "common/settings.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

// ---- Sizes and places ----

double fitScale(QSize design, QSize room)
{
    if (design.width() <= 0 || design.height() <= 0)
        return 1.0;
    return std::min(double(room.width()) / design.width(), double(room.height()) / design.height());
}

namespace {

int scaled(int v, double f)
{
    return int(std::lround(v * f));
}

}  // namespace

QRect scaledRect(const QRect& r, double f)
{
    if (f == 1.0)
        return r;
    const int left = scaled(r.x(), f);
    const int top = scaled(r.y(), f);
    return QRect(left, top, scaled(r.x() + r.width(), f) - left, scaled(r.y() + r.height(), f) - top);
}

QRect unscaledRect(const QRect& r, double f)
{
    return f > 0 ? scaledRect(r, 1.0 / f) : r;
}

QSize scaledSize(QSize design, double f)
{
    return QSize(scaled(design.width(), f), scaled(design.height(), f));
}

QRect centredIn(const QRect& area, QSize size)
{
    const QPoint at(area.x() + std::max(0, (area.width() - size.width()) / 2),
                    area.y() + std::max(0, (area.height() - size.height()) / 2));
    return QRect(at, size);
}

QRect keptInside(const QRect& place, const QRect& area)
{
    QRect r(place.topLeft(), place.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.x(), area.x(), area.x() + area.width() - r.width()));
    r.moveTop(std::clamp(r.y(), area.y(), area.y() + area.height() - r.height()));
    return r;
}

// ---- The desktop ----

namespace {

struct MenuRows {
    QPointer<const QWidget> owner;
    int bottom = 0;
};

MenuRows& menuRows()
{
    static MenuRows m;
    return m;
}

}  // namespace

void setMenuBottom(const QWidget* mainWindow, int bottom)
{
    menuRows() = {mainWindow, bottom};
}

QRect freeArea(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    QRect area = screen->availableGeometry();
    const MenuRows& m = menuRows();
    if (m.owner && m.owner->isVisible() && m.owner->screen() == screen && m.bottom > area.top())
        area.setTop(std::min(m.bottom + 1, area.bottom()));
    return area;
}

QMargins frameMargins(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const auto margins = [](const QWidget* w) {
        const QRect inside = w->geometry();
        const QRect frame = w->frameGeometry();
        return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                        frame.bottom() - inside.bottom());
    };
    if (window->isVisible())
        return margins(window);
    // Not shown yet: another window of the program tells what the desktop
    // puts around a window.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint) &&
            w->windowType() == Qt::Window && w->frameGeometry() != w->geometry())
            return margins(w);
    return {};
}

// ---- Remembered places ----

namespace {

QString placeGroup()
{
    return QStringLiteral("Screens");
}

QString placeKey(const QString& formName)
{
    // A user's name may hold any character; the settings' groups are parted by '/'.
    const QString user = Session::userId().isEmpty()
                             ? QStringLiteral("-")
                             : QString::fromLatin1(QUrl::toPercentEncoding(Session::userId()));
    return QStringLiteral("%1/%2/%3/Place").arg(placeGroup(), user, formName);
}

}  // namespace

std::optional<QRect> rememberedPlace(const QString& formName)
{
    const QRect r = InstallSettings::value(placeKey(formName)).toRect();
    if (!r.isValid())
        return std::nullopt;
    return r;
}

void rememberPlace(const QString& formName, const QRect& place)
{
    InstallSettings::setValue(placeKey(formName), place);
}

void forgetPlaces()
{
    InstallSettings::removeGroup(placeGroup());
}

// ---- Scaling ----

namespace {

bool fittedPlace(const QWidget* w)
{
    const QVariant p = w->property("ui_fittedPlace");
    return p.isValid() && p.toRect() == w->geometry();
}

bool fittedFont(const QWidget* w)
{
    const QVariant f = w->property("ui_fittedFont");
    return f.isValid() && f.value<QFont>().pointSizeF() == w->font().pointSizeF();
}

}  // namespace

ControlScaler::ControlScaler(QWidget* form) : QObject(form), form_(form)
{
    setObjectName(QStringLiteral("ui_controlScaler"));
}

bool ControlScaler::ownSize(const QWidget* w)
{
    // A control given a style sheet keeps the type its parent had when it
    // was styled: Qt no longer hands it its parent's later type (unless the
    // parent has a style sheet too), so it is scaled as a type of its own.
    return (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved)) ||
           w->testAttribute(Qt::WA_StyleSheet);
}

bool ControlScaler::scalable(const QWidget* w) const
{
    if (w == form_ || w->isWindow())
        return false;
    // Only controls that the screen itself places: not the parts of a
    // compound control (a drop-down's list, a view's scroll bars) nor what
    // a layout places.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->layout())
            return false;
        if (p == form_)
            return true;
        if (p->isWindow() || qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QLineEdit*>(p) ||
            qobject_cast<const QTabBar*>(p))
            return false;
    }
    return false;
}

void ControlScaler::start()
{
    if (started_)
        return;
    started_ = true;
    formPoints_ = form_->font().pointSizeF();
    form_->installEventFilter(this);
    for (QWidget* w : form_->findChildren<QWidget*>())
        if (scalable(w))
            track(w);
}

void ControlScaler::track(QWidget* w)
{
    Control c;
    c.design = w->geometry();
    c.shown = c.design;
    if (ownSize(w)) {
        c.designPoints = w->font().pointSizeF();
        c.shownPoints = c.designPoints;
    }
    // A caption fitted before the scaler came is designed as it stood before.
    if (fittedPlace(w))
        c.design = w->property("ui_captionPlace").toRect();
    if (fittedFont(w)) {
        const QVariant own = w->property("ui_captionFont");
        c.designPoints = own.isValid() ? own.value<QFont>().pointSizeF() : 0;
    }
    controls_.insert(w, c);
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this, w] { controls_.remove(w); });
}

QRect ControlScaler::designRect(const QWidget* w) const
{
    const auto it = controls_.constFind(const_cast<QWidget*>(w));
    if (it == controls_.constEnd())
        return w->geometry();
    // A place the screen set and the scaler has not taken up yet is design.
    return w->geometry() == it->shown ? it->design : w->geometry();
}


void ControlScaler::takeUp(QWidget* w, Control& c)
{
    bool changed = false;
    if (w->geometry() != c.shown && !fittedPlace(w)) {
        c.design = w->geometry();
        changed = true;
    }
    if (ownSize(w)) {
        const double points = w->font().pointSizeF();
        if (points != c.shownPoints && !fittedFont(w)) {
            c.designPoints = points;
            changed = true;
        }
    } else {
        c.designPoints = 0;
        c.shownPoints = 0;
    }
    if (changed)
        showScaled(w, c);
}

void ControlScaler::showScaled(QWidget* w, Control& c)
{
    const bool was = adjusting_;
    adjusting_ = true;
    // A grid keeps its columns' proportions: their widths scale with it.
    if (auto* grid = qobject_cast<FlexGrid*>(w))
        grid->setScale(factor_);
    const QRect r = scaledRect(c.design, factor_);
    if (w->geometry() != r)
        w->setGeometry(r);
    c.shown = r;
    if (c.designPoints > 0) {
        const double points = c.designPoints * factor_;
        if (w->font().pointSizeF() != points) {
            QFont f = w->font();
            f.setPointSizeF(points);
            w->setFont(f);
        }
        c.shownPoints = points;
    }
    adjusting_ = was;
}

void ControlScaler::sync()
{
    if (!started_)
        return;
    syncDue_ = false;
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        if (!scalable(w))
            continue;
        if (auto it = controls_.find(w); it != controls_.end())
            takeUp(w, *it);
        else {
            track(w);
            if (factor_ != 1.0)
                showScaled(w, controls_[w]);
        }
    }
}

void ControlScaler::syncSoon()
{
    // A control is announced before it is made whole: it is taken up once
    // the screen's handler has placed it.
    if (syncDue_)
        return;
    syncDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (syncDue_)
                sync();
        },
        Qt::QueuedConnection);
}

void ControlScaler::scaleFormFont()
{
    QFont f = form_->font();
    f.setPointSizeF(formPoints_ * factor_);
    form_->setFont(f);
}

void ControlScaler::recordShown()
{
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        it->shown = it.key()->geometry();
        if (ownSize(it.key()))
            it->shownPoints = it.key()->font().pointSizeF();
    }
}

void ControlScaler::apply(double factor)
{
    start();
    sync();
    factor_ = factor;
    adjusting([&] {
        if (form_->testAttribute(Qt::WA_SetFont) || factor_ != 1.0)
            scaleFormFont();
        for (auto it = controls_.begin(); it != controls_.end(); ++it) {
            QWidget* w = it.key();
            // A caption the fitting shrank or moved at the last factor is
            // fitted again from its own type at this one.
            if (w->property("ui_fittedPlace").isValid() || w->property("ui_fittedFont").isValid()) {
                if (it->designPoints <= 0)
                    w->setFont(QFont());
                w->setProperty("ui_fittedPlace", QVariant());
                w->setProperty("ui_fittedFont", QVariant());
            }
            showScaled(w, *it);
        }
        fitCaptions(form_);
    });
}

bool ControlScaler::eventFilter(QObject* o, QEvent* e)
{
    if (adjusting_)
        return false;
    switch (e->type()) {
    case QEvent::ChildAdded:
        syncSoon();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::FontChange:
        if (o == form_) {
            // A type the screen gives itself is its design type.
            if (e->type() == QEvent::FontChange && form_->font().pointSizeF() != formPoints_ * factor_) {
                formPoints_ = form_->font().pointSizeF();
                if (factor_ != 1.0)
                    adjusting([&] { scaleFormFont(); });
            }
        } else if (auto it = controls_.find(static_cast<QWidget*>(o)); it != controls_.end()) {
            takeUp(it.key(), *it);
        }
        break;
    default:
        break;
    }
    return false;
}

QRect designRect(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto* s = p->findChild<ControlScaler*>(QStringLiteral("ui_controlScaler"), Qt::FindDirectChildrenOnly))
            return s->designRect(w);
    return w->geometry();
}

}  // namespace ui
