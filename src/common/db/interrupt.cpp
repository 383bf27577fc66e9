#include "common/db/interrupt.h"

#include <sql.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {
thread_local Interrupt* installed = nullptr;
thread_local interrupt::Deadline* deadline = nullptr;
std::atomic<std::thread::id> windowThread{};
std::atomic<pid_t> windowThreadId{0};
std::atomic<void (*)()> afterLongWait{nullptr};

// Cancels at the driver each watched statement still running at its
// deadline, and lets go of its socket when it is still running a grace
// later. One thread for the process keeps the times, made on first use; it
// sleeps until the nearest. The cancels run on a thread of their own, since
// the driver's cancel waits for the server to take it: a server that has
// stopped answering would hold every later deadline of the process too.
class Watch {
public:
    static Watch& instance()
    {
        static Watch watch;
        return watch;
    }

    // `handle` is cancelled at `at` (`expired` is then set), and its socket
    // shut down `grace` later; one the user has cancelled already
    // (`cancelled`) has only the shutting down to come, at `at`.
    // `thread` runs the statement (see serversocket::shutDown).
    void add(void* handle, const ServerSocket& socket, pid_t thread, std::chrono::steady_clock::time_point at,
             std::chrono::milliseconds grace, std::atomic<bool>* expired, bool cancelled,
             std::chrono::steady_clock::time_point noticeAt = std::chrono::steady_clock::time_point::max(),
             void (*notice)(const QString&) = nullptr, const QString& about = {}, std::atomic<bool>* noticed = nullptr)
    {
        bool sooner = false;
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { run(); });
                canceller_ = std::thread([this] { cancelling(); });
            }
            watched_.push_back({handle, socket, thread, at, grace, expired, cancelled, noticeAt, notice, about, noticed});
            // The thread is woken only when it would wake too late: a
            // deadline of a statement already over still wakes it in
            // time for the next one.
            sooner = std::min(at, watched_.back().noticeAt) < wakeAt_;
        }
        if (sooner)
            changed_.notify_one();
    }

    // Once this returns, nothing of the watch reaches the handle any more:
    // a cancel of it that the driver is still sending is waited for. The
    // statement has ended, so a server that takes no cancel (its machine
    // frozen) is not waited for: the cancel's own socket is let go of.
    void remove(void* handle)
    {
        std::unique_lock lock(mutex_);
        std::erase_if(watched_, [handle](const Watched& w) { return w.handle == handle; });
        std::erase(toCancel_, handle);
        while (!cancelDone_.wait_for(lock, std::chrono::milliseconds(100), [this, handle] { return inCancel_ != handle; }))
            serversocket::shutDownWaitedSince(cancelBefore_, cancellerId_);
    }

    ~Watch()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        cancelWanted_.notify_one();
        if (thread_.joinable())
            thread_.join();
        if (canceller_.joinable())
            canceller_.join();
    }

