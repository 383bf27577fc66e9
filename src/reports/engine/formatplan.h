#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

namespace reports {

struct PageFormat;
struct ReportDefinition;
struct RunState;
class StatementSpans;

// One stretch of the output and the attributes it takes. Offsets are those
// the run recorded: characters of the output file, a line end counting two.
// An empty font name or a size of 0 leaves that attribute as it was; an
// absent bold, underline or italic is left as it was.
struct FormatStep {
    int start = 0;
    int length = 0;
    QString fontName;
    double size = 0;
    std::optional<bool> bold, underline, italic;

    bool operator==(const FormatStep&) const = default;
};

// The formatting pass of a run, worked out in advance: the base font of the
// whole report, then the layout spans in index order (each in the font set
// its kind names), then the statement spans in the order they were begun.
// `log` holds the "Formatting : " lines of the layout spans, in order.
struct FormatPlan {
    std::optional<FormatStep> base;  // font set 1, over the whole text
    std::vector<FormatStep> steps;
    QStringList log;
};

// The plan of a run; empty when the definition's "Windows" print type is off.
FormatPlan BuildFormatPlan(const ReportDefinition& def, const RunState& state, const StatementSpans& spans);

// Applies a plan to the viewer's document, which holds the output file's
// lines as its paragraphs. Only here are the file's offsets (a line end is
// two characters) turned into the document's (a paragraph end is one).
// "Fixedsys" stands for the system's fixed-pitch font.
void ApplyFormatPlan(const FormatPlan& plan, QTextDocument& doc);

// Marks where the printed pages of a run begin in the viewer's document,
// which holds the output file's lines as its paragraphs: the line after
// each page the run ended, and, in a report that never breaks its pages
// (page width 0), every page length's worth of lines (72 when it has no
// page length), as a line printer feeds its forms. A mark is the
// paragraph's "page break before": the screen ignores it, and the printed
// report starts a sheet there (printedreport.h).
void MarkPrintedPages(const RunState& state, const PageFormat& format, QTextDocument& doc);

// Loads the output file into the viewer's document (its lines as
// paragraphs), with the run's "Time Before/After Loading to RTB: " lines.
// False, and the document left as it was, when the file cannot be read.
bool LoadReportDocument(const QString& path, QTextDocument& doc,
                        const std::function<void(const QString&)>& sysInfo = {});

}  // namespace reports
