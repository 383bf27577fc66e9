#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

namespace ui {

// ---- Sizes and places, without a window ----

// The factor by which a screen drawn at `design` size shows in `room`: the
// smaller of the width and the height ratio, so that it keeps its shape.
double fitScale(QSize design, QSize room);
// A control's place at `factor` times its design place. Edges are scaled
// and rounded, not sizes, so controls that touch at design size still
// touch, and a factor of 2 exactly doubles every number.
QRect scaledRect(const QRect& design, double factor);
QSize scaledSize(QSize design, double factor);
// A window of `size` centred in `area` (its top left kept inside).
QRect centredIn(const QRect& area, QSize size);
// A window's place brought inside `area`: made no larger, then moved in.
QRect keptInside(const QRect& place, const QRect& area);

// A control that draws a one-pixel border round an inside of its own (a
// list, a grid, a frame) at `place` in its window, on a desktop of `ratio`
// device pixels to a pixel. Where a pixel is not a whole number of device
// pixels, a border row that starts in the second half of a device pixel is
// painted over by the control's inside: the edges are moved in (by a pixel
// or two, never out) until each border row starts in the first half of one.
QRect wholeBorders(const QRect& place, double ratio);

// ---- The desktop ----

// The main window's menu rows run across the top of the desktop and its
// status row (the user, the clock, messages and the fast menu) across the
// bottom: the main window tells where the menu rows end and where the
// status row starts (a y in desktop coordinates), and while it is shown no
// screen opens over either.
void setMenuBottom(const QWidget* mainWindow, int bottom);
void setStatusTop(const QWidget* mainWindow, int top);
// What a screen may cover: the desktop's available area between the menu
// rows and the status row.
QRect freeArea(const QScreen* screen);
// The room a window's frame takes around its inside on this desktop, as
// far as a shown window tells (none before any is shown).
QMargins frameMargins(const QWidget* window);

// ---- Remembered places ----

// A screen's last place for the current user (its frame's top left and its
// inside size), kept in the installation settings, one group per user and
// form; none when it has not been closed before.
std::optional<QRect> rememberedPlace(const QString& formName);
void rememberPlace(const QString& formName, const QRect& place);
// Forgets every remembered place (tests start from none).
void forgetPlaces();

// ---- Scaling a screen's controls ----

// Keeps each control of a screen at its design place and type and shows it
// at the screen's factor. The screen itself speaks in design units: a
// control it places (twips, or pixels at 15 twips) or a type it sets is
// taken as design and shown scaled, whenever it does so. A screen that
// places a control by another control's place asks designRect() for it.
class ControlScaler : public QObject {
    Q_OBJECT
public:
    explicit ControlScaler(QWidget* form);

    double factor() const { return factor_; }
    bool started() const { return started_; }
    // Takes every control as it stands for its design, then follows.
    void start();
    // Shows every control at `factor` times its design, the screen's own
    // controls moved by `origin` (so that a window of another shape than
    // the design shows them in its middle).
    void apply(double factor, QPoint origin = {});
    QPoint origin() const { return origin_; }
    // The smallest factor at which every caption in sight, and the text of
    // the screen's boxes, is still drawn at `points` on this desktop.
    double smallestFactor(double points) const;
    // Takes up what the screen has placed or restyled since.
    void sync();
    // Runs `change` (the captions' fitting) as part of how the controls are
    // shown at this factor, not as the screen's design.
    template <class F>
    void adjusting(F change)
    {
        sync();
        const bool was = adjusting_;
        adjusting_ = true;
        change();
        adjusting_ = was;
        if (!was)
            recordShown();
    }

    // A control's design place (its place when the scaler does not know it).
    QRect designRect(const QWidget* w) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Control {
        QRect design;
        QRect shown;
        double designPoints = 0;  // 0: the type follows the parent's
        double shownPoints = 0;
    };
    bool scalable(const QWidget* w) const;
    void track(QWidget* w);
    void takeUp(QWidget* w, Control& c);
    void showScaled(QWidget* w, Control& c);
    // The place of a control at the factor: inside its frame's inside where
    // it was designed so, and with its borders whole.
    QRect placeAt(const QWidget* w, const Control& c) const;
    void showBordersInside(QWidget* w);
    void scaleFormFont();
    void recordShown();
    void syncSoon();
    static bool ownSize(const QWidget* w);

    QWidget* form_;
    QHash<QWidget*, Control> controls_;
    double formPoints_ = 0;
    double factor_ = 1.0;
    QPoint origin_;
    bool started_ = false;
    bool adjusting_ = false;
    bool syncDue_ = false;
};

// The design place of a control of a screen (its place when it has none).
QRect designRect(const QWidget* w);

}  // namespace ui
