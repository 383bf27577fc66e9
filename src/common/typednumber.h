#pragma once

// A number as a clerk typed it into a charge, rate, price, quantity or
// visits box. rt::val reads the number a text begins with, which is how the
// screens show a running value; a save must not take "1,500" as 1 or "Rs200"
// as 0, so a box that is stored as a number is read with this instead.

#include <QString>

#include <optional>
#include <stdexcept>

namespace rt {

// The value of a text that is wholly one plain decimal number, blanks at its
// ends aside: an optional minus sign, digits with at most one "." (".5" and
// "5." count). An empty or blank text is 0, as an empty box always was.
// Anything else (a thousands separator, a letter, a currency sign, a
// "+", an exponent, a second point or sign, blanks inside) gives nothing.
std::optional<double> typedNumber(const QString& text);

// The same, refused also when negative (charges, prices, quantities).
std::optional<double> typedNonNegative(const QString& text);

// The one message for a box whose text is not a number:
// "<caption> must be a number as typed: "<text>"".
QString notANumberMessage(const QString& caption, const QString& text);

// The one message for a box that holds a number where only a number of 0 or
// more makes sense (a bed charge, a price):
// "<caption> cannot be negative: "<text>"".
QString negativeMessage(const QString& caption, const QString& text);

// A number is kept in the database as a double, which holds 15 significant
// digits exactly: a 16th would be changed on the way, never stored as typed.
constexpr int MaxSignificantDigits = 15;

// The significant digits of a plain number as typed: from its first digit
// other than 0 to its last ("0.0500" has 1, "1200" 2, "12345678901234.56" 16);
// 0 for a number that is 0.
int significantDigits(const QString& text);

// The one message for a number of more significant digits than a number
// keeps: "<caption> has more than 15 significant digits: "<text>"".
QString tooManyDigitsMessage(const QString& caption, const QString& text);

// Whether a box takes any number, or only one of 0 or more (a charge, a
// fee, a price: a box where a number below 0 would pay money out).
enum class Sign { Any, AtLeastZero };

// A typed number refused; message() is the whole text the clerk is shown.
class TypedNumberRefused : public std::runtime_error {
public:
    explicit TypedNumberRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The one reading of a number that a save takes from a box or cell
// captioned `caption` (a fee, a concession, an amount, a rate, a price, a
// quantity): typedNumber's value, refused with TypedNumberRefused in
// notANumberMessage's words when the text is not a plain number, in
// tooManyDigitsMessage's when it has more significant digits than a number
// keeps, and in negativeMessage's when it is below 0 where `sign` asks for
// 0 or more. Never a number other than the one typed. Every box a save
// reads a number from goes through here, the masters' as the documents'.
double typedValue(const QString& caption, const QString& text, Sign sign = Sign::Any);

}  // namespace rt
