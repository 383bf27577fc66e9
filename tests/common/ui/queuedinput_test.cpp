// The clicks and keys a user gave while a statement held the windows are
// let go when the wait ends; what he gives after it acts as always.
#include "common/ui/queuedinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A key as the window system gives it: stamped with its time, on the
// window system's clock (here a clock that began `offset` ms before the
// program's).
void typeAt(QLineEdit& box, QChar c, quint64 at)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    press.setTimestamp(at);
    QApplication::sendEvent(&box, &press);
}

TEST(QueuedInput, WhatWasTypedWhileTheWindowsWaitedIsLetGo)
{
    QLineEdit box;
    box.show();
    QElapsedTimer clock;
    clock.start();
    const quint64 offset = 5'000'000;  // the window system's clock runs ahead
    const auto now = [&] { return offset + quint64(clock.elapsed()); };
    typeAt(box, QLatin1Char('a'), now());  // answered at once: the clocks are matched
    const quint64 waitBegan = now();
    QTest::qWait(300);  // the windows wait for the server
    ui::queuedinput::waitEnded();
    // Delivered only now, but given while the windows waited.
    typeAt(box, QLatin1Char('b'), waitBegan + 100);
    typeAt(box, QLatin1Char('c'), waitBegan + 200);
    // Given after the wait.
    QTest::qWait(50);
    typeAt(box, QLatin1Char('d'), now());
    typeAt(box, QLatin1Char('e'), now());
    // Input the program makes itself carries no time, and is delivered.
    QTest::keyClick(&box, Qt::Key_F);
    EXPECT_EQ(box.text(), QStringLiteral("adef"));
}

}  // namespace
