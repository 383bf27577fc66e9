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
#include <QPixmap>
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

// A button that shows its picture above its caption, as a graphical button
// of the screens does: the picture centred in the room the caption leaves,
// never enlarged, and the caption along the bottom.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setPicture(const QPixmap& picture)
    {
        picture_ = picture;
        update();
    }
    QPixmap picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (picture_.isNull())
            return QPushButton::paintEvent(e);
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        opt.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, opt);
        const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
        const int line = fontMetrics().height();
        QRect above = room.adjusted(0, 0, 0, -line);
        QPixmap shown = picture_;
        if (shown.width() > above.width() || shown.height() > above.height())
            shown = shown.scaled(above.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, shown.size(), above), shown);
        opt.text = caption;
        opt.rect = QRect(room.left(), room.bottom() - line + 1, room.width(), line);
        p.drawItemText(opt.rect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), caption,
                       QPalette::ButtonText);
    }

private:
    QPixmap picture_;
};

}  // namespace ui
