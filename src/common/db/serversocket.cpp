#include "common/db/serversocket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace db::serversocket {

namespace {

// The port at the other end of a TCP socket, or at this end; 0 otherwise.
int portOf(const sockaddr_storage& a)
{
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

bool reachesServer(int fd, int serverPort, int clientPort)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    if (peer.ss_family == AF_UNIX) {
        // The server's socket file: ".s.PGSQL." and its port, in its folder.
        const auto& un = reinterpret_cast<const sockaddr_un&>(peer);
        const std::string path(un.sun_path, strnlen(un.sun_path, sizeof un.sun_path));
        const std::string name = "/.s.PGSQL." + std::to_string(serverPort);
        return clientPort == 0 && path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
    }
    if (portOf(peer) != serverPort || clientPort <= 0)
        return false;
    sockaddr_storage own{};
    length = sizeof own;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) == 0 && portOf(own) == clientPort;
}

// The inode of the socket that descriptor `fd` holds; 0 when it holds none.
unsigned long socketInode(int fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return static_cast<unsigned long>(st.st_ino);
}

// What thread `thread` is doing in the kernel, as /proc says it: the
// call's number and its arguments; empty when it runs outside the kernel
// or cannot be told.
std::string syscallLine(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(thread));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return {};
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return got ? std::string(line) : std::string();
}

int descriptorIn(const std::string& line)
{
    if (line.empty() || line.compare(0, 7, "running") == 0)
        return -1;
    char* end = nullptr;
    const long number = std::strtol(line.c_str(), &end, 10);
    unsigned long long args[2] = {};
    for (unsigned long long& a : args) {
        if (!end || !*end)
            return -1;
        a = std::strtoull(end, &end, 16);
    }
    switch (number) {
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll: {
        // libpq waits for its server with a poll of its one socket.
        if (args[1] != 1)
            return -1;
        pollfd waited{};
        // Read as another process would read it: where the thread has
        // left the call meanwhile, a word read is no fault.
        iovec local{&waited, sizeof waited};
        iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(args[0])), sizeof waited};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != ssize_t(sizeof waited))
            return -1;
        return waited.fd;
    }
    // The driver's cancel connects to the server with a call that waits:
    // to a machine that no longer answers, for minutes.
    case SYS_connect:
    case SYS_read:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_write:
    case SYS_sendto:
    case SYS_sendmsg:
        return int(args[0]);
    default:
        return -1;
    }
}

}  // namespace

int waitedDescriptor(pid_t thread)
{
    if (thread <= 0)
        return -1;
    // Read twice: a thread that left its call between the reads named
    // nothing it still waits on.
    const std::string first = syscallLine(thread);
    const int fd = descriptorIn(first);
    if (fd < 0 || syscallLine(thread) != first)
        return -1;
    return fd;
}

pid_t threadId()
{
    // Asked for by every statement: one call to the kernel a thread.
    thread_local const pid_t id = pid_t(::syscall(SYS_gettid));
    return id;
}

Sockets streamSockets()
{
    Sockets out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return out;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (!end || *end || end == entry->d_name || fd == own)
            continue;
        struct stat st {};
        int type = 0;
        socklen_t length = sizeof type;
        if (fstat(int(fd), &st) == 0 && S_ISSOCK(st.st_mode) &&
            getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM)
            out.insert({int(fd), static_cast<unsigned long>(st.st_ino)});
    }
    closedir(dir);
    return out;
}

ServerSocket identify(const Sockets& before, int serverPort, int clientPort)
{
    ServerSocket found;
    if (serverPort <= 0)
        return found;
    for (const auto& [fd, inode] : streamSockets()) {
        if (before.count({fd, inode}) || !reachesServer(fd, serverPort, clientPort))
            continue;
        found.candidates.insert({fd, inode});
    }
    if (found.candidates.size() == 1) {
        found.fd = found.candidates.begin()->first;
        found.inode = found.candidates.begin()->second;
        found.candidates.clear();
    }
    return found;
}

namespace {

// Shuts down the socket that `fd` holds, if it is socket `inode` and
// `still` holds afterwards: through a copy of the descriptor, which keeps
// that socket whatever happens to `fd` meanwhile, so that a descriptor
// closed and taken again by another thread's new socket in between is
// never the one shut.
template <class Still>
void shutDownHeld(int fd, unsigned long inode, Still still)
{
    if (fd < 0 || inode == 0)
        return;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    if (socketInode(copy) == inode && still())
        shutdown(copy, SHUT_RDWR);
    close(copy);
}

}  // namespace

void shutDown(const ServerSocket& s, pid_t thread)
{
    if (s.known()) {
        shutDownHeld(s.fd, s.inode, [] { return true; });
        return;
    }
    // Only one of the candidates: whatever else the thread may wait on is
    // no socket of this connection's.
    const int fd = waitedDescriptor(thread);
    const unsigned long inode = socketInode(fd);
    if (fd >= 0 && s.candidates.count({fd, inode}))
        shutDownHeld(fd, inode, [] { return true; });
}

void shutDownWaitedSince(const Sockets& before, pid_t thread)
{
    const int fd = waitedDescriptor(thread);
    const unsigned long inode = socketInode(fd);
    if (inode == 0 || before.count({fd, inode}))
        return;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return;
    // The socket is a new one of the thread's only while the thread still
    // waits on that descriptor, and the descriptor still holds it.
    shutDownHeld(fd, inode, [&] { return waitedDescriptor(thread) == fd && socketInode(fd) == inode; });
}

}  // namespace db::serversocket
