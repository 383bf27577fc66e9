#pragma once

#include "common/db/connection.h"

#include <QStringList>

namespace db {

// A save that writes several rows or takes a new number runs inside one of
// these: it begins on an open connection and takes a write lock on the
// numbered tables at once, so that two workstations never read the same
// maximum. Leaving the scope without commit() rolls everything back.
class SaveTransaction {
public:
    SaveTransaction(Connection& c, const QStringList& lockTables = {});
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    // Commits the save. When the connection is lost during the commit, the
    // outcome is unknown: the error says so and names the numbers that the
    // save took (Connection::noteNumber), so that the clerk looks them up
    // before saving again. The save is never retried here.
    void commit();

private:
    Connection& c_;
    bool done_ = false;
};

// A series of numbers that the program continues from the highest in use:
// `column` of `table` among the rows that `where` selects (all rows when
// empty), named in words by `what` ("episode").
struct Series {
    QString table;
    QString column;
    QString what;
    QString where = {};
    QVariantList params = {};
};

// One more than the highest number of the series; 1 on an empty table.
// `count` numbers are taken from there on (the rows of a list). Call it
// inside a SaveTransaction that locks the table. A series with no room left
// for them below the highest number a 32-bit column holds (2147483647) is
// refused with a DbError that says so in words (seriesAtItsEnd): a number
// past it would wrap round to -2147483648, and every later save take that
// one again.
int nextNumber(Connection& c, const Series& series, int count = 1);
// The same for a series named by its table and column.
int nextNumber(Connection& c, const QString& table, const QString& column, const QString& where = {},
               const QVariantList& params = {});

// The highest number of a series (2147483647), and the words of its refusal:
// "The episode numbers have reached 2147483647, the highest an episode can
// have: no episode can be saved. Ask the administrator.", as the receipts'.
constexpr long long HighestNumber = 2147483647;
DbError seriesAtItsEnd(const QString& what, double highest, int count = 1);

}  // namespace db
