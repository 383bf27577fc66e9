#pragma once

#include "schema/secrets.h"

#include <QString>
#include <QStringList>

// What no administrator's stored text may read or change, as both engines'
// guards ask it (sqliteguard's authorizer and the grants of pgguard): the
// lists are the schema's (schema::storedTextSecrets).
namespace db::secrets {

using Columns = schema::StoredTextSecrets::Columns;  // (table, column)

const QStringList& hiddenTables();
const Columns& hiddenColumns();
const QStringList& unchangeableTables();
const Columns& numberColumns();

// Whether a stored text may read the column; names compare ignoring case.
bool readable(const QString& table, const QString& column);
// Whether a stored text may change rows of the table.
bool changeable(const QString& table);
// Whether the table holds one of numberColumns(), and whether the column is one.
bool numbered(const QString& table);
bool numberColumn(const QString& table, const QString& column);

}  // namespace db::secrets
