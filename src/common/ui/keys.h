#pragma once

#include <QString>

class QEvent;
class QKeyEvent;

namespace ui {

// Return or the keypad's Enter, whatever modifiers are held.
bool isEnter(const QKeyEvent* k);

// A key press of Return or the keypad's Enter (any modifiers); false for
// every other event.
bool isEnterPress(const QEvent* e);

// A key press of Return or the keypad's Enter with no modifier held (the
// keypad's own flag aside): Shift+Enter and Ctrl+Enter are not Enter here.
bool isPlainEnter(const QEvent* e);

// Posts keystrokes to the widget that has the focus; they are handled after
// the current handler ends. Understands plain characters and "{TAB}",
// "{ENTER}", "{DOWN}", "{UP}", "{ESC}", "{BACKSPACE}", with "%" for Alt,
// "^" for Ctrl and "+" for Shift in front of a key ("%{DOWN}" opens a list).
void sendKeys(const QString& keys);

}  // namespace ui
