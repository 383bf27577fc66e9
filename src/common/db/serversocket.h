#pragma once

// The socket under a physical PostgreSQL connection, so that a statement
// whose server no longer answers a cancel (a copy of hundreds of megabytes
// or a parse inside the server that looks for none for many seconds, or a
// server whose machine froze) can be let go of at the workstation: the
// driver's call that waits for the server returns at once once its socket
// is shut down, the connection counts as lost, and the server's process
// ends when it next looks (the guard's functions have it look at its
// client every second).
//
// The driver does not tell which socket is its own. The sockets that the
// connection's opening added to the process and that reach the server's
// port are its candidates: over TCP the one from the port the server says
// the client has is it. Over a unix socket nothing but the path's ending
// tells them apart, and another connection may have been opened at the
// same moment (the watch over a pair of servers asks the same server as
// the connection is made): the connection's own socket is then the one of
// the candidates on which the thread that runs the statement waits in the
// kernel when it is let go of (/proc/self/task/TID/syscall names the call
// and its descriptor), a fact of that thread alone.

#include <set>
#include <utility>

#include <sys/types.h>

namespace db {

struct ServerSocket {
    int fd = -1;
    unsigned long inode = 0;  // so that a descriptor used again is never taken for it
    // Where the socket was not told apart at the opening: the sockets it
    // may be, by descriptor and inode.
    std::set<std::pair<int, unsigned long>> candidates;
    bool known() const { return fd >= 0; }
    // Whether the socket can be let go of: known, or among candidates.
    bool findable() const { return known() || !candidates.empty(); }
};

namespace serversocket {

// The stream sockets the process holds now, by descriptor and inode.
using Sockets = std::set<std::pair<int, unsigned long>>;
Sockets streamSockets();

// Of the sockets made since `before`, the one that reaches the server's
// port `serverPort`: a unix socket named after it, or a TCP socket from
// `clientPort` (0 over a unix socket, as the server sees it). Where several
// do, none is known, and they are the candidates.
ServerSocket identify(const Sockets& before, int serverPort, int clientPort);

// The descriptor that thread `thread` of this process waits on in the
// kernel now (a poll of one descriptor, a connect, a read or a write), or -1.
int waitedDescriptor(pid_t thread);

// Shuts `s` down both ways, if the descriptor still holds that socket (or,
// where it is not known, the candidate that `thread` waits on): a call that
// waits on it returns at once.
void shutDown(const ServerSocket& s, pid_t thread);

// Shuts down the stream socket that `thread` waits on, if it is none of
// `before` (a connection being made since then): its wait returns at once.
void shutDownWaitedSince(const Sockets& before, pid_t thread);

// The kernel's number of the calling thread.
pid_t threadId();

}  // namespace serversocket

}  // namespace db
