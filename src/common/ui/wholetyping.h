#pragma once

// A text box that holds at most so many characters counts them as UTF-16
// units (QLineEdit's limit): an emoji or a letter of a rare script, typed
// or pasted when only one unit is left, or written into the box by a form,
// would keep only its first half, which no database can store. Every text
// box of the program therefore drops such a half at once: the character
// that does not fit is left out whole, as any other character that does
// not fit.

class QObject;

namespace ui {

// Called for every object the application polishes: a text box is watched
// from then on (once), and a half already in it dropped.
void keepTypedTextWhole(QObject* polished);

}  // namespace ui
