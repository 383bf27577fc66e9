// The text of a value and its formatting with a column's pattern.
#include "common/runtime.h"
#include "reports/engine/valuetext.h"
#include "support/testdb.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// The flag marks the text of a fixed-width column. Such text loses the blanks at its end but not
// those at its start, and is not read as a date: "2026-01-05  " stays 2026-01-05, while the same
// date without the flag becomes 05/01/2026. A date text is converted only if it matches as a whole
// and exists, so 30 February, a time without seconds and a leading blank all leave it as it is. A
// time of midnight is dropped.
TEST(ValueText, TextOfAValue)
{
    struct Case {
        QVariant value;
        bool fixedChar;
        QString text;
    } cases[] = {
        {QVariant(), false, {}},
        {12.5, false, QStringLiteral("12.5")},
        {qlonglong(42), false, QStringLiteral("42")},
        {QDate(2026, 3, 7), false, QStringLiteral("07/03/2026")},
        {QStringLiteral(" padded  "), false, QStringLiteral(" padded  ")},
        {QStringLiteral(" padded  "), true, QStringLiteral(" padded")},
        {QStringLiteral("Général"), true, QStringLiteral("Général")},
        // An expression's date or timestamp as SQLite keeps one is the date
        // it is; a fixed-width column's text, and any other text, stays as
        // it stands.
        {QStringLiteral("2026-01-05 10:20:30"), false, QStringLiteral("05/01/2026 10:20:30")},
        {QStringLiteral("2026-01-05 10:20:30.125"), false, QStringLiteral("05/01/2026 10:20:30")},
        {QStringLiteral("2026-01-05 00:00:00.000"), false, QStringLiteral("05/01/2026")},
        {QStringLiteral("2026-01-05"), false, QStringLiteral("05/01/2026")},
        {QStringLiteral("2026-01-05  "), true, QStringLiteral("2026-01-05")},
        {QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30)), false, QStringLiteral("05/01/2026 10:20:30")},
        {QStringLiteral("2026-01-05T10:20:30.000Z"), false, QStringLiteral("2026-01-05T10:20:30.000Z")},
        {QStringLiteral("2026-02-30"), false, QStringLiteral("2026-02-30")},
        {QStringLiteral("2026-01-05 10:20"), false, QStringLiteral("2026-01-05 10:20")},
        {QStringLiteral(" 2026-01-05"), false, QStringLiteral(" 2026-01-05")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::fieldText(c.value, c.fixedChar), c.text) << c.value.toString().toStdString();
}

