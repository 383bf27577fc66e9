// The runtime rules that every screen relies on, each by a table of cases.
#include "common/clock.h"
#include "common/runtime.h"

#include <gtest/gtest.h>

namespace {

// Blanks, tabs and line breaks are dropped even between digits, so "12 34" is 1234; reading then
// stops at the first character that cannot continue the number. An exponent without digits is
// ignored: "1e+" is 1. Hexadecimal that fits 16 bits is signed, so &HFFFF is -1 while &H10000 is
// 65536.
TEST(NumericValue, ReadsTheNumberATextBeginsWith)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},      {"1 5", 15},       {"3.5 kg", 3.5},  {"&H1F", 31},      {"&O17", 15},
        {"abc", 0},         {"", 0},           {"1.2.3", 1.2},   {" -2.5e2x", -250}, {"12 34", 1234},
        {"1,500", 1},       {"\t7\n5", 75},    {"-", 0},         {".5", 0.5},       {"-.25", -0.25},
        {"+8", 8},          {"1e", 1},         {"1e+", 1},       {"2E3", 2000},     {"&hff", 255},
        {"&HFFFF", -1},     {"&H10000", 65536}, {"&O", 0},       {"&X12", 0},       {"0012", 12},
        {"  - 4", -4},      {"5-3", 5},        {"e5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(rt::val(QString::fromUtf8(c.text)), c.value);
    }
    // A number too large for a double throws; it does not come back as infinity or 0.
    EXPECT_THROW(rt::val(QStringLiteral("1e999")), rt::OverflowError);
}

// A half is judged on the decimal digits, not on the binary value: 2.675 is stored slightly below
// the half, yet goes to 2.68 because 8 is even, and 1.005 goes to 1.00 because 0 is even.
TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {2.5, 0, 2},     {3.5, 0, 4},     {-1.5, 0, -2},  {7.4, 0, 7},   {-2.5, 0, -2}, {0.5, 0, 0},
        {1.5, 0, 2},     {12.5, 0, 12},   {13.5, 0, 14},  {7.6, 0, 8},   {0.125, 2, 0.12}, {0.135, 2, 0.14},
        {1.005, 2, 1.0}, {2.675, 2, 2.68}, {99.995, 2, 100}, {0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_DOUBLE_EQ(rt::roundHalfEven(c.value, c.decimals), c.rounded);
    }
}

// Rounding comes before the range check. 32767.5 goes to the even 32768 and overflows, while
// -32768.5 goes to the even -32768 and still fits; -32768.6 becomes -32769 and throws.
TEST(Rounding, WholeNumberFieldsHaveTheirRange)
{
    const struct {
        double value;
        bool fits16;
        // Compared only where fits16 is true; the 0 in the other rows has no meaning.
        int expected;
    } cases[] = {
        {2.5, true, 2}, {32767, true, 32767}, {32767.4, true, 32767}, {32767.5, false, 0},
        {-32768, true, -32768}, {-32768.5, true, -32768}, {-32768.6, false, 0}, {40000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.fits16)
            EXPECT_EQ(rt::toInt16(c.value), c.expected);
        else
            EXPECT_THROW(rt::toInt16(c.value), rt::OverflowError);
    }
    EXPECT_EQ(rt::toInt32(40000.5), 40000);
    EXPECT_EQ(rt::toInt32(40001.5), 40002);
    // 3e9 lies above 2147483647, the largest 32-bit value.
    EXPECT_THROW(rt::toInt32(3e9), rt::OverflowError);
}