private:
    struct Watched {
        void* handle;
        ServerSocket socket;
        pid_t thread;
        std::chrono::steady_clock::time_point at;
        std::chrono::milliseconds grace;
        std::atomic<bool>* expired;
        bool cancelled;
        // A statement said once it has run this long (none: max).
        std::chrono::steady_clock::time_point noticeAt = std::chrono::steady_clock::time_point::max();
        void (*notice)(const QString&) = nullptr;
        QString about;
        std::atomic<bool>* noticed = nullptr;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = std::chrono::steady_clock::now();
            auto next = now + std::chrono::hours(1);
            std::vector<std::pair<void (*)(const QString&), QString>> due;
            for (Watched& w : watched_) {
                if (!w.notice)
                    continue;
                if (w.noticeAt > now) {
                    next = std::min(next, w.noticeAt);
                    continue;
                }
                w.noticed->store(true);
                due.emplace_back(w.notice, w.about);
                w.notice = nullptr;
            }
            if (!due.empty()) {
                // Said without the lock: the words go to a terminal, which
                // may be slow, and the statements' ends must not wait.
                lock.unlock();
                for (const auto& [notice, about] : due)
                    notice(about);
                lock.lock();
                continue;
            }
            for (auto it = watched_.begin(); it != watched_.end();) {
                if (it->at > now) {
                    next = std::min(next, it->at);
                    ++it;
                } else if (!it->cancelled) {
                    if (it->expired)
                        it->expired->store(true);
                    it->cancelled = true;
                    toCancel_.push_back(it->handle);
                    cancelWanted_.notify_one();
                    if (!it->socket.findable()) {
                        it = watched_.erase(it);
                        continue;
                    }
                    it->at = now + it->grace;
                    next = std::min(next, it->at);
                    ++it;
                } else {
                    // Under the lock: the statement is still running, so its
                    // connection, and the socket, are still there.
                    serversocket::shutDown(it->socket, it->thread);
                    it = watched_.erase(it);
                }
            }
            wakeAt_ = next;
            changed_.wait_until(lock, next);
        }
    }

    void cancelling()
    {
        std::unique_lock lock(mutex_);
        cancellerId_ = serversocket::threadId();
        while (true) {
            cancelWanted_.wait(lock, [this] { return stopping_ || !toCancel_.empty(); });
            if (stopping_)
                return;
            inCancel_ = toCancel_.front();
            toCancel_.erase(toCancel_.begin());
            // The cancel makes a socket of its own to the server.
            cancelBefore_ = serversocket::streamSockets();
            lock.unlock();
            SQLCancel(inCancel_);  // the handle lives until remove() has seen this end
            lock.lock();
            inCancel_ = nullptr;
            cancelDone_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable cancelWanted_;
    std::condition_variable cancelDone_;
    std::vector<Watched> watched_;
    std::vector<void*> toCancel_;
    void* inCancel_ = nullptr;
    serversocket::Sockets cancelBefore_;
    pid_t cancellerId_ = 0;
    std::thread thread_;
    std::thread canceller_;
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
    bool stopping_ = false;
};

// How long the server is given to answer the user's Cancel before the
// statement is let go of at the workstation.
constexpr std::chrono::milliseconds CancelGrace{2000};

// What the windows' thread waits for now, for a signal to let go of: the
// statement it runs (when it began), and the sockets the process held
// before the connection it makes began.
struct WindowWaits {
    std::mutex mutex;
    void* statement = nullptr;
    ServerSocket socket;
    std::chrono::steady_clock::time_point began;
    bool letGo = false;  // handed to the watch already
    bool connecting = false;
    serversocket::Sockets beforeConnecting;
};

// Never destroyed: the thread that lets go may still look at it while the
// process ends.
WindowWaits& windowWaits()
{
    static WindowWaits* w = new WindowWaits;
    return *w;
}

// Set by the signal's handler (endWindowWaits), which may run on any
// thread at any moment: the flag, when, and the pipe that wakes the thread
// that lets go.
std::atomic<bool> windowWaitsOver{false};
std::atomic<long long> windowWaitsOverAt{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "set from a signal handler");
int letGoPipe[2] = {-1, -1};

long long ticksNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Lets go of what the windows' thread waits for now: a statement that
// began before the signal is cancelled and its socket shut at once; the
// socket of a connection being made is shut as it waits on it (libpq may
// go on to the next server of the list: its socket goes the same way).
void letGoOfWindowWaits()
{
    WindowWaits& w = windowWaits();
    const pid_t thread = windowThreadId.load();
    std::lock_guard lock(w.mutex);
    const auto signalled = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(windowWaitsOverAt.load()));
    if (w.statement && !w.letGo && w.began <= signalled) {
        w.letGo = true;
        Watch::instance().add(w.statement, w.socket, thread, std::chrono::steady_clock::now(),
                              std::chrono::milliseconds(0), nullptr, false);
    }
    if (w.connecting)
        serversocket::shutDownWaitedSince(w.beforeConnecting, thread);
}

