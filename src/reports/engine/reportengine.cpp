#include "reports/engine/reportengine.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/runtime.h"
#include "reports/engine/pagelayout.h"
#include "reports/engine/statementlines.h"
#include "reports/engine/valuetext.h"
#include "reports/store/reportdefinition.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace reports {

namespace {

const QString Yes = QStringLiteral("Y");

// What a statement line says after its command word of `word` characters
// and the one character that follows the word (normally a blank), skipped
// whole even where it is an emoji.
QString afterWord(const QString& line, int word) { return line.mid(rt::unitsOfCharacters(line, word + 1)); }

// A font size of a statement line: its number, halves to even, when it fits
// 16 bits.
std::optional<int16_t> sizeOf(const QString& text)
{
    const double v = rt::roundHalfEven(rt::val(text));
    if (!std::isfinite(v) || v < -32768.0 || v > 32767.0)
        return std::nullopt;
    return int16_t(v);
}

// How a filled-in text runs: bound as the parameters were filled in, or
// as it stands when it was made otherwise.
db::BoundSql runOf(const ReportDefinition::FilledRun& filled, const QString& text)
{
    if (filled.text == text && !filled.run.sql.isEmpty())
        return filled.run;
    return {text, {}};
}

db::BoundSql runOf(const QList<ReportDefinition::FilledRun>& runs, qsizetype i, const QString& text)
{
    return runOf(i < runs.size() ? runs.at(i) : ReportDefinition::FilledRun{}, text);
}

// The text of every field of the recordset's current row, run together.
QString rowText(const db::Recordset& rs, size_t row)
{
    QString line;
    const QVariantList& values = rs.rows()[row];
    for (int j = 0; j < rs.fieldCount() && j < values.size(); ++j)
        line += fieldText(values[j], rs.isFixedChar(j));
    return line;
}

class Engine {
public:
    explicit Engine(const RunDescription& run)
        : def_(run.definition), sql_(run.sql), s_(run.state), footer_(run.footer), spans_(run.spans),
          sinks_(run.sinks), format_(pageFormatOf(run.definition)), layout_(format_, run.state, out_, run.reportName)
    {
    }

    RunOutcome run(const QString& outputPath);

private:
    void message(const QString& text)
    {
        if (sinks_.message)
            sinks_.message(text);
    }
    void log(const QString& text)
    {
        if (sinks_.sysInfo)
            sinks_.sysInfo(text);
    }
    void logTime(const QString& label) { log(label + rt::timeText(Clock::time())); }

    // A statement line's font: a span around `print` when the line has one.
    void withFont(const QString& font, const QString& size, const std::function<void()>& print);
    // A query of the report, read-only; a change statement.
    std::optional<db::Recordset> query(const db::BoundSql& statement,
                                       const std::function<void(const db::DbError&)>& failed);
    void change(const db::BoundSql& statement, const std::function<void(const db::DbError&)>& failed);

    void headerStatements();
    RunTotals dataBody();
    void setupColumns(const db::Recordset& rs);
    const QString& formatRow(const QVariantList& values);
    QString continuationLine(int k) const;
    bool groupLines(const QVariantList& values, bool& totalsRestart);
    void closeGroup(const QString& previous);
    RunTotals closeBody(bool anyRow);
    void printHeadingBlock();
    void footerStatements();
    void runFooterStatement(const QString& text, const db::BoundSql& run, FooterStatement kind, const QString& font,
                            const QString& size);

    const ReportDefinition& def_;
    ReportSql& sql_;
    RunState& s_;
    FooterState& footer_;
    StatementSpans& spans_;
    const EngineSinks& sinks_;
    PageFormat format_;
    OutputWriter out_;
    PageLayout layout_;

    bool headerStatementsRan_ = false;

