#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What no administrator's stored text (a fee query, a report's query or
// statement list, a bed-charge statement) may read or change, on either
// engine: the users' passwords, the master password, the failure counts
// of the logins, and the tables of users and rights, whose rows decide who
// may log in and open what. The program's own statements are not bound by
// this.
namespace db::secrets {

// Tables of which a stored text may read no column.
const QStringList& hiddenTables();

// Columns (table, column) that a stored text may not read; the table's
// other columns stay readable.
const std::vector<std::pair<QString, QString>>& hiddenColumns();

// Tables that a stored text may not insert into, update or delete from.
const QStringList& unchangeableTables();

// Whether a stored text may read the column; names compare ignoring case.
bool readable(const QString& table, const QString& column);
// Whether a stored text may change rows of the table.
bool changeable(const QString& table);

}  // namespace db::secrets
