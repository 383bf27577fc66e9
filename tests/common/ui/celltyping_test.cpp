// One key typed into a text cell or a number cell of a grid.
#include "common/ui/celltyping.h"

#include <gtest/gtest.h>

namespace {

// Feeds one key at a time to the cell-typing functions and compares the text that comes back. Each
// row of a table holds the text before, the key and the text expected after, and its first field
// names the row in a failure message. The texts are UTF-8 and become QString only in the loop, so
// an emoji can stand in a row as plain bytes.
struct CellCase {
    const char* what;
    const char* before;
    QChar key;
    const char* after;
};

// Editing keys come as control characters, in the same QChar as a typed letter.
const QChar Backspace(8), Escape(27), Enter(13), Tab(9);

TEST(CellTyping, TextCellTakesCharactersUpToItsLimit)
{
    const CellCase cases[] = {
        {"a letter", "ab", QLatin1Char('c'), "abc"},
        {"a blank", "ab", QLatin1Char(' '), "ab "},
        {"Backspace", "abc", Backspace, "ab"},
        {"Backspace on nothing", "", Backspace, ""},
        {"Backspace takes an emoji whole", "a\xF0\x9F\x98\x80", Backspace, "a"},
        {"Esc empties", "abc", Escape, ""},
        {"at the limit", "abcd", QLatin1Char('e'), "abcd"},
        {"Tab changes nothing", "ab", Tab, "ab"},
        {"Enter changes nothing", "ab", Enter, "ab"},
        {"character 128 is taken", "ab", QChar(128), "ab\u0080"},
        {"beyond 128 changes nothing", "ab", QChar(0xe9), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is 4: "abcd" refuses a fifth letter, while Backspace still shortens.
        EXPECT_EQ(ui::typeIntoText(QString::fromUtf8(c.before), c.key, 4), QString::fromUtf8(c.after));
    }
}

TEST(CellTyping, NumberCellTakesDigitsAMinusFirstAndPoints)
{
    const CellCase cases[] = {
        {"a digit", "12", QLatin1Char('3'), "123"},
        {"a digit at the limit", "1234", QLatin1Char('5'), "1234"},
        {"a leading minus", "", QLatin1Char('-'), "-"},
        {"a minus after a digit", "1", QLatin1Char('-'), "1"},
        {"a point", "1", QLatin1Char('.'), "1."},
        {"a point beyond the limit", "1234", QLatin1Char('.'), "1234."},
        {"a second point", "1.", QLatin1Char('.'), "1.."},
        {"a letter", "12", QLatin1Char('a'), "12"},
        {"Backspace", "12", Backspace, "1"},
        {"Esc empties", "12", Escape, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit of 4 holds for digits but not for the point: "1234" becomes "1234." and yet
        // refuses a 5.
        EXPECT_EQ(ui::typeIntoNumber(QString::fromUtf8(c.before), c.key, 4), QString::fromUtf8(c.after));
    }
}

}  // namespace