    // The data body: the columns of the main query and what its rows have
    // left so far.
    std::vector<ColumnSpec> columns_;
    std::vector<bool> fixedChar_;
    std::vector<QString> names_;
    std::vector<NumberPattern> patterns_;
    std::vector<RunningTotal> groupTotals_;
    std::vector<RunningTotal> grandTotals_;
    // The last group value of each group column (its last non-empty value
    // for a plain column once the rows are done).
    std::vector<QString> previous_;
    // The last non-empty value of each plain column.
    std::vector<QVariant> lastValue_;
    bool hasTotalColumns_ = false;
    QString line_;  // the row being formatted, its buffer kept from row to row
    // The lines after the first of each "wrap" column of the row being
    // printed, and how many lines the longest of them takes.
    std::vector<QStringList> more_;
    int moreLines_ = 0;
    bool groupTotalPrinted_ = false;
    bool groupSpanPending_ = true;
    qint64 serial_ = 1;
};

const QVariant& valueAt(const QVariantList& values, int j)
{
    static const QVariant null;
    return j < values.size() ? values[j] : null;
}

void Engine::withFont(const QString& font, const QString& size, const std::function<void()>& print)
{
    if (font.isEmpty()) {
        print();
        return;
    }
    spans_.BeginStatementSpan(s_.OutputOffset);
    spans_.SetStatementSpanFont(font);
    if (const auto points = sizeOf(size))
        spans_.SetStatementSpanSize(*points);
    print();
    spans_.EndStatementSpan(s_.OutputOffset);
}

std::optional<db::Recordset> Engine::query(const db::BoundSql& statement,
                                           const std::function<void(const db::DbError&)>& failed)
{
    try {
        return sql_.read(statement.sql, statement.values);
    } catch (const db::DbError& e) {
        failed(e);
    }
    return std::nullopt;
}

void Engine::change(const db::BoundSql& statement, const std::function<void(const db::DbError&)>& failed)
{
    try {
        sql_.execute(statement.sql, statement.values);
    } catch (const db::DbError& e) {
        failed(e);
    }
}

RunOutcome Engine::run(const QString& outputPath)
{
    // Start of the run.
    s_.startRun();
    spans_.ClearStatementSpans();
    s_.PageNumber = 1;
    s_.PageLine = 1;
    s_.FooterLines = 0;
    layout_.ComputeFooterLines();
    s_.SuppressHeading = false;
    headerStatementsRan_ = false;
    s_.GroupSpanIndex = 0;

    QString failure;
    try {
        sql_.open();
    } catch (const db::DbError& e) {
        failure = e.description();
    }
    RunOutcome outcome;
    if (!out_.open(outputPath))
        failure = out_.error();
    if (!failure.isEmpty())
        message(QStringLiteral("Detected Error 1002: ") + failure);
    logTime(QStringLiteral("Time Before Executing Multiline0 : "));

    headerStatements();
    logTime(QStringLiteral("Time After Executing Multiline0 : "));
    outcome.totals = dataBody();
    footerStatements();

    // End of the run.
    layout_.PrintPageFooter();
    const bool opened = out_.isOpen();
    const bool written = out_.close();
    outcome.outputWritten = opened && written;
    if (!outcome.outputWritten)
        outcome.outputError = out_.error();
    try {
        sql_.close();
    } catch (const db::DbError&) {
    }
    logTime(QStringLiteral("Time After Loading to Query: "));
    return outcome;
}

void Engine::headerStatements()
{
    const QStringList& lines = def_.LMultiLineTmp0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString stored = def_.LMultiLine0.value(i);
        const QString& line = lines.at(i);
        const QString font = def_.LMFont0.value(i);
        const QString size = def_.LMSize0.value(i);
        const int32_t before = s_.OutputOffset;
        const HeaderLine kind = headerLine(stored);
        if (kind == HeaderLine::Display) {
            // A display line is handled as the header editor holds it: its
            // first 254 characters, printed from the 9th on.
            const QString t = rt::cutToWidth(line, 254);
            withFont(font, size, [&] {
                s_.SuppressHeading = true;
                if (rt::characterCount(t) >= 8)
                    layout_.PrintPaged(afterWord(t, 7));
            });
        } else if (kind == HeaderLine::Query) {
            s_.SuppressHeading = true;
            if (line.size() <= 10)
                continue;
            withFont(font, size, [&] {
                const auto rows = query(runOf(def_.LMultiLineRun0, i, line), [&](const db::DbError& e) {
                    message(QStringLiteral("Err :") + e.description() + line);
                });
                if (rows) {
                    for (size_t r = 0; r < rows->rows().size(); ++r)
                        layout_.PrintPaged(rowText(*rows, r));
                }
            });
        } else if (kind == HeaderLine::Change) {
            s_.SuppressHeading = true;
            change(runOf(def_.LMultiLineRun0, i, line),
                   [&](const db::DbError& e) { message(QStringLiteral("Err :") + e.description() + line); });
        }
        // Only a statement that printed puts the heading below the header
        // output; one that only changed data leaves the first page header whole.
        if (s_.OutputOffset != before)
            headerStatementsRan_ = true;
    }
}

