/*
 * Keeps one process-wide flag, false until set, atomic so that threads may share it.
 */
#include "common/audience.h"

#include <atomic>

namespace db {

namespace {
std::atomic<bool> administrator{false};
}

void setAdministratorReads(bool a)
{
    administrator = a;
}

bool administratorReads()
{
    return administrator;
}

}  // namespace db