// The thread that lets go: woken by the signal's handler, it goes on
// looking every tenth of a second until the program waits for its
// servers again.
void lettingGo()
{
    while (true) {
        char c;
        const ssize_t n = ::read(letGoPipe[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        while (windowWaitsOver.load()) {
            letGoOfWindowWaits();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

}  // namespace

void Interrupt::cancel()
{
    // The lock keeps the handle from being let go before the watch has it;
    // the watch tells the driver at once, on its own thread.
    std::lock_guard lock(mutex_);
    cancelled_.store(true);
    if (statement_)
        Watch::instance().add(statement_, socket_, thread_, std::chrono::steady_clock::now(), CancelGrace, nullptr,
                              false);
}

namespace interrupt {

Interrupt* current() { return installed; }

bool requested() { return installed && installed->cancelled(); }

Scope::Scope(Interrupt* i) : previous_(installed) { installed = i; }

Scope::~Scope() { installed = previous_; }

DbError cancelledError()
{
    // The old data layer's number for an operation the user cancelled.
    return DbError(QStringLiteral("3712"), QStringLiteral("Operation has been cancelled by the user."),
                   QStringLiteral("HY008"));
}

bool isCancelled(const DbError& e) { return e.number() == QLatin1String("3712"); }

Deadline::Deadline(std::chrono::milliseconds limit)
    : previous_(deadline), limited_(limit.count() > 0), at_(std::chrono::steady_clock::now() + limit),
      grace_(grace(limit))
{
    deadline = this;
}

Deadline::Deadline(std::chrono::milliseconds limit, std::chrono::milliseconds noticeAfter,
                   void (*notice)(const QString&), QString about)
    : Deadline(limit)
{
    noticeAt_ = std::chrono::steady_clock::now() + noticeAfter;
    notice_ = notice;
    about_ = std::move(about);
}

Deadline::~Deadline() { deadline = previous_; }

bool Deadline::active() { return deadline && deadline->limited_; }

bool Deadline::passed() { return deadline && deadline->expired_.load(); }

std::chrono::milliseconds Deadline::grace(std::chrono::milliseconds limit)
{
    return std::clamp(limit / 4, std::chrono::milliseconds(500), std::chrono::milliseconds(2000));
}

void setWindowThread(void (*longWaitEnded)())
{
    windowThread.store(std::this_thread::get_id());
    windowThreadId.store(serversocket::threadId());
    afterLongWait.store(longWaitEnded);
    static std::once_flag once;
    std::call_once(once, [] {
        // The handler's end never blocks: signals that come while the
        // thread is busy letting go find the pipe full, and that is enough.
        if (::pipe2(letGoPipe, O_CLOEXEC) == 0 && ::fcntl(letGoPipe[1], F_SETFL, O_NONBLOCK) == 0)
            std::thread(lettingGo).detach();
    });
}

void endWindowWaits()
{
    if (!windowWaitsOver.exchange(true))
        windowWaitsOverAt.store(ticksNow());
    if (letGoPipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(letGoPipe[1], &c, 1);
    }
}

bool windowWaitsEnded() { return windowWaitsOver.load(); }

void waitForServersAgain() { windowWaitsOver.store(false); }

WindowConnecting::WindowConnecting()
{
    if (!onWindowThread())
        return;
    WindowWaits& w = windowWaits();
    serversocket::Sockets before = serversocket::streamSockets();
    std::lock_guard lock(w.mutex);
    w.connecting = registered_ = true;
    w.beforeConnecting = std::move(before);
}

WindowConnecting::~WindowConnecting()
{
    if (!registered_)
        return;
    WindowWaits& w = windowWaits();
    std::lock_guard lock(w.mutex);
    w.connecting = false;
    w.beforeConnecting.clear();
}

void windowWaitEnded()
{
    if (const auto done = afterLongWait.load())
        done();
}

bool onWindowThread() { return windowThread.load() == std::this_thread::get_id(); }

}  // namespace interrupt

RunningStatement::RunningStatement(void* handle, ServerSocket socket) : interrupt_(installed), handle_(handle)
{
    // Only a statement that can be stopped needs its thread known.
    const pid_t thread = interrupt_ || handle ? serversocket::threadId() : 0;
    if (interrupt_) {
        std::lock_guard lock(interrupt_->mutex_);
        if (interrupt_->cancelled())
            throw interrupt::cancelledError();
        interrupt_->statement_ = handle;
        interrupt_->socket_ = socket;
        interrupt_->thread_ = thread;
    }
    if (handle && interrupt::onWindowThread()) {
        onWindow_ = true;
        WindowWaits& w = windowWaits();
        std::lock_guard lock(w.mutex);
        w.statement = handle;
        w.socket = socket;
        w.began = std::chrono::steady_clock::now();
        w.letGo = false;
        // After a signal the program ends: a statement is given a moment,
        // not the server's time.
        if (windowWaitsOver.load())
            Watch::instance().add(handle, socket, thread, w.began + interrupt::SignalledStatement,
                                  interrupt::Deadline::grace(interrupt::SignalledStatement), nullptr, false);
    }
    if (handle && deadline && deadline->limited_)
        Watch::instance().add(handle, socket, thread, deadline->at_, deadline->grace_, &deadline->expired_, false,
                              deadline->noticeAt_, deadline->notice_, deadline->about_, &deadline->noticed_);
}

RunningStatement::~RunningStatement()
{
    if (interrupt_) {
        std::lock_guard lock(interrupt_->mutex_);
        interrupt_->statement_ = nullptr;
        interrupt_->socket_ = {};
        interrupt_->thread_ = 0;
    }
    if (onWindow_) {
        WindowWaits& w = windowWaits();
        std::lock_guard lock(w.mutex);
        w.statement = nullptr;
        w.socket = {};
    }
    // Only now: until the Interrupt forgot the handle, the user's Cancel
    // could hand it to the watch again.
    if (handle_)
        Watch::instance().remove(handle_);
}

}  // namespace db
