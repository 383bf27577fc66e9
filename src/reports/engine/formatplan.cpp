/*
 * Works out the fonts a run's output takes, applies them to a QTextDocument and marks where
 * printed sheets begin. BuildFormatPlan turns the recorded spans into ordered steps without
 * touching a document; ApplyFormatPlan merges them in that order, so where two overlap the later
 * one wins for the attributes it sets. Both it and MarkPrintedPages map offsets from the
 * document's paragraphs, so LoadReportDocument must have filled the document first.
 */
#include "reports/engine/formatplan.h"

#include "common/clock.h"
#include "common/runtime.h"
#include "reports/engine/pagelayout.h"
#include "reports/engine/runstate.h"
#include "reports/engine/statementspans.h"
#include "reports/store/reportdefinition.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

FormatStep fromSet(const ReportDefinition::FontSet& set, int start, int length)
{
    FormatStep s;
    s.start = start;
    s.length = length;
    s.fontName = set.font;
    s.size = rt::val(set.size);
    s.bold = set.bold != 0;
    s.underline = set.underline != 0;
    s.italic = set.italic != 0;
    return s;
}

// Kinds 11 to 19 are shifted by 10, so 13 takes text font set 3. For another kind, 1 included, the
// result is empty: BuildFormatPlan still logs the span but adds no step.
std::optional<ReportDefinition::FontSet> setOfKind(const ReportDefinition& def, int kind)
{
    if (kind >= 2 && kind <= 5)
        return def.fontSet(kind);
    if (kind >= 11 && kind <= 19)
        return def.textFontSet(kind - 10);
    return std::nullopt;
}

int wholeOf(const QString& text)
{
    const double v = rt::roundHalfEven(rt::val(text));
    // Clamped before the cast, because converting a double outside int's range is undefined.
    // Halves have already gone to even: 2.5 gives 2, 3.5 gives 4.
    return v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? -2147483647 - 1 : int(v);
}

QString familyOf(const QString& name)
{
    if (name.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return name;
}

// Sets only the properties the step carries, since a merge overwrites each property present. A
// false bold sets normal weight; an absent one sets nothing.
QTextCharFormat charFormat(const FormatStep& s)
{
    QTextCharFormat f;
    if (!s.fontName.isEmpty())
        f.setFontFamilies(QStringList{familyOf(s.fontName)});
    if (s.size > 0)
        f.setFontPointSize(s.size);
    if (s.bold)
        f.setFontWeight(*s.bold ? QFont::Bold : QFont::Normal);
    if (s.underline)
        f.setFontUnderline(*s.underline);
    if (s.italic)
        f.setFontItalic(*s.italic);
    return f;
}

// File offsets to document positions, from the document's own paragraphs.
class OffsetMap {
public:
    // A block's length includes its separator, hence the minus 1, and the file's CR LF adds 2.
    // Lines "abc" and "de" give file starts 0 and 5, document starts 0 and 4, lengths 3 and 2.
    explicit OffsetMap(const QTextDocument& doc)
    {
        int file = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            fileStart_.push_back(file);
            docStart_.push_back(b.position());
            lengths_.push_back(b.length() - 1);
            file += b.length() - 1 + 2;
        }
        last_ = std::max(0, doc.characterCount() - 1);
    }
    int position(int offset) const
    {
        if (fileStart_.empty() || offset <= 0)
            return 0;
        // Finds the last line starting at or before the offset; the first start is 0, so there is
        // one. Offsets inside a line end stay at the line's end: with "abc" and "de", 3 and 4 both
        // give 3, 5 gives 4, and 100 gives 6, the document's end.
        const auto it = std::upper_bound(fileStart_.begin(), fileStart_.end(), offset);
        const size_t i = size_t(it - fileStart_.begin()) - 1;
        const int within = std::min(offset - fileStart_[i], lengths_[i]);
        return std::min(docStart_[i] + within, last_);
    }

private:
    std::vector<int> fileStart_, docStart_, lengths_;
    int last_ = 0;
};

}  // namespace

