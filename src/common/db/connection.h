#pragma once

#include "common/connstring.h"
#include "common/db/connecting.h"
#include "common/db/dberror.h"
#include "common/db/dialect.h"
#include "common/db/odbcexec.h"
#include "common/db/recordset.h"
#include "common/db/serversocket.h"
#include "common/pair/servers.h"
#include "common/pair/serverstate.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <memory>

namespace db {

namespace primary {
class Watch;
}
namespace sql {
struct Statement;
}

// One named connection of the data environment. Every database operation
// opens it, runs its statements and closes it; opening an open connection,
// or executing on a closed one, is an error. The physical ODBC connection
// underneath is kept between operations (pooled) unless pooling is off.
//
// A kept connection may have died while the workstation stood idle (the
// server restarted): the driver learns it only when it next speaks. When a
// statement fails so and nothing of the operation can have changed the
// database yet, the connection connects afresh and runs the statement once
// more, so that the user sees no failure: the operation's first statement
// when it is a select, or the first statement of a transaction (a
// transaction's work dies with its connection), as long as nothing the
// operation sent before could have written. A write outside a transaction
// as the operation's first statement is preceded, on a server, by a select
// that may be run again so. A failure after that (a write sent outside a
// transaction, a later statement of a transaction, or the commit) is
// reported as it is, never run again.
//
// A data source may name a PostgreSQL primary and its standbys: the
// connection takes the server that its choice asks for (R the writable
// one). While no server is writable (the primary is lost and the standby
// not yet promoted), R reads from a standby, refuses every statement that
// would write there with a message that names it, and looks for the
// writable server again before each such statement (where connecting
// afresh loses nothing) and at each open, there at most once a second: a
// promotion is followed without a restart.
class Connection {
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }

    // An ODBC data source name, or a whole connection string when it holds "=".
    void setDataSource(const QString& dataSource);
    const QString& dataSource() const { return dataSource_; }
    void setPooling(bool on) { pooling_ = on; }

    // Which server of the data source the connection takes; a change lets
    // the physical connection go.
    void setServerChoice(ServerChoice choice);

    // The PostgreSQL server that the physical connection reached, named as
    // the data source lists it (its host or socket folder, and its port),
    // and whether it only reads (a standby in recovery). Empty and false on
    // other engines; known once the connection has been opened.
    const QString& server() const { return reached_.name; }
    bool onStandby() const { return reached_.state.standby; }
    // Whether a commit on the server waits for a synchronous standby's
    // confirmation (see standby.h); known once the connection has been opened.
    bool waitsForStandby() const { return reached_.state.waitsForStandby; }

    // Why this connection must not write although its server accepts
    // writes: another server of the data source accepts them too, or the
    // server is an old primary (see primarywatch.h). Empty when it may, and
    // on a standby. Waits for the first look at the data source's servers.
    QString writeRefusal();

    // How statements run: straight on the ODBC driver's handles (the
    // default), or through Qt's SQL module, which is slower but kept as the
    // reference the driver path is checked against.
    enum class Path { Driver, QtSql };
    void setPath(Path path) { path_ = path; }
    Path path() const { return path_; }

    void open();
    void close();
    bool isOpen() const { return open_; }

    // Runs one statement with its values bound in order to the "?" markers
    // (an invalid QVariant binds a Null; a null QString binds empty text).
    // A select comes back fetched whole; other statements give an empty result.
    Recordset execute(const QString& sql, const QVariantList& params = {});

    // Runs a text of several statements of the program's own that only read
    // (a cursor declared, moved and fetched from, functions that only read
    // called) in one round trip, as odbc::Session::executeEach runs it: a
    // recordset for each statement that returns rows, the rows of the
    // `gather`-th appended to `into` instead. PostgreSQL only.
    std::vector<Recordset> executeEach(const QString& sql, const QVariantList& params, Gathering* into = nullptr,
                                       int gather = -1);

    // The engine's differences; known once the connection has been opened.
    const Dialect& dialect() const { return dialect_; }

    // Transactions, for the save transaction only.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // A number that the save in the open transaction took (a receipt, a
    // patient), as the clerk would look it up: "Receipt No 10023". Kept
    // until the next transaction begins, so that a commit whose outcome is
    // unknown can name what to look up.
    void noteNumber(const QString& what, int number);
    const QStringList& numbersTaken() const { return numbersTaken_; }

    // Whether a failure showed the physical connection lost; the close of
    // the operation then lets it go.
    bool lost() const { return lost_; }

    // Drops the physical connection (after a change of data source, in tests).
    void disconnect();

