#pragma once

// The socket under a physical PostgreSQL connection, so that a statement
// whose server no longer answers a cancel (a copy of hundreds of megabytes
// or a parse inside the server that looks for none for many seconds) can be
// let go of at the workstation: the driver's call that waits for the server
// returns at once once its socket is shut down, the connection counts as
// lost, and the server's process ends when it next looks (the guard's
// functions have it look at its client every second).
//
// The driver does not tell which socket is its own: the socket is the one
// stream socket of the process that the connection's opening added and that
// reaches the server's port (and, over TCP, from the port the server says
// the client has). Where two connections were opened at once over one unix
// socket folder, neither is known; a statement then waits for the server.

#include <set>
#include <utility>

namespace db {

struct ServerSocket {
    int fd = -1;
    unsigned long inode = 0;  // so that a descriptor used again is never taken for it
    bool known() const { return fd >= 0; }
};

namespace serversocket {

// The stream sockets the process holds now, by descriptor and inode.
using Sockets = std::set<std::pair<int, unsigned long>>;
Sockets streamSockets();

// Of the sockets made since `before`, the one that reaches the server's
// port `serverPort`: a unix socket named after it, or a TCP socket from
// `clientPort` (0 over a unix socket, as the server sees it); unknown when
// none or several do.
ServerSocket identify(const Sockets& before, int serverPort, int clientPort);

// Shuts `s` down both ways, if the descriptor still holds that socket: a
// call that waits on it returns at once.
void shutDown(const ServerSocket& s);

}  // namespace serversocket

}  // namespace db
