#pragma once

#include <QChar>
#include <QString>

#include <initializer_list>
#include <utility>

namespace ui {

class FlexGrid;

// The text of a grid cell after one key typed into it by a form's own cell
// editor. Backspace drops the last character and Esc empties the cell in both.

// A text cell also takes characters 32 to 128 while shorter than `limit`.
QString typeIntoText(const QString& text, QChar key, int limit);

// A number cell also takes a leading minus, any decimal point, and digits
// while shorter than `limit`.
QString typeIntoNumber(const QString& text, QChar key, int limit);

// Reads the number cells of one line of a bill's grid as a save takes them:
// as typed, or not at all ("1,500" is no rate of 1). A cell that is no plain
// number is said in words naming its column and line, the cursor is put on
// it, and false is returned: the save then writes nothing.
bool readTypedCells(FlexGrid& grid, int row, std::initializer_list<std::pair<int, double*>> cells);

}  // namespace ui
