#include "common/db/connection.h"

#include "common/audience.h"
#include "common/db/asshown.h"
#include "common/db/connecting.h"
#include "common/db/dberror.h"
#include "common/db/guardhooks.h"
#include "common/db/interrupt.h"
#include "common/db/odbctypes.h"
#include "common/db/qterror.h"
#include "common/db/schemachanges.h"
#include "common/db/sqltext.h"
#include "common/pair/primarywatch.h"
#include "common/pair/servers.h"
#include "common/pair/standby.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <optional>

#include <sqlucode.h>

namespace db {

namespace {

QAtomicInt connectionSerial;

// A write refused on a standby: a save on R, a report's statement on C.
DbError refusedOnStandby(ServerChoice choice, const QString& server)
{
    return DbError(errors::ReadOnlyServer,
                   choice == ServerChoice::Primary ? standbyRefusal(server) : reportStandbyRefusal(server),
                   errors::ReadOnlyServer);
}

QString unconfirmedSave(const QString& server, const QStringList& numbersTaken, int seconds)
{
    const QString what = numbersTaken.isEmpty() ? QStringLiteral("The save")
                                                : QStringLiteral("The save (%1)").arg(numbersTaken.join(QStringLiteral(", ")));
    return unconfirmedChange(what, server, seconds);
}

// A change outside a transaction stopped at StandbyWaitLimit before the
// server had committed it.
DbError stoppedChange(const DbError& e, int seconds)
{
    return DbError(e.number(),
                   QStringLiteral("The database server did not finish this change within %1 seconds (StandbyWaitLimit), "
                                  "and it was stopped: nothing of it was saved. Try again; %2\n%3")
                       .arg(seconds)
                       .arg(ifStoppedAgain(), e.description()),
                   e.sqlState());
}

// A statement of the windows' thread that the server did not answer in
// ConnectionSeconds. Inside a transaction nothing of the save was
// committed; a change outside one may have been made just before the
// program stopped waiting.
DbError unansweredStatement(const DbError& e, const QString& server, bool changeCommitsAlone)
{
    // A server that took the cancel is alive, and was busy: with a lock
    // another workstation holds, say.
    DbError out(e.number(),
                QString::fromLatin1(e.connectionLost() ? "The database server %1 did not answer within %2 seconds, so the "
                                                    "program stopped waiting for it. %3 %4\n(%5)"
                                                  : "The database server %1 did not finish what was asked within %2 "
                                                    "seconds (another workstation may hold what it needs), so the "
                                                    "program stopped it. %3 %4\n(%5)")
                    .arg(server.isEmpty() ? QStringLiteral("of the data source") : server)
                    .arg(ConnectionSeconds)
                    .arg(changeCommitsAlone ? QStringLiteral("The change may or may not have been made: look before "
                                                             "making it again.")
                                            : QStringLiteral("Nothing of this was done, and nothing was saved."),
                         toReader(QStringLiteral("Try again in a moment; if it goes on, tell the administrator."),
                                  QStringLiteral("Try again in a moment; if it goes on, look at the server, its "
                                                 "machine and the network.")),
                         e.description().trimmed()),
                e.sqlState());
    if (e.connectionLost())
        out.setConnectionLost();
    return out;
}

// The message of a save whose connection was lost before its commit.
QString lostBeforeCommit(const QString& description)
{
    return QStringLiteral("The connection to the database was lost during the save, before it was committed: nothing "
                          "of it was saved. Save it again once the database answers.\n") +
           description;
}

// What a statement is (sql::kindOf), read once for each of the texts this
// thread ran last: a save runs the same few texts every time, and reading
// a text again costs more than finding it. The texts are kept whole, so
// one that differs by a character is read afresh; a long one (a report's
// query) is read each time rather than kept.
sql::Statement statementKind(const QString& sql, Engine engine)
{
    constexpr qsizetype LongestKept = 4096;
    constexpr qsizetype MostKept = 128;
    if (sql.size() > LongestKept)
        return sql::kindOf(sql, engine);
    // One list an engine: the engines read some texts differently.
    thread_local QHash<QString, sql::Statement> known[int(Engine::Other) + 1];
    QHash<QString, sql::Statement>& kinds = known[int(engine)];
    if (const auto it = kinds.constFind(sql); it != kinds.cend())
        return *it;
    if (kinds.size() >= MostKept)
        kinds.clear();
    return *kinds.insert(sql, sql::kindOf(sql, engine));
}

// Whether a failure's SQLSTATE comes from the driver itself (its own
// "internal" failures) rather than from the server, which names its own.
bool driverState(const QString& state)
{
    return state.isEmpty() || state.startsWith(QLatin1String("HY")) || state.startsWith(QLatin1String("S1")) ||
           state.startsWith(QLatin1String("01"));
}

}  // namespace

bool Connection::mayConnectAfresh() const
{
    return !sent_.reconnected && !sent_.mayHaveWritten && !(inTransaction_ && sent_.inTransaction);
}

Connection::Connection(QString name)
    : name_(std::move(name)),
      qtName_(QStringLiteral("corvalenta-%1-%2").arg(name_).arg(connectionSerial.fetchAndAddRelaxed(1)))
{
}

Connection::~Connection()
{
    // When the program ends after its application object, Qt's driver may
    // already have freed the ODBC connection under the kept statements, and
    // their handles with it: let them go without freeing them again.
    if (!QCoreApplication::instance())
        (void)session_.release();
    disconnect();
}

void Connection::setServerChoice(ServerChoice choice)
{
    if (choice == choice_)
        return;
    disconnect();
    choice_ = choice;
}

void Connection::leaveStandbyOrRefuse()
{
    // Connecting afresh loses nothing while the operation has written
    // nothing and its transaction, if any, has sent nothing yet.
    if (choice_ == ServerChoice::Primary && mayConnectAfresh()) {
        lastLook_ = std::chrono::steady_clock::now();
        reconnect();
        if (!reached_.state.standby)
            return;
    }
    throw refusedOnStandby(choice_, reached_.name);
}

void Connection::setDataSource(const QString& dataSource)
{
    if (dataSource == dataSource_)
        return;
    disconnect();
    watch_.reset();
    dataSource_ = dataSource;
}

void Connection::disconnect()
{
    if (inTransaction_)
        rollback();
    dropPhysical();
    open_ = false;
    inTransaction_ = false;
}

void Connection::dropPhysical()
{
    // The kept statements go before the connection they belong to.
    session_.reset();
    if (QSqlDatabase::contains(qtName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(qtName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(qtName_);
    }
    lost_ = false;
    reached_ = {};
}

void Connection::reconnect()
{
    sent_.reconnected = true;
    const bool transaction = inTransaction_;
    inTransaction_ = false;
    dropPhysical();
    try {
        connectPhysical();
        if (transaction)
            startTransaction();
    } catch (DbError& e) {
        // Still no server (it is starting up, say): the operation fails
        // with what the new attempt met, and its close lets the rest go.
        lost_ = true;
        e.setConnectionLost();
        throw;
    }
    inTransaction_ = transaction;
}

QString Connection::writeRefusal()
{
    if (!watch_ || reached_.state.standby || reached_.state.started.isEmpty())
        return {};
    return watch_->refusal(reached_.state.started, reached_.state.timeline, reached_.lookRound);
}

void Connection::refuseWritesHere(bool writes)
{
    if (reached_.state.standby && writes)
        throw refusedOnStandby(choice_, reached_.name);
    if (!watch_ || reached_.state.standby || !writes)
        return;
    QString why = writeRefusal();
    if (why.isEmpty())
        return;
    // The server refused may have gone since this connection reached it (an
    // administrator stopped the old primary): a select tells, and where
    // nothing of the operation is lost by it, a connection made afresh
    // stands on whichever server is writable now.
    if (session_ && mayConnectAfresh()) {
        bool gone = false;
        try {
            session_->execute(QStringLiteral("select 1"), {});
        } catch (const DbError& e) {
            gone = e.connectionLost() || session_->dead();
        }
        if (gone) {
            reconnect();
            if (reached_.state.standby)
                throw refusedOnStandby(choice_, reached_.name);
            why = writeRefusal();
        }
    }
    if (!why.isEmpty())
        throw DbError(errors::ReadOnlyServer, why, errors::ReadOnlyServer);
}

void Connection::open()
{
    if (open_)
        throw DbError(errors::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    // A kept connection that the driver knows to be dead is let go before
    // it is used again; the check asks the server nothing.
    if (session_ && session_->dead())
        disconnect();
    // R on a standby looks for a writable server again, so that a workstation
    // follows a promotion even before its next save.
    if (session_ && reached_.state.standby && choice_ == ServerChoice::Primary &&
        std::chrono::steady_clock::now() - lastLook_ >= std::chrono::seconds(1)) {
        lastLook_ = std::chrono::steady_clock::now();
        dropPhysical();
    }
    connectPhysical();
    open_ = true;
    sent_ = {};
}

void Connection::close()
{
    if (!open_)
        throw DbError(errors::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    if (inTransaction_)
        rollback();
    open_ = false;
    // A lost connection goes with its kept statements, so that the next
    // open connects afresh (after a restart of the server, say).
    if (!pooling_ || lost_)
        disconnect();
}

void Connection::failed(DbError e)
{
    if (reached_.sqlite && guardHooks()->lockWaitEnded())  // the wait for another desk's lock ran out
        e = DbError(QStringLiteral("5"), QStringLiteral("database is locked"), e.sqlState());
    if (isLockWait(e))
        e = lockWaitError(e);
    if (!e.connectionLost() && session_ && session_->dead())
        e.setConnectionLost();
    // A failure that the driver reports in words of its own (its internal
    // savepoint, say) may hide a lost connection: inside a save, a select
    // tells, so that the clerk learns whether anything was saved.
    if (!e.connectionLost() && inTransaction_ && hidesLostConnection(e))
        e.setConnectionLost();
    if (e.connectionLost()) {
        lost_ = true;
        // Nothing of a transaction that was not committed stays.
        if (inTransaction_) {
            DbError lost(e.number(), lostBeforeCommit(e.description()), e.sqlState());
            lost.setConnectionLost();
            throw lost;
        }
    }
    throw e;
}

bool Connection::hidesLostConnection(const DbError& e)
{
    if (!session_ || dialect_.engine != Engine::PostgreSQL || !driverState(e.sqlState()) || interrupt::isCancelled(e))
        return false;
    interrupt::Pause pause;
    try {
        session_->execute(QStringLiteral("select 1"), {});
    } catch (const DbError& probe) {
        // Outside a transaction, a session that cannot answer a select but
        // in the driver's own words is gone too, whatever the driver says
        // of it (the server closed it under a statement it prepared).
        return probe.connectionLost() || session_->dead() || (!inTransaction_ && driverState(probe.sqlState()));
    }
    return false;
}

void Connection::requireOpen() const
{
    if (!open_)
        throw DbError(errors::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

template <typename Work>
auto Connection::attempt(bool mayRepeat, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const DbError& e) {
        DbError error = e;
        if (!error.connectionLost() && session_ && session_->dead())
            error.setConnectionLost();
        // A statement that the driver gave up on before the server ran it
        // (the first statement prepared on a session the server ended, say)
        // runs again on a new one as one that met the dead session does.
        if (!error.connectionLost() && mayRepeat && !sent_.reconnected && !sent_.mayHaveWritten && !inTransaction_ &&
            hidesLostConnection(error))
            error.setConnectionLost();
        // A statement let go of at its time limit is not sent again.
        if (!error.connectionLost() || !mayRepeat || sent_.reconnected || sent_.mayHaveWritten ||
            interrupt::Deadline::passed() || interrupt::requested())
            failed(error);
    }
    reconnect();
    try {
        return work();
    } catch (const DbError& e) {
        failed(e);
    }
}

Recordset Connection::execute(const QString& sql, const QVariantList& params)
{
    const sql::Statement statement = statementKind(sql, dialect_.engine);
    // A change of the schema (of several statements, any one may be one)
    // lets what was learnt of the tables it changes go, on every connection.
    if (params.isEmpty() && (statement.kind == sql::Kind::SchemaChange || statement.kind == sql::Kind::Several))
        odbc::noteSchemaChange(sql, dialect_.engine);
    return executeStatement(statement, params, [&] { return run(sql, params); });
}

std::vector<Recordset> Connection::executeEach(const QString& sql, const QVariantList& params, Gathering* into,
                                               int gather)
{
    // The program's own statements that only read, on the driver's path
    // (the only one that runs several at once).
    sql::Statement reads;
    reads.kind = sql::Kind::Query;
    reads.writes = false;
    return executeStatement(reads, params, [&] {
        if (path_ != Path::Driver || !session_)
            throw DbError(errors::BadArgument, QStringLiteral("Several statements run at once on the driver's path only."));
        return session_->executeEach(sql, params, into, gather);
    });
}

template <typename Run>
auto Connection::executeStatement(const sql::Statement& statement, const QVariantList& params, Run runIt)
    -> decltype(runIt())
{
    requireOpen();
    // Whether the statement may change what the database holds: a standby
    // refuses it, and once sent outside a transaction it is not sent again.
    const bool writes = statement.writes;
    if (reached_.state.standby && writes)
        leaveStandbyOrRefuse();
    if (watch_)
        refuseWritesHere(writes);  // before anything of the operation counts as written
    // A write outside a transaction cannot be run again once sent: the
    // server may have done it before the connection went. When it is the
    // operation's first statement on a server, a select asks first whether
    // the connection still lives, and that select may be run again, so a
    // connection that died while the workstation stood idle costs no save.
    if (!inTransaction_ && writes && !sent_.sinceOpen && dialect_.engine != Engine::SQLite) {
        sent_.sinceOpen = true;
        attempt(true, [&] { return run(QStringLiteral("select 1"), {}); });
    }
    // Nothing of the operation has reached the database before this
    // statement, and the statement itself can have written nothing that
    // stays: one that writes nothing, or any statement of a transaction not
    // yet committed.
    const bool first = inTransaction_ ? !sent_.inTransaction : !sent_.sinceOpen;
    const bool mayRepeat = first && (inTransaction_ || !writes);
    sent_.sinceOpen = true;
    if (inTransaction_)
        sent_.inTransaction = true;
    else if (writes)
        sent_.mayHaveWritten = true;
    // A change of rows outside a transaction commits as it runs, and on a
    // primary with a synchronous standby waits for the standby's
    // confirmation: as a save's commit does, it waits StandbyWaitLimit at
    // most. It is no save of the user's (a login's stamp, say), so nothing
    // is said of it. Building an index, Update and maintenance are no
    // user's work, and run to their end (WholeWork). Where a standby is
    // known not to answer someone waiting at a terminal (OneStandbyWait),
    // none of them waits for it.
    const StandbyWait wait =
        inTransaction_ || !writes
            ? StandbyWait{}
            : standbyWait(reached_.state.waitsForStandby,
                          statement.kind != sql::Kind::RowChange ? Commit::OtherWrite
                          : interrupt::Deadline::active()        ? Commit::TimedRowChange
                                                                 : Commit::RowChange);
    const bool atOnce = wait.atOnce;
    const int seconds = wait.seconds;
    std::optional<interrupt::Deadline> deadline;
    if (seconds > 0)
        deadline.emplace(std::chrono::seconds(seconds));
    // A statement on the windows' thread holds every window still until the
    // server answers: it is waited for as a new connection is, said after
    // WaitNoticeAfter and given up at ConnectionSeconds (with the setting
    // that keeps it from waiting for a standby, which the server must answer
    // first). Long work runs on a thread of its own (ui::Busy, with its
    // Cancel), a limit of its own or none (WholeWork), and is not bounded
    // here.
    std::optional<interrupt::Deadline> windowWait;
    if (!deadline && dialect_.engine == Engine::PostgreSQL && interrupt::onWindowThread() &&
        !interrupt::Deadline::active() && !WholeWork::active())
        windowWait.emplace(std::chrono::seconds(ConnectionSeconds), WaitNoticeAfter, sayStatementWait, reached_.name);
    try {
        if (atOnce)
            attempt(false, [&] { return run(QStringLiteral("set synchronous_commit = local"), {}); });
        auto out = attempt(mayRepeat, [&] {
            // A connection made afresh for the statement may have found only
            // a standby or a server that must not write: the write is refused
            // here, not sent there.
            if (sent_.reconnected)
                refuseWritesHere(writes);
            return runIt();
        });
        if (atOnce)
            waitForStandbyAgain();
        if (deadline && deadline->expired())
            OneStandbyWait::stopped(false);
        if (windowWait && windowWait->noticed())
            interrupt::windowWaitEnded();
        return out;
    } catch (const DbError& e) {
        if (atOnce)
            waitForStandbyAgain();
        if (deadline && deadline->expired() && !e.connectionLost())
            throw stoppedChange(e, seconds);
        if (windowWait && windowWait->noticed())
            interrupt::windowWaitEnded();
        if (windowWait && windowWait->expired())
            throw unansweredStatement(e, reached_.name, writes && !inTransaction_);
        throw;
    }
}

void Connection::waitForStandbyAgain()
{
    if (lost_)
        return;
    try {
        run(QStringLiteral("reset synchronous_commit"), {});
    } catch (const DbError&) {
        // The kept connection must not commit a later save without waiting:
        // it is let go at the close of the operation.
        lost_ = true;
    }
}

Recordset Connection::run(const QString& sql, const QVariantList& params)
{
    if (path_ == Path::Driver && session_) {
        // A null QString comes from an empty control and means empty text;
        // only an invalid QVariant stands for a Null.
        const auto nullText = [](const QVariant& p) {
            return p.typeId() == QMetaType::QString && p.toString().isNull();
        };
        if (std::none_of(params.begin(), params.end(), nullText))
            return session_->execute(sql, params);
        QVariantList values = params;
        for (QVariant& p : values)
            if (nullText(p))
                p = QVariant(QStringLiteral(""));
        return session_->execute(sql, values);
    }
    return executeThroughQt(sql, params);
}

Recordset Connection::executeThroughQt(const QString& sql, const QVariantList& params)
{
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            throw toDbError(q.lastError());
        // A null QString comes from an empty control and means empty text;
        // only an invalid QVariant stands for a Null.
        for (const QVariant& p : params)
            q.addBindValue(p.typeId() == QMetaType::QString && p.toString().isNull() ? QVariant(QStringLiteral("")) : p);
        ok = q.exec();
    }
    if (!ok)
        throw toDbError(q.lastError());
    if (!q.isSelect())
        return {};

    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList names;
    names.reserve(n);
    std::vector<int> types;
    types.reserve(size_t(n));
    // Qt's driver describes a column as the ODBC driver does; a char(n)
    // column that SQLite's driver calls varchar is told by its declared
    // type, as the fast path tells it.
    const QVariant handle = q.result()->handle();
    const SQLHSTMT stmt = handle.metaType() == QMetaType::fromType<SQLHANDLE>() ? *static_cast<const SQLHANDLE*>(handle.constData())
                                                                               : nullptr;
    for (int i = 0; i < n; ++i) {
        names << rec.fieldName(i);
        const int described = rec.field(i).typeID();
        types.push_back(stmt ? odbc::describedType(stmt, SQLUSMALLINT(i + 1), SQLSMALLINT(described),
                                                   dialect().describesCharAsVarchar())
                             : described);
    }
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << (q.isNull(i) ? QVariant() : q.value(i));
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw toDbError(q.lastError());
    return Recordset(std::move(names), std::move(rows), std::move(types));
}

void Connection::startTransaction()
{
    if (dialect_.beginsWithStatement())
        run(dialect_.beginStatement(), {});
    else if (session_)
        session_->begin();
    else if (QSqlDatabase db = QSqlDatabase::database(qtName_, false); !db.transaction())
        throw toDbError(db.lastError());
}

void Connection::beginTransaction()
{
    requireOpen();
    numbersTaken_.clear();
    sent_.sinceOpen = true;
    sent_.inTransaction = false;
    attempt(true, [&] { startTransaction(); });
    inTransaction_ = true;
}

void Connection::commit()
{
    requireOpen();
    // Whatever becomes of the commit, the transaction's writes may stand:
    // nothing of this operation is run again.
    sent_.mayHaveWritten = true;
    if (dialect_.beginsWithStatement()) {
        execute(QStringLiteral("COMMIT"));
    } else if (session_) {
        // The commit waits for a synchronous standby's confirmation; past
        // StandbyWaitLimit it is cancelled out of that wait, which keeps it
        // committed on the primary, and the user is told. A cancel that
        // comes before the server committed leaves nothing saved. Where no
        // standby is waited for, or the work is no save (WholeWork), the
        // commit runs to its end. Someone at a terminal whose standby does
        // not answer waits for one save at most (OneStandbyWait): the other
        // commits are kept on the primary at once, as PostgreSQL keeps one
        // that asks no standby (synchronous_commit local).
        const StandbyWait wait = standbyWait(reached_.state.waitsForStandby, Commit::Transaction);
        const bool save = wait.save;
        const int seconds = wait.seconds;
        if (wait.atOnce) {
            try {
                session_->execute(QStringLiteral("set local synchronous_commit = local"), {});
            } catch (const DbError& e) {
                failed(e);
            }
        }
        interrupt::Pause noUserCancel;
        // No limit (0) waits as long as the server does, under no other.
        interrupt::Deadline deadline{std::chrono::seconds(seconds)};
        try {
            if (dialect_.engine == Engine::PostgreSQL)
                session_->commitAsStatement();
            else
                session_->commit();
        } catch (const DbError& e) {
            inTransaction_ = false;  // a failed commit ends the transaction on this engine
            if (deadline.expired() && !e.connectionLost())
                failed(DbError(e.number(),
                               QStringLiteral("The database server did not commit the save within %1 seconds "
                                              "(StandbyWaitLimit), and it was stopped: nothing of it was saved. Save it "
                                              "again; %2\n%3")
                                   .arg(seconds)
                                   .arg(ifStoppedAgain(), e.description()),
                               e.sqlState()));
            failed(e);
        }
        if (deadline.expired()) {
            // Only a user's save is told of; bookkeeping (a count of failed
            // logins) is no save, and the user's next save waits and says so.
            if (save)
                addSaveNotice(unconfirmedSave(reached_.name, numbersTaken_, seconds));
            OneStandbyWait::stopped(save);
        }
    } else if (QSqlDatabase db = QSqlDatabase::database(qtName_, false); !db.commit()) {
        failed(toDbError(db.lastError()));
    }
    inTransaction_ = false;
}

void Connection::rollback()
{
    inTransaction_ = false;
    // On a lost connection there is nothing left to roll back.
    if (lost_)
        return;
    // A rollback runs even after the user cancelled the work it ends.
    interrupt::Pause pause;
    // Straight on the driver's connection, which the thread that waits on a
    // long statement may use too (Qt's handle of it serves its own thread only).
    if (session_) {
        if (!dialect_.beginsWithStatement()) {
            session_->rollback();
            return;
        }
        try {
            session_->execute(QStringLiteral("ROLLBACK"), {});
        } catch (const DbError&) {
            // None was open any more.
        }
        return;
    }
    if (!QSqlDatabase::contains(qtName_))
        return;
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    if (!db.isOpen())
        return;
    if (dialect_.beginsWithStatement()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else if (session_) {
        session_->rollback();
    } else {
        db.rollback();
    }
}

void Connection::noteNumber(const QString& what, int number)
{
    if (inTransaction_)
        numbersTaken_ << what + QLatin1Char(' ') + QString::number(number);
}

}  // namespace db
