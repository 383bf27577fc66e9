#pragma once

// The lines of an imported script that the program writes itself. Every
// other line of a script runs as an administrator's stored statement
// (db::executeStoredChange), which may write neither the report
// definitions (ReportM holds their passwords) nor the hospital's rows
// (HospitalM holds the schema's version). A script's purpose is to store
// definitions, and the starter kit's to switch a document's printing on:
// so the lines that do exactly that, in the forms that "Create Report"
// writes (scriptLines) and the kit's switch, are read here and written by
// the program with their values bound, by column name, checked against
// their columns; a line that only resembles them is left to the stored
// statements' rules.

#include "common/db/dialect.h"
#include "common/db/namedrow.h"

#include <QString>

#include <optional>

namespace db {
class Connection;
}

namespace reports {

struct OwnLine {
    enum class Kind {
        // update reportd|reportm set active = '<mark>' where name = '<name>'
        MarkName,
        // update reportd|reportm set active = 'T' where active = 'S'
        MakeStagedCurrent,
        // insert into reportD|ReportM values (...): a literal for each text
        // column and a whole number for each number column, in the table's
        // column order
        Insert,
        // update HospitalM set CRC = 0|1 where Name = 'Registration'|'Ward Medicine'
        PrintSwitch,
    };
    Kind kind = Kind::Insert;
    QString table;   // ReportD or ReportM; HospitalM for PrintSwitch
    QString name;    // MarkName: the report's; PrintSwitch: the switch's
    QString mark;    // MarkName
    int on = 0;      // PrintSwitch
    db::Row row;     // Insert
};

// The line as one of those, read as `engine` reads SQL (words in any
// letter case, blanks and comments between them, a ";" at its end); none
// for any other text.
std::optional<OwnLine> ownLine(const QString& statement, db::Engine engine);

// Writes the line on `c`, inside the caller's transaction. A value longer
// than its column is refused (db::DbError naming it), and nothing written.
void writeOwnLine(db::Connection& c, const OwnLine& line);

}  // namespace reports
