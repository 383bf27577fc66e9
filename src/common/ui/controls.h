#pragma once

#include <QLabel>

namespace ui {

// A label with a click action (a caption drawn on a shape that acts as a button).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        emit clicked();
    }
};

}  // namespace ui
