/*
 * Turns a string of keystrokes into posted key events for the focused widget, and tells Enter
 * presses from other events. sendKeys walks the string once, gathering modifier signs until a key
 * follows, and looks braced names up in a table. Each key then becomes a press and a release in
 * Qt's event queue.
 */
#include "common/ui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
    const char* text;
};

const NamedKey namedKeys[] = {
    {"TAB", Qt::Key_Tab, "\t"},       {"ENTER", Qt::Key_Return, "\r"}, {"DOWN", Qt::Key_Down, ""},
    {"UP", Qt::Key_Up, ""},           {"LEFT", Qt::Key_Left, ""},      {"RIGHT", Qt::Key_Right, ""},
    {"ESC", Qt::Key_Escape, "\x1b"},  {"BACKSPACE", Qt::Key_Backspace, "\b"}, {"BS", Qt::Key_Backspace, "\b"},
    {"HOME", Qt::Key_Home, ""},       {"END", Qt::Key_End, ""},        {"DEL", Qt::Key_Delete, ""},
    {"F4", Qt::Key_F4, ""},
};

void post(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    // The target is settled when the key is posted, not when it is delivered, and with no focused
    // widget the key is dropped. The events must come from the heap, as the queue takes ownership
    // of them.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

}  // namespace

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

bool isEnterPress(const QEvent* e)
{
    return e->type() == QEvent::KeyPress && isEnter(static_cast<const QKeyEvent*>(e));
}

bool isPlainEnter(const QEvent* e)
{
    // Qt marks the keypad's Enter with KeypadModifier, so that flag is masked out before
    // comparing.
    return isEnterPress(e) && (static_cast<const QKeyEvent*>(e)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void sendKeys(const QString& keys)
{
    Qt::KeyboardModifiers mods;
    for (int i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        // A sign only adds to the modifiers; its continue skips the reset at the loop's end, so
        // signs pile up until a key uses them.
        if (c == QLatin1Char('%')) { mods |= Qt::AltModifier; continue; }
        if (c == QLatin1Char('^')) { mods |= Qt::ControlModifier; continue; }
        if (c == QLatin1Char('+')) { mods |= Qt::ShiftModifier; continue; }
        if (c == QLatin1Char('{')) {
            const int close = int(keys.indexOf(QLatin1Char('}'), i + 1));
            // An unclosed brace ends the call; keys before it have already been posted.
            if (close < 0)
                return;
            const QString name = keys.mid(i + 1, close - i - 1).toUpper();
            // Jumps to the closing brace, and the loop's ++i steps past it. In "%{DOWN}" the brace
            // is at 1 and close is 6, so mid(2, 4) gives "DOWN".
            i = close;
            bool found = false;
            for (const NamedKey& k : namedKeys) {
                if (name == QLatin1String(k.name)) {
                    post(k.key, mods, QString::fromLatin1(k.text));
                    found = true;
                    break;
                }
            }
            // A single character in braces stands for itself, so "{+}" types a plus sign. A longer
            // unknown name posts nothing.
            if (!found && name.size() == 1)
                post(name[0].unicode(), mods, name);
        } else {
            post(c.toUpper().unicode(), mods, QString(c));
        }
        mods = {};
    }
}

}  // namespace ui
