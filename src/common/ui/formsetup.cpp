/*
 * Links widgets into a Tab order pair by pair, and puts the shared pictures on a form and its
 * buttons.
 */
#include "common/ui/formsetup.h"

#include "common/ui/twips.h"

#include <QPushButton>
#include <QWidget>

namespace ui {

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* before = nullptr;
    for (QWidget* w : widgets) {
        // Widgets a, b, c give the calls (a, b) and (b, c), so the first has no call of its own.
        if (before)
            QWidget::setTabOrder(before, w);
        before = w;
    }
}

void showPlainPictures(QWidget* form, std::initializer_list<QPushButton*> buttons)
{
    setBackgroundPicture(form, QStringLiteral("all.jpg"));
    for (QPushButton* b : buttons)
        b->setIcon(picture(QStringLiteral("button.jpg")));
}

}  // namespace ui
