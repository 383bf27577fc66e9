#include "common/runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

bool skipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

double radixValue(const QString& s, int start, int radix)
{
    // Whole numbers in &H and &O form fill 16 bits when they can, else 32,
    // and read as signed numbers of that width.
    uint64_t v = 0;
    int digits = 0;
    for (int i = start; i < s.size(); ++i) {
        const int d = QString(s[i]).toInt(nullptr, radix);
        const bool isDigit = radix == 16 ? s[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(s[i])
                                         : s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('7');
        if (!isDigit)
            break;
        v = v * uint64_t(radix) + uint64_t(d);
        ++digits;
        if (v > 0xFFFFFFFFull)
            throw OverflowError();
    }
    if (digits == 0)
        return 0;
    if (v <= 0xFFFF)
        return double(int16_t(uint16_t(v)));
    return double(int32_t(uint32_t(v)));
}

// A number as at most 15 significant decimal digits: value = 0.digits * 10^point.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    int point = 0;       // digits before the decimal point

    static Decimal of(double v)
    {
        Decimal d;
        if (!std::isfinite(v) || v == 0)
            return d;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        std::string s(buf);
        if (s[0] == '-') {
            d.negative = true;
            s.erase(0, 1);
        }
        const size_t e = s.find('e');
        d.digits = s.substr(0, 1) + s.substr(2, e - 2);
        d.point = std::atoi(s.c_str() + e + 1) + 1;
        d.trim();
        return d;
    }

    void trim()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.erase(0, lead);
        point -= int(lead);
        if (digits.empty()) {
            negative = false;
            point = 0;
        }
    }

    // Rounds to `decimals` places after the point.
    void round(int decimals, bool halfEven)
    {
        const int keep = point + decimals;
        if (keep >= int(digits.size()))
            return;
        if (keep < 0) {
            digits.clear();
            trim();
            return;
        }
        const std::string rest = digits.substr(size_t(keep));
        std::string kept = digits.substr(0, size_t(keep));
        bool up;
        if (rest[0] > '5')
            up = true;
        else if (rest[0] < '5')
            up = false;
        else if (rest.find_first_not_of('0', 1) != std::string::npos)
            up = true;
        else if (halfEven)
            up = !kept.empty() && (kept.back() - '0') % 2 == 1;
        else
            up = true;
        if (up) {
            int i = int(kept.size()) - 1;
            while (i >= 0 && kept[size_t(i)] == '9')
                kept[size_t(i--)] = '0';
            if (i >= 0) {
                ++kept[size_t(i)];
            } else {
                kept.insert(kept.begin(), '1');
                ++point;
            }
        }
        digits = kept;
        trim();
    }

    std::string intPart() const
    {
        if (point <= 0)
            return {};
        std::string s = digits.substr(0, std::min(size_t(point), digits.size()));
        s.append(size_t(std::max(0, point - int(digits.size()))), '0');
        return s;
    }

    std::string fracPart() const
    {
        if (int(digits.size()) <= point)
            return {};
        std::string s(size_t(std::max(0, -point)), '0');
        s += digits.substr(size_t(std::max(0, point)));
        return s;
    }

    double toDouble() const
    {
        if (digits.empty())
            return 0.0;
        std::string s = (negative ? "-0." : "0.") + digits + "e" + std::to_string(point);
        return std::strtod(s.c_str(), nullptr);
    }
};

}  // namespace

double val(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!skipped(c))
            s += c;
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar k = s[1].toUpper();
        if (k == QLatin1Char('H'))
            return radixValue(s, 2, 16);
        if (k == QLatin1Char('O'))
            return radixValue(s, 2, 8);
        return 0;
    }
    int i = 0;
    std::string num;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num += char(s[i++].toLatin1());
    int mantissaDigits = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        num += char(s[i++].toLatin1());
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        num += '.';
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            num += char(s[i++].toLatin1());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp += char(s[j++].toLatin1());
        bool any = false;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) {
            exp += char(s[j++].toLatin1());
            any = true;
        }
        if (any)
            num += exp;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    if (!std::isfinite(v))
        throw OverflowError();
    return v;
}

double roundHalfEven(double v)
{
    return roundHalfEven(v, 0);
}

double roundHalfEven(double v, int decimals)
{
    Decimal d = Decimal::of(v);
    d.round(decimals, true);
    return d.toDouble();
}

int16_t toInt16(double v)
{
    const double r = roundHalfEven(v);
    if (!std::isfinite(v) || r < -32768.0 || r > 32767.0)
        throw OverflowError();
    return int16_t(r);
}

