#pragma once

#include <QString>

namespace db {
class Interrupt;
}

// The program's end on a signal (SIGTERM, SIGINT, SIGHUP; see Application).
// The signal comes from whoever stops the program (a desktop that logs out,
// `kill` of run.sh, Ctrl-C in its terminal), and nobody may be at the
// screen to answer a box: run.sh may have shown it on a virtual screen that
// nobody sees. So while the program ends that way, no box waits: each says
// its words on the terminal instead, boxes already waiting close
// unanswered, and work on a thread of its own (Busy) is stopped at its
// statement.
namespace ui {

// What the signal starts: stops any Busy work and, once none runs, closes
// every box without an answer, closes each window as its user would (the
// main window records the logout) and ends every event loop, nested ones
// included, whether or not a window agrees to close.
void endOnSignal();

// Whether the program is ending on a signal: from the signal until the
// application's event loop has returned. It holds from the moment the
// signal comes (signalCame), before the event loop has run endOnSignal: a
// signal that came while the program waited (for the server, say) keeps
// whatever would have followed the wait (a box, the next step of a load)
// from starting.
bool endingOnSignal();

// Called from the signal's handler, at once: it only notes the signal.
void signalCame();

// Work on a thread of its own (Busy) while it runs: a signal stops it at its
// statement through `work`, and the program ends once the last such work
// has ended and its handler is back in the event loop.
void workStarted(db::Interrupt* work);
void workEnded(db::Interrupt* work);

// Says `text` on standard error, line by line: for a box that is not shown
// because the program is ending, and for what a window did on its own (a
// poll) whose failure nobody at the screen would otherwise learn of.
void sayOnTerminal(const QString& text);

}  // namespace ui