FormatPlan BuildFormatPlan(const ReportDefinition& def, const RunState& state, const StatementSpans& spans)
{
    FormatPlan plan;
    if (def.FWindows == 0)
        return plan;
    plan.base = fromSet(def.fontSet(1), 0, 0);
    const int last = std::min<int>(state.SpanCount - 1, RunState::MaxSpan);
    for (int i = 1; i <= last; ++i) {
        const int kind = state.SpanKind[size_t(i)];
        const int start = state.SpanStart[size_t(i)];
        const int length = state.SpanLength[size_t(i)];
        plan.log.append(QStringLiteral("Formatting : %1 , %2 , %3").arg(kind).arg(start).arg(length));
        if (const auto set = setOfKind(def, kind))
            plan.steps.push_back(fromSet(*set, start, length));
    }
    for (int k = 0; k < spans.StatementSpanCount && k < spans.LReportFFont.size(); ++k) {
        if (spans.LReportFFont.at(k).isEmpty())
            continue;
        FormatStep s;
        s.start = wholeOf(spans.LReportFSel.at(k));
        s.length = wholeOf(spans.LReportFLen.at(k));
        s.fontName = spans.LReportFFont.at(k);
        // Without a size the step keeps 0, and its bold, underline and italic stay absent, so
        // those of a layout span beneath show through.
        if (!spans.LReportFSize.at(k).isEmpty())
            s.size = rt::val(spans.LReportFSize.at(k));
        plan.steps.push_back(s);
    }
    return plan;
}

void ApplyFormatPlan(const FormatPlan& plan, QTextDocument& doc)
{
    if (plan.base) {
        QFont font = doc.defaultFont();
        const FormatStep& b = *plan.base;
        if (!b.fontName.isEmpty())
            font.setFamilies(QStringList{familyOf(b.fontName)});
        if (b.size > 0)
            font.setPointSizeF(b.size);
        font.setBold(b.bold.value_or(font.bold()));
        font.setUnderline(b.underline.value_or(font.underline()));
        font.setItalic(b.italic.value_or(font.italic()));
        doc.setDefaultFont(font);
    }
    // Built once, before the loop: the steps change formats, not text, so the positions hold
    // throughout.
    const OffsetMap map(doc);
    QTextCursor cursor(&doc);
    for (const FormatStep& s : plan.steps) {
        if (s.length <= 0)
            continue;
        const int from = map.position(s.start);
        const int to = map.position(s.start + s.length);
        if (to <= from)
            continue;
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(charFormat(s));
    }
}

void MarkPrintedPages(const RunState& state, const PageFormat& format, QTextDocument& doc)
{
    const auto mark = [&doc](const QTextBlock& b) {
        if (!b.isValid() || b.blockNumber() == 0)
            return;
        QTextBlockFormat f = b.blockFormat();
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            return;
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(f);
    };
    const OffsetMap map(doc);
    // An end is the offset just after a page's last line, so it maps to the next page's first
    // paragraph.
    for (const int32_t end : state.PageEnds)
        mark(doc.findBlock(map.position(end)));
    if (format.width != 0)
        return;
    const double length = std::floor(format.pageLength);
    // A length below 1 falls back to 72, and the cap comes before the conversion to int. Blocks
    // count from 0: a length of 60.5 marks blocks 60 and 120, the 61st and 121st lines.
    const int lines = length >= 1 ? (length > 1e6 ? 1000000 : int(length)) : 72;
    for (int n = lines; n < doc.blockCount(); n += lines)
        mark(doc.findBlockByNumber(n));
}

bool LoadReportDocument(const QString& path, QTextDocument& doc, const std::function<void(const QString&)>& sysInfo)
{
    auto logTime = [&](const QString& label) {
        if (sysInfo)
            sysInfo(label + rt::timeText(Clock::time()));
    };
    logTime(QStringLiteral("Time Before Loading to RTB: "));
    QFile file(path);
    bool loaded = false;
    if (file.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(file.readAll());
        // One line end must become one paragraph, as OffsetMap counts two file characters for each
        // paragraph end.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        doc.setPlainText(text);
        loaded = true;
    }
    logTime(QStringLiteral("Time After Loading to RTB: "));
    return loaded;
}

}  // namespace reports
