#include "reports/engine/valuetext.h"

#include "common/runtime.h"

#include <QDate>

#include <cmath>

namespace reports {

namespace {

bool isPlainText(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

QString withoutPadding(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

QDate dateOf(const QString& text)
{
    const QDate d = rt::parseDate(text);
    if (d.isValid())
        return d;
    const QString t = text.trimmed();
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const QDateTime dt = rt::parseStoredDateTime(t);
        if (dt.isValid())
            return dt.date();
    }
    return {};
}

QString formatDate(const QDate& d, const QString& pattern)
{
    QString out;
    const qsizetype n = pattern.size();
    auto run = [&](qsizetype i, QChar c) {
        qsizetype k = i;
        while (k < n && pattern.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i).toLower();
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
            const qsizetype len = run(i, c);
            const int value = c == QLatin1Char('d') ? d.day() : c == QLatin1Char('m') ? d.month() : d.year();
            if (c == QLatin1Char('y'))
                out += len >= 3 ? QString::number(value).rightJustified(4, QLatin1Char('0'))
                                : QString::number(value % 100).rightJustified(2, QLatin1Char('0'));
            else
                out += len >= 2 ? QString::number(value).rightJustified(2, QLatin1Char('0')) : QString::number(value);
            i += len;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

}  // namespace

QString fieldText(const QVariant& v, bool fixedChar)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isPlainText(v))
        return fixedChar ? withoutPadding(v.toString()) : v.toString();
    return rt::valueText(v);
}

double fieldNumber(const QVariant& v, bool fixedChar)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return v.toDouble();
    default:
        return rt::val(fieldText(v, fixedChar));
    }
}

bool isNumberText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype k) { return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (digit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (digit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    return i == n;
}

QString formatValue(const QString& text, const QString& pattern)
{
    if (pattern.isEmpty())
        return text;
    if (isNumberText(text))
        return rt::formatNumber(rt::val(text), pattern);
    const QDate d = dateOf(text);
    if (d.isValid())
        return formatDate(d, pattern);
    return text;
}

int countOf(const QString& text)
{
    const double v = rt::roundHalfEven(rt::val(text));
    if (!(v > 0))
        return 0;
    return v > 1e6 ? 1000000 : int(v);
}

QString blanks(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

}  // namespace reports
