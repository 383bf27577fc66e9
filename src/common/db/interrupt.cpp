#include "common/db/interrupt.h"

#include <sql.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

namespace db {

namespace {
thread_local Interrupt* installed = nullptr;
thread_local interrupt::Deadline* deadline = nullptr;
std::atomic<std::thread::id> windowThread{};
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
    void add(void* handle, const ServerSocket& socket, std::chrono::steady_clock::time_point at,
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
            watched_.push_back({handle, socket, at, grace, expired, cancelled, noticeAt, notice, about, noticed});
            // The thread is woken only when it would wake too late: a
            // deadline of a statement already over still wakes it in
            // time for the next one.
            sooner = std::min(at, watched_.back().noticeAt) < wakeAt_;
        }
        if (sooner)
            changed_.notify_one();
    }

    // Once this returns, nothing of the watch reaches the handle any more:
    // a cancel of it that the driver is still sending is waited for.
    void remove(void* handle)
    {
        std::unique_lock lock(mutex_);
        std::erase_if(watched_, [handle](const Watched& w) { return w.handle == handle; });
        std::erase(toCancel_, handle);
        cancelDone_.wait(lock, [this, handle] { return inCancel_ != handle; });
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
                    if (!it->socket.known()) {
                        it = watched_.erase(it);
                        continue;
                    }
                    it->at = now + it->grace;
                    next = std::min(next, it->at);
                    ++it;
                } else {
                    // Under the lock: the statement is still running, so its
                    // connection, and the socket, are still there.
                    serversocket::shutDown(it->socket);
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
        while (true) {
            cancelWanted_.wait(lock, [this] { return stopping_ || !toCancel_.empty(); });
            if (stopping_)
                return;
            inCancel_ = toCancel_.front();
            toCancel_.erase(toCancel_.begin());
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
    std::thread thread_;
    std::thread canceller_;
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
    bool stopping_ = false;
};

// How long the server is given to answer the user's Cancel before the
// statement is let go of at the workstation.
constexpr std::chrono::milliseconds CancelGrace{2000};

}  // namespace

void Interrupt::cancel()
{
    // The lock keeps the handle from being let go while the driver is told.
    std::lock_guard lock(mutex_);
    cancelled_.store(true);
    if (statement_) {
        SQLCancel(statement_);
        if (socket_.known())
            Watch::instance().add(statement_, socket_, std::chrono::steady_clock::now() + CancelGrace, CancelGrace,
                                  nullptr, true);
    }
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
    afterLongWait.store(longWaitEnded);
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
    if (interrupt_) {
        std::lock_guard lock(interrupt_->mutex_);
        if (interrupt_->cancelled())
            throw interrupt::cancelledError();
        interrupt_->statement_ = handle;
        interrupt_->socket_ = socket;
    }
    if (handle && deadline && deadline->limited_)
        Watch::instance().add(handle, socket, deadline->at_, deadline->grace_, &deadline->expired_, false,
                              deadline->noticeAt_, deadline->notice_, deadline->about_, &deadline->noticed_);
}

RunningStatement::~RunningStatement()
{
    if (interrupt_) {
        std::lock_guard lock(interrupt_->mutex_);
        interrupt_->statement_ = nullptr;
        interrupt_->socket_ = {};
    }
    // Only now: until the Interrupt forgot the handle, the user's Cancel
    // could hand it to the watch again.
    if (handle_)
        Watch::instance().remove(handle_);
}

}  // namespace db
