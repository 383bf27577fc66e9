#include "common/db/serversocket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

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

}  // namespace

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
        if (found.known())
            return {};  // two opened at once: neither is known
        found = {fd, inode};
    }
    return found;
}

void shutDown(const ServerSocket& s)
{
    struct stat st {};
    if (s.known() && fstat(s.fd, &st) == 0 && S_ISSOCK(st.st_mode) && static_cast<unsigned long>(st.st_ino) == s.inode)
        shutdown(s.fd, SHUT_RDWR);
}

}  // namespace db::serversocket
