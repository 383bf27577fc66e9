#pragma once

class QComboBox;

namespace ui {

// Makes a drop-down known to assistive tools by its name (the caption of
// its label) instead of by the entry it shows: the toolkit on this desktop
// reads a drop-down by its current entry alone, so "General, combo box"
// would be heard where "Category" is meant. The entry stays its value.
void readByName(QComboBox* box);

}  // namespace ui
