// Where a text may be cut and how long a column counts it, by a table of
// texts of every kind at every width around their boundaries.
#include "common/characters.h"
#include "common/runtime.h"

#include <gtest/gtest.h>

namespace {

// Texts written unit by unit, so that a half of a pair can stand alone.
QString units(std::initializer_list<char16_t> u)
{
    return QString(reinterpret_cast<const QChar*>(std::data(u)), qsizetype(u.size()));
}

const QString Ka = units({0x0915}), I = units({0x093F}), Ta = units({0x0924}), Aa = units({0x093E}),
              Ba = units({0x092C});
const QString Grin = units({0xD83D, 0xDE00});           // 😀, one character in two units
const QString Family = units({0xD83D, 0xDC68, 0x200D, 0xD83D, 0xDC69});  // 👨‍👩: three characters, one letter
const QString LoneHigh = units({0xD83D});
const QString LoneLow = units({0xDE00});

struct Case {
    const char* kind;
    QString text;
    int characters;
    // What a column of width 0, 1, 2, ... holds of it (the last entry for
    // every width beyond).
    QStringList cut;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"ASCII", QStringLiteral("abc"), 3, {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}},
        {"blanks inside", QStringLiteral("a  b"), 4,
         {QString(), QStringLiteral("a"), QStringLiteral("a "), QStringLiteral("a  "), QStringLiteral("a  b")}},
        // कि ता ब: a vowel sign stays with its letter; the cut falls before it.
        {"Devanagari with vowel signs", Ka + I + Ta + Aa + Ba, 5,
         {QString(), QString(), Ka + I, Ka + I, Ka + I + Ta + Aa, Ka + I + Ta + Aa + Ba}},
        {"an accent typed after its letter", QStringLiteral("cafe\u0301!"), 6,
         {QString(), QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"), QStringLiteral("caf"),
          QStringLiteral("cafe\u0301"), QStringLiteral("cafe\u0301!")}},
        {"an emoji", QStringLiteral("ab") + Grin + QStringLiteral("c"), 4,
         {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("ab") + Grin,
          QStringLiteral("ab") + Grin + QStringLiteral("c")}},
        {"an emoji first", Grin + Grin, 2, {QString(), Grin, Grin + Grin}},
        {"an emoji of three joined", QStringLiteral("x") + Family + QStringLiteral("y"), 5,
         {QString(), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x") + Family,
          QStringLiteral("x") + Family + QStringLiteral("y")}},
        {"a lone first half", QStringLiteral("a") + LoneHigh + QStringLiteral("b"), 3,
         {QString(), QStringLiteral("a"), QStringLiteral("a") + LoneHigh, QStringLiteral("a") + LoneHigh + QStringLiteral("b")}},
        {"a lone second half", QStringLiteral("a") + LoneLow + QStringLiteral("b"), 3,
         {QString(), QStringLiteral("a"), QStringLiteral("a") + LoneLow, QStringLiteral("a") + LoneLow + QStringLiteral("b")}},
        {"empty", QString(), 0, {QString()}},
    };
    return all;
}

TEST(Characters, AColumnCountsCodePointsAndCutsBetweenWholeLetters)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(rt::characterCount(c.text), c.characters);
        for (int width = 0; width <= c.characters + 2; ++width) {
            SCOPED_TRACE(testing::Message() << "width " << width);
            const QString cut = rt::cutToWidth(c.text, width);
            EXPECT_EQ(cut, c.cut[std::min<qsizetype>(width, c.cut.size() - 1)]);
            EXPECT_TRUE(c.text.startsWith(cut));
            EXPECT_LE(rt::characterCount(cut), width);
            // No half is left alone where the text had a whole pair.
            if (rt::isWholeText(c.text)) {
                EXPECT_TRUE(rt::isWholeText(cut));
            }
        }
    }
}