void Engine::printHeadingBlock()
{
    if (format_.cPageHeader)
        layout_.PrintPaged(format_.rule[1]);
    if (format_.dispDataHead)
        layout_.PrintPaged(s_.DataHeading);
    if (format_.cGrpHeader)
        layout_.PrintPaged(format_.rule[2]);
}

RunTotals Engine::dataBody()
{
    s_.GroupSpanIndex = 0;
    groupSpanPending_ = true;
    s_.SuppressHeading = false;
    hasTotalColumns_ = false;
    groupTotalPrinted_ = false;

    if (def_.Q1.isEmpty())
        return {};

    db::Recordset rs;
    if (auto rows = query(runOf(def_.Q1Run, def_.Q1), [&](const db::DbError& e) {
            message(QStringLiteral("Detected Error 1002: ") + e.description());
        }))
        rs = std::move(*rows);
    setupColumns(rs);

    serial_ = 1;
    const bool dataRow = def_.CDataRow != 0;
    for (const QVariantList& values : rs.rows()) {
        const QString& line = formatRow(values);
        bool totalsRestart = false;
        const bool groupChanged = groupLines(values, totalsRestart);

        for (size_t j = 0; j < columns_.size(); ++j) {
            const double x = fieldNumber(valueAt(values, int(j)), fixedChar_[j]);
            if (totalsRestart)
                groupTotals_[j].restart(x);
            else
                groupTotals_[j].add(x);
            grandTotals_[j].add(x);
        }

        if (groupChanged || totalsRestart) {
            const size_t g = size_t(s_.GroupSpanIndex);
            if (s_.SpanKind[g] == span::GroupName)
                s_.SpanLength[g] = s_.OutputOffset - s_.SpanStart[g];
            groupSpanPending_ = true;
            if (s_.SuppressHeading) {
                printHeadingBlock();
                s_.SuppressHeading = false;
            }
        }
        layout_.PrintPaged(line);
        for (int k = 0; k < moreLines_; ++k)
            layout_.PrintPaged(continuationLine(k));
        if (dataRow)
            layout_.PrintPaged(format_.rule[3]);
    }
    return closeBody(!rs.rows().empty());
}

