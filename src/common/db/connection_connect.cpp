#include "common/db/connection.h"

#include "common/connstring.h"
#include "common/db/connecting.h"
#include "common/db/dberror.h"
#include "common/db/guardhooks.h"
#include "common/db/qterror.h"
#include "common/pair/primarywatch.h"
#include "common/pair/servers.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <optional>

#include <sql.h>
#include <sqlext.h>

// How a Connection makes its physical connection, and learns what it
// reached: the engine, and on PostgreSQL which server and in what role.
namespace db {

namespace {

QAtomicInt physicalSerials;
std::atomic<void (*)()> beforeConnecting{nullptr};

// The ODBC connection handle under Qt's driver.
SQLHDBC connectionHandle(QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(SQLHDBC)))
        return nullptr;
    return *static_cast<SQLHDBC const*>(h.data());
}

// The engine behind an ODBC connection, as the driver names it.
QString dbmsName(SQLHDBC hdbc)
{
    if (!hdbc)
        return {};
    SQLCHAR buf[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, buf, sizeof buf, &len)))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(buf));
}

// What a program must have put in place before its first connection: the
// guard of stored texts (its hooks) and the order in which saves lock the
// tables, both through db::guard::registerGuard, in a library above this
// one. Without them a program would save on SQLite and refuse every save
// that locks a table on PostgreSQL, a mistake seen on the shared server
// only: it connects to no database instead, on either engine, and says what
// it missed. Empty when both are in place.
QString startRefusal()
{
    if (guardHooks() && lockOrderSet())
        return {};
    return QStringLiteral("The program connects to no database: it did not call db::guard::registerGuard() at start, "
                          "before its first connection, to put the guard of stored texts and the order in which "
                          "saves lock the tables in place.");
}

// While it lives, the SQLite connection that the driver opens on this
// thread comes under the guard of stored texts.
class GuardedOpening {
public:
    GuardedOpening() : hooks_(*guardHooks()), opening_(hooks_.beginOpening()) {}
    ~GuardedOpening() { hooks_.endOpening(opening_); }
    GuardedOpening(const GuardedOpening&) = delete;
    GuardedOpening& operator=(const GuardedOpening&) = delete;
    void* sealed() const { return hooks_.sealed(opening_); }

private:
    const GuardHooks& hooks_;
    void* opening_;
};

}  // namespace

void Connection::setBeforeConnecting(void (*hook)())
{
    beforeConnecting.store(hook);
}

void Connection::connectPhysical()
{
    if (QSqlDatabase::contains(qtName_) && QSqlDatabase::database(qtName_, false).isOpen())
        return;
    if (const QString refusal = startRefusal(); !refusal.isEmpty())
        throw DbError(QStringLiteral("-1"), refusal);
    const QString plain = connectionString(dataSource_);
    if (const QString refusal = dataSourceRefusal(plain); !refusal.isEmpty())
        throw DbError(QStringLiteral("-1"), refusal);
    if (!namesPostgresDriver(plain)) {
        connectWith(plain, ConnectionSeconds);
        learnServer();
        return;
    }
    const QString whole = withDriverLogsOff(plain);
    {
        // A server that does not answer is given up within the connection
        // time-out, all tries together, and named meanwhile. Only the tries:
        // once one server has answered, what follows (the pair's watch
        // looking at each server, for at most its own few seconds) is no
        // wait for a connection.
        const ConnectionWait wait(whole);
        try {
            connectWith(withSessionTarget(whole, sessionTarget(choice_)), wait.trySeconds());
        } catch (const DbError& first) {
            if (choice_ != ServerChoice::Primary || wait.trySeconds() == 0)
                throw;
            // No server is writable (the primary is lost, the standby not yet
            // promoted): a standby still serves what only reads, and each save
            // says why it cannot. With no server at all, the first failure says
            // what each server answered.
            try {
                connectWith(withSessionTarget(whole, anySessionTarget()), wait.trySeconds());
            } catch (const DbError&) {
                throw first;
            }
        }
    }
    learnServer();
}

