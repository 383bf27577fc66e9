#pragma once

class QComboBox;

namespace ui {

// Makes a drop-down known to assistive tools by its name (the caption of
// its label) and its value (the entry it shows): the toolkit on this
// desktop reads a drop-down by its current entry alone, so "General, combo
// box" would be heard where "Category, combo box, General" is meant. The
// entry is the box's value and its read-only text, which is how the value
// reaches a screen reader over the desktop's accessibility bus; a changed
// entry is announced as a changed text.
void readByName(QComboBox* box);

}  // namespace ui
