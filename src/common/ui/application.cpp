#include "common/ui/application.h"

#include "common/db/interrupt.h"
#include "common/ui/accessiblegrid.h"
#include "common/ui/ending.h"
#include "common/ui/msgbox.h"
#include "common/ui/queuedinput.h"
#include "common/ui/registry.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "common/ui/wholetyping.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ui {

namespace {

// A long list or report is fetched into memory that is freed when the next
// one replaces it. By default the allocator hands freed memory back to the
// system at once (and serves blocks over 128 KiB straight from it), so that
// every search of 32,767 patients faults its memory in afresh, which costs
// about as much as the fetch itself. The program keeps up to 64 MiB it freed
// for the next list instead.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 8 << 20);
#endif
}

// A desktop that logs out, a machine shutting down and Ctrl-C in the
// terminal ask the program to end: it ends as when its user leaves it, its
// connections closed in order, instead of being cut off. The signal only
// writes to a pipe; the event loop reads it and quits. What the windows'
// thread waits for meanwhile (a server that does not answer) is let go of
// at once, or the event loop would not get to read it.
int quitPipe[2] = {-1, -1};

void askToQuit(int)
{
    // The code interrupted may read errno next.
    const int savedErrno = errno;
    signalCame();
    db::interrupt::endWindowWaits();
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(quitPipe[1], &c, 1);
    errno = savedErrno;
}

void quitOnSignals(QObject* parent)
{
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        char c;
        while (::read(quitPipe[0], &c, 1) > 0) {
        }
        // Each window closes as its user would close it, and the program
        // ends without a box that waits for someone at the screen.
        endOnSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = askToQuit;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    keepFreedMemory();
    useDesignFonts();
    readGridsByText();
    quitOnSignals(this);
    db::interrupt::setWindowThread(&queuedinput::waitEnded);
}

int Application::start(const QString& form)
{
    forms().show(form);
    // A signal that came while the window started (a box of the start-up
    // open before the event loop ran, a wait for the server) ends the
    // program as one that comes later does, once the loop runs: Qt's exit
    // ends no loop that has not begun, and the box it closed let the start
    // go on to show the window.
    if (endingOnSignal())
        QMetaObject::invokeMethod(this, &endOnSignal, Qt::QueuedConnection);
    return exec();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (queuedinput::givenWhileWaiting(event))
        return true;
    if (event->type() == QEvent::Polish)
        keepTypedTextWhole(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        msgBox(failureText(e));
        return false;
    }
}

}  // namespace ui
