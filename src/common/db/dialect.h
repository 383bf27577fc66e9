#pragma once

#include "common/db/tabledef.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db {

enum class Engine { SQLite, PostgreSQL, Other };

// What differs between the database engines we run on. Everything else in
// our fixed statements is written in the SQL that both accept.
struct Dialect {
    Engine engine = Engine::Other;

    static Dialect forDbmsName(const QString& dbmsName);

    // The column type as this engine spells it (datetime is timestamp on PostgreSQL).
    QString typeName(const ColumnDef& column) const;
    QString createTable(const TableDef& table) const;

    // A save transaction takes a write lock before it reads a maximum: SQLite
    // locks the whole file when the transaction begins, PostgreSQL locks the
    // named tables against other writers (readers go on).
    bool beginsWithStatement() const { return engine == Engine::SQLite; }
    QString beginStatement() const { return QStringLiteral("BEGIN IMMEDIATE"); }
    // The statements lock the tables in the one global order (see
    // inLockOrder), whatever order the caller names them in: one statement,
    // which the server carries out table by table in that order.
    QStringList lockStatements(const QStringList& tables) const;

    // Statements that set up each new session. On PostgreSQL a statement
    // that waits for a lock held by another workstation gives up after 30
    // seconds with the database's message, and nothing else is cut short by
    // a timer, whatever the server's defaults: a long report, the setup's
    // Update, an index build or a bed-charge run goes on to its end. A
    // backslash in a plain '...' string is a plain character whatever the
    // server's default, as the SQL text reader reads it (a value written
    // into a literal must not be read back with escapes). SQLite waits for
    // a lock as long as its data source's Timeout says.
    QStringList sessionStatements() const;

    // A select with one bound value, the table name, that returns a row when
    // the table exists (whatever the letter case of its name).
    QString tableExistsQuery() const;

    // "column like ?" for a fixed-width text column, compared without the
    // blanks that pad its values (PostgreSQL pads char(n) values, SQLite
    // keeps them as written). PostgreSQL casts each value to text, unless
    // the pattern cannot tell the padding apart: then the value is compared
    // as stored, several times cheaper over many rows, and the same rows.
    QString unpaddedLike(const QString& column, const QString& pattern) const;

    // A column in a condition or an order that the planner must not serve
    // from an index of its own, so that it keeps to the index the statement
    // is written for: SQLite's planner, which knows no more of a range than
    // that it has bounds, may otherwise walk the wrong index. PostgreSQL
    // costs ranges and orders from its statistics and needs no steering.
    QString unindexed(const QString& column) const;

    // Results carry their texts as UTF-8 where the driver hands them over
    // so without conversion: the SQLite driver always, the PostgreSQL driver
    // (whose client encoding is UTF-8) where the program's locale is UTF-8,
    // as it converts 8-bit texts to the locale. Elsewhere they are read in
    // UTF-16, which the PostgreSQL driver makes value by value: a long list
    // spent a fifth of its fetch on that.
    bool textFetchedAsUtf8() const;

    // The driver takes a statement's text, and gives the names of a
    // result's columns and its messages, whole only as UTF-8 through its
    // narrow calls: the SQLite driver, which has no wide calls, so that the
    // driver manager would narrow each UTF-16 unit of a wide call's text to
    // a byte (drivertext.h). PostgreSQL's driver keeps every
    // character through its wide calls.
    bool narrowCallsTakeUtf8() const { return engine == Engine::SQLite; }

    // SQLite's driver describes a char(n) column as varchar; PostgreSQL's
    // describes it as char.
    bool describesCharAsVarchar() const { return engine == Engine::SQLite; }

    // The SQLite driver knows no type for a computed column (an expression:
    // Qty * Rate, sum, coalesce, case) and describes it by its first value:
    // an integer when that one is whole, a text when it is Null. Each value
    // of such a column has a type of its own, so it is read as text and
    // taken as the number it spells; PostgreSQL types every column.
    bool typesComputedColumnsByFirstValue() const { return engine == Engine::SQLite; }

    // An expression for the database's clock as UTC text with
    // milliseconds, "yyyy-MM-ddTHH:mm:ss.zzzZ" (ISO 8601), so that times
    // that several workstations compare come from one clock whatever each
    // workstation's time zone: PostgreSQL's server clock at the moment the
    // statement reads it; on SQLite the clock of the machine that runs the
    // program, in UTC (a workstation's clock set wrong is beyond reach there).
    QString clockText() const;

    // A date written into an administrator's SQL text as a literal: a typed
    // date on PostgreSQL, the stored text form on SQLite.
    QString dateLiteral(const QDate& d) const;

    // A number bound to a statement where its literal would stand, typed as
    // that literal: a whole number of 32 bits as an integer, of 64 bits as
    // a big integer, any other as a decimal (numeric on PostgreSQL, real on
    // SQLite). The PostgreSQL driver sends every value untyped, to be typed
    // by what stands around it ("select ?" would give a text), so there the
    // marker names the type. None when `number` is no decimal number.
    struct BoundNumber {
        QString marker;
        QVariant value;
    };
    std::optional<BoundNumber> boundNumber(const QString& number) const;

    // The SQLite driver looks for the "?" markers of a statement knowing
    // only quotes: it counts one in a comment, and an apostrophe in a
    // comment or a name hides the markers after it. A statement with values
    // bound goes to it without comments.
    bool markersSoughtInComments() const { return engine == Engine::SQLite; }
};

// Whether a LIKE pattern that ends in "%" matches a blank-padded value
// exactly when it matches the value without its padding: no "_" or escape
// that could take a padding blank, and no blank before the closing "%"s.
bool paddingNeutral(const QString& pattern);

// The tables that every save locks before all others, in this order: the
// schema's choice (schema::lockOrder), told once at start, before the first
// connection. Until then no connection is made (see Connection::open), since
// two programs that lock in different orders could deadlock.
void setLockOrder(const QStringList& first);

// Whether the order has been told.
bool lockOrderSet();

// The tables in the order every save locks them, so that two saves may wait
// for each other but never deadlock: those of setLockOrder first, then every
// other table by name (letter case ignored); a table named twice is locked
// once.
QStringList inLockOrder(const QStringList& tables);

}  // namespace db
