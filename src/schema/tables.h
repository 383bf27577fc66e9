#pragma once

#include "common/db/tabledef.h"

#include <QStringList>

#include <vector>

namespace schema {

// The 60 tables of the database, each with its columns in their stored order.
const std::vector<db::TableDef>& tables();

// The tables that every save locks before all others, in this order:
// LedgerM, ItemsM, BedM, IPPatientD, RegD, RegM, RegSpecialD (the journal
// first, then the stock and the beds, then the patient's rows from the stay
// down to the registration); every other table follows by name
// (db::inLockOrder).
const QStringList& lockOrder();

// A table by name, whatever the letter case; throws db::DbError (number
// errors::BadArgument from common/db/dberror.h) for an unknown name.
const db::TableDef& table(const QString& name);

// `text` cut, between whole characters, to the width that the definition
// of `table` gives its column `column`: the one way a save makes a text fit
// the column that holds it, so that no width is written twice.
QString cutToColumn(const QString& text, const QString& table, const QString& column);

}  // namespace schema
