#include "reports/engine/parameters.h"

#include "reports/store/reportdefinition.h"

#include <QDate>
#include <QRegularExpression>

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
        out.replace(QLatin1Char('\''), QStringLiteral("''"));
        return true;
    }
    if (!readsAsNumber(value))
        return false;
    out = value;
    return true;
}

}  // namespace

bool ResolveText(const QString& text, bool printed, const QStringList& names, const QStringList& formats,
                 const ParameterValues& values, const db::Dialect& dialect, QString& out, QString& badName)
{
    out.clear();
    out.reserve(text.size());
    bool inQuotes = false;  // of the stored text; values put in do not count
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            int found = -1;
            for (int j = 0; j < names.size(); ++j) {
                const QString& n = names.at(j);
                if (text.mid(i + 1, n.size()) == n && text.mid(i + 1 + n.size(), 1) == QStringLiteral("]")) {
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                const PlaceKind place = printed ? PlaceKind::Printed
                                                : (inQuotes ? PlaceKind::InQuotes : PlaceKind::Bare);
                const bool isDate = !values.keyRows.contains(found) && formats.value(found) == QStringLiteral("Date");
                QString v;
                if (!valueFor(values.values.value(found), isDate, place, dialect, v)) {
                    badName = names.at(found);
                    return false;
                }
                out += v;
                i += names.at(found).size() + 2;
                continue;
            }
        }
        if (c == QLatin1Char('\''))
            inQuotes = !inQuotes;
        out += c;
        ++i;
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
    QStringList footer, header;
    QString q1;
    for (const QString& line : def.LMultiLine) {
        QString r;
        if (!ResolveText(line, IsPrintedFooterLine(line), def.Lpara, def.LparaFmt, values, dialect, r, bad))
            return bad;
        footer << r;
    }
    for (const QString& line : def.LMultiLine0) {
        QString r;
        if (!ResolveText(line, IsPrintedHeaderLine(line), def.Lpara, def.LparaFmt, values, dialect, r, bad))
            return bad;
        header << r;
    }
    if (!ResolveText(def.Q2, false, def.Lpara, def.LparaFmt, values, dialect, q1, bad))
        return bad;
    def.LMultiLineTmp = footer;
    def.LMultiLineTmp0 = header;
    def.Q1 = q1;
    return {};
}

}  // namespace reports
