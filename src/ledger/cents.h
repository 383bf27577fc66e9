#pragma once

// Money as the journal counts it: a whole number of cents. An amount becomes
// Cents once, where the screen's number turns into an amount (a fee box, a
// concession box, a line's quantity times its rate), and stays exact from
// there through the document's lines and totals, its posting set and its
// journal rows. It turns back into a number or a text only where it is
// written to a column or shown.

#include "common/typednumber.h"

#include <QString>

#include <compare>
#include <optional>

namespace ledger {

class Cents {
public:
    constexpr Cents() = default;

    // The amount as "####0.00" shows the number: its 15 significant digits
    // rounded to two places, halves away from zero (10.125 is 10.13, -10.125
    // is -10.13). Throws rt::OverflowError for an amount of 2^53 cents or more.
    static Cents of(double amount);
    // What an amount box or cell holds: the number its text begins with
    // (rt::val), rounded as `of` rounds it. For a figure the program itself
    // wrote (a line's amount, a total); never for what a clerk typed.
    static Cents ofText(const QString& text);
    // An amount as a clerk typed it into the box or cell captioned `caption`
    // (a fee, a concession, a voucher's debit): read as rt::typedValue reads
    // it and rounded as `of` rounds it; an empty box is 0. Refused with
    // rt::TypedNumberRefused, in words that name the box, when the text is
    // not a plain number, has more than 15 significant digits, is below 0
    // where `sign` asks for 0 or more (a fee: a box where a minus would pay
    // money out), or is past what can be counted in cents: "1,500" never
    // becomes 1, nor 12345678901234.56 a 12345678901234.6.
    static Cents typed(const QString& caption, const QString& text, rt::Sign sign = rt::Sign::Any);
    // The same reading for a figure shown beside the box (a total, a net
    // amount): nothing when the box would be refused, so that no figure is
    // shown that its save would not post.
    static std::optional<Cents> typedOrNothing(const QString& text, rt::Sign sign = rt::Sign::Any);
    // "<caption> is more than an amount can hold: "<text>"": an amount of
    // 2^53 cents or more (some 90 million millions).
    static QString tooLargeMessage(const QString& caption, const QString& text);
    static constexpr Cents fromCount(long long cents) { return Cents(cents); }

    constexpr long long count() const { return n_; }
    // The amount in whole units with its cents, as the money columns hold it.
    double value() const { return double(n_) / 100; }
    // "####0.00".
    QString text() const;
    // The amount rounded to whole units, a half to the even one (12.50 is
    // 12.00, 13.50 is 14.00): what a bill rounds its total to.
    constexpr Cents wholeHalfEven() const
    {
        long long units = n_ / 100, rest = n_ % 100;
        if (rest < 0) {
            rest += 100;
            --units;
        }
        if (rest > 50 || (rest == 50 && units % 2 != 0))
            ++units;
        return Cents(units * 100);
    }

    constexpr Cents operator-() const { return Cents(-n_); }
    constexpr Cents& operator+=(Cents o)
    {
        n_ += o.n_;
        return *this;
    }
    constexpr Cents& operator-=(Cents o)
    {
        n_ -= o.n_;
        return *this;
    }
    friend constexpr Cents operator+(Cents a, Cents b) { return a += b; }
    friend constexpr Cents operator-(Cents a, Cents b) { return a -= b; }
    friend constexpr bool operator==(Cents, Cents) = default;
    friend constexpr auto operator<=>(Cents, Cents) = default;

private:
    constexpr explicit Cents(long long n) : n_(n) {}
    long long n_ = 0;
};

}  // namespace ledger
