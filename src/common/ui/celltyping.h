#pragma once

#include <QChar>
#include <QString>

namespace ui {

// The text of a grid cell after one key typed into it by a form's own cell
// editor. Backspace drops the last character and Esc empties the cell in both.

// A text cell also takes characters 32 to 128 while shorter than `limit`.
QString typeIntoText(const QString& text, QChar key, int limit);

// A number cell also takes a leading minus, any decimal point, and digits
// while shorter than `limit`.
QString typeIntoNumber(const QString& text, QChar key, int limit);

}  // namespace ui
