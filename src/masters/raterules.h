#pragma once

// The rules of the rate master's grid that need no window: how a key changes
// a rate or print-name cell, and how the rates review computes a new rate.

#include <QChar>
#include <QString>

#include <optional>

namespace masters::rates {

// A rate cell takes Backspace, Esc (empty), a leading minus, any decimal
// point, and digits while shorter than 8 characters; other keys change nothing.
QString typeIntoRate(const QString& text, QChar key);
// A print-name cell takes Backspace, Esc and characters 32 to 128 while
// shorter than 40 characters.
QString typeIntoPrintName(const QString& text, QChar key);

enum class Change { Increase, Decrease };

// The review's settings as typed: `by` the percent or amount, `percent`
// whether it is a percentage, `round` the text of the number of places.
struct Review {
    double by = 0;
    bool percent = true;
    int places = 0;
};

// Reads the review boxes: the refusal message when they cannot be used (a
// number of places below 0 or too large, an amount that is not a number as
// typed), else nothing and `out` filled.
QString readReview(const QString& byText, bool percent, const QString& roundText, Review& out);
// The fixed amount of the review: the refusal message, or nothing and `out` set.
QString readFixedAmount(const QString& byText, double& out);

// The rate typed into the cell of `name` for a category and ward: its value
// (an empty cell is 0), or nothing with `refusal` set to the message naming
// the cell when the text is not a number as typed ("1.2.", a lone "-").
std::optional<double> typedRate(const QString& name, const QString& category, const QString& ward,
                                const QString& text, QString& refusal);

// x raised or lowered by the review and rounded half-to-even to its places;
// nothing when the result is not a finite number.
std::optional<double> reviewed(double x, const Review& r, Change change);

}  // namespace masters::rates
