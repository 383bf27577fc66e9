#include "common/db/interrupt.h"

#include <sql.h>

namespace db {

namespace {
thread_local Interrupt* installed = nullptr;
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

}  // namespace interrupt

RunningStatement::RunningStatement(void* handle) : interrupt_(installed)
{
    if (!interrupt_)
        return;
    std::lock_guard lock(interrupt_->mutex_);
    if (interrupt_->cancelled())
        throw interrupt::cancelledError();
    interrupt_->statement_ = handle;
}

RunningStatement::~RunningStatement()
{
    if (!interrupt_)
        return;
    std::lock_guard lock(interrupt_->mutex_);
    interrupt_->statement_ = nullptr;
}

}  // namespace db
