// Money as whole cents: the one rounding rule, checked against the way the
// journal used to round an amount (through its "####0.00" text and back),
// so that every amount posts the same cents as it always has.
#include "common/runtime.h"
#include "common/typednumber.h"
#include "ledger/cents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ledger::Cents;

// The amount as its two-decimal text reads back: the rule that the journal
// applied before amounts were carried as cents.
double throughText(double amount)
{
    return rt::val(rt::amountText(amount));
}

void expectSameAsThroughText(double amount)
{
    const Cents c = Cents::of(amount);
    const double text = throughText(amount);
    // Counted as the balance check counted it; past ten million millions the
    // product of that double and 100 could miss its cent, which the count no
    // longer does.
    if (std::abs(text) < 1e13) {
        EXPECT_EQ(c.count(), std::llround(text * 100)) << rt::plainNumber(amount).toStdString();
    }
    // The very double that the money columns received before.
    EXPECT_EQ(c.value(), text) << rt::plainNumber(amount).toStdString();
    EXPECT_EQ(c.text(), rt::amountText(amount)) << rt::plainNumber(amount).toStdString();
}

TEST(Cents, RoundsAsTheAmountTextDid)
{
    struct Case {
        double amount;
        long long cents;
    };
    const Case cases[] = {
        {10.125, 1013},            // a half goes away from zero
        {-10.125, -1013},
        {10.135, 1014},
        {2.675, 268},              // 2.67499999999999982 as a double, 2.675 in 15 digits
        {1.005, 101},
        {0.005, 1},
        {-0.005, -1},
        {0.004999, 0},
        {-0.004, 0},
        {0.1 + 0.2, 30},
        {3 * 33.333, 10000},       // 99.999
        {12.5 - 12, 50},
        {0, 0},
        {-0.0, 0},
        {275, 27500},
        {-44.625, -4463},
        {123456789.125, 12345678913},
        {99999999999.995, 10000000000000},
        {-99999999999.995, -10000000000000},
        {1234567890123.455, 123456789012346},   // the 15 significant digits, then the half
        {9007199254740.99, 900719925474099},
        {90071992547409.9, 9007199254740990},   // the largest count a double holds exactly lies just above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cents::of(c.amount).count(), c.cents) << rt::plainNumber(c.amount).toStdString();
        expectSameAsThroughText(c.amount);
    }
    // Numbers that are no amount count nothing, as their text shows "0.00".
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(Cents::of(v).count(), 0);
}

TEST(Cents, EveryThousandthAndProductOfATypedQuantityAndRateRoundsAsBefore)
{
    for (int i = -200000; i <= 200000; i += 7)
        expectSameAsThroughText(i / 1000.0);
    const double rates[] = {0.125, 2.5, 3.25, 10.125, 33.333, 45, 62.5, 1850, 0.01};
    for (double rate : rates)
        for (int q = -50; q <= 500; ++q)
            expectSameAsThroughText(q * 0.25 * rate);
}

TEST(Cents, AnAmountADoubleCannotHoldInCentsIsRefused)
{
    EXPECT_THROW(Cents::of(90071992547410), rt::OverflowError);
    EXPECT_THROW(Cents::of(-1e20), rt::OverflowError);
    EXPECT_THROW(Cents::ofText(QStringLiteral("1e300")), rt::OverflowError);
}

TEST(Cents, TextIsReadByItsLeadingNumberAndSumsStayExact)
{
    EXPECT_EQ(Cents::ofText(QStringLiteral("10.125")).count(), 1013);
    EXPECT_EQ(Cents::ofText(QStringLiteral(" 1 0.5x")).count(), 1050);
    EXPECT_EQ(Cents::ofText(QString()).count(), 0);
    EXPECT_EQ(Cents::ofText(QStringLiteral("-0.50")).text(), QStringLiteral("-0.50"));
    Cents sum;
    for (int i = 0; i < 10; ++i)
        sum += Cents::of(0.1);
    EXPECT_EQ(sum, Cents::fromCount(100));
    EXPECT_EQ((sum - Cents::of(0.3)).value(), 0.7);
    EXPECT_EQ((-sum).text(), QStringLiteral("-1.00"));
    EXPECT_LT(Cents::of(-0.01), Cents());
}

// A bill's total rounded to whole units, halves to the even unit, counted
// exactly; the same as rounding the amount as a number did.
TEST(Cents, WholeUnitsTakeTheirHalvesToTheEvenOne)
{
    const std::pair<long long, long long> cases[] = {{1250, 1200}, {1350, 1400}, {1251, 1300}, {1249, 1200}, {50, 0},
                                                     {150, 200},   {0, 0},       {-1250, -1200}, {-1350, -1400},
                                                     {-1251, -1300}, {-1249, -1200}, {-50, 0}};
    for (const auto& [cents, whole] : cases)
        EXPECT_EQ(Cents::fromCount(cents).wholeHalfEven().count(), whole) << cents;
    for (long long n = -100000; n <= 100000; ++n)
        ASSERT_EQ(Cents::fromCount(n).wholeHalfEven().value(), rt::roundHalfEven(Cents::fromCount(n).value())) << n;
}

// An amount a clerk typed: read as typed into whole cents, or refused in
// words that name the box; a figure shown beside it is then none.
TEST(Cents, ATypedAmountIsTheAmountTypedOrNone)
{
    const struct {
        const char* text;
        std::optional<long long> cents;
        const char* refusal;
    } cases[] = {
        {"1000", 100000, nullptr},
        {" 12.125 ", 1213, nullptr},  // the journal's cents, halves away from zero
        {"-0.5", -50, nullptr},
        {"", 0, nullptr},
        {"1234567890123.45", 123456789012345, nullptr},
        {"1,000", {}, "Fee must be a number as typed: \"1,000\""},
        {"Rs200", {}, "Fee must be a number as typed: \"Rs200\""},
        {"12345678901234.56", {}, "Fee has more than 15 significant digits: \"12345678901234.56\""},
        {"100000000000000", {}, "Fee is more than an amount can hold: \"100000000000000\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        try {
            const Cents v = Cents::typed(QStringLiteral("Fee"), text);
            ASSERT_TRUE(c.cents.has_value()) << v.count();
            EXPECT_EQ(v.count(), *c.cents);
        } catch (const rt::TypedNumberRefused& e) {
            ASSERT_TRUE(c.refusal) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromLatin1(c.refusal));
        }
        const std::optional<Cents> shown = Cents::typedOrNothing(text);
        EXPECT_EQ(shown.has_value(), c.cents.has_value());
        if (shown && c.cents) {
            EXPECT_EQ(shown->count(), *c.cents);
        }
    }
}

}  // namespace
