/*
 * Lays report lines out in pages, with wrapping, headers, footers and totals. Every line goes
 * through WriteReportLine, which advances the output offset and page line in the shared RunState;
 * PrintPaged breaks by the page line, and the spans record offsets for the formatting pass.
 * ComputeFooterLines has to run before paged printing, since the break test subtracts its count.
 * Headers and footers use PrintWrapped, which does not test for a break and so cannot recurse.
 */
#include "reports/engine/pagelayout.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/runtime.h"
#include "reports/engine/valuetext.h"
#include "reports/store/reportdefinition.h"

#include <charconv>
#include <cmath>

namespace reports {

namespace {

int wholeSetting(const QString& text)
{
    const double v = rt::roundHalfEven(rt::val(text));
    if (!(v > 0))
        return 0;
    return v > 1e6 ? 1000000 : int(v);
}

// Each line of `text` as the page's width prints it: in pieces of at most
// that many characters, cut between whole letters as a column cuts a value.
// A text that fits, as nearly every one does, is not copied.
template <class Print>
void eachLine(const QString& text, int width, Print&& print)
{
    if (text.size() <= width) {
        print(text);
        return;
    }
    for (const QString& line : rt::linesOf(text, width))
        print(line);
}

}  // namespace

PageFormat pageFormatOf(const ReportDefinition& def)
{
    PageFormat f;
    f.width = wholeSetting(def.TPageWidth);
    f.spacing = wholeSetting(def.TLineSpacing);
    f.pageLength = rt::val(def.TPageLength);
    f.bottomMargin = rt::val(def.BottomMargin);
    f.topMargin = wholeSetting(def.TopMargin);
    f.leftMargin = wholeSetting(def.LeftMargin);
    for (int n = 1; n <= 9; ++n)
        f.text[size_t(n)] = def.text(n);
    for (int n = 1; n <= 6; ++n)
        f.rule[size_t(n)] = def.rule(n);
    f.dispReportName = def.DispReportName != 0;
    f.dispPageDate = def.DispPageDate != 0;
    f.dispDataHead = def.DispDataHead != 0;
    f.cPageHeader = def.CPageHeader != 0;
    f.cGrpHeader = def.CGrpHeader != 0;
    f.cEndofPage = def.CEndofPage != 0;
    f.slNo = def.SLNo != 0;
    return f;
}

QString RunningTotal::text() const { return set ? rt::plainNumber(value) : QString(); }

namespace {

// The number that a total's text of 15 significant digits reads back as.
// Rounding each sum so keeps the binary residue of one addition out of the
// next: 30.30 - 10.10 - 20.20 totals 0, not 3.6e-15.
double fifteenDigits(double v)
{
    // A whole number of up to 15 digits (a count, a code) is its own text.
    if (!std::isfinite(v) || (v == std::trunc(v) && std::abs(v) < 1e15))
        return v + 0.0;
    char text[32];
    // Fourteen decimals after the leading digit make 15 significant digits, at most 22 characters
    // with sign and exponent. Adding 0.0 below turns a negative zero into plain 0.
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 14);
    double read = v;
    std::from_chars(text, written.ptr, read);
    return read + 0.0;
}

}  // namespace

void RunningTotal::add(double x)
{
    // A first 0 still goes through and sets the total, so the column prints a number and not a
    // blank.
    if (set && x == 0)
        return;
    value = fifteenDigits(set ? value + x : x);
    set = true;
}

void RunningTotal::restart(double x)
{
    value = fifteenDigits(x);
    set = true;
}

