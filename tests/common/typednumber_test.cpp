// A number as typed: what a save takes from a charge or quantity box.
#include "common/typednumber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Blank text, empty or only spaces, counts as 0 rather than as a refusal. Spaces around a number
// are ignored, but one inside it, as in "1 500", refuses the whole text, and so does a plus sign,
// a thousands comma or an exponent.
TEST(TypedNumber, TakesOnlyAWholePlainNumber)
{
    const struct {
        const char* text;
        std::optional<double> value;
        // False both for text that is no number and for a true negative such as "-20". "-0" stays
        // true because its value is zero.
        bool nonNegative;  // also taken where a minus is refused
    } cases[] = {
        {"1500", 1500, true},     {" 1500 ", 1500, true},  {"", 0, true},         {"   ", 0, true},
        {"12.50", 12.5, true},    {".5", 0.5, true},       {"5.", 5, true},       {"0", 0, true},
        {"-20", -20, false},      {"-0", 0, true},         {"0.125", 0.125, true},
        {"1,500", {}, false},     {"Rs200", {}, false},    {"l500", {}, false},   {"2OO", {}, false},
        {"200Rs", {}, false},     {"+8", {}, false},       {"2e3", {}, false},    {"1.2.3", {}, false},
        {"1 500", {}, false},     {"-", {}, false},        {".", {}, false},      {"--5", {}, false},
        {"5-", {}, false},        {"&H1F", {}, false},     {"\xe2\x82\xb9" "50", {}, false},
        {"1e999", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One row holds a character written as three UTF-8 bytes, which a Latin-1 reading would
        // split into three characters.
        const QString text = QString::fromUtf8(c.text);
        // Compares optionals, so a row with {} passes only if no value comes back. Since -0.0
        // equals 0.0, this cannot tell the sign of the "-0" row's result.
        EXPECT_EQ(rt::typedNumber(text), c.value);
        EXPECT_EQ(rt::typedNonNegative(text).has_value(), c.nonNegative);
    }
}

TEST(TypedNumber, TheRefusalNamesTheBoxAndTheText)
{
    EXPECT_EQ(rt::notANumberMessage(QStringLiteral("Bed Charges"), QStringLiteral("1,500")),
              QStringLiteral("Bed Charges must be a number as typed: \"1,500\""));
    EXPECT_EQ(rt::negativeMessage(QStringLiteral("Selling Rate"), QStringLiteral("-20")),
              QStringLiteral("Selling Rate cannot be negative: \"-20\""));
}

// What a save takes from a box: the number as typed, or the words that say
// why not. A double keeps 15 significant digits, so a 16th is refused
// rather than changed on its way to the column.
TEST(TypedNumber, ASaveTakesTheNumberAsTypedOrSaysWhyNot)
{
    const struct {
        const char* text;
        // Zeros that only place the decimal point are not counted: "0.0500" has 1 and "1500" has
        // 2. So "1000000000000000", sixteen digits long, counts as 1 and is taken.
        int digits;
        std::optional<double> value;
        // Null where the number is taken; each row sets either a value or a refusal.
        const char* refusal;
    } cases[] = {
        {"1500", 2, 1500, nullptr},
        {"", 0, 0, nullptr},
        {"-0", 0, 0, nullptr},
        {"0.0500", 1, 0.05, nullptr},
        {"1234567890123.45", 15, 1234567890123.45, nullptr},
        {"-123456789012345", 15, -123456789012345, nullptr},
        {"1000000000000000", 1, 1e15, nullptr},
        {"0.000000000000000012345", 5, 0.000000000000000012345, nullptr},
        {"12345678901234.56", 16, {}, "Concession has more than 15 significant digits: \"12345678901234.56\""},
        {"1234567890123456", 16, {}, "Concession has more than 15 significant digits: \"1234567890123456\""},
        {"1,000", 1, {}, "Concession must be a number as typed: \"1,000\""},
        {"-", 0, {}, "Concession must be a number as typed: \"-\""},
        {"1.2.3", 3, {}, "Concession must be a number as typed: \"1.2.3\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // The count does not depend on the text being a number: "1.2.3" gives 3 although
        // typedValue refuses it.
        EXPECT_EQ(rt::significantDigits(text), c.digits);
        try {
            const double v = rt::typedValue(QStringLiteral("Concession"), text);
            // Stops the test before an empty optional is dereferenced below, when text that should
            // be refused was taken.
            ASSERT_TRUE(c.value.has_value()) << v;
            EXPECT_EQ(v, *c.value);
            if (v == 0) {
                EXPECT_FALSE(std::signbit(v));  // no "-0"
            }
        } catch (const rt::TypedNumberRefused& e) {
            ASSERT_TRUE(c.refusal) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromLatin1(c.refusal));
        }
    }
}

}  // namespace
