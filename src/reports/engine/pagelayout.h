#pragma once

#include "reports/engine/outputwriter.h"
#include "reports/engine/runstate.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace reports {

struct ReportDefinition;

// The page format of a definition, read once per run by the report writer's
// number reading. Negative settings count as 0; a width of 0 (or no number)
// means unlimited: no page headers, no page breaks, no cutting of lines.
struct PageFormat {
    int width = 79;           // W, characters per printed piece
    int spacing = 0;          // S, blank lines after each piece
    double pageLength = 72;   // lines per page
    double bottomMargin = 3;  // lines kept free above the footer
    int topMargin = 3;
    int leftMargin = 0;
    std::array<QString, 10> text;  // Text1 .. Text9 at 1 .. 9
    std::array<QString, 7> rule;   // L1 .. L6 at 1 .. 6
    bool dispReportName = false;
    bool dispPageDate = false;
    bool dispDataHead = true;
    bool cPageHeader = true;
    bool cGrpHeader = true;
    bool cEndofPage = true;
    bool slNo = true;
};
PageFormat pageFormatOf(const ReportDefinition& def);

// One column of the report as the data body and the total lines use it.
struct ColumnSpec {
    int width = 10;
    int space = 1;
    QString total = QStringLiteral("N");  // "Y" totalled, "N" not
    QString group = QStringLiteral("N");  // "N" plain, "Y" groups, "T" groups with totals
    QString format;
    bool wrap = false;  // the format "wrap": values printed whole over several lines
    bool plain() const { return group == QLatin1String("N"); }
};

// A running total: empty text until the first addition, then a number of
// at most 15 significant digits, as its text holds it: each addition is
// rounded so, as a total kept as text is.
struct RunningTotal {
    bool set = false;
    double value = 0;
    QString text() const;
    void add(double x);
    void restart(double x);
};

// The total line of a group or of the whole report: "Total" in place of the
// serial column (when it is shown), then under each plain column its total
// left-aligned (a total wider than its column is printed whole) or blanks.
QString totalLine(const std::vector<ColumnSpec>& columns, const std::vector<RunningTotal>& totals, bool slNo);

// The page layout operations: every line of a report reaches the output file
// through them, and they keep the run state (page, line, offset, spans).
class PageLayout {
public:
    PageLayout(const PageFormat& format, RunState& state, OutputWriter& out, QString reportName)
        : f_(format), s_(state), out_(out), reportName_(std::move(reportName)) {}

    // The columns and running group totals that PrintGroupTotal prints.
    void setColumns(const std::vector<ColumnSpec>* columns, const std::vector<RunningTotal>* groupTotals)
    {
        columns_ = columns;
        groupTotals_ = groupTotals;
    }

    void WriteReportLine(const QString& text);
    void PrintWrapped(const QString& text);
    void PrintPaged(const QString& text);
    void PrintPageHeader();
    void PrintPageFooter();
    void ComputeFooterLines();
    void CountTextLines(const QString& text);
    void PrintGroupTotal();

    // Records a layout span of `kind` around what `print` writes: it starts
    // after the left margin of its first line and ends after the line end of
    // its last. Past the last index the text is printed and nothing recorded.
    void recordSpan(int16_t kind, const std::function<void()>& print);

    const PageFormat& format() const { return f_; }
    RunState& state() { return s_; }

private:
    void blankLines(double count);
    void markGroupSpan();

    const PageFormat& f_;
    RunState& s_;
    OutputWriter& out_;
    QString reportName_;
    const std::vector<ColumnSpec>* columns_ = nullptr;
    const std::vector<RunningTotal>* groupTotals_ = nullptr;
};

}  // namespace reports