QString totalLine(const std::vector<ColumnSpec>& columns, const std::vector<RunningTotal>& totals, bool slNo)
{
    QString line = slNo ? QStringLiteral("Total") : QString();
    for (size_t j = 0; j < columns.size(); ++j) {
        const ColumnSpec& c = columns[j];
        if (!c.plain())
            continue;
        if (c.total == QLatin1String("Y")) {
            const QString raw = j < totals.size() ? totals[j].text() : QString();
            const QString t = formatValue(rt::trimBlanks(raw), c.format);
            // A width of 10 with space 1 and text "30.5" gives 1 blank, 4 characters and 6 blanks,
            // the same 11 that an "N" column leaves empty.
            line += blanks(c.space) + t + blanks(c.width - int(t.size()));
        } else if (c.total == QLatin1String("N")) {
            line += blanks(c.width + c.space);
        }
    }
    return line;
}

void PageLayout::WriteReportLine(const QString& text)
{
    out_.writeLine(f_.leftMargin, text);
    // Counts QChars, as document positions do, not UTF-8 bytes; the 2 is CR LF. A margin of 4 and
    // 10 characters advance it by 16.
    s_.OutputOffset += int32_t(f_.leftMargin + text.size() + 2);
    ++s_.PageLine;
}

void PageLayout::blankLines(double count)
{
    for (double i = 0; i < count; ++i)
        WriteReportLine(QString());
}

void PageLayout::PrintWrapped(const QString& text)
{
    const int w = f_.width;
    if (w == 0 || text.isEmpty()) {
        WriteReportLine(text);
        return;
    }
    eachLine(text, w, [&](const QString& line) {
        WriteReportLine(line);
        blankLines(f_.spacing);
    });
}

// Sets the start once: after the first line the slot's kind is already GroupName. PrintPaged calls
// it after a due page header, so the span starts at the group's own line.
void PageLayout::markGroupSpan()
{
    const int16_t g = s_.GroupSpanIndex;
    if (g >= 0 && g <= RunState::MaxSpan && s_.SpanKind[size_t(g)] != span::GroupName) {
        s_.SpanKind[size_t(g)] = span::GroupName;
        s_.SpanStart[size_t(g)] = s_.OutputOffset + f_.leftMargin;
    }
}

void PageLayout::PrintPaged(const QString& text)
{
    const int w = f_.width;
    if (w == 0) {
        WriteReportLine(text);
        return;
    }
    if (text.isEmpty()) {
        if (s_.PageLine == 1)
            PrintPageHeader();
        WriteReportLine(text);
        return;
    }
    eachLine(text, w, [&](const QString& line) {
        if (s_.PageLine == 1)
            PrintPageHeader();
        markGroupSpan();
        WriteReportLine(line);
        blankLines(f_.spacing);
        // PageLine is the line to be written next. With length 60, 3 footer lines and a bottom
        // margin of 2, the break comes once it reaches 55.
        if (f_.pageLength - (double(s_.FooterLines) + f_.bottomMargin) <= double(s_.PageLine)) {
            PrintPageFooter();
            PrintPageHeader();
        }
    });
}

void PageLayout::recordSpan(int16_t kind, const std::function<void()>& print)
{
    if (!s_.canRecordSpan()) {
        print();
        return;
    }
    // The slot is counted only after printing, so the callback must not record a span itself, or
    // it would take the same slot. At offset 100 with margin 4, one line of 10 characters gives
    // start 104 and length 12, line end included.
    const size_t k = size_t(s_.SpanCount);
    s_.SpanKind[k] = kind;
    s_.SpanStart[k] = s_.OutputOffset + f_.leftMargin;
    print();
    s_.SpanLength[k] = s_.OutputOffset - s_.SpanStart[k];
    ++s_.SpanCount;
}

