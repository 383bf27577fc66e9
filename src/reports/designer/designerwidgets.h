#pragma once

// Small widget helpers shared by the report window and its designer.

#include "common/ui/twips.h"

#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace reports {

// A control with its name, made inside `parent`.
template <class T, class... Args>
T* namedChild(QWidget* parent, const QString& name, Args&&... args)
{
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// A box limits typing to `limit` characters but shows a longer text whole
// (cutting it would lose the rest at the next commit).
inline void showWhole(QLineEdit* box, const QString& text, int limit)
{
    box->setMaxLength(std::max<int>(limit, int(text.size())));
    box->setText(text);
}

// Hands the events of the controls it is installed on to a handler of the
// frame they lie in.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> f_;
};

// The drag of a frame that lies on the window: a press in the frame's free
// area remembers the point (twips), the release moves the frame by the
// mouse's travel.
class FrameDrag {
public:
    void press(QWidget* frame, QPoint at)
    {
        // Only the frame's free area starts a drag: a press on a label
        // inside it reaches the frame too, and is not one.
        if (frame->childAt(at))
            return;
        dragging_ = true;
        pressAt_ = QPoint(ui::twips(at.x()), ui::twips(at.y()));
    }

    void release(QWidget* frame, QPoint at)
    {
        if (!dragging_)
            return;
        dragging_ = false;
        // The mouse may be let go outside the window; the point that was
        // grabbed then stops at the window's edge, so that the frame and its
        // buttons can still be reached.
        QWidget* window = frame->parentWidget();
        const QPoint inWindow = frame->mapTo(window, at);
        at = frame->mapFrom(window, QPoint(std::clamp(inWindow.x(), 0, window->width() - 1),
                                           std::clamp(inWindow.y(), 0, window->height() - 1)));
        const QPoint to(ui::twips(at.x()), ui::twips(at.y()));
        frame->move(frame->x() - ui::px(pressAt_.x() - to.x()), frame->y() - ui::px(pressAt_.y() - to.y()));
    }

private:
    bool dragging_ = false;
    QPoint pressAt_;
};

}  // namespace reports
