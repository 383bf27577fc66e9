#pragma once

// Statements run straight on the ODBC connection that Qt's driver opened:
// parameters bound as Qt binds them, results read in blocks of rows into
// bound buffers and kept column by column (columns.h). Values, column names,
// SQL types and error texts come out as through Qt's SQL module, without its
// cost per value; only a computed column on SQLite, whose type the driver
// takes from its first value, gives each value the type of its own.

#include "common/db/dialect.h"
#include "common/db/recordset.h"
#include "common/db/serversocket.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace db::odbc {

class Parameters;

// What the driver of one physical connection offers, learnt when it connects.
struct DriverInfo {
    void* hdbc = nullptr;
    // Columns may be bound and a truncated one read again (SQL_GD_ANY_COLUMN,
    // SQL_GD_ANY_ORDER, SQL_GD_BOUND).
    bool bindColumns = false;
    // Several rows may be fetched at once and a cell of any of them read
    // again (SQL_GD_BLOCK).
    bool blockRows = false;
    // Texts are fetched as UTF-8 (the SQLite driver's own form) rather than UTF-16.
    bool textAsUtf8 = false;
    // The statement's text goes to the driver, and column names and
    // messages come from it, as UTF-8 through its narrow calls rather than
    // as UTF-16 through the wide ones (drivertext.h).
    bool narrowUtf8 = false;
    // char(n) described as varchar (Dialect::describesCharAsVarchar).
    bool charAsVarchar = false;
    // A column of no table is described by its first value (SQLite): it is
    // read as text, each value as the number it spells (detail::Kind::Spelled),
    // unless its first value is a text.
    bool computedByFirstValue = false;
    // The timestamp type's column size (as Qt reads it for binding).
    int datetimePrecision = 19;
};

// Whether a statement changes the schema (as `engine` reads it: a change of
// the schema, or several statements, by sql::kindOf), so that what was
// learnt of the tables it changes before (kept statements, the columns of
// a stored query) is let go (schemachanges.h).
bool changesSchema(const QString& sql, Engine engine);

// The most a result may hold while the scope lives on this thread (an
// administrator's stored query): rows, and bytes of memory. The bytes are
// the values as the recordset keeps them, with `held` bytes that the query
// holds already (the pieces fetched before this one), and at the same time
// what the process's resident memory grew by since `residentAtStart` (the
// driver's and SQLite's copies of the rows, the allocator's own), looked at
// each megabyte the result grows. Without a start given, the first look
// (at the first megabyte) takes what the process held then, less the values
// counted so far, for the start: a small result costs no look at all. A
// result that grows past either bound stops being fetched: the statement
// fails, and outgrew() says which.
class ResultBound {
public:
    enum class Outgrown { No, Rows, Bytes };
    ResultBound(std::size_t rows, std::size_t bytes, std::size_t held = 0, long long residentAtStart = -1);
    ~ResultBound();
    ResultBound(const ResultBound&) = delete;
    ResultBound& operator=(const ResultBound&) = delete;
    Outgrown outgrew() const { return outgrown_; }
    // The start the resident memory is measured from; -1 while unknown.
    long long residentAtStart() const { return residentAtStart_; }

    // The bound of this thread's results now, if any.
    static ResultBound* current();
    // A result of `rows` rows and `bytes` bytes so far: throws, and marks
    // which it outgrew, when it is past the bound.
    void check(std::size_t rows, std::size_t bytes);

private:
    ResultBound* previous_;
    std::size_t rows_;
    std::size_t bytes_;
    std::size_t held_;
    long long residentAtStart_;
    std::size_t nextLook_;
    Outgrown outgrown_ = Outgrown::No;
};

// The statements of one physical connection. A statement with parameters
// is prepared once and kept, a few dozen at most (the least recently used
// goes first), with its markers' bindings, for its next execution (but not
// an administrator's stored text: GuardHooks::storedTextRunning); a
// statement that changes the schema (create, drop, alter) on any
// connection of the process lets the kept statements that name the tables
// it changed go (all of them where it does not say which), and a kept
// statement that fails is let go.
class Session {
public:
    Session(void* hdbc, const Dialect& dialect);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const DriverInfo& driver() const { return driver_; }

    // Runs one statement with its values bound in order; a select comes back
    // fetched whole, any other statement as an empty recordset.
    Recordset execute(const QString& sql, const QVariantList& params);

    // Runs a text of several statements of the program's own in one round
    // trip (the driver sends them as one query), with its values bound in
    // order to the "?" markers: a recordset for each statement that returns
    // rows, in their order. The rows of the `gather`-th of them (from 0) are
    // appended to `into` instead (the pieces of one cursor: see Gathering),
    // an empty recordset standing in their place. A failure of any statement
    // fails the whole.
    std::vector<Recordset> executeEach(const QString& sql, const QVariantList& params, Gathering* into = nullptr,
                                       int gather = -1);

    // A transaction on the connection itself: autocommit off until the
    // commit or the rollback. A failed commit throws with the connection's
    // diagnostics; a rollback never throws (on a lost connection there is
    // nothing left to roll back).
    void begin();
    void commit();
    // The same commit sent as a statement, which a cancel (a time limit)
    // reaches while the server waits to confirm it.
    void commitAsStatement();
    void rollback();

    // Whether the connection can serve no more statements: the driver knows
    // it to be dead (it answers from what it has seen, without a round trip
    // to the server), or it could not be set back to autocommit.
    bool dead() const;

    // The socket under the connection, which a statement that the server
    // does not give up after its cancel lets go of (interrupt.h).
    void setServerSocket(const ServerSocket& socket) { socket_ = socket; }

private:
    // Runs `sql` and hands each result that has columns to `take`, with its
    // position among them.
    template <typename Take>
    void run(const QString& sql, const QVariantList& params, bool several, Take take);
    void endTransaction();
    struct Prepared {
        QString sql;
        void* stmt;
        std::unique_ptr<Parameters> bound;  // its markers' values, bound to their places
        QSet<QString> names;                // what it names (schemachanges.h)
    };
    // The kept statement of `sql`, taken out of those kept (none: not kept).
    std::optional<Prepared> takePrepared(const QString& sql);
    // Keeps it again, as the most recently used.
    void keepPrepared(Prepared kept, bool fetched);
    void dropPrepared();

    DriverInfo driver_;
    // A cancel reaches the running statement through SQLCancel (PostgreSQL);
    // SQLite's statements are stopped by its progress handler instead.
    bool cancelAtDriver_;
    Engine engine_;
    std::vector<Prepared> prepared_;  // the most recently used last
    int schemaGeneration_ = 0;
    bool unusable_ = false;
    ServerSocket socket_;
};

}  // namespace db::odbc
