#include "common/db/interrupt.h"

#include <sql.h>

#include <condition_variable>
#include <thread>
#include <vector>

namespace db {

namespace {
thread_local Interrupt* installed = nullptr;
thread_local interrupt::Deadline* deadline = nullptr;

// Cancels at the driver each watched statement still running at its
// deadline. One thread for the process, made on first use; it sleeps until
// the nearest deadline.
class Watch {
public:
    static Watch& instance()
    {
        static Watch watch;
        return watch;
    }

    void add(void* handle, std::chrono::steady_clock::time_point at, std::atomic<bool>* expired)
    {
        bool sooner = false;
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
            watched_.push_back({handle, at, expired});
            // The thread is woken only when it would wake too late: a
            // deadline of a statement already over still wakes it in
            // time for the next one.
            sooner = at < wakeAt_;
        }
        if (sooner)
            changed_.notify_one();
    }

    // Once this returns, the handle is never cancelled by the watch.
    void remove(void* handle)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(watched_, [handle](const Watched& w) { return w.handle == handle; });
    }

    ~Watch()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Watched {
        void* handle;
        std::chrono::steady_clock::time_point at;
        std::atomic<bool>* expired;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = std::chrono::steady_clock::now();
            auto next = now + std::chrono::hours(1);
            for (auto it = watched_.begin(); it != watched_.end();) {
                if (it->at <= now) {
                    // Under the lock: the statement cannot be let go meanwhile.
                    it->expired->store(true);
                    SQLCancel(it->handle);
                    it = watched_.erase(it);
                } else {
                    next = std::min(next, it->at);
                    ++it;
                }
            }
            wakeAt_ = next;
            changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Watched> watched_;
    std::thread thread_;
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
    bool stopping_ = false;
};

}  // namespace

void Interrupt::cancel()
{
    // The lock keeps the handle from being let go while the driver is told.
    std::lock_guard lock(mutex_);
    cancelled_.store(true);
    if (statement_)
        SQLCancel(statement_);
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
    : previous_(deadline), limited_(limit.count() > 0), at_(std::chrono::steady_clock::now() + limit)
{
    deadline = this;
}

Deadline::~Deadline() { deadline = previous_; }

bool Deadline::active() { return deadline && deadline->limited_; }

}  // namespace interrupt

RunningStatement::RunningStatement(void* handle) : interrupt_(installed)
{
    if (interrupt_) {
        std::lock_guard lock(interrupt_->mutex_);
        if (interrupt_->cancelled())
            throw interrupt::cancelledError();
        interrupt_->statement_ = handle;
    }
    if (handle && deadline && deadline->limited_) {
        watched_ = handle;
        Watch::instance().add(handle, deadline->at_, &deadline->expired_);
    }
}

RunningStatement::~RunningStatement()
{
    if (watched_)
        Watch::instance().remove(watched_);
    if (!interrupt_)
        return;
    std::lock_guard lock(interrupt_->mutex_);
    interrupt_->statement_ = nullptr;
}

}  // namespace db
