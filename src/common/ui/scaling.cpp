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
#include <QFrame>
#include <QLabel>
#include <QTableWidgetItem>
#include <QLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QScreen>
#include <QTabBar>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <cstdio>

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

namespace {

// Whether a row (or column) of pixels at `at` starts in the first half of a
// device pixel, on a desktop of `ratio` device pixels to a pixel.
bool startsEarly(int at, double ratio)
{
    const double device = at * ratio;
    return device - std::floor(device + 1e-9) < 0.5 - 1e-9;
}

// The first and last row of a control, each moved in to a row that starts
// early; as they were where that would leave no inside.
std::pair<int, int> earlyRows(int first, int last, double ratio)
{
    int a = first, b = last;
    for (int i = 0; i < 8 && !startsEarly(a, ratio); ++i)
        ++a;
    for (int i = 0; i < 8 && !startsEarly(b, ratio); ++i)
        --b;
    if (!startsEarly(a, ratio) || !startsEarly(b, ratio) || b - a < 2)
        return {first, last};
    return {a, b};
}

}  // namespace

QRect wholeBorders(const QRect& r, double ratio)
{
    if (ratio <= 0 || ratio == std::floor(ratio) || r.width() < 3 || r.height() < 3)
        return r;
    const auto [left, right] = earlyRows(r.left(), r.right(), ratio);
    const auto [top, bottom] = earlyRows(r.top(), r.bottom(), ratio);
    return QRect(QPoint(left, top), QPoint(right, bottom));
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

// A row of the main window that no screen opens over: where it ends (the
// menu rows) or starts (the status row), while its window is shown.
struct Row {
    QPointer<const QWidget> owner;
    int y = 0;
    bool shown(const QScreen* screen) const { return owner && owner->isVisible() && owner->screen() == screen; }
};

Row& menuRows()
{
    static Row m;
    return m;
}

Row& statusRow()
{
    static Row s;
    return s;
}

}  // namespace

void setMenuBottom(const QWidget* mainWindow, int bottom)
{
    menuRows() = {mainWindow, bottom};
}

void setStatusTop(const QWidget* mainWindow, int top)
{
    statusRow() = {mainWindow, top};
}

