// A text box full to its limit leaves out a character of two UTF-16 units
// that it has no room for whole, however the character comes: typed,
// pasted or written in by a form.
#include "common/ui/wholetyping.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString Grin = QString::fromUtf8("\xF0\x9F\x98\x80");

TEST(WholeTyping, ABoxLeavesOutACharacterItHasNoRoomForWhole)
{
    const struct {
        const char* how;
        QString before;
        std::function<void(QLineEdit&)> put;
        QString after;
        int cursor;
    } cases[] = {
        {"typed at the end", QStringLiteral("ab"),
         [](QLineEdit& box) {
             QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, Grin);
             QApplication::sendEvent(&box, &key);
         },
         QStringLiteral("ab"), 2},
        {"typed with room for it", QStringLiteral("a"),
         [](QLineEdit& box) {
             QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, Grin);
             QApplication::sendEvent(&box, &key);
         },
         QStringLiteral("a") + Grin, 3},
        {"inserted in the middle", QStringLiteral("ab"),
         [](QLineEdit& box) {
             box.setCursorPosition(1);
             box.insert(Grin + Grin);
         },
         QStringLiteral("ab"), 1},
        {"pasted", QStringLiteral("xy"),
         [](QLineEdit& box) {
             QApplication::clipboard()->setText(Grin + Grin);
             box.paste();
         },
         QStringLiteral("xy"), 2},
        {"written by a form", QString(),
         [](QLineEdit& box) { box.setText(QStringLiteral("ab") + Grin); }, QStringLiteral("ab"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QLineEdit box;
        box.setMaxLength(3);
        box.show();  // polished: watched from now on
        box.setText(c.before);
        c.put(box);
        EXPECT_EQ(box.text(), c.after);
        EXPECT_TRUE(box.text().isValidUtf16());
        EXPECT_EQ(box.cursorPosition(), c.cursor);
    }
}

}  // namespace
