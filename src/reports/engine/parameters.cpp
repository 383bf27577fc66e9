#include "reports/engine/parameters.h"

#include "common/db/sqltext.h"
#include "reports/store/reportdefinition.h"

#include <QDate>
#include <QRegularExpression>

#include <functional>

namespace reports {

namespace {

bool readsAsNumber(const QString& v)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(v).hasMatch();
}

// A date row's value as a date: exactly dd/mm/yyyy and a day that exists.
QDate dateOf(const QString& v)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    if (!shape.match(v).hasMatch())
        return {};
    return QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
}

// The text that goes in for one value at one place; false when it may not.
bool valueFor(const QString& value, bool isDate, PlaceKind place, const db::Dialect& dialect, QString& out)
{
    if (place == PlaceKind::Printed) {
        out = value;
        return true;
    }
    if (isDate) {
        const QDate d = dateOf(value);
        if (!d.isValid())
            return false;
        out = place == PlaceKind::InQuotes ? d.toString(QStringLiteral("yyyy-MM-dd")) : dialect.dateLiteral(d);
        return true;
    }
    if (place == PlaceKind::InQuotes) {
        out = value;
        return true;
    }
    if (!readsAsNumber(value))
        return false;
    out = value;
    return true;
}

}  // namespace

namespace {

// The parameter whose placeholder "[name]" starts at `i`, the first of the
// list when a name stands twice; -1 when none does.
int placeholderAt(const QString& text, qsizetype i, const QStringList& names)
{
    if (text.at(i) != QLatin1Char('['))
        return -1;
    for (int j = 0; j < names.size(); ++j) {
        const QString& n = names.at(j);
        if (QStringView(text).sliced(i + 1).startsWith(n) && i + 1 + n.size() < text.size()
            && text.at(i + 1 + n.size()) == QLatin1Char(']'))
            return j;
    }
    return -1;
}

}  // namespace

bool ResolveText(const QString& text, bool printed, const QStringList& names, const QStringList& formats,
                 const ParameterValues& values, const db::Dialect& dialect, QString& out, QString& badName)
{
    out.clear();
    out.reserve(text.size());
    // The value of parameter `j` at one place, or false with its name.
    const auto put = [&](int j, PlaceKind place, QString& v) {
        const bool isDate = !values.keyRows.contains(j) && formats.value(j) == QStringLiteral("Date");
        if (valueFor(values.values.value(j), isDate, place, dialect, v))
            return true;
        badName = names.at(j);
        return false;
    };
    // Copies [from, end) of the text with each placeholder in it filled by
    // `fill`; false when a value may not go in.
    const auto substitute = [&](qsizetype from, qsizetype end, const std::function<bool(int, QString&)>& fill) {
        for (qsizetype i = from; i < end;) {
            const int j = placeholderAt(text, i, names);
            if (j >= 0 && i + names.at(j).size() + 2 <= end) {
                QString v;
                if (!fill(j, v))
                    return false;
                out += v;
                i += names.at(j).size() + 2;
            } else {
                out += text.at(i++);
            }
        }
        return true;
    };
    if (printed)
        return substitute(0, text.size(), [&](int j, QString& v) { return put(j, PlaceKind::Printed, v); });

    // SQL: the text as the engine reads it. A placeholder where code stands
    // is a piece of its own (so that "[No]" is no name in brackets); one in
    // a string literal or a quoted name takes the value in the literal's own
    // quoting; one in a comment stays as it is, so that no value can end the
    // comment early.
    const auto mark = [&names](const QString& t, qsizetype i) -> qsizetype {
        const int j = placeholderAt(t, i, names);
        return j < 0 ? 0 : names.at(j).size() + 2;
    };
    for (const db::sql::Piece& p : db::sql::read(text, dialect.engine, mark)) {
        switch (p.kind) {
        case db::sql::Piece::Mark:
            if (!substitute(p.begin, p.end, [&](int j, QString& v) { return put(j, PlaceKind::Bare, v); }))
                return false;
            break;
        case db::sql::Piece::String:
        case db::sql::Piece::Name:
            out += p.opener;
            if (!substitute(p.contentBegin(), p.contentEnd(), [&](int j, QString& v) {
                    if (!put(j, PlaceKind::InQuotes, v))
                        return false;
                    const std::optional<QString> w = db::sql::inside(p, v);
                    if (!w) {
                        badName = names.at(j);
                        return false;
                    }
                    v = *w;
                    return true;
                }))
                return false;
            if (p.closed)
                out += p.closer;
            break;
        default:
            out += QStringView(text).sliced(p.begin, p.end - p.begin);
            break;
        }
    }
    return true;
}

bool IsPrintedHeaderLine(const QString& stored) { return stored.startsWith(QLatin1String("Display")); }

bool IsPrintedFooterLine(const QString& stored)
{
    return stored.left(7).toUpper() == QLatin1String("DISPLAY") || stored.startsWith(QLatin1String("print"));
}

QString ResolveDefinition(ReportDefinition& def, const ParameterValues& values, const db::Dialect& dialect)
{
    QString bad;
    const auto resolve = [&](const QString& text, bool printed, QString& r) {
        return ResolveText(text, printed, def.Lpara, def.LparaFmt, values, dialect, r, bad);
    };
    // A footer block runs as one statement: its lines are joined as the
    // engine gathers them (each followed by one blank, from the last
    // "begin" to the "end") and the joined text is resolved as one, so that
    // a literal that goes on over a line break is read as one literal.
    // A line inside a block runs on its own only as a printed line.
    QStringList footer, blocks;
    bool inBlock = false;
    QString gathered;
    for (const QString& line : def.LMultiLine) {
        QString r;
        if (line.startsWith(QLatin1String("end"))) {
            inBlock = false;
            if (!resolve(gathered, false, r))
                return bad;
            gathered.clear();
        }
        blocks << r;
        if (inBlock)
            gathered += line + QLatin1Char(' ');
        if (!resolve(line, inBlock || IsPrintedFooterLine(line), r))
            return bad;
        footer << r;
        if (line.startsWith(QLatin1String("begin"))) {
            gathered.clear();
            inBlock = true;
        }
    }
    QStringList header;
    for (const QString& line : def.LMultiLine0) {
        QString r;
        if (!resolve(line, IsPrintedHeaderLine(line), r))
            return bad;
        header << r;
    }
    QString q1;
    if (!resolve(def.Q2, false, q1))
        return bad;
    def.LMultiLineTmp = footer;
    def.LBlockTmp = blocks;
    def.LMultiLineTmp0 = header;
    def.Q1 = q1;
    return {};
}

}  // namespace reports