// Unlike roundHalfEven, a half goes away from zero here: 2.5 shows as "3" and 1.005 as "1.01". A
// value that rounds to zero loses its minus sign. "0" forces a digit and "#" shows one only if
// needed, so 0.5 under "#.00" is ".50", and 3 under "0.##" drops the point as well.
TEST(Formatting, PatternsShowAmountsWithHalvesAwayFromZero)
{
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {6.125, "####0.00", "6.13"},   {0, "####0.00", "0.00"},     {-6.125, "####0.00", "-6.13"},
        {1234.5, "#####0.00", "1234.50"}, {0.005, "####0.00", "0.01"}, {-0.001, "####0.00", "0.00"},
        {1.005, "######0.00", "1.01"}, {2.5, "0", "3"},              {1234567.891, "#,##0.00", "1,234,567.89"},
        {5, "(##0.00)", "(5.00)"},      {0.5, "#.00", ".50"},        {42, "000", "042"},
        {3.14159, "0.###", "3.142"},   {3, "0.##", "3"},           {99.999, "####0.00", "100.00"},
        {12, "", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(rt::formatNumber(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(rt::amountText(275), QStringLiteral("275.00"));
}

// At most 15 significant digits are kept, which turns 0.1 + 0.2 into "0.3", and no exponent is
// written even for long or tiny values. The key is the same text with a blank where a minus sign
// would stand, and negative zero counts as plain zero.
TEST(Formatting, PlainDecimalTextAndReportKeys)
{
    const struct {
        double value;
        const char* plain;
        const char* key;
    } cases[] = {
        {10, "10", " 10"},           {2.5, "2.5", " 2.5"},        {275, "275", " 275"},
        {104.99, "104.99", " 104.99"}, {-5, "-5", "-5"},          {0, "0", " 0"},
        {1002, "1002", " 1002"},     {0.1 + 0.2, "0.3", " 0.3"},  {123456789012345678.0, "123456789012346000", " 123456789012346000"},
        {1.0 / 3, "0.333333333333333", " 0.333333333333333"},       {-0.0, "0", " 0"},
        {0.000001, "0.000001", " 0.000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(rt::plainNumber(c.value), QString::fromUtf8(c.plain));
        EXPECT_EQ(rt::reportKeyText(c.value), QString::fromUtf8(c.key));
    }
}

TEST(Texts, DatesTimesAndFixedWidthText)
{
    EXPECT_EQ(rt::dateText(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
    EXPECT_EQ(rt::dateText(QDate()), QString());
    // Every year as the toolkit's own format writes it, the short and the far ones too.
    for (const QDate& d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1900, 2, 28), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 6, 15)})
        EXPECT_EQ(rt::dateText(d), d.toString(QStringLiteral("dd/MM/yyyy"))) << d.toJulianDay();
    EXPECT_EQ(rt::timeText(QTime(18, 5, 9)), QStringLiteral("18:05:09"));
    EXPECT_EQ(rt::parseDate(QStringLiteral("31/12/2026")), QDate(2026, 12, 31));
    // A date that does not exist is invalid and is not carried over into March; an unfilled input
    // mask is invalid too.
    EXPECT_FALSE(rt::parseDate(QStringLiteral("31/02/2026")).isValid());
    EXPECT_FALSE(rt::parseDate(QStringLiteral("__/__/____")).isValid());
    EXPECT_EQ(rt::parseStoredDateTime(QStringLiteral("2026-12-14 09:15:30.000")),
              QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30)));
    // A stored value without a time part is accepted as well.
    EXPECT_EQ(rt::parseStoredDateTime(QStringLiteral("2026-12-14")).date(), QDate(2026, 12, 14));

    const struct {
        const char* stored;
        const char* read;
    } trims[] = {{"  St. Mary's  ", "St. Mary's"}, {"CASH      ", "CASH"}, {"", ""}, {"   ", ""}, {"a b", "a b"}};
    for (const auto& t : trims)
        EXPECT_EQ(rt::trimBlanks(QString::fromUtf8(t.stored)), QString::fromUtf8(t.read));
    // Only the padding at the end goes: leading blanks stay, and a tab ends the trimming, so "a\t
    // " keeps its tab.
    const struct {
        const char* stored;
        const char* read;
    } padded[] = {{"  Take after food   ", "  Take after food"}, {"CASH      ", "CASH"}, {"", ""}, {"   ", ""},
                  {"a\t ", "a\t"}};
    for (const auto& t : padded)
        EXPECT_EQ(rt::withoutTrailingBlanks(QString::fromUtf8(t.stored)), QString::fromUtf8(t.read));

    // The variant's type picks the form: a date as day/month/year, a number without trailing
    // zeros, and a null value as empty text.
    EXPECT_EQ(rt::valueText(QVariant(QDate(2026, 1, 5))), QStringLiteral("05/01/2026"));
    EXPECT_EQ(rt::valueText(QVariant(12.50)), QStringLiteral("12.5"));
    EXPECT_EQ(rt::valueText(QVariant()), QString());
}

TEST(Clock, TestsCanFixTodayAndNow)
{
    // The fixed time applies to the whole process until reset(). The checks in between are EXPECT
    // and not ASSERT, so a failure still reaches the reset and later tests get the real clock.
    Clock::set(QDateTime(QDate(2027, 2, 1), QTime(23, 59, 58)));
    EXPECT_EQ(Clock::today(), QDate(2027, 2, 1));
    EXPECT_EQ(rt::timeText(Clock::time()), QStringLiteral("23:59:58"));
    Clock::reset();
    EXPECT_EQ(Clock::today(), QDate::currentDate());
}

}  // namespace
