#pragma once

// Money as the journal counts it: a whole number of cents. An amount becomes
// Cents once, where the screen's number turns into an amount (a fee box, a
// concession box, a line's quantity times its rate), and stays exact from
// there through the document's lines and totals, its posting set and its
// journal rows. It turns back into a number or a text only where it is
// written to a column or shown.

#include <QString>

#include <compare>

namespace ledger {

class Cents {
public:
    constexpr Cents() = default;

    // The amount as "####0.00" shows the number: its 15 significant digits
    // rounded to two places, halves away from zero (10.125 is 10.13, -10.125
    // is -10.13). Throws rt::OverflowError for an amount of 2^53 cents or more.
    static Cents of(double amount);
    // What an amount box or cell holds: the number its text begins with
    // (rt::val), rounded as `of` rounds it.
    static Cents ofText(const QString& text);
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
