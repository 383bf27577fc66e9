#pragma once

// Stopping a statement that runs on another thread. The window that waits
// for long work keeps an Interrupt; the thread that runs the work installs
// it (Scope) and every statement that thread runs can then be stopped:
// - on PostgreSQL at the driver (SQLCancel on the running statement's
//   handle), which leaves the connection usable;
// - on SQLite by the progress handler of sqliteguard, the one that also
//   stops a stored query at its time limit, so that its locks go with it.
// Once cancelled, every later statement of that thread fails at once with
// the cancelled error, so that long work made of several statements stops
// at the next one; the clean-up that must still run (a rollback, writing
// switched back on) runs under a Pause.
// A statement on PostgreSQL that the server has not given up a short grace
// after its cancel (it looks for one between the steps of its work, and
// some steps take many seconds) is let go of at the workstation: its
// connection's socket is shut down (ServerSocket), so that the driver's
// call returns at once with the connection lost, and the caller is
// answered; the server's process ends when it next looks. The driver's
// cancel goes to the server on a thread of its own: one whose server has
// stopped answering holds no caller, and is let go of with the statement.
//
// A signal that ends the program (endWindowWaits) lets go at once of what
// the windows' thread waits for (a statement, a connection being made),
// and from then on that thread makes no connection and waits a moment at
// most for a statement: the program ends within seconds of the signal,
// whichever server answers and whichever does not.

#include "common/db/dberror.h"
#include "common/db/serversocket.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

namespace db {

class RunningStatement;

class Interrupt {
public:
    Interrupt() = default;
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;

    // From any thread: stops the statement that runs now, and every later one.
    void cancel();
    bool cancelled() const { return cancelled_.load(); }

private:
    friend class RunningStatement;
    std::mutex mutex_;
    std::atomic<bool> cancelled_{false};
    void* statement_ = nullptr;  // an ODBC statement handle that SQLCancel reaches
    ServerSocket socket_;        // the socket under it
    pid_t thread_ = 0;           // the thread that runs it
};

namespace interrupt {

// The Interrupt of the statements this thread runs, or none.
Interrupt* current();
// Whether this thread's statements have been cancelled.
bool requested();

// Makes `i` this thread's Interrupt while the scope lives.
class Scope {
public:
    explicit Scope(Interrupt* i);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Interrupt* previous_;
};

// Statements that must run after a cancel (ending a transaction, setting a
// connection back) run under a Pause: no Interrupt reaches them.
class Pause : public Scope {
public:
    Pause() : Scope(nullptr) {}
};

// The error of a statement stopped by the user, or refused after he did.
DbError cancelledError();
bool isCancelled(const DbError& e);

// A time limit for the statements this thread runs while the scope lives,
// counted from its start: a statement still running at the deadline on an
// engine that is stopped at the driver (PostgreSQL) is cancelled there, by
// a watch of its own, whatever the statement's text does with the
// server's settings. (SQLite's statements are stopped by sqliteguard's own
// limit.) A limit of zero is none.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit);
    // As above; and a statement still running `noticeAfter` from the
    // scope's start is said: `notice` is called once with `about`, on the
    // watch's thread.
    Deadline(std::chrono::milliseconds limit, std::chrono::milliseconds noticeAfter, void (*notice)(const QString&),
             QString about);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    // Whether the limit stopped a statement.
    bool expired() const { return expired_.load(); }
    // Whether a statement ran past the notice.
    bool noticed() const { return noticed_.load(); }
    // Whether a limit holds for this thread's statements now.
    static bool active();
    // Whether the limit that holds for this thread's statements now has
    // stopped one: nothing of the work is to be tried again.
    static bool passed();

    // How long the server is given to answer a cancel before the
    // statement is let go of at the workstation: a quarter of the limit,
    // between half a second and two.
    static std::chrono::milliseconds grace(std::chrono::milliseconds limit);

private:
    friend class db::RunningStatement;
    Deadline* previous_;
    bool limited_;
    std::chrono::steady_clock::time_point at_;
    std::chrono::milliseconds grace_;
    std::atomic<bool> expired_{false};
    std::chrono::steady_clock::time_point noticeAt_ = std::chrono::steady_clock::time_point::max();
    void (*notice_)(const QString&) = nullptr;
    QString about_;
    std::atomic<bool> noticed_{false};
};

// The thread of the program's windows: a statement it runs holds every
// window still until it ends. Set once by the window's application, with
// what is done on that thread after a statement that held the windows
// past its notice (the input that queued up meanwhile is let go).
void setWindowThread(void (*longWaitEnded)());
bool onWindowThread();
void windowWaitEnded();

// Called from the handler of a signal that ends the program (it only
// notes it, and wakes a thread of its own): what the windows' thread
// waits for is let go of at once, no connection is made on it afterwards,
// and each statement it runs afterwards is let go of after a moment
// (SignalledStatement). Until waitForServersAgain.
void endWindowWaits();
bool windowWaitsEnded();
inline constexpr std::chrono::milliseconds SignalledStatement{1500};
// Once the program's event loop has returned after the signal (a test's
// next case): the windows' thread waits for its servers again.
void waitForServersAgain();

// While it lives, the windows' thread is making a connection: a signal
// lets go of its wait (endWindowWaits). Made on any other thread, it does
// nothing.
class WindowConnecting {
public:
    WindowConnecting();
    ~WindowConnecting();
    WindowConnecting(const WindowConnecting&) = delete;
    WindowConnecting& operator=(const WindowConnecting&) = delete;

private:
    bool registered_ = false;
};

}  // namespace interrupt

// Around one statement's execution on this thread: refuses it with the
// cancelled error when the work was cancelled already, and lets a cancel
// reach its handle at the driver while it runs (`handle` null: the engine
// is stopped otherwise, as SQLite by its progress handler), and after the
// grace its connection's `socket`, where that is known.
class RunningStatement {
public:
    explicit RunningStatement(void* handle, ServerSocket socket = {});
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

private:
    Interrupt* interrupt_;
    void* handle_;
    bool onWindow_ = false;
};

}  // namespace db
