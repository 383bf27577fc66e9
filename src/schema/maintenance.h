#pragma once

#include "common/db/connection.h"
#include "schema/statements.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace schema {

// The schema version a database has reached: the numeric value of the
// Security text of the row named 'Zem Security Setup', rounded; 0 when the
// table, the row or the value is missing. Runs on an open connection.
int storedVersion(db::Connection& c);
// The Security text of that row as stored; nothing when the row is missing.
// The table must exist.
std::optional<QString> storedVersionText(db::Connection& c);
void storeVersion(db::Connection& c, int version);
bool tableExists(db::Connection& c, const QString& table);
// Why a table of the database under the name of one of the program's tables
// is not the program's own, or empty when it may be: its columns are not
// the program's, or (PostgreSQL) an administrator's stored statement made
// it. The table must exist.
QString notTheProgramsTable(db::Connection& c, const db::TableDef& table);
// An object of another kind (an index, a view, a sequence, a type, ...) that
// stands under the name of one of the program's tables, where that table
// would be made: the program never makes one, so Update cannot make the
// table until it is dropped or renamed.
struct ObjectInTheWay {
    QString kind;        // "index", "view", "materialized view", "sequence", "foreign table", "type"
    QString name;        // as the database holds it
    QString drop;        // the statement that drops it
    QString rename;      // the statement that renames it; empty where the engine renames none of its kind
};
std::optional<ObjectInTheWay> objectInTheWay(db::Connection& c, const QString& table);
// What Update says of it: which object stands where which table belongs, and
// what to run.
QString objectInTheWayMessage(const ObjectInTheWay& o, const QString& table);
// Whether what a seed adds is there already (Statement::present); false for
// a statement that is no seed. Its table must exist.
bool seedPresent(db::Connection& c, const Statement& s);
// Drops one of the program's tables, with its search index tables, when it
// exists.
void dropTable(db::Connection& c, const QString& table);

// The outcome of bringing a database up to the program's version.
struct UpdateResult {
    bool ok = false;
    int fromVersion = 0;
    int toVersion = 0;
    int failedPosition = 0;  // from 1; 0 when nothing failed
    QString error;           // the database's message
    QStringList skipped;     // tables that were kept (a drop of all tables leaves three)
    QList<int> present;      // positions of seeds whose rows were there already, and not added again
    QStringList indexFailures;  // the search indexes that could not be made (schema::ensureIndexes)
};

// Runs positions V+1 .. end of `list` in one transaction and then stores
// the list's length as the version. A CREATE of a table that is already
// there is passed over, once the table proves to be the program's own
// (notTheProgramsTable); otherwise the run stops there and says what it
// found, as it does where another kind of object holds the table's name
// (objectInTheWay). A seed whose rows are there already is passed over
// (seedPresent), so that a version that says less than the database holds
// never adds a second su, su's rights again or any other seed twice. On any failure the whole run is undone and the
// stored version stays as it was. After a run that succeeds the search
// indexes are made where missing (schema::ensureIndexes), and then what
// is registered to follow (setAfterUpdate: on PostgreSQL what stored
// queries run as). `onPosition` is told each position (from 1) as it is
// reached.
UpdateResult updateDatabase(db::Connection& c, const std::vector<Statement>& list,
                            const std::function<void(int)>& onPosition = {});

// The names of the program's own tables.
QStringList programTableNames();

// Tells the layer below the order in which every save locks the program's
// tables (lockOrder, for db::SaveTransaction). Every program calls it once
// at start, before its first connection: through
// db::guard::registerGuard, which also puts the guard of stored texts in
// place; without both, no connection is made.
void registerTables();

// What Update does last on a database it brought up to date: the guard of
// stored texts, a library above this one, registers here at start
// (db::guard::registerGuard) the making of what administrators' stored
// texts run under on PostgreSQL and of the grants on the program's tables
// (db::guard::prepareForProgram); what the server refuses is passed over. Without it
// Update makes neither, and where the guard was never made no stored text
// runs on PostgreSQL.
void setAfterUpdate(QStringList (*step)(db::Connection& c));

// Removes the superseded rows ('F') of one of the program's own tables.
void purgeTable(db::Connection& c, const QString& table);

// The tables that a drop of all tables keeps: the report definitions and the configuration rows.
const QStringList& tablesKeptByDrop();

}  // namespace schema
