#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The message and input boxes of every screen, with the buttons of the
// original and its return values. Tests script the answers and read what
// was shown.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// While the program ends on a signal (ui::endOnSignal) no box is shown: its
// words go to standard error, a message box takes the answer that goes no
// further (OK, No or Cancel) and an input box the null text of Cancel.
Answer msgBox(const QString& text, Buttons buttons = Buttons::Ok, const QString& title = {});
// The text typed, or a null text when the user cancels (an empty box
// answered with OK gives an empty text that is not null).
QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
// The same for a secret: what is typed shows as dots. Scripted like inputBox.
QString passwordBox(const QString& prompt, const QString& title = {});

// Scripting for tests: while on, no box is shown; each box takes the next
// scripted answer (an unscripted one takes its first button, or the
// default text) and its text is recorded.
namespace script {
void begin();
void end();
bool active();
void answer(Answer a);
void input(const QString& text);
const QStringList& shown();  // texts of the message boxes, and input prompts, in order
QString last();
void clearShown();
int pending();               // scripted answers not yet taken
}  // namespace script

}  // namespace ui