    // On SQLite: whether the driver's connection came under the rules of
    // the guard of stored texts (the driver runs on the program's SQLite
    // library, where the guard's hooks reach it), so that a stored text
    // can be run there under its rules and within a time limit; and that
    // SQLite connection (null when it did not).
    bool underSqliteGuard() const { return reached_.sqlite != nullptr; }
    void* sqliteConnection() const { return reached_.sqlite; }

    // A number of the physical connection now open, unique in the process:
    // what was learnt of one physical connection holds until it changes.
    int physicalSerial() const { return physicalSerial_; }

    // Runs before each physical connection of any Connection is made: the
    // data environment registers there what must happen once a connection
    // exists (closing its own before Qt's driver goes at the end).
    static void setBeforeConnecting(void (*hook)());

private:
    // Connects to the server that the choice asks for; R, when no server is
    // writable, to one that reads.
    void connectPhysical();
    // One try with a login time-out of `loginSeconds`.
    void connectWith(const QString& whole, int loginSeconds);
    // The file that the SQLite connection just made has open; empty for a
    // temporary or in-memory database.
    QString openedFile(QSqlDatabase& db) const;
    // Learns which server was reached and whether it is a standby.
    void learnServer();
    // Before a statement that writes, on a standby: R connects afresh when
    // nothing of the operation is lost by it, and goes on when a writable
    // server answers now; otherwise the statement is refused.
    void leaveStandbyOrRefuse();
    // Lets the physical connection go, with its kept statements.
    void dropPhysical();
    // A new physical connection in place of a lost one, in the open
    // operation; a transaction that was open begins again on it.
    void reconnect();
    // Begins a transaction on the physical connection as it is.
    void startTransaction();
    // Runs `work`; when it fails on a lost connection and `mayRepeat` holds
    // (nothing of the operation can have changed the database), connects
    // afresh and runs it once more. Failures leave through failed().
    template <typename Work>
    auto attempt(bool mayRepeat, Work work) -> decltype(work());
    void requireOpen() const;
    // What execute() does around a statement of that kind, `runIt` running it.
    template <typename Run>
    auto executeStatement(const sql::Statement& statement, const QVariantList& params, Run runIt)
        -> decltype(runIt());
    // Rethrows a failure of the physical connection, marking the connection
    // lost when the error or the driver says it is gone.
    [[noreturn]] void failed(DbError e);
    // Whether a failure the driver reports in words of its own (its
    // preparation of a statement, its internal savepoint) hides a lost
    // connection: a select tells.
    bool hidesLostConnection(const DbError& e);
    Recordset run(const QString& sql, const QVariantList& params);
    // After a change kept on the primary without waiting for the standby:
    // the session's commits wait for it again.
    void waitForStandbyAgain();
    Recordset executeThroughQt(const QString& sql, const QVariantList& params);

    QString name_;
    QString qtName_;
    QString dataSource_;
    Dialect dialect_;
    std::unique_ptr<odbc::Session> session_;
    Path path_ = Path::Driver;
    bool pooling_ = true;
    bool open_ = false;
    bool inTransaction_ = false;
    bool lost_ = false;
    int physicalSerial_ = 0;
    ServerChoice choice_ = ServerChoice::Primary;
    // What the physical connection learnt of the server it reached, let go
    // whole with it.
    struct Reached {
        // On SQLite: the program's SQLite connection under the driver's
        // (see underSqliteGuard).
        void* sqlite = nullptr;
        // The server as messages name it, and what it said of itself: when
        // it started and its timeline tell it from the others of the data
        // source.
        QString name;
        primary::State state;
        int lookRound = 0;  // the watch's look that its writes wait for
        // On PostgreSQL: the stream sockets of the process before the
        // connection was opened, of which its own is not one.
        serversocket::Sockets socketsBefore;
    };
    Reached reached_;
    // The watch over the servers of the data source (two or more), kept
    // while the data source stays.
    std::shared_ptr<primary::Watch> watch_;
    // Refuses a statement that writes on a server that must not take it.
    void refuseWritesHere(bool writes);
    // When R, on a standby, last looked for a writable server.
    std::chrono::steady_clock::time_point lastLook_{};
    QStringList numbersTaken_;
    // What the open operation has sent, begun afresh at each open: any
    // statement, any statement in the open transaction, and whether
    // something may have written (a statement that writes, as sql::kindOf
    // reads it, outside a transaction, or a commit); and whether it has
    // connected afresh already (once per operation).
    struct Sent {
        bool sinceOpen = false;
        bool inTransaction = false;
        bool mayHaveWritten = false;
        bool reconnected = false;
    };
    Sent sent_;
    // Nothing the open operation sent could be lost by connecting afresh
    // (no write outside a transaction, no statement of the open
    // transaction), and it has not connected afresh yet.
    bool mayConnectAfresh() const;
};

}  // namespace db
