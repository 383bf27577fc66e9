#pragma once

// Lists of names read from the database, as list boxes show them.

#include "common/db/recordset.h"

#include <QStringList>

namespace db {

// The first field of every row as trimmed text, a Null as empty text, in
// the order of the rows.
QStringList firstColumn(Recordset rs);

// The order of sortedNames: letter case ignored, then capitals first.
bool sortsBefore(const QString& a, const QString& b);

// Names in alphabetical order, letter case ignored, then capitals first
// ("ABC" before "aBc" before "abc"), each name once.
QStringList sortedNames(QStringList names);

// Names in alphabetical order, letter case ignored, as a sorted list box
// keeps them: names equal but for case stay in their order, and a name
// given twice stays listed twice.
QStringList sortedIgnoringCase(QStringList names);

}  // namespace db