// The pattern applies only when the whole text is a number or a date. " 7 " counts as 7 in spite
// of its blanks, but "12abc" and "Asha" come back unchanged, and an empty text stays empty instead
// of turning into 0.00. Dates are read in both the printed and the ISO order, and a time is
// dropped if the pattern has none.
TEST(ValueText, FormattingWithAPattern)
{
    struct Case {
        QString text, pattern, shown;
    } cases[] = {
        {QStringLiteral("1234.5"), {}, QStringLiteral("1234.5")},
        {QStringLiteral("1234.5"), QStringLiteral("#,##0.00"), QStringLiteral("1,234.50")},
        {QStringLiteral(" 7 "), QStringLiteral("000"), QStringLiteral("007")},
        {QStringLiteral("12abc"), QStringLiteral("0.00"), QStringLiteral("12abc")},
        {QStringLiteral("14/12/2026"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("14/12/2026")},
        {QStringLiteral("2026-03-07"), QStringLiteral("dd-mm-yy"), QStringLiteral("07-03-26")},
        // A timestamp as its value prints, on either engine.
        {QStringLiteral("05/01/2026 10:20:30"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("05/01/2026")},
        {QStringLiteral("Asha"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("Asha")},
        {QString(), QStringLiteral("0.00"), QString()},
    };
    // The pattern is part of the failure message because the same text appears with more than one.
    for (const Case& c : cases)
        EXPECT_EQ(reports::formatValue(c.text, c.pattern), c.shown) << c.text.toStdString() << " " << c.pattern.toStdString();
}

// A "wrap" column's value in lines of its width.
TEST(ValueText, WrappingAtBlanksAndLineBreaks)
{
    // A line breaks at the last blank that fits: with width 15, "Tab Metformin" takes 13 and the
    // next word would not fit. A word longer than the width starts a line of its own and is cut
    // there, so with width 8 the 20 letters give 8, 8 and 4, and the rest "stic" shares its line
    // with "y". CR LF counts as one break, and breaks at the end of the text add no lines.
    struct Case {
        const char* what;
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"fits", QStringLiteral("Bed G1"), 10, {QStringLiteral("Bed G1")}},
        {"exactly the width", QStringLiteral("0123456789"), 10, {QStringLiteral("0123456789")}},
        {"at the last blank", QStringLiteral("Tab Metformin 500 mg twice daily"), 15,
         {QStringLiteral("Tab Metformin"), QStringLiteral("500 mg twice"), QStringLiteral("daily")}},
        {"a blank just past the width", QStringLiteral("abcde fgh"), 5, {QStringLiteral("abcde"), QStringLiteral("fgh")}},
        {"a word longer than the width", QStringLiteral("x Supercalifragilistic y"), 8,
         {QStringLiteral("x"), QStringLiteral("Supercal"), QStringLiteral("ifragili"), QStringLiteral("stic y")}},
        {"the writer's line breaks", QStringLiteral("Tab A\nSyrup B\r\n\r\nReview\rSoon\n\n"), 20,
         {QStringLiteral("Tab A"), QStringLiteral("Syrup B"), QString(), QStringLiteral("Review"), QStringLiteral("Soon")}},
        {"blanks inside and at the start kept, at a break dropped", QStringLiteral("  a  b      cc"), 6,
         {QStringLiteral("  a  b"), QStringLiteral("cc")}},
        {"after a hyphen", QStringLiteral("AMX-CLV-625-2026 Syr Para-Caffeine"), 12,
         {QStringLiteral("AMX-CLV-625-"), QStringLiteral("2026 Syr"), QStringLiteral("Para-"), QStringLiteral("Caffeine")}},
        {"not after a leading hyphen", QStringLiteral("x -12345678"), 6, {QStringLiteral("x"), QStringLiteral("-12345"), QStringLiteral("678")}},
        {"a tab is a blank", QStringLiteral("a\tb"), 10, {QStringLiteral("a b")}},
        // The width counts characters, as a column does: an emoji is one, and
        // a word cut at the width is cut between whole letters.
        {"an emoji counts one", QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("cd"), 5,
         {QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("cd")}},
        {"a word cut before an emoji's second half", QString::fromUtf8("abcd\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 5,
         {QString::fromUtf8("abcd\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80")}},
        {"a word cut before a letter and its vowel sign", QString::fromUtf8("abcd\xE0\xA4\x95\xE0\xA4\xBFx"), 5,
         {QStringLiteral("abcd"), QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBFx")}},
        {"empty", QString(), 10, {}},
        {"no width", QStringLiteral("abc"), 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::wrapText(c.text, c.width), c.lines) << c.what;
    // The pattern is recognised whatever its case and with blanks around it.
    EXPECT_TRUE(reports::isWrapPattern(QStringLiteral(" Wrap ")));
    EXPECT_FALSE(reports::isWrapPattern(QStringLiteral("0.00")));
    EXPECT_EQ(reports::formatValue(QStringLiteral("12.5"), QStringLiteral("wrap")), QStringLiteral("12.5"))
        << "a wrapped column formats no number";
}

// NumberPattern is a second implementation of number formatting, so the runtime's format is the
// reference here and no expected texts are written out. A change to either side has to keep the
// two equal.
TEST(ValueText, QuickNumberPatternsAgreeWithTheRuntimeFormat)
{
    const QString patterns[] = {QStringLiteral("0.00"), QStringLiteral("#,##0.00"), QStringLiteral("##0"),
                                QStringLiteral("#.000"), QStringLiteral("0.0"), QStringLiteral("(##0.00)"),
                                QStringLiteral("Rs 0.00")};
    // Chosen for the edges of rounding: 0.125 is an exact tie at two decimals, 1.005 and 2.675 are
    // stored slightly below the tie they seem to be, and -0.004 rounds to zero, where the minus
    // sign matters. The large values test the grouping of thousands and carries.
    const double values[] = {0, 0.5, -0.5, 1.005, 2.675, 0.125, -0.004, 12.345, 1234567.891, -98765.4321,
                             99999999.995, 1e12 + 0.5, 0.045, 7, -7.25, 1.0 / 3};
    for (const QString& p : patterns) {
        // Built once for each pattern and used for all values, so anything one call left behind
        // would show in the next.
        const reports::NumberPattern quick(p);
        for (double v : values)
            EXPECT_EQ(quick.format(v), rt::formatNumber(v, p)) << p.toStdString() << " " << v;
    }
    // Without a pattern the number prints in its short form, with no zeros added at the end.
    EXPECT_EQ(reports::NumberPattern().format(2.50), QStringLiteral("2.5"));
}

}  // namespace
