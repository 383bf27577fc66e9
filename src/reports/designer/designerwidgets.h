#pragma once

// Small widget helpers shared by the report window's designer files.

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace reports {

// A box limits typing to `limit` characters but shows a longer text whole
// (cutting it would lose the rest at the next commit).
inline void showWhole(QLineEdit* box, const QString& text, int limit)
{
    box->setMaxLength(std::max<int>(limit, int(text.size())));
    box->setText(text);
}

// Where the desktop's stand-in for the screen's font is wider, a caption
// shrinks to stay whole in its place (`reserved` pixels go to a check box's
// square or a button's frame).
inline void fitCaption(QWidget* w, const QString& caption, int reserved = 0)
{
    QFont f = w->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(caption) > w->width() - reserved)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

// Hands the events of the controls it is installed on to a handler of the
// window.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> f_;
};

}  // namespace reports
