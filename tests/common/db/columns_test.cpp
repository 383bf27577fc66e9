// A long text that the driver hands over in parts, as UTF-16, is kept as
// the text it is wherever the parts' edges fall: a pair of surrogates split
// between two parts is one character, a lone surrogate is read as Qt reads
// it (U+FFFD), and a char(n) value keeps its padding rule.
#include "common/db/columns.h"

#include <gtest/gtest.h>

namespace {

using db::detail::Column;
using db::detail::Kind;

QString inParts(const std::u16string& text, const std::vector<std::size_t>& edges, int padWidth = 0)
{
    Column column(Kind::Text, padWidth);
    std::size_t at = 0;
    for (const std::size_t edge : edges) {
        column.appendUtf16Part(text.data() + at, edge - at);
        at = edge;
    }
    column.appendUtf16Part(text.data() + at, text.size() - at);
    column.endTextValue();
    return column.value(0).toString();
}

TEST(ColumnParts, ATextInPartsIsTheWholeText)
{
    const std::u16string smile = u"a\U0001F600b\u00e9";  // a, the pair, b, é
    const struct {
        const char* name;
        std::u16string text;
        std::vector<std::size_t> edges;
        QString expected;
    } cases[] = {
        {"one part", smile, {}, QString::fromStdU16String(smile)},
        {"the pair split", smile, {2}, QString::fromStdU16String(smile)},
        {"a part of the pair's first half alone", smile, {1, 2}, QString::fromStdU16String(smile)},
        {"empty parts", smile, {0, 2, 2}, QString::fromStdU16String(smile)},
        {"a lone first half at the end", u"ab\xD83D", {2}, QStringLiteral("ab\uFFFD")},
        {"a lone first half before a letter", u"a\xD83D" u"b", {2}, QStringLiteral("a\uFFFDb")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inParts(c.text, c.edges), c.expected) << c.name;
    // A char(4) value padded to its width is kept without its blanks and
    // given back padded; the units of all its parts count.
    EXPECT_EQ(inParts(u"ab  ", {1, 3}, 4), QStringLiteral("ab  "));
}

// The same as UTF-8, cut at every byte, inside a character too: the value
// is the text, and the padding rule counts the UTF-16 units of all parts
// (an emoji two) as a whole value of that text does.
TEST(ColumnParts, AUtf8TextInPartsIsTheWholeTextWhereverItIsCut)
{
    const struct {
        const char* name;
        QString text;
        int padWidth;
    } cases[] = {
        {"letters of one, two and four bytes", QStringLiteral("x\u00e9\U0001F600b"), 0},
        {"a char(5) value with its blanks", QStringLiteral("\u00e9\U0001F600  "), 5},
    };
    for (const auto& c : cases) {
        const QByteArray utf8 = c.text.toUtf8();
        Column whole(Kind::Text, c.padWidth);
        whole.appendUtf8(utf8.constData(), std::size_t(utf8.size()));
        EXPECT_EQ(whole.value(0).toString(), c.text) << c.name;
        for (qsizetype cut = 0; cut <= utf8.size(); ++cut) {
            Column column(Kind::Text, c.padWidth);
            column.appendUtf8Part(utf8.constData(), std::size_t(cut));
            column.appendUtf8Part(utf8.constData() + cut, std::size_t(utf8.size() - cut));
            column.endTextValue();
            EXPECT_EQ(column.value(0).toString(), c.text) << c.name << ", cut at byte " << cut;
        }
    }
}

}  // namespace