void PageLayout::PrintPageHeader()
{
    blankLines(f_.topMargin);
    for (int n = 1; n <= 6; ++n) {
        const QString& t = f_.text[size_t(n)];
        if (!t.isEmpty())
            recordSpan(int16_t(span::FirstText + n), [&] { PrintWrapped(t); });
    }
    if (f_.dispReportName)
        recordSpan(span::ReportName, [&] { PrintWrapped(reportName_); });
    if (f_.dispPageDate) {
        const QString n = rt::reportKeyText(s_.PageNumber);
        const QString d = rt::dateText(Clock::today());
        const QString label = QStringLiteral("Page No : ");
        const QString date = QStringLiteral("Date : ");
        const int len = int(label.size() + n.size() + date.size() + d.size());
        // Page number 3 and a date of 10 characters make len 28; at width 80, 51 blanks give 79
        // characters, one short of the width, so the line does not wrap.
        const QString line = f_.width - len > 1 ? label + n + blanks(f_.width - len - 1) + date + d
                                                : rt::cutToWidth(label + n + date + d, f_.width);
        ++s_.PageNumber;
        recordSpan(span::PageDate, [&] { PrintWrapped(line); });
        PrintWrapped(QString());
    }
    if (s_.SuppressHeading)
        return;
    if (f_.cPageHeader)
        PrintWrapped(f_.rule[1]);
    if (f_.dispDataHead)
        recordSpan(span::Heading, [&] { PrintWrapped(s_.DataHeading); });
    if (f_.cGrpHeader)
        PrintWrapped(f_.rule[2]);
}

void PageLayout::PrintPageFooter()
{
    if (f_.pageLength - 5 > double(s_.PageLine))
        blankLines(std::floor(f_.pageLength - 5 - double(s_.PageLine)) + 1);
    if (f_.width != 0) {
        for (int n = 7; n <= 9; ++n) {
            const QString& t = f_.text[size_t(n)];
            if (!t.isEmpty())
                recordSpan(int16_t(span::FirstText + n), [&] { PrintWrapped(t); });
        }
    }
    if (f_.cEndofPage)
        PrintWrapped(f_.rule[5]);
    if (f_.pageLength >= double(s_.PageLine))
        blankLines(std::floor(f_.pageLength - double(s_.PageLine)) + 1);
    s_.PageLine = 1;
    s_.PageEnds.push_back(s_.OutputOffset);
}

// Counts the same texts and rule as PrintPageFooter prints, and must change with it. It adds to
// FooterLines without clearing it, so a second call would count them twice.
void PageLayout::ComputeFooterLines()
{
    if (f_.width != 0) {
        for (int n = 7; n <= 9; ++n)
            if (!f_.text[size_t(n)].isEmpty())
                CountTextLines(f_.text[size_t(n)]);
    }
    if (f_.cEndofPage)
        CountTextLines(f_.rule[5]);
}

void PageLayout::CountTextLines(const QString& text)
{
    if (text.isEmpty() || f_.width == 0) {
        ++s_.FooterLines;
        return;
    }
    // As many as eachLine prints.
    const qsizetype pieces = text.size() <= f_.width ? 1 : rt::linesOf(text, f_.width).size();
    // Spacing lines follow every piece, as in PrintWrapped: 3 pieces with spacing 1 make 6 lines.
    s_.FooterLines += int32_t(pieces * (1 + f_.spacing));
}

void PageLayout::PrintGroupTotal()
{
    static const std::vector<ColumnSpec> none;
    static const std::vector<RunningTotal> noTotals;
    const QString line = totalLine(columns_ ? *columns_ : none, groupTotals_ ? *groupTotals_ : noTotals, f_.slNo);
    const bool recorded = s_.canRecordSpan();
    size_t k = 0;
    if (recorded) {
        k = size_t(s_.SpanCount);
        s_.SpanKind[k] = span::Heading;
        s_.SpanStart[k] = s_.OutputOffset + f_.leftMargin;
        // Unlike in recordSpan, the slot is claimed before printing, because PrintPaged may print
        // a footer and a header that record spans of their own and would otherwise overwrite it.
        ++s_.SpanCount;
    }
    PrintPaged(line);
    if (recorded)
        s_.SpanLength[k] = s_.OutputOffset - s_.SpanStart[k];
}

}  // namespace reports
