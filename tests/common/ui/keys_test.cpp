// The Enter-key tests every form's key handler shares: Return and the
// keypad's Enter count, other keys and other events do not, and the plain
// test refuses a held Shift, Ctrl or Alt but not the keypad's own flag.
#include "common/ui/keys.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* what;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers mods;
    bool enter;       // isEnter on the key event
    bool press;       // isEnterPress
    bool plain;       // isPlainEnter
};

const KeyCase keyCases[] = {
    {"Return", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true, true, true},
    {"keypad Enter", QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, true, true, true},
    {"Enter without the keypad flag", QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, true, true, true},
    {"Shift+Return", QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, true, true, false},
    {"Ctrl+keypad Enter", QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true, true, false},
    {"Alt+Return", QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, true, true, false},
    {"Return released", QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, true, false, false},
    {"Tab", QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, false, false, false},
    {"Space", QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, false, false},
    {"keypad 5", QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, false, false, false},
};

TEST(EnterKey, ReturnAndKeypadEnterWithTheirModifiers)
{
    for (const auto& c : keyCases) {
        SCOPED_TRACE(c.what);
        const QKeyEvent k(c.type, c.key, c.mods);
        EXPECT_EQ(ui::isEnter(&k), c.enter);
        EXPECT_EQ(ui::isEnterPress(&k), c.press);
        EXPECT_EQ(ui::isPlainEnter(&k), c.plain);
    }
}

TEST(EnterKey, AnEventThatIsNoKeyIsNoEnter)
{
    const QFocusEvent focus(QEvent::FocusIn);
    EXPECT_FALSE(ui::isEnterPress(&focus));
    EXPECT_FALSE(ui::isPlainEnter(&focus));
}

}  // namespace
