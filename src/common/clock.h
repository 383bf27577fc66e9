#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Today and now for the whole program. Tests fix it; the program reads the
// system clock.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static QTime time() { return now().time(); }

    // Fixes the clock at a moment (tests); an invalid value returns to the system clock.
    static void set(const QDateTime& fixed);
    static void reset() { set(QDateTime()); }
};
