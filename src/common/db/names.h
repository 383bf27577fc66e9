#pragma once

// Lists of names read from the database, as list boxes show them.

#include "common/db/recordset.h"

#include <QStringList>

namespace db {

// The first field of every row as trimmed text, in the order of the rows.
// A row whose field is Null is left out: a Null names nothing, and an empty
// entry in a list could be picked and saved.
QStringList firstColumn(Recordset rs);

// How a screen lists names: in the order the database returns them, or
// sorted as a sorted list box keeps its entries (sortedIgnoringCase).
enum class Listed { AsReturned, Sorted };

// Names in alphabetical order, letter case ignored, as a sorted list box
// keeps them: of names equal but for case the one with capitals first
// ("ABC", "aBc", "abc"), and a name given twice stays listed twice.
QStringList sortedIgnoringCase(QStringList names);

// Where a sorted list box puts a name added to `names` (themselves in its
// order): after every entry that does not sort after it.
qsizetype sortedPosition(const QStringList& names, const QString& name);

// The names as `how` lists them.
QStringList listed(QStringList names, Listed how);

}  // namespace db
