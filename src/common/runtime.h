#pragma once

// The small runtime rules that every screen relies on: reading a number from
// typed text, rounding, formatting amounts and keys, and the date and time
// texts of the screens.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <stdexcept>

namespace rt {

// A whole-number conversion whose value does not fit its field.
class OverflowError : public std::runtime_error {
public:
    OverflowError() : std::runtime_error("Overflow") {}
};

// The number a text begins with: blanks, tabs and line feeds are skipped
// wherever they stand; an optional sign, digits with "." as the decimal point
// and an optional exponent; "&H" and "&O" read hexadecimal and octal whole
// numbers. Reading stops at the first other character; no number gives 0.
double val(const QString& text);

// Rounds to a whole number, a half going to the even neighbour.
double roundHalfEven(double v);
// Rounds to `decimals` places of the value's decimal text, halves to even.
double roundHalfEven(double v, int decimals);

// Whole-number conversions with the range of their field: 16-bit and 32-bit.
int16_t toInt16(double v);
int32_t toInt32(double v);

// Formats a number with a pattern of "#", "0", "." and "," (thousands)
// and literal characters: "####0.00" gives two decimals. Halves go away
// from zero. A negative number gets a leading "-".
QString formatNumber(double v, const QString& pattern);
// The two-decimal amount text of the bills and receipts.
inline QString amountText(double v) { return formatNumber(v, QStringLiteral("####0.00")); }
// The same amount counted in hundredths, worked out without any text: the
// number's 15 significant digits rounded to two places, halves away from
// zero, so that amountText(v) is always the text of this count. A count of
// 2^53 or more (an amount of 90 million millions), which a double could no
// longer hold exactly, throws OverflowError; a value that is not finite
// counts 0, as amountText shows it "0.00".
long long wholeHundredths(double v);

// The shortest decimal text of a number with at most 15 significant digits:
// no exponent, no trailing zeros, no leading blank (275, 104.99, -5, 0).
QString plainNumber(double v);

// The key text of a report call: a leading blank before a non-negative
// number (1002 gives " 1002", -5 gives "-5").
QString reportKeyText(double v);

// Text read back from a fixed-width column, without its leading and trailing blanks.
QString trimBlanks(const QString& s);
// The same with only the trailing blanks cut (the padding of a fixed-width
// column): leading blanks are part of the text.
QString withoutTrailingBlanks(const QString& s);

// A database value as text: numbers in plain decimal, dates as dd/MM/yyyy,
// other text trimmed of blanks.
QString valueText(const QVariant& v);

// Screen date and time texts: dd/MM/yyyy and HH:mm:ss (24 hours).
QString dateText(const QDate& d);
QString timeText(const QTime& t);
// Reads a typed dd/MM/yyyy date; an invalid QDate when it is not one.
QDate parseDate(const QString& text);
// Reads a date or timestamp as the engines return it as text
// (yyyy-MM-dd, yyyy-MM-dd HH:mm:ss[.zzz], or dd/MM/yyyy).
QDateTime parseStoredDateTime(const QString& text);

}  // namespace rt
