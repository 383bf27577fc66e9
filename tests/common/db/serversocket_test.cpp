// A thread that waits in the kernel on a socket of a connection being made
// is let go of: the driver's cancel connects to its server with a call that
// waits, which a server whose machine no longer answers would hold for
// minutes (here a server whose queue of connections is full, whose machine
// drops each new one, as a frozen machine does).
#include "common/db/serversocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(ServerSocket, AConnectThatWaitsForAServerIsLetGoOf)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof server;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&server), &length), 0);
    // The queue full: the next connection's first packet goes unanswered.
    std::vector<int> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&server), sizeof server);
    }
    const db::serversocket::Sockets before = db::serversocket::streamSockets();

    std::atomic<pid_t> thread{0};
    std::atomic<int> socket{-1};
    int said = 0;
    std::thread connecting([&] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        socket = s;
        thread = db::serversocket::threadId();
        if (::connect(s, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
            said = errno;
    });
    // Until the thread waits in its connect (a tenth of a second at a time).
    int waited = -1;
    for (int i = 0; i < 100 && waited < 0; ++i) {
        ::usleep(100000);
        waited = db::serversocket::waitedDescriptor(thread.load());
    }
    EXPECT_EQ(waited, socket.load());
    db::serversocket::shutDownWaitedSince(before, thread.load());
    connecting.join();
    EXPECT_NE(said, 0);
    EXPECT_NE(said, ETIMEDOUT) << "the connect waited until the kernel gave up";
    ::close(socket.load());
    for (const int s : queued)
        ::close(s);
    ::close(listener);
}

}  // namespace
