#include "common/db/guardhooks.h"

#include <atomic>
#include <mutex>

namespace db {

namespace {

GuardHooks registered;
std::atomic<const GuardHooks*> current{nullptr};

}  // namespace

void setGuardHooks(const GuardHooks& hooks)
{
    // Connections of other threads may read them already: what was
    // registered first stays.
    static std::once_flag once;
    std::call_once(once, [&hooks] {
        registered = hooks;
        current.store(&registered);
    });
}

const GuardHooks* guardHooks() { return current.load(); }

}  // namespace db
