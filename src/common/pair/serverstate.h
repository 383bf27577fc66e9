#pragma once

#include <QString>
#include <QStringList>

// What a PostgreSQL server says of itself: asked by a connection of what it
// reached and by the watch of every server of a data source (see
// primarywatch.h), and read from the answer in one place, so that both take
// the same column for the same fact.
namespace db::primary {

// A statement that any role may run: whether the server is a standby, its
// address (empty over a socket), its port, when it started (which tells one
// server from another), its timeline (0 on a standby), and whether a commit
// there waits for a synchronous standby's confirmation.
QString stateQuery();

// What one server said of itself.
struct State {
    bool answered = false;
    bool standby = false;
    QString address;
    QString port;
    QString started;
    int timeline = 0;
    bool waitsForStandby = false;
    // The port the connection comes from, as the server sees it: 0 over a
    // unix socket.
    int clientPort = 0;
};

// The answer to stateQuery, its columns as text in order (a truth value as
// the driver writes it: "1", "t" or "true"): an answered State. A row of
// fewer columns is no answer.
State stateOf(const QStringList& row);

}  // namespace db::primary
