#pragma once

#include <initializer_list>

class QPushButton;
class QWidget;

namespace ui {

// The set-up that most screens write the same way, said once.

// The Tab key visits `widgets` in this order.
void chainTabOrder(std::initializer_list<QWidget*> widgets);

// The common background picture (all.jpg) on `form`, and the picture of a
// plain button (button.jpg) on each of `buttons`; a missing picture is ignored.
void showPlainPictures(QWidget* form, std::initializer_list<QPushButton*> buttons);

}  // namespace ui
