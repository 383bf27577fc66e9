#include "common/ui/queuedinput.h"

#include <QElapsedTimer>
#include <QInputEvent>

#include <optional>

namespace ui::queuedinput {

namespace {

// Input carries the time the window system gave it (on X, the server's
// milliseconds), on a clock of its own. Input delivered while the windows
// answer arrives as it is given, so the gap between that clock and the
// program's is learnt from it; the input stamped before the end of a wait,
// on the window system's clock, was given while the windows waited.
QElapsedTimer programClock;
std::optional<qint64> gap;  // the program's clock minus the window system's
struct Ended {
    qint64 given;    // the end of the wait, on the window system's clock
    qint64 program;  // and on the program's
};
std::optional<Ended> ended;

// What queued up is delivered at once when the wait ends; a window
// system's clock that jumped (its server started again) must not make
// later input look old.
constexpr qint64 QueuedInputDeliveredWithinMs = 1000;

bool isInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

void waitEnded()
{
    if (!programClock.isValid() || !gap)
        return;  // no input yet: nothing can have queued that was not given after
    const qint64 now = programClock.elapsed();
    ended = Ended{now - *gap, now};
}

bool givenWhileWaiting(QEvent* event)
{
    if (!isInput(event))
        return false;
    const qint64 given = qint64(static_cast<const QInputEvent*>(event)->timestamp());
    if (given == 0)
        return false;  // input made by the program itself, not given by a user
    if (!programClock.isValid())
        programClock.start();
    const qint64 now = programClock.elapsed();
    if (ended) {
        if (given <= ended->given && now - ended->program < QueuedInputDeliveredWithinMs)
            return true;
        ended.reset();
    }
    gap = now - given;
    return false;
}

}  // namespace ui::queuedinput
