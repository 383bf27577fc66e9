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

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {

// A button whose caption wraps onto several lines, for tall narrow buttons.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        // One word a line, the font made small enough for the widest word.
        const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QFont f = font();
        for (const QString& w : words)
            while (f.pointSizeF() > 5 && QFontMetrics(f).horizontalAdvance(w) > width() - 4)
                f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextShowMnemonic, words.join(QLatin1Char('\n')));
    }
};

}  // namespace ui
