/*
 * Classifies stored header and footer lines by their first characters. A header line gets one
 * HeaderLine value, the first test that holds deciding; a footer line gets a flag per command.
 * footerLines adds the block positions to those flags, blockText joins a block's lines, and
 * footerStatement says how the joined text or a single line runs.
 */
#include "reports/engine/statementlines.h"

namespace reports {

namespace {

bool is(const QString& line, QLatin1StringView word) { return line.startsWith(word, Qt::CaseSensitive); }

// `word` must be given in capitals, since only the line's side is upper-cased.
bool isUpper(const QString& line, QLatin1StringView word)
{
    return line.size() >= word.size() && line.left(word.size()).toUpper() == word;
}

bool isRowChange(const QString& line)
{
    return is(line, QLatin1StringView("insert")) || is(line, QLatin1StringView("delete"))
        || is(line, QLatin1StringView("update"));
}

bool isSchemaChange(const QString& line)
{
    return is(line, QLatin1StringView("create")) || is(line, QLatin1StringView("alter"));
}

}  // namespace

HeaderLine headerLine(const QString& stored)
{
    if (is(stored, QLatin1StringView("Display")))
        return HeaderLine::Display;
    if (isUpper(stored, QLatin1StringView("SELECT")))
        return HeaderLine::Query;
    if (isRowChange(stored) || isSchemaChange(stored))
        return HeaderLine::Change;
    return HeaderLine::Nothing;
}

FooterLine footerLine(const QString& stored)
{
    FooterLine f;
    f.column = is(stored, QLatin1StringView("column"));
    f.display = is(stored, QLatin1StringView("display"));
    // "Display" and "DISPLAY" set this flag; "display" sets only the other one, so a line never
    // has both.
    f.displayInFont = isUpper(stored, QLatin1StringView("DISPLAY")) && !f.display;
    f.total = is(stored, QLatin1StringView("total"));
    f.noTotal = is(stored, QLatin1StringView("no total"));
    f.clear = is(stored, QLatin1StringView("clear"));
    f.end = is(stored, QLatin1StringView("end"));
    f.begin = is(stored, QLatin1StringView("begin"));
    f.print = is(stored, QLatin1StringView("print"));
    return f;
}

std::vector<FooterLine> footerLines(const QStringList& stored)
{
    std::vector<FooterLine> out;
    out.reserve(size_t(stored.size()));
    bool open = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        FooterLine f = footerLine(stored.at(i));
        // The order of these steps matters: "end" closes the block before `gathered` is set, and
        // "begin" opens it after, so neither line belongs to the block it bounds. For "begin",
        // "select a", "from t", "end", blockFrom is 1 at index 3, and blockText(lines, 1, 3) gives
        // "select a from t ".
        if (f.end) {
            f.blockFrom = open ? from : i;
            open = false;
        }
        f.gathered = open;
        if (f.begin) {
            open = true;
            from = i + 1;
        }
        out.push_back(f);
    }
    return out;
}

QString blockText(const QStringList& lines, qsizetype from, qsizetype end)
{
    QString text;
    for (qsizetype k = from; k < end && k < lines.size(); ++k)
        text += lines.at(k) + QLatin1Char(' ');
    return text;
}

FooterStatement footerStatement(const QString& stored, bool block)
{
    if (isUpper(stored, QLatin1StringView("SELECT")))
        return FooterStatement::Query;
    if (isRowChange(stored) || (block && isSchemaChange(stored)))
        return FooterStatement::Change;
    return FooterStatement::Nothing;
}

}  // namespace reports
