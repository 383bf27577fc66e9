#pragma once

#include "common/pair/serverstate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>

// One writable server at a time. A data source that names a PostgreSQL
// primary and its standbys lets libpq take the first writable server in
// the list; after a promotion, an old primary started again as a primary
// is writable too, and workstations that reach it would take the same
// receipt numbers as those on the promoted server. So, while a connection
// stands on a writable server of such a list, a watch of its own asks every
// server of the list, in the background, whether it is writable and on
// which timeline (each promotion starts a new one): when two servers
// accept writes, or the server reached is on an older timeline than one
// already seen, every write is refused before anything is written, naming
// both servers. Nothing of it runs on a save: the first write of a
// connection waits for the watch's first look, and later ones read what
// the watch last saw.
namespace db::primary {

// A server as the data source lists it: the host (a name, an address or a
// socket folder) and its port.
struct Listed {
    QString host;
    QString port;
    // As the program names it: "host (port 5432)".
    QString name() const;
};

// The servers that a PostgreSQL connection string names, in order: its
// Servername and Port (or its data source's), or libpq's host and port in
// its pqopt. One port stands for every host, as libpq reads it.
QList<Listed> listedServers(const QString& connectionString);

// The name of the listed server that a connection reached over TCP, told
// by the address and port the server gives: the data source's own name for
// it, as libpq's refusals and the watch name it; the address itself when
// no listed server matches.
QString nameOfAddress(const QList<Listed>& listed, const QString& address, const QString& port);

// The same connection string reaching only `server`, whichever its role.
QString probeString(const QString& connectionString, const Listed& server);

// How often the watch asks again, and how long a look gives each server to
// log in and answer. A server that has not answered by then (a frozen
// host, a cut network, one that took the login and stopped answering) is
// taken, for that look, as one that accepts no saves; it is asked again
// once its unanswered probe has ended.
inline constexpr std::chrono::seconds LookInterval{5};
inline constexpr int ProbeSeconds = 3;

class Watch;

// The watch over the servers of a connection string; none when it names
// fewer than two. Connections of one string share one watch, which stops
// when the last of them lets it go.
std::shared_ptr<Watch> watchFor(const QString& connectionString);

class Watch {
public:
    explicit Watch(QList<Listed> servers, QString connectionString);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Asks for a look at every server at once (a connection has just been
    // made): the number of the look to wait for, one that begins after
    // the call.
    int lookNow();

    // For a connection that stands on the writable server that started at
    // `started`, on `timeline`: why it must not write, or empty when it may.
    // Waits for the look numbered `round` (each look ends within
    // ProbeSeconds; the one under way may have to end first).
    QString refusal(const QString& started, int timeline, int round);

    // The name of the listed server that started at `started`, as the look
    // numbered `round` found it; empty when it did not.
    QString nameOf(const QString& started, int round);

    struct Shared;
    class Probe;

private:
    // The thread's loop: a look at every server each LookInterval until
    // the watch stops.
    static void look(Shared& shared, const QStringList& probes, const QList<Listed>& servers);
    void waitFor(std::unique_lock<std::mutex>& lock, int round);
    std::shared_ptr<Shared> shared_;
    QList<Listed> servers_;
};

}  // namespace db::primary
