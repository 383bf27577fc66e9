#pragma once

#include "common/db/boundsql.h"
#include "common/db/dialect.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace reports {

struct ReportDefinition;

// The values of a run's parameters, one per row of the panel, in the
// definition's parameter order.
struct ParameterValues {
    QStringList values;
    // Rows whose value a public entry put in: a key is text whatever the
    // row's format.
    QSet<int> keyRows;
};

// Puts the values into one text. Each "[name]" is replaced by the value of
// the first parameter of that name; the texts put in are not searched again,
// and names not in the list stay as they are. A printed line (`printed`)
// takes each value as it stands. SQL is read as the dialect's engine reads
// it and filled by db::sql::fill: a value inside a string literal or quoted
// name is text, written in that literal's quoting; a value where code
// stands must read wholly as a number (blanks around it allowed); a
// placeholder in a comment, or right after an escaping backslash, stays as
// it is. A "Date" row must hold a valid dd/mm/yyyy date, which goes in as
// the dialect's date literal (inside quotes as its yyyy-mm-dd text). `out`
// gets the text with every value written into it; `run`, when given, how
// the text runs: with the values bound wherever a value may stand. Returns
// false, with the parameter's name in `badName`, when a value cannot go in
// (also a "]" inside a SQLite name in brackets, a dollar-quoted string's
// delimiter inside such a string).
bool ResolveText(const QString& text, bool printed, const QStringList& names, const QStringList& formats,
                 const ParameterValues& values, const db::Dialect& dialect, QString& out, QString& badName,
                 db::BoundSql* run = nullptr);

// Fills the definition's Q1, LMultiLineTmp0, LMultiLineTmp and LBlockTmp
// from Q2, LMultiLine0 and LMultiLine, and how each of them runs (Q1Run,
// LMultiLineRun0, LMultiLineRun, LBlockRun). A footer block ("begin" ... "end")
// is joined as the engine joins it and filled in as one text; its lines
// are filled in on their own only as printed lines. On a value that cannot
// go in, nothing is changed and the offending parameter's name is
// returned; otherwise an empty text.
QString ResolveDefinition(ReportDefinition& def, const ParameterValues& values, const db::Dialect& dialect);

}  // namespace reports
