#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include "common/ui/twips.h"

// What the mail windows share: a teal window under the picture "all.jpg",
// and buttons that show a picture beside the program.
namespace messaging {

inline void setTeal(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Loads the window's background picture; a missing one leaves it teal.
inline void loadBackground(QWidget* w)
{
    ui::setBackgroundPicture(w, QStringLiteral("all.jpg"));
}

inline void loadButtonPicture(QAbstractButton* b, const QString& fileName)
{
    b->setIcon(ui::picture(fileName));
}

}  // namespace messaging
