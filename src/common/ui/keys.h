#pragma once

#include <QString>

namespace ui {

// Posts keystrokes to the widget that has the focus; they are handled after
// the current handler ends. Understands plain characters and "{TAB}",
// "{ENTER}", "{DOWN}", "{UP}", "{ESC}", "{BACKSPACE}", with "%" for Alt,
// "^" for Ctrl and "+" for Shift in front of a key ("%{DOWN}" opens a list).
void sendKeys(const QString& keys);

}  // namespace ui