// The columns: a field without list entries is a plain column with the
// default entries. Builds the column heading and prints it under the header
// statements' output when they printed and no group heads the data.
void Engine::setupColumns(const db::Recordset& rs)
{
    const int n = rs.fieldCount();
    const size_t count = size_t(n);
    columns_.assign(count, ColumnSpec{});
    fixedChar_.assign(count, false);
    names_.assign(count, QString());
    for (int j = 0; j < n; ++j) {
        ColumnSpec& c = columns_[size_t(j)];
        if (j < def_.LWidth.size())
            c.width = countOf(def_.LWidth.at(j));
        if (j < def_.LSpace.size())
            c.space = countOf(def_.LSpace.at(j));
        if (j < def_.LTotal.size())
            c.total = def_.LTotal.at(j);
        if (j < def_.LGroup.size())
            c.group = def_.LGroup.at(j);
        if (j < def_.LFormat.size())
            c.format = def_.LFormat.at(j);
        c.wrap = isWrapPattern(c.format);
        fixedChar_[size_t(j)] = rs.isFixedChar(j);
        names_[size_t(j)] = rs.fieldName(j);
    }

    QString h = format_.slNo ? QStringLiteral("SL No") : QString();
    for (size_t j = 0; j < count; ++j) {
        const ColumnSpec& c = columns_[j];
        const QString name = rt::cutToWidth(names_[j], c.width);
        if (c.plain())
            h += blanks(c.space) + name + blanks(c.width - rt::characterCount(name));
        if (c.total == Yes)
            hasTotalColumns_ = true;
        if (!c.plain())
            s_.SuppressHeading = true;
    }
    s_.DataHeading = h;
    groupTotals_.assign(count, RunningTotal{});
    grandTotals_.assign(count, RunningTotal{});
    previous_.assign(count, QString());
    lastValue_.assign(count, QVariant());
    more_.assign(count, QStringList());
    moreLines_ = 0;
    patterns_.clear();
    for (const ColumnSpec& c : columns_)
        patterns_.emplace_back(c.format);
    layout_.setColumns(&columns_, &groupTotals_);

    if (headerStatementsRan_ && !s_.SuppressHeading) {
        if (format_.cPageHeader)
            layout_.PrintWrapped(format_.rule[1]);
        if (format_.dispDataHead)
            layout_.recordSpan(span::Heading, [&] { layout_.PrintWrapped(s_.DataHeading); });
        if (format_.cGrpHeader)
            layout_.PrintWrapped(format_.rule[2]);
        headerStatementsRan_ = false;
    }
}

// A row's line: its serial number and its plain columns, each in its width.
// Serial numbers restart where a group value changes (as the group lines
// do: an empty value is no change).
const QString& Engine::formatRow(const QVariantList& values)
{
    if (def_.SLGrp != 0) {
        for (size_t j = 0; j < columns_.size(); ++j) {
            if (columns_[j].plain())
                continue;
            const QString t = fieldText(valueAt(values, int(j)), fixedChar_[j]);
            if (!t.isEmpty() && t != previous_[j])
                serial_ = 1;
        }
    }
    QString& r = line_;
    r.resize(0);
    if (format_.slNo) {
        const QString number = QString::number(serial_);
        appendBlanks(r, 5 - int(number.size()));
        r += number;
    }
    ++serial_;

    moreLines_ = 0;
    for (size_t j = 0; j < columns_.size(); ++j) {
        const ColumnSpec& c = columns_[j];
        if (!c.plain())
            continue;
        const QVariant& v = valueAt(values, int(j));
        appendBlanks(r, c.space);
        // Characters, as a column counts them: a value is cut between whole letters.
        int printed = 0;
        if (c.wrap) {
            // The first line in the row, the others on lines of their own.
            QStringList pieces = wrapText(fieldText(v, fixedChar_[j]), c.width);
            if (!pieces.isEmpty()) {
                printed = rt::characterCount(pieces.front());
                r += pieces.front();
                lastValue_[j] = v;
                pieces.removeFirst();
            }
            moreLines_ = std::max(moreLines_, int(pieces.size()));
            more_[j] = std::move(pieces);
        } else if (!c.format.isEmpty() && isNumeric(v)) {
            const QString s = rt::cutToWidth(patterns_[j].format(v.toDouble()), c.width);
            printed = rt::characterCount(s);
            r += s;
            lastValue_[j] = v;
        } else {
            const QString t = fieldText(v, fixedChar_[j]);
            if (!t.isEmpty()) {
                const QString s = rt::cutToWidth(c.format.isEmpty() ? t : formatValue(t, c.format), c.width);
                printed = rt::characterCount(s);
                r += s;
                lastValue_[j] = v;
            }
        }
        appendBlanks(r, c.width - printed);
    }
    return r;
}

