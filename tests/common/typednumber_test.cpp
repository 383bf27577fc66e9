// A number as typed: what a save takes from a charge or quantity box.
#include "common/typednumber.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedNumber, TakesOnlyAWholePlainNumber)
{
    const struct {
        const char* text;
        std::optional<double> value;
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
        const QString text = QString::fromUtf8(c.text);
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

}  // namespace
