#pragma once

#include "common/db/dialect.h"
#include "reports/store/reportdefinition.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

namespace db {
class Connection;
}

namespace reports {

// Definitions travel between installations as SQL scripts: the statements
// that a save runs, one after another, each value written as a literal
// between single quotes with its quotes doubled. A value that holds a line
// break is written unchanged, so its statement runs over several lines; the
// import ends a statement only at a line end outside a literal, read as the
// engine reads the script, comments included.

// Writes `text` unchanged and a CR LF to the open file (UTF-8).
void WriteRawLine(QIODevice& file, const QString& text);

// The statements of the script of `def`, in order, with the given ICode and
// time of day.
QStringList scriptLines(const ReportDefinition& def, int icode, const QString& time);

// Writes the script of `def` into the output file t.prn, replacing it (see
// OutputFile). The ICode is the highest stored one (0 on an empty table, 1
// when it cannot be read or does not fit in 16 bits). Gives the reason when
// the output folder refuses the file or the file cannot be written, and
// shows nothing: the designer tells the user
// (reports/designer/definitionsaves.h).
std::optional<QString> exportScript(const ReportDefinition& def);

// One statement of a script and the line on which it begins (from 1).
struct ScriptStatement {
    int line = 1;
    QString text;
    bool operator==(const ScriptStatement&) const = default;
};

// Splits a script into statements as `engine` reads it (db::sql::read): a
// line feed in code or at the end of a "--" comment ends one, a line feed
// inside a string literal, a quoted name or a block comment does not;
// carriage returns outside literals and quoted names are dropped, empty
// statements are left out. A line that holds only a comment is a statement
// of its own. The bytes are read as UTF-8, or one byte per character when
// they are not valid UTF-8.
std::vector<ScriptStatement> splitScript(const QByteArray& bytes, db::Engine engine);

// The folder and the file name joined with exactly one separator.
QString scriptPath(const QString& folder, const QString& fileName);

// The statement that stopped a script.
struct ScriptFailure {
    int line = 0;       // where it begins (from 1)
    QString statement;  // its text
    QString message;    // the database's description
    // "line N: <message>" and, on the next lines, the statement's beginning.
    QString describe() const;
};

// Runs the statements of a script in one transaction on the open
// connection `c`, each passing through `lineBuffer` when one is given. A
// statement of comments and blanks alone runs nothing. The lines that
// "Create Report" writes and the starter kit's printing switches are
// written by the program (ownLine); every other runs as an
// administrator's stored statement (db::executeStoredChange), whose rules
// keep it from the users, their rights and passwords, the journal, the
// hospital's rows and the report definitions. A failing or refused
// statement undoes the whole script and is returned.
std::optional<ScriptFailure> runScript(db::Connection& c, const QByteArray& bytes, QString* lineBuffer = nullptr);

// Runs the script at `path` in one transaction on the report window's
// connection C, each statement passing through `lineBuffer` (the
// definition's Q1), which is left empty. Gives back why it did not run,
// and shows nothing (reports/designer/definitionsaves.h tells the user): a
// file that cannot be read runs nothing and leaves the buffer as it was; a
// failing statement undoes the whole script and is described with its line.
std::optional<QString> importScript(const QString& path, QString& lineBuffer);

}  // namespace reports
