#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace schema {

// What no administrator's stored text (a fee query, a report's query or
// statement list, a bed-charge statement) may read or change, on either
// engine; the guard of stored texts holds every such text to it. The
// program's own statements are not bound by it, nor are the scripts an
// administrator loads in the report designer, which run as the program's
// own.
struct StoredTextSecrets {
    using Columns = std::vector<std::pair<QString, QString>>;  // (table, column)

    // Tables of which a stored text may read no column.
    QStringList hiddenTables;
    // Columns that a stored text may not read; the table's other columns
    // stay readable.
    Columns hiddenColumns;
    // Tables that a stored text may not insert into, update or delete from.
    // Every table with a hidden column is among them: a column that may not
    // be read may not be written either.
    QStringList unchangeableTables;
    // The numbers the program continues from the highest in use: a stored
    // text may insert no row into such a table and update no such column,
    // so that no stored statement can move a series.
    Columns numberColumns;
};

// The program's lists: every password (the users', the master password, the
// report definitions' own) and the failure counts of the logins are
// unreadable; the tables of users and rights, whose rows decide who may log
// in and open what, the journal, whose highest numbers every money document
// continues, the hospital's rows with the schema's version, which decides
// what Update runs, and the tables that hold a password are unchangeable;
// and no stored text moves a number the program continues (a patient, an
// episode, a stay, a lab report, a prescription, a bed's row; the journal's
// numbers are out of reach with the whole table).
const StoredTextSecrets& storedTextSecrets();

// The PostgreSQL roles that administrators' stored texts run as: a query as
// the reader, a statement that changes rows as the writer (the guard of
// stored texts makes them). A table that either owns was made by a stored
// statement, never by the program.
QString storedReaderRole();
QString storedWriterRole();

}  // namespace schema
