#pragma once

// A number as a clerk typed it into a charge, rate, price, quantity or
// visits box. rt::val reads the number a text begins with, which is how the
// screens show a running value; a save must not take "1,500" as 1 or "Rs200"
// as 0, so a box that is stored as a number is read with this instead.

#include <QString>

#include <optional>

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

}  // namespace rt
