#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What no administrator's stored text (a fee query, a report's query or
// statement list, a bed-charge statement) may read or change, on either
// engine: every password (the users', the master password, the report
// definitions' own) and the failure counts of the logins are unreadable; the
// tables of users and rights, whose rows decide who may log in and open
// what, the journal, whose highest numbers every money document continues,
// the hospital's rows with the schema's version, which decides what Update
// runs, and the tables that hold a password are unchangeable. (Both engines'
// guards read these lists: sqliteguard's authorizer and the grants of
// pgguard.) The program's own statements are not bound by this, nor are the
// scripts an administrator loads in the report designer, which run as the
// program's own.
namespace db::secrets {

// Tables of which a stored text may read no column.
const QStringList& hiddenTables();

// Columns (table, column) that a stored text may not read; the table's
// other columns stay readable.
const std::vector<std::pair<QString, QString>>& hiddenColumns();

// Tables that a stored text may not insert into, update or delete from.
// Every table with a hidden column is among them: a column that may not be
// read may not be written either.
const QStringList& unchangeableTables();

// The numbers the program continues from the highest in use (a patient, an
// episode, a stay, a lab report, a prescription, a bed's row), as (table,
// column): a stored text may insert no row into such a table and update no
// such column, so that no stored statement can move a series to the top of
// its type or anywhere else. (The journal's numbers are out of reach with
// the whole table.)
const std::vector<std::pair<QString, QString>>& numberColumns();

// Whether a stored text may read the column; names compare ignoring case.
bool readable(const QString& table, const QString& column);
// Whether a stored text may change rows of the table.
bool changeable(const QString& table);
// Whether the table holds one of numberColumns(), and whether the column is one.
bool numbered(const QString& table);
bool numberColumn(const QString& table, const QString& column);

}  // namespace db::secrets
