#pragma once

#include <QStringList>

#include <optional>

namespace tst {

// Runs scripts/pg-test-cluster.sh with `args` (start, pair, halt DIR ...):
// the lines it printed, or none when it failed.
std::optional<QStringList> clusterScript(const QStringList& args);

// A PostgreSQL primary with its synchronous standby, both of the test's own.
struct StandbyPair {
    QString primary, standby;  // their folders

    // Starts the pair and points the program's data source at it (see
    // dataSource), or skips the test where none may be started (no
    // PostgreSQL test cluster is named, or the test does not run as root,
    // which starts it for the postgres user). Called from SetUp, which
    // stops there when the test is skipped or has failed.
    void start();
    // Closes the program's connections, gives it back its own data source,
    // stops both servers and removes their folders.
    void stop();
    // Stops the standby as a lost machine stops (no clean shutdown), and
    // waits until the primary no longer counts it among those that stream
    // to it. False when it could not be stopped.
    bool loseStandby() const;
    // A data source that names the primary, then the standby.
    QString dataSource() const;
    // The name that a connection gives the server in `dir` (Connection::server).
    static QString serverOf(const QString& dir);
};

}  // namespace tst
