#pragma once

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
// import ends a statement only at a line end outside a literal.

// Writes `text` unchanged and a CR LF to the open file (UTF-8).
void WriteRawLine(QIODevice& file, const QString& text);

// The statements of the script of `def`, in order, with the given ICode and
// time of day.
QStringList scriptLines(const ReportDefinition& def, int icode, const QString& time);

// Writes the script of `def` into the output file t.prn, replacing it. The
// ICode is the highest stored one (0 on an empty table, 1 when it cannot be
// read or does not fit in 16 bits). When the file cannot be opened it shows
// "Detected Error 1002: " with the reason and returns false. The caller
// shows the file in the viewer and closes the designer.
bool ExportDefinition(const ReportDefinition& def);

// One statement of a script and the line on which it begins (from 1).
struct ScriptStatement {
    int line = 1;
    QString text;
    bool operator==(const ScriptStatement&) const = default;
};

// Splits a script into statements: a line feed outside a literal ends one,
// carriage returns outside literals are dropped, empty statements are left
// out. The bytes are read as UTF-8, or one byte per character when they
// are not valid UTF-8.
std::vector<ScriptStatement> splitScript(const QByteArray& bytes);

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
// failing statement undoes the whole script and is returned.
std::optional<ScriptFailure> runScript(db::Connection& c, const QByteArray& bytes, QString* lineBuffer = nullptr);

// Runs the script in `folder`/`fileName` in one transaction on the report
// window's connection C, each statement passing through `lineBuffer` (the
// definition's Q1), which is left empty. Shows the path followed by
// " - Updated Successfully". A file that cannot be read shows "Detected
// Error 1008: " with the reason and runs nothing (the buffer keeps its
// text); a failing statement undoes the whole script and shows "Detected
// Error 1008: " and the failure's description.
bool ImportScript(const QString& folder, const QString& fileName, QString& lineBuffer);

}  // namespace reports