// Line k after a row's first: the (k + 1)th further line of each "wrap"
// column under that column, blanks elsewhere and in the serial column.
QString Engine::continuationLine(int k) const
{
    QString r;
    if (format_.slNo)
        appendBlanks(r, 5);
    for (size_t j = 0; j < columns_.size(); ++j) {
        const ColumnSpec& c = columns_[j];
        if (!c.plain())
            continue;
        appendBlanks(r, c.space);
        int printed = 0;
        if (c.wrap && k < more_[j].size()) {
            r += more_[j].at(k);
            printed = rt::characterCount(more_[j].at(k));
        }
        appendBlanks(r, c.width - printed);
    }
    return r;
}

// The group columns of a row: where a value changes, the totalled group
// closes (`totalsRestart`) and the new group's name line is printed.
// Returns true when a group changed.
bool Engine::groupLines(const QVariantList& values, bool& totalsRestart)
{
    bool changed = false;
    for (size_t j = 0; j < columns_.size(); ++j) {
        const ColumnSpec& c = columns_[j];
        if (c.plain())
            continue;
        const QString t = fieldText(valueAt(values, int(j)), fixedChar_[j]);
        QString& prev = previous_[j];
        if (t.isEmpty() || t == prev)
            continue;
        // Only the totalled group column's own change closes its group;
        // its first value closes nothing.
        if (c.group == QLatin1String("T") && hasTotalColumns_ && !prev.isEmpty()) {
            closeGroup(prev);
            totalsRestart = true;
        }
        if (groupSpanPending_) {
            groupSpanPending_ = false;
            if (s_.canRecordSpan()) {
                s_.GroupSpanIndex = s_.SpanCount;
                ++s_.SpanCount;
            } else {
                s_.GroupSpanIndex = 0;
            }
        }
        changed = true;
        layout_.PrintPaged(rt::trimBlanks(names_[j]) + QLatin1Char(' ') + t);
        s_.SuppressHeading = true;
        prev = t;
    }
    return changed;
}

// A totalled group's end: its name, its total line and a rule.
void Engine::closeGroup(const QString& previous)
{
    if (format_.cPageHeader)
        layout_.PrintPaged(format_.rule[1]);
    if (def_.CGroupDisplay != 0)
        layout_.PrintPaged(QStringLiteral("( ") + rt::trimBlanks(previous) + QStringLiteral(" )"));
    layout_.PrintGroupTotal();
    layout_.PrintPaged(format_.rule[1]);
    groupTotalPrinted_ = true;
}

// After the last row: the last totalled group, the grand total (when a
// column is totalled and there was a row) and the final rule; the totals as
// the rows left them.
RunTotals Engine::closeBody(bool anyRow)
{
    const size_t n = columns_.size();
    for (size_t j = 0; j < n; ++j) {
        if (columns_[j].plain())
            previous_[j] = fieldText(lastValue_[j], fixedChar_[j]);
    }

    if (groupTotalPrinted_ && hasTotalColumns_) {
        if (def_.CAllData != 0)
            layout_.PrintPaged(format_.rule[4]);
        for (size_t j = 0; j < n; ++j) {
            if (columns_[j].group == QLatin1String("T")) {
                if (def_.CGroupDisplay != 0)
                    layout_.PrintPaged(QStringLiteral("( ") + rt::trimBlanks(previous_[j]) + QStringLiteral(" )"));
                break;
            }
        }
        layout_.PrintPaged(totalLine(columns_, groupTotals_, format_.slNo));
    }
    if (hasTotalColumns_ && anyRow) {
        layout_.PrintPaged(format_.rule[5]);
        layout_.PrintPaged(totalLine(columns_, grandTotals_, format_.slNo));
    }
    if (def_.CFinalLine != 0)
        layout_.PrintPaged(format_.rule[6]);

    RunTotals totals;
    for (size_t j = 0; j < n; ++j) {
        totals.lastValues.append(previous_[j]);
        totals.groupTotals.append(groupTotals_[j].text());
        totals.grandTotals.append(grandTotals_[j].text());
    }
    return totals;
}

