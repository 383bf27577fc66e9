#pragma once

// The service and laboratory-test tariffs (tables ServiceM and LabM1, one
// layout): for a name, a patient category and a ward, the print name a bill
// shows and the rate it charges. A row is current when its Active is 'T';
// where one (name, category, ward) has several current rows the first one
// returned counts. Category and ward are stored trimmed, as WardM holds them.
//
// Read side for the bills and lab screens (each takes an open connection and
// runs plain selects, so it may be called inside the caller's transaction):
//   offeredNames(c, t, category, ward)  names offered for a pair, only where
//                                       the rate is above 0: one per row,
//                                       trimmed, sorted as a sorted list box
//                                       keeps them (db::sortedIgnoringCase)
//   lookup(c, t, name, category, ward)  a name's print name and rate in a pair
//   currentNames(c, t)                  every current name once, trimmed, in
//                                       the order the database returns them
//                                       by name
// A name stored without a value (Null) is not listed.
//
// Saves of the rate master (each runs in its own save transaction that
// locks the table; on failure nothing is written and db::DbError is thrown).
// A save writes what its screen showed and the user changed: under the lock
// it reads the rows again, leaves a value another workstation changed since
// the screen loaded it (and the user did not), and refuses with
// db::ChangedElsewhere, before writing anything, a value both changed.

#include "common/db/connection.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
struct TableDef;
}

namespace masters::tariffs {

enum class Tariff { Services, Lab };

// "ServiceM" or "LabM1".
QString tableName(Tariff t);
const db::TableDef& tableDef(Tariff t);

struct Entry {
    QString printName;  // trimmed; empty when stored without a value
    double rate = 0;    // 0 when stored without a value
    bool operator==(const Entry&) const = default;
};

// The pairs that rates are kept for: every current ward with its category
// (DeptWard 'W'), trimmed, by category then ward or by ward then category.
struct Pair {
    QString category, ward;
};
enum class PairOrder { CategoryFirst, WardFirst };
QList<Pair> ratePairs(db::Connection& c, PairOrder order);
// The categories and the ward names of those pairs, each once, in order.
QStringList rateCategories(db::Connection& c);
QStringList rateWards(db::Connection& c);

QStringList offeredNames(db::Connection& c, Tariff t, const QString& category, const QString& ward);
std::optional<Entry> lookup(db::Connection& c, Tariff t, const QString& name, const QString& category, const QString& ward);
QStringList currentNames(db::Connection& c, Tariff t);

// Every current row, keyed by trimmed (name, category, ward); the first row
// returned for a key wins. The all-names matrix is built and compared from it.
struct Key {
    QString name, category, ward;
    bool operator==(const Key&) const = default;
};
size_t qHash(const Key& k, size_t seed = 0);
QHash<Key, Entry> currentRows(db::Connection& c, Tariff t);
// The current rows of one name as typed (exact comparison), keyed by
// (category, ward), for the single-name grid.
QHash<QPair<QString, QString>, Entry> currentRowsOf(db::Connection& c, Tariff t, const QString& name);

// One pair row of the single-name grid, or one cell pair of the matrix.
struct Line {
    QString category;
    QString ward;
    QString printName;
    double rate = 0;
};

// A print name or name longer than the column: the message to show, or an
// empty text when every text fits.
QString tooLong(const QString& name, const QList<Line>& lines);

// What the single-name grid was loaded from: the name as looked up and its
// current rows then (currentRowsOf). A pair without a row showed the name
// as print name and a rate of 0.
struct LoadedName {
    QString name;
    QHash<QPair<QString, QString>, Entry> rows;
};

// Single-name save: the name's current rows (the name without blanks around
// it, as PostgreSQL compares a padded one) are
// replaced by one current row per pair of the lines ('INS', ICode 1; a pair
// listed twice is written once, from its first line); rows of pairs not
// listed become history. What the screen loaded (`loaded`, when it is of
// this name) decides what is the user's: a pair that another workstation
// changed since and the user left as shown keeps its row now; a pair both
// changed, to different values, refuses the save. A name typed and not
// looked up replaces the name's rows as it finds them.
void saveName(db::Connection& c, Tariff t, const QString& name, const QList<Line>& lines, const QString& user,
              const QDate& today, const std::optional<LoadedName>& loaded = std::nullopt);

// All-names save: the matrix's cells, one per (name, pair), each with what it
// showed when the matrix was built. Only the cells the user changed (or of
// a name added since, or that showed 0 with no row behind it, still
// rowless) are written, each over its row as it stands now
// (db::saveAsShown, writing only what changed); a cell left as shown keeps
// its row, another workstation's change included. A value both changed, to
// different texts, refuses the save.
struct Cell {
    QString name;
    Line line;                 // as the grid holds it now
    bool loaded = false;       // the cell stood in the matrix as built (not a name added since)
    std::optional<Entry> row;  // the row it showed then; none: it showed a rate of 0
};
void saveChangedCells(db::Connection& c, Tariff t, const QList<Cell>& cells, const QString& user, const QDate& today);

// The bills' quick addition of a missing tariff: adds a current row ('INSM',
// its name and print name the name without blanks around it) unless a
// current row of that name, ward and category exists, whatever its rate,
// each compared without blanks around it as the rate master compares them;
// check and insert under one lock of the table. Returns whether the row was written.
bool addRow(db::Connection& c, Tariff t, const QString& category, const QString& ward, const QString& typedName,
            double rate, const QString& user, const QDate& today);

}  // namespace masters::tariffs