TEST(Characters, PiecesHoldTheirWidthAndJoinToTheText)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(rt::piecesOf(c.text, 0).isEmpty());
        for (int width = 1; width <= c.characters + 1; ++width) {
            SCOPED_TRACE(testing::Message() << "width " << width);
            const QStringList pieces = rt::piecesOf(c.text, width);
            EXPECT_EQ(pieces.join(QString()), c.text);
            EXPECT_EQ(pieces.size(), (c.characters + width - 1) / width);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                // Every piece but the last is full, so that one read back
                // without the blanks it ended with is padded back whole.
                const bool last = i + 1 == pieces.size();
                EXPECT_EQ(rt::characterCount(pieces[i]), last ? c.characters - i * width : width);
                if (!last) {
                    EXPECT_EQ(rt::paddedToWidth(rt::withoutTrailingBlanks(pieces[i]), width), pieces[i]);
                }
                if (rt::isWholeText(c.text)) {
                    EXPECT_TRUE(rt::isWholeText(pieces[i])) << i;
                }
            }
        }
    }
}

// A page prints a text in lines that end between whole letters, each of at
// most its width; a letter wider than the page takes a line of its own.
TEST(Characters, LinesOfAPageEndBetweenWholeLetters)
{
    const struct {
        const char* kind;
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"ASCII", QStringLiteral("abcde"), 2, {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("e")}},
        {"a vowel sign with its letter", QStringLiteral("a") + Ka + I + Ta, 2,
         {QStringLiteral("a"), Ka + I, Ta}},
        {"an accent with its letter", QStringLiteral("cafe\u0301!"), 4,
         {QStringLiteral("caf"), QStringLiteral("e\u0301!")}},
        {"a joined emoji whole", QStringLiteral("x") + Family + QStringLiteral("y"), 3,
         {QStringLiteral("x"), Family, QStringLiteral("y")}},
        {"a letter wider than the page", Family + QStringLiteral("ab"), 2, {Family, QStringLiteral("ab")}},
        {"an emoji of two units", Grin + Grin + Grin, 2, {Grin + Grin, Grin}},
        {"empty", QString(), 3, {}},
        {"no width", QStringLiteral("abc"), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList lines = rt::linesOf(c.text, c.width);
        EXPECT_EQ(lines, c.lines);
        if (c.width > 0) {
            EXPECT_EQ(lines.join(QString()), c.text);
        }
    }
}

TEST(Characters, ABrokenTextIsToldFromAWholeOneAndShownWithoutItsHalves)
{
    const struct {
        const char* kind;
        QString text;
        bool whole;
        QString shown;  // each half alone as "?"
    } texts[] = {
        {"ASCII", QStringLiteral("abc"), true, QStringLiteral("abc")},
        {"Devanagari", Ka + I + Ta + Aa, true, Ka + I + Ta + Aa},
        {"emoji", Grin + Family, true, Grin + Family},
        {"a first half alone at the end", QStringLiteral("ab") + LoneHigh, false, QStringLiteral("ab?")},
        {"a second half alone", LoneLow + QStringLiteral("ab"), false, QStringLiteral("?ab")},
        {"the halves the wrong way round", LoneLow + LoneHigh, false, QStringLiteral("??")},
        {"a half beside a whole pair", LoneHigh + Grin, false, QStringLiteral("?") + Grin},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.kind);
        EXPECT_EQ(rt::isWholeText(t.text), t.whole);
        EXPECT_EQ(rt::wholeCharactersOf(t.text, QLatin1Char('?')), t.shown);
        EXPECT_EQ(rt::wholeCharactersOf(t.text), QString(t.shown).remove(QLatin1Char('?')));
    }
}

TEST(Characters, PaddingAndBackspaceCountWholeCharacters)
{
    EXPECT_EQ(rt::paddedToWidth(QStringLiteral("ab") + Grin, 5), QStringLiteral("ab") + Grin + QStringLiteral("  "));
    EXPECT_EQ(rt::paddedToWidth(QStringLiteral("abcdef"), 3), QStringLiteral("abcdef"));
    const struct {
        const char* kind;
        QString text, left;
    } keys[] = {
        {"a letter", QStringLiteral("ab"), QStringLiteral("a")},
        {"an emoji", QStringLiteral("a") + Grin, QStringLiteral("a")},
        {"a vowel sign alone, as a typist takes it back", Ka + I, Ka},
        {"a lone half", QStringLiteral("a") + LoneHigh, QStringLiteral("a")},
        {"nothing", QString(), QString()},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(rt::withoutLastCharacter(k.text), k.left);
    }
}

}  // namespace