QRect freeArea(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    QRect area = screen->availableGeometry();
    if (const Row& m = menuRows(); m.shown(screen) && m.y > area.top())
        area.setTop(std::min(m.y + 1, area.bottom()));
    if (const Row& s = statusRow(); s.shown(screen) && s.y <= area.bottom())
        area.setBottom(std::max(s.y - 1, area.top()));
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
    // A place that cannot be kept is no reason to stop a user closing a
    // screen: the administrator is told once, on the terminal.
    static bool told = false;
    QString why;
    if (!InstallSettings::setValue(placeKey(formName), place, &why) && !told) {
        told = true;
        std::fprintf(stderr, "The places of closed screens are not kept: %s\n", qPrintable(why));
    }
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

namespace {

// A control that draws a border round an inside of its own: a list, a
// grid, a text area, a frame.
bool hasBorder(const QWidget* w)
{
    const auto* f = qobject_cast<const QFrame*>(w);
    return f && f->frameWidth() > 0 && f->frameShape() != QFrame::HLine && f->frameShape() != QFrame::VLine;
}

// How many parents lie between a control and the screen.
int depthIn(const QWidget* form, const QWidget* w)
{
    int depth = 0;
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        ++depth;
    return depth;
}

}  // namespace

QRect ControlScaler::placeAt(const QWidget* w, const Control& c) const
{
    QRect r = scaledRect(c.design, factor_);
    QWidget* parent = w->parentWidget();
    if (parent == form_) {
        r.translate(origin_);
    } else if (const auto it = controls_.constFind(parent);
               it != controls_.constEnd() && (hasBorder(parent) || qobject_cast<const QGroupBox*>(parent))) {
        // A control drawn inside its frame's border stays inside it at
        // every factor: the border (and a group box's margin round its
        // inside) does not grow with the factor, and an edge rounded over
        // it would hide both borders.
        const QRect inside = parent->contentsRect();
        const QMargins border(inside.left(), inside.top(), parent->width() - 1 - inside.right(),
                              parent->height() - 1 - inside.bottom());
        const QRect designInside = QRect(QPoint(), it->design.size()).marginsRemoved(border);
        if (designInside.contains(c.design) && !inside.contains(r) && r.intersects(inside))
            r = r.intersected(inside);
    }
    if (hasBorder(w)) {
        const QPoint at = parent->mapTo(form_->window(), QPoint());
        r = wholeBorders(r.translated(at), form_->devicePixelRatioF()).translated(-at);
    }
    return r;
}

void ControlScaler::showBordersInside(QWidget* w)
{
    // The controls inside keep their places in it, but their borders are
    // whole only at whole places in the window.
    std::vector<QWidget*> inside;
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        if (w->isAncestorOf(it.key()))
            inside.push_back(it.key());
    std::sort(inside.begin(), inside.end(),
              [this](const QWidget* a, const QWidget* b) { return depthIn(form_, a) < depthIn(form_, b); });
    for (QWidget* child : inside) {
        Control& c = controls_[child];
        const QRect r = placeAt(child, c);
        if (child->geometry() != r)
            child->setGeometry(r);
        c.shown = r;
    }
}

void ControlScaler::showScaled(QWidget* w, Control& c)
{
    const bool was = adjusting_;
    adjusting_ = true;
    // A grid keeps its columns' proportions: their widths scale with it.
    if (auto* grid = qobject_cast<FlexGrid*>(w))
        grid->setScale(factor_);
    const QRect r = placeAt(w, c);
    const bool moved = w->geometry() != r;
    if (moved)
        w->setGeometry(r);
    c.shown = r;
    if (moved && !was)
        showBordersInside(w);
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

void ControlScaler::apply(double factor, QPoint origin)
{
    start();
    sync();
    factor_ = factor;
    origin_ = origin;
    adjusting([&] {
        if (form_->testAttribute(Qt::WA_SetFont) || factor_ != 1.0)
            scaleFormFont();
        // Frames before what lies in them: a border is whole only at a whole
        // place in the window.
        std::vector<QWidget*> order;
        for (auto it = controls_.begin(); it != controls_.end(); ++it)
            order.push_back(it.key());
        std::stable_sort(order.begin(), order.end(),
                         [this](const QWidget* a, const QWidget* b) { return depthIn(form_, a) < depthIn(form_, b); });
        for (QWidget* w : order) {
            const auto it = controls_.find(w);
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

double ControlScaler::smallestFactor(double points) const
{
    const double ratio = form_->devicePixelRatioF();
    const double factor = factor_ > 0 ? factor_ : 1.0;
    double smallest = 0;
    // The factor at which a caption shown at `shown` points now would be
    // drawn at `points`. The fitting of captions shrinks them by half
    // points: one fitted now may be half a point larger at another factor,
    // unless it is already drawn too small at this one.
    const auto need = [&](double shown, bool fitted = false) {
        if (shown <= 0)
            return;
        if (fitted && shown * ratio >= points)
            shown += 0.5;
        smallest = std::max(smallest, factor * points / (shown * ratio));
    };
    // The screen's own type is that of the text in its boxes.
    need(form_->font().pointSizeF());
    for (const QWidget* w : form_->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form_) || w->window() != form_->window())
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
            need(w->font().pointSizeF(), fittedFont(w));
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
            need(w->font().pointSizeF(), fittedFont(w));
        // A grid whose headings do not fit its columns shows them at 8
        // points times the factor, at any factor.
        if (const auto* grid = qobject_cast<const FlexGrid*>(w))
            for (int r = 0; r < std::min(grid->fixedRows(), grid->rows()); ++r)
                for (int c = 0; c < grid->cols(); ++c)
                    if (const QTableWidgetItem* it = grid->item(r, c); it && !it->text().isEmpty() && !grid->isColumnHidden(c))
                        need(std::min(8 * factor, it->data(Qt::FontRole).isValid() ? it->font().pointSizeF()
                                                                                    : grid->font().pointSizeF()));
    }
    return smallest;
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