void Connection::learnServer()
{
    if (dialect_.engine != Engine::PostgreSQL || !session_)
        return;
    const QString plain = connectionString(dataSource_);
    if (!watch_)
        watch_ = primary::watchFor(plain);
    // What the watch last saw may be from before a server changed its role:
    // this connection's writes wait for a look of its own.
    if (watch_)
        reached_.lookRound = watch_->lookNow();
    try {
        // Any role may ask this: a plain role is told primary from standby
        // as a superuser is.
        const Recordset rs = session_->execute(primary::stateQuery(), {});
        QStringList row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row << rs.textOr(i);
        reached_.state = primary::stateOf(row);
        session_->setServerSocket(serversocket::identify(
            reached_.socketsBefore, reached_.state.port.toInt(), reached_.state.clientPort));
    } catch (const DbError&) {
        // A server that cannot say so is taken as it answers: its refusals
        // of writes come from the server itself.
        return;
    }
    const primary::State& said = reached_.state;
    // Named as the data source lists it, as every other message names it
    // (not "127.0.0.1" for the data source's "localhost").
    const QList<primary::Listed> listed = primary::listedServers(plain);
    if (!said.address.isEmpty()) {
        reached_.name = primary::nameOfAddress(listed, said.address, said.port);
        return;
    }
    // Over a unix socket the server has no address: the data source's
    // own name for it, which one server is when the list holds several.
    QString folder;
    if (listed.size() == 1)
        folder = listed.first().host;
    else if (watch_)
        reached_.name = watch_->nameOf(said.started, reached_.lookRound);
    if (reached_.name.isEmpty() && folder.isEmpty()) {
        try {
            // Only a role that may read the server's settings is told this.
            folder = session_->execute(
                QStringLiteral("select split_part(current_setting('unix_socket_directories'), ',', 1)"), {}).textOr(0);
        } catch (const DbError&) {
        }
    }
    if (reached_.name.isEmpty())
        reached_.name = serverName(folder.isEmpty() ? QStringLiteral("the local server") : folder, said.port);
}

void Connection::connectWith(const QString& whole, int loginSeconds)
{
    // What is learnt of a physical connection begins with it.
    reached_ = {};
    if (namesPostgresDriver(whole))
        reached_.socketsBefore = serversocket::streamSockets();
    std::optional<DbError> failure;
    {
        QSqlDatabase db = QSqlDatabase::contains(qtName_) ? QSqlDatabase::database(qtName_, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), qtName_);
        const QString handed = qtDatabaseName(whole);
        if (!db.isValid()) {
            failure.emplace(QStringLiteral("-1"), QStringLiteral("The ODBC database driver of Qt is not installed"));
        } else if (const QString refusal = fileDataSourceRefusal(handed); !refusal.isEmpty()) {
            failure.emplace(QStringLiteral("-1"), refusal);
        } else {
            if (const auto hook = beforeConnecting.load())
                hook();
            db.setDatabaseName(handed);
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                     .arg(loginSeconds)
                                     .arg(ConnectionSeconds));
            GuardedOpening opening;
            if (db.open()) {
                physicalSerial_ = physicalSerials.fetchAndAddRelaxed(1) + 1;
                const SQLHDBC hdbc = connectionHandle(db);
                dialect_ = Dialect::forDbmsName(dbmsName(hdbc));
                if (dialect_.engine == Engine::SQLite)
                    reached_.sqlite = opening.sealed();
                if (reached_.sqlite)
                    guardHooks()->waitForLocks(reached_.sqlite, sqliteLockWait(whole));
                if (dialect_.engine == Engine::PostgreSQL)
                    keepPostgresLogsOff(whole);
                if (hdbc)
                    session_ = std::make_unique<odbc::Session>(hdbc, dialect_);
                try {
                    // Nothing is read or written on a database that is not the data source's.
                    if (dialect_.engine == Engine::SQLite)
                        if (const QString other = otherDatabaseRefusal(whole, openedFile(db)); !other.isEmpty())
                            throw DbError(QStringLiteral("-1"), other);
                    for (const QString& stmt : dialect_.sessionStatements()) {
                        if (session_)
                            session_->execute(stmt, {});
                        else if (QSqlQuery q(db); !q.exec(stmt))
                            throw toDbError(q.lastError());
                    }
                } catch (const DbError& e) {
                    failure = e;
                    session_.reset();
                    reached_.sqlite = nullptr;
                    db.close();
                }
            } else
                failure = refusedConnection(toDbError(db.lastError()));
        }
    }
    if (failure) {
        QSqlDatabase::removeDatabase(qtName_);
        throw *failure;
    }
}

QString Connection::openedFile(QSqlDatabase& db) const
{
    if (reached_.sqlite)
        return guardHooks()->openedFile(reached_.sqlite);
    // A driver on an SQLite library of its own: SQLite says which file.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("pragma database_list")))
        while (q.next())
            if (q.value(1).toString() == QLatin1String("main"))
                return q.value(2).toString();
    return {};
}

}  // namespace db
