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

// One more than the largest value of `column` in `table` among the rows that
// `where` selects (all rows when empty); 1 on an empty table. Call it inside a
// SaveTransaction that locks `table`.
int nextNumber(Connection& c, const QString& table, const QString& column,
               const QString& where = {}, const QVariantList& params = {});

}  // namespace db
