/*
 * Checks a typed text character by character before rt::val converts it, since val alone would
 * stop at the first odd character and return a shortened number. typedValue tests form, then digit
 * count, then sign, and throws the message of the first test that fails; typedNonNegative returns
 * nothing instead.
 */
#include "common/typednumber.h"

#include "common/runtime.h"

namespace rt {

std::optional<double> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    qsizetype i = 0;
    if (t.at(0) == QLatin1Char('-'))
        ++i;
    bool digits = false;
    bool point = false;
    // A blank inside the text is refused here; val would skip it and read "1 500" as 1500.
    for (; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits = true;
        else if (ch == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone "-", "." or "-." gets through the loop without a digit.
    if (!digits)
        return std::nullopt;
    try {
        return val(t);  // only plain digits reach here; an overflow is no number
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

std::optional<double> typedNonNegative(const QString& text)
{
    const std::optional<double> v = typedNumber(text);
    // "-0" passes this test, because negative zero does not compare below 0.
    if (!v || *v < 0)
        return std::nullopt;
    return *v == 0 ? 0.0 : *v;  // no "-0"
}

QString notANumberMessage(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" must be a number as typed: \"") + text + QStringLiteral("\"");
}

QString negativeMessage(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" cannot be negative: \"") + text + QStringLiteral("\"");
}

int significantDigits(const QString& text)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch > QLatin1Char('0') && ch <= QLatin1Char('9')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0;
    int digits = 0;
    // Zeros between the two ends count, the point does not: "10.20" has first 0 and last 3, which
    // gives 3.
    for (qsizetype i = first; i <= last; ++i)
        if (text.at(i).isDigit())
            ++digits;
    return digits;
}

QString tooManyDigitsMessage(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" has more than %1 significant digits: \"").arg(MaxSignificantDigits) + text +
           QStringLiteral("\"");
}

double typedValue(const QString& caption, const QString& text, Sign sign)
{
    const std::optional<double> v = typedNumber(text);
    if (!v)
        throw TypedNumberRefused(notANumberMessage(caption, text));
    // The count relies on typedNumber having accepted the text, so that only digits, a point, a
    // sign and outer blanks can occur.
    if (significantDigits(text) > MaxSignificantDigits)
        throw TypedNumberRefused(tooManyDigitsMessage(caption, text));
    if (sign == Sign::AtLeastZero && *v < 0)
        throw TypedNumberRefused(negativeMessage(caption, text));
    return *v == 0 ? 0.0 : *v;  // no "-0"
}

}  // namespace rt
