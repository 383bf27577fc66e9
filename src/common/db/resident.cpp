/*
 * Reads the process's resident memory as the kernel counts it and turns pages into bytes; a failed
 * step gives 0.
 */
#include "common/db/resident.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace db {

long long residentBytes()
{
    // /proc/self/statm: the program's size, then its resident pages.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    char* end = nullptr;
    // Passes over the first number, leaving `end` before the second: of "5000 1200 300", 1200 is
    // read next.
    std::strtoll(text, &end, 10);
    const long long pages = std::strtoll(end, nullptr, 10);
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? pages * pageSize : 0;
}

}  // namespace db
