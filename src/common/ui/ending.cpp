#include "common/ui/ending.h"

#include "common/db/interrupt.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QWidget>

#include <atomic>
#include <cstdio>

namespace ui {

namespace {

bool ending = false;
// Set by the signal's handler, which may run on any thread at any moment.
std::atomic<bool> came{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The interrupts of the work that runs now, innermost last.
QList<db::Interrupt*> running;

}  // namespace

bool endingOnSignal()
{
    return ending || came.load();
}

void signalCame()
{
    came.store(true);
}

void sayOnTerminal(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void endOnSignal()
{
    if (!ending) {
        ending = true;
        // A box shown after the loop has returned (a test's next case, say)
        // has someone to answer it again.
        QObject::connect(
            qApp, &QCoreApplication::aboutToQuit, qApp,
            [] {
                ending = false;
                came.store(false);
                db::interrupt::waitForServersAgain();
            },
            Qt::SingleShotConnection);
    }
    // The work's own handler takes its failure (the cancelled error) and
    // says it; the program ends once it is back in the event loop
    // (workEnded).
    if (!running.isEmpty()) {
        for (db::Interrupt* work : running)
            work->cancel();
        return;
    }
    // A box that waits for an answer keeps its handler, and Qt's own quit,
    // from going on: it closes as if nobody answered it (the answer that goes
    // no further), and its handler ends once this has run.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible() && box->isModal())
            box->reject();
    // Each window closes as its user would close it (the main window
    // records the logout).
    QApplication::closeAllWindows();
    // Unlike quit, which a window that refuses to close holds back, exit ends
    // every loop that runs, the loops of boxes opened meanwhile among them.
    QCoreApplication::exit(0);
}

void workStarted(db::Interrupt* work)
{
    // Work begun while the program ends stops at its first statement.
    if (ending)
        work->cancel();
    running << work;
}

void workEnded(db::Interrupt* work)
{
    running.removeOne(work);
    if (running.isEmpty() && ending)
        QMetaObject::invokeMethod(qApp, &endOnSignal, Qt::QueuedConnection);
}

}  // namespace ui
