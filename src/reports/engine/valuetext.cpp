#include "reports/engine/valuetext.h"

#include "common/characters.h"
#include "common/runtime.h"
#include "reports/store/storedrows.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace reports {

namespace {

bool isPlainText(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

// A date or timestamp as SQLite stores it ("yyyy-MM-dd", with
// " HH:mm:ss" and milliseconds or without), which its driver gives back as
// text where an expression (max of a datetime column, say) computed it.
QVariant storedDateOf(const QString& text)
{
    const qsizetype n = text.size();
    if ((n != 10 && n != 19 && n != 23) || !text.at(0).isDigit() || text.at(4) != QLatin1Char('-')
        || text.at(7) != QLatin1Char('-'))
        return {};
    if (n == 10) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    const QDateTime dt = QDateTime::fromString(text, n == 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                             : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QDate dateOf(const QString& text)
{
    QDate d = rt::parseDate(text);
    if (d.isValid())
        return d;
    const QString t = text.trimmed();
    // A date with its time of day, as a timestamp's value prints.
    if (t.size() > 10 && t.at(10) == QLatin1Char(' ')) {
        d = rt::parseDate(t.left(10));
        if (d.isValid() && QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss")).isValid())
            return d;
    }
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
    if (isPlainText(v)) {
        // A fixed-width column is a table's text (a lab number typed as
        // 2027-03-15, say): it prints as typed.
        if (fixedChar)
            return withoutTrailingBlanks(v.toString());
        // An expression's text in SQLite's stored date form is the date it
        // is: printed as PostgreSQL's typed value of the same date prints.
        const QString text = v.toString();
        const QVariant stored = storedDateOf(text);
        return stored.isValid() ? rt::valueText(stored) : text;
    }
    return rt::valueText(v);
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

double fieldNumber(const QVariant& v, bool fixedChar)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumeric(v))
        return v.toDouble();
    const QString text = fieldText(v, fixedChar);
    // Most texts (names, codes) begin with a letter: no number, so 0.
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if (!(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.') || c == QLatin1Char('&')))
            return 0;
        break;
    }
    return rt::val(text);
}

NumberPattern::NumberPattern(const QString& pattern) : pattern_(pattern)
{
    // Simple: only "#", "0" and "," before an optional point followed by
    // one to six "0"s, at least one placeholder, no other characters.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    bool ok = !intPat.isEmpty() && (dot < 0 || (!fracPat.isEmpty() && fracPat.size() <= 6));
    for (const QChar c : intPat)
        ok = ok && (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(','));
    for (const QChar c : fracPat)
        ok = ok && c == QLatin1Char('0');
    ok = ok && (intPat.contains(QLatin1Char('#')) || intPat.contains(QLatin1Char('0')));
    simple_ = ok;
    thousands_ = intPat.contains(QLatin1Char(','));
    minInt_ = int(intPat.count(QLatin1Char('0')));
    decimals_ = int(fracPat.size());
}

QString NumberPattern::format(double v) const
{
    if (pattern_.isEmpty())
        return rt::plainNumber(v);
    if (!simple_)
        return rt::formatNumber(v, pattern_);
    static const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double r = v * scale[decimals_];
    // Beyond 1e8, or close to a half, the decimal text of the value decides
    // the rounding: leave it to rt::formatNumber.
    if (!(std::fabs(r) < 1e8) || std::fabs(std::fabs(r - std::trunc(r)) - 0.5) < 1e-5)
        return rt::formatNumber(v, pattern_);
    const long long n = std::llround(r);  // halves away from zero
    if (n == 0 && v < 0)
        return rt::formatNumber(v, pattern_);
    const unsigned long long a = n < 0 ? (unsigned long long)(-n) : (unsigned long long)n;
    const unsigned long long unit = (unsigned long long)scale[decimals_];
    const unsigned long long whole = a / unit, frac = a % unit;
    char ip[40];
    int len = 0;
    if (whole > 0)
        len = std::snprintf(ip, sizeof ip, "%llu", whole);
    QString out;
    out.reserve(24);
    if (n < 0)
        out += QLatin1Char('-');
    QString digits = QString::fromLatin1(ip, len);
    if (len < minInt_)
        digits.prepend(QString(minInt_ - len, QLatin1Char('0')));
    if (thousands_) {
        for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
            digits.insert(pos, QLatin1Char(','));
    }
    out += digits;
    if (decimals_ > 0) {
        char fp[8] = {'.'};
        unsigned long long rest = frac;
        for (int k = decimals_; k >= 1; --k, rest /= 10)
            fp[k] = char('0' + rest % 10);
        out += QLatin1String(fp, decimals_ + 1);
    }
    return out;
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
    if (pattern.isEmpty() || isWrapPattern(pattern))
        return text;
    if (isNumberText(text))
        return rt::formatNumber(rt::val(text), pattern);
    const QDate d = dateOf(text);
    if (d.isValid())
        return formatDate(d, pattern);
    return text;
}

bool isWrapPattern(const QString& pattern)
{
    return pattern.trimmed().compare(QLatin1String("wrap"), Qt::CaseInsensitive) == 0;
}

QStringList wrapText(const QString& text, int width)
{
    QStringList out;
    if (width <= 0 || text.isEmpty())
        return out;
    QString all = text;
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    all.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const auto blank = [](QChar c) { return c == QLatin1Char(' '); };
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        QStringView rest = QStringView(line);
        while (!rest.isEmpty() && blank(rest.back()))
            rest.chop(1);
        if (rest.isEmpty()) {
            out << QString();
            continue;
        }
        while (!rest.isEmpty()) {
            // The width counts characters, as a column does.
            if (rt::characterCount(rest) <= width) {
                out << rest.toString();
                break;
            }
            // The last place to break within the width: a blank (the one
            // just past the width included), where the piece ends before it,
            // or a hyphen after a letter or digit, which the piece keeps.
            const qsizetype pastWidth = rt::unitsOfCharacters(rest, width);
            qsizetype cut = pastWidth;
            while (cut > 0 && !blank(rest.at(cut))
                   && !(cut >= 2 && rest.at(cut - 1) == QLatin1Char('-') && rest.at(cut - 2).isLetterOrNumber()))
                --cut;
            qsizetype end = cut;
            while (end > 0 && blank(rest.at(end - 1)))
                --end;
            if (end == 0) {
                // A word longer than the width (or blanks only before it):
                // cut it between whole letters, or, for a letter wider than
                // the width on its own, between its characters.
                end = rt::cutToWidth(rest.toString(), width).size();
                if (end == 0)
                    end = pastWidth;
                cut = end;
            }
            out << rest.left(end).toString();
            rest = rest.mid(cut);
            while (!rest.isEmpty() && blank(rest.front()))
                rest = rest.mid(1);
        }
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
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