void Engine::footerStatements()
{
    const QStringList& lines = def_.LMultiLineTmp;
    QStringList stored;
    for (qsizetype i = 0; i < lines.size(); ++i)
        stored << def_.LMultiLine.value(i);
    const std::vector<FooterLine> read = footerLines(stored);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const FooterLine& f = read[size_t(i)];
        const QString& line = lines.at(i);
        const QString font = def_.LMFont.value(i);
        const QString size = def_.LMSize.value(i);

        s_.SuppressHeading = true;
        if (f.column) {
            if (line.size() >= 7) {
                if (const auto c = sizeOf(afterWord(line, 6)))
                    footer_.TotalColumn = *c;
            }
            footer_.TotalMode = 1;
            log(QStringLiteral("Column = ") + QString::number(footer_.TotalColumn));
        }
        if (f.displayInFont) {
            withFont(font, size, [&] {
                if (line.size() >= 8)
                    layout_.PrintPaged(afterWord(line, 7));
            });
        }
        if (f.total)
            footer_.TotalMode = 1;
        if (f.noTotal)
            footer_.TotalMode = 0;
        if (f.clear)
            footer_.TotalSum = 0;
        if (f.end) {
            // The block as the parameters were filled into it whole; a
            // definition run without them gathers its lines as they stand.
            const QString text = i < def_.LBlockTmp.size() ? def_.LBlockTmp.at(i) : blockText(lines, f.blockFrom, i);
            runFooterStatement(text, runOf(def_.LBlockRun, i, text),
                               footerStatement(blockText(stored, f.blockFrom, i), true), font, size);
        }
        if (!f.gathered)
            runFooterStatement(line, runOf(def_.LMultiLineRun, i, line), footerStatement(stored.at(i), false), font,
                               size);
        if (f.display) {
            const QString sum = footer_.TotalSum >= 0 ? QLatin1Char(' ') + QString::number(footer_.TotalSum)
                                                      : QString::number(footer_.TotalSum);
            layout_.PrintPaged(afterWord(line, 7) + sum);
        }
        if (f.print)
            layout_.PrintPaged(line.mid(5));
    }
}

void Engine::runFooterStatement(const QString& text, const db::BoundSql& run, FooterStatement kind,
                                const QString& font, const QString& size)
{
    if (kind == FooterStatement::Query && text.size() > 10) {
        const auto rows = query(run, [&](const db::DbError&) {
            message(QStringLiteral("Multiline Command Not Executed ") + text);
        });
        if (!rows)
            return;
        const int column = footer_.TotalColumn;
        for (size_t r = 0; r < rows->rows().size(); ++r) {
            const QString line = rowText(*rows, r);
            if (footer_.TotalMode == 1) {
                const QVariantList& values = rows->rows()[r];
                if (column >= 0 && column < rows->fieldCount() && column < values.size()) {
                    const QString value = fieldText(values[column], rows->isFixedChar(column));
                    if (!value.isEmpty()) {
                        const double sum = rt::roundHalfEven(double(footer_.TotalSum) + rt::val(value));
                        if (std::isfinite(sum) && std::fabs(sum) < 9.0e15)
                            footer_.TotalSum = int64_t(sum);
                    }
                }
                log(QStringLiteral("ArrayN value = ") + QString::number(footer_.TotalSum));
            }
            withFont(font, size, [&] { layout_.PrintPaged(line); });
        }
        return;
    }
    if (kind == FooterStatement::Change)
        change(run, [&](const db::DbError&) { message(QStringLiteral("Multiline Statements Not Executed ") + text); });
}

}  // namespace

RunOutcome RunReportEngine(const RunDescription& run)
{
    Engine engine(run);
    return engine.run(run.outputPath);
}

}  // namespace reports
