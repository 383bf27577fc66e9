#pragma once

namespace ui {

// Makes every flex grid read by assistive tools (a screen reader over the
// desktop's accessibility bus, a test through QAccessible) as a table whose
// cells say what the grid shows: each cell's text is the grid's textMatrix,
// whether the cell has a cell object of its own or belongs to a long list
// shown from a table of texts, which the toolkit's own reading of a table
// (through its cell objects) would hear as empty. Called by the program's
// application object (ui::Application) at start, before any grid is made;
// a later call changes nothing.
void readGridsByText();

}  // namespace ui
