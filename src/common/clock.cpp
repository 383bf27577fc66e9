/*
 * Gives the fixed moment while a valid one is set, otherwise the system time cut to whole seconds.
 */
#include "common/clock.h"

namespace {
QDateTime fixedNow;
}

QDateTime Clock::now()
{
    if (fixedNow.isValid())
        return fixedNow;
    QDateTime n = QDateTime::currentDateTime();
    n.setTime(QTime(n.time().hour(), n.time().minute(), n.time().second()));
    return n;
}

void Clock::set(const QDateTime& fixed)
{
    fixedNow = fixed;
}
