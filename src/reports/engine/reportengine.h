#pragma once

#include "reports/engine/footerstate.h"
#include "reports/engine/reportsql.h"
#include "reports/engine/runstate.h"
#include "reports/engine/statementspans.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace reports {

struct ReportDefinition;

// Where the engine's messages and trace lines go. The window connects
// `message` to its message box (OK button; the run goes on once it returns)
// and `sysInfo` to its diagnostic list. Either may be left empty.
struct EngineSinks {
    std::function<void(const QString&)> message;
    std::function<void(const QString&)> sysInfo;
};

// Per column of the main query, as the run left it: the last value shown
// (for a group column, its last group), the running group total and the
// grand total, as text. Empty when the run had no main query.
struct RunTotals {
    QStringList lastValues;
    QStringList groupTotals;
    QStringList grandTotals;
};

// What the caller needs to know after a run.
struct RunOutcome {
    // False when the output file could not be opened (or not be written
    // whole): the file does not hold this report, and the caller must not
    // show or print whatever an earlier run left there.
    bool outputWritten = false;
    QString outputError;
    RunTotals totals;
};

// One run of a loaded definition. The definition's Q1, LMultiLineTmp0,
// LMultiLineTmp and LBlockTmp must hold the texts with the parameters filled
// in (ResolveDefinition), which run as their Q1Run, LMultiLineRun0,
// LMultiLineRun and LBlockRun entries say (with the values bound) and are
// shown in messages as they stand; a statement's kind is decided on the stored line
// (LMultiLine0, LMultiLine) of the same index, never on the filled-in one.
// `reportName` is the name the page header prints (the window's report-name
// text). The run resets `state` and `spans` and leaves in them the layout and
// statement spans for the formatting pass; `footer` carries the footer
// language's running sum from one run to the next. Every SQL text goes
// through `sql`, opened at the start and closed at the end.
struct RunDescription {
    const ReportDefinition& definition;
    QString reportName;
    QString outputPath;  // replaced by the run
    ReportSql& sql;
    RunState& state;
    FooterState& footer;
    StatementSpans& spans;
    EngineSinks sinks;
};

// Runs a definition into its output file: the header statements, the main
// query as a table with serial numbers, group lines, group and grand totals
// and rule lines, the footer statements and the closing page footer, all
// laid out in pages. The definition is only read; the totals come back in
// the outcome. Nothing stops a run: failures are reported to
// `sinks.message` and passed over.
RunOutcome RunReportEngine(const RunDescription& run);

}  // namespace reports