int32_t toInt32(double v)
{
    const double r = roundHalfEven(v);
    if (!std::isfinite(v) || r < -2147483648.0 || r > 2147483647.0)
        throw OverflowError();
    return int32_t(r);
}

QString formatNumber(double v, const QString& pattern)
{
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('#') || pattern[i] == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern.isEmpty() ? plainNumber(v) : pattern;
    // A point just after the last placeholder ("0.") belongs to the number.
    if (last + 1 < pattern.size() && pattern[last + 1] == QLatin1Char('.'))
        ++last;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = int(body.indexOf(QLatin1Char('.')));
    const QString intPat = dot < 0 ? body : body.left(dot);
    const QString fracPat = dot < 0 ? QString() : body.mid(dot + 1);
    const bool thousands = intPat.contains(QLatin1Char(','));
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int maxFrac = int(fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#')));
    const int minFrac = int(fracPat.count(QLatin1Char('0')));

    Decimal d = Decimal::of(v);
    d.round(maxFrac, false);
    std::string ip = d.intPart();
    std::string fp = d.fracPart();
    if (int(ip.size()) < minInt)
        ip.insert(0, size_t(minInt - int(ip.size())), '0');
    if (int(fp.size()) < minFrac)
        fp.append(size_t(minFrac - int(fp.size())), '0');
    if (thousands) {
        for (int pos = int(ip.size()) - 3; pos > 0; pos -= 3)
            ip.insert(size_t(pos), 1, ',');
    }
    QString out = QString::fromStdString(ip);
    if (dot >= 0 && (!fp.empty() || fracPat.isEmpty()))
        out += QLatin1Char('.') + QString::fromStdString(fp);
    out = prefix + out + suffix;
    if (d.negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

long long wholeHundredths(double v)
{
    Decimal d = Decimal::of(v);
    d.round(2, false);
    // Digits past the point number at most two after rounding to two places.
    const int places = d.point + 2;
    if (places > 16)
        throw OverflowError();
    long long n = 0;
    for (int i = 0; i < places; ++i)
        n = n * 10 + (i < int(d.digits.size()) ? d.digits[size_t(i)] - '0' : 0);
    if (n >= (1LL << 53))
        throw OverflowError();
    return d.negative ? -n : n;
}

QString plainNumber(double v)
{
    // A whole number of up to 15 digits (a patient or receipt number, say)
    // is its digits: written at once, as lists of thousands of them are.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    const Decimal d = Decimal::of(v);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string ip = d.intPart();
    if (ip.empty())
        ip = "0";
    const std::string fp = d.fracPart();
    QString out = QString::fromStdString(fp.empty() ? ip : ip + "." + fp);
    if (d.negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString reportKeyText(double v)
{
    const QString s = plainNumber(v);
    return s.startsWith(QLatin1Char('-')) ? s : QLatin1Char(' ') + s;
}

// This is the one rule of what a text loses at its ends, typed or stored, in
// a load, a compare and a lookup alike: blanks (U+0020) and nothing else. It
// is what both engines' trim() cuts and what PostgreSQL pads a char(n) with,
// so a statement that compares trim(column) with a value so cut finds a row
// as the screens show it, on either engine. A tab, a line break or a
// no-break space at an end is part of the text: cut on one side of a compare
// and kept on the other (QString::trimmed() beside trim() in SQL), it would
// leave a row that a screen loaded unreadable to its save.
//
// A typed key (a name, code or key by which a table's rows are found: a
// user, a right, a configuration key, a doctor, a ward, an item, a tariff, a
// section, a report) is compared as trim(column) = the value so cut by every
// statement that finds rows by it, and a name that a screen types as a new
// key is stored so cut.
QString trimBlanks(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

QString withoutTrailingBlanks(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.left(e);
}

QString valueText(const QVariant& v)
{
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::QDate:
        return dateText(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dateText(dt.date());
        return dateText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
    }
    default:
        return trimBlanks(v.toString());
    }
}

QString dateText(const QDate& d)
{
    if (!d.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    // Written digit by digit: a list of thousands of dates reads its format
    // once per date otherwise.
    const char16_t text[10] = {char16_t(u'0' + day / 10),   char16_t(u'0' + day % 10),         u'/',
                               char16_t(u'0' + month / 10), char16_t(u'0' + month % 10),       u'/',
                               char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString timeText(const QTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
    return d;
}

QDateTime parseStoredDateTime(const QString& text)
{
    const QString s = text.trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = parseDate(s);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

}  // namespace rt
