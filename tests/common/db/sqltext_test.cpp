// The one reader of SQL texts: the pieces each engine sees, and how a value
// is written inside a literal so that it is read back unchanged.
#include "common/db/sqltext.h"

#include <gtest/gtest.h>

namespace {

using db::Engine;
using db::sql::Piece;

// The pieces as "kind:text", code and blanks left out.
QStringList pieces(const QString& text, Engine engine)
{
    // Code pieces add nothing to the list, so an expected list names just what the reader singled
    // out of the text. A case with plain code alone would give an empty list.
    QStringList out;
    for (const Piece& p : db::sql::read(text, engine)) {
        const QString t = text.mid(p.begin, p.end - p.begin);
        switch (p.kind) {
        case Piece::Code:
            break;
        case Piece::Comment:
            out << QStringLiteral("comment:") + t;
            break;
        case Piece::String:
            // A literal that the text ends inside is labelled apart. "select 'open; to the end"
            // gives one open string up to the end, and its semicolon makes no separator.
            out << (p.closed ? QStringLiteral("string:") : QStringLiteral("open string:")) + t;
            break;
        case Piece::Name:
            out << QStringLiteral("name:") + t;
            break;
        case Piece::Separator:
            out << QStringLiteral(";");
            break;
        case Piece::Mark:
            out << QStringLiteral("mark:") + t;
            break;
        case Piece::Variable:
            out << QStringLiteral("variable:") + t;
            break;
        }
        // The mark is put on the last entry of the list, so it relies on a joined piece having
        // just added one. A joined Code piece would mark the entry before it, or call back() on an
        // empty list.
        if (p.joined)
            out.back() += QStringLiteral(" (joined)");
    }
    return out;
}

// Both engines read the same text, and most cases differ in where a literal ends. In E'\';' SQLite
// takes the backslash as a plain character: the string is '\', the semicolon separates, and the
// last quote opens a string that is not closed. PostgreSQL takes \' as a quote inside the string,
// so the semicolon belongs to it.
TEST(SqlText, EachEngineReadsItsOwnLiteralsNamesAndComments)
{
    const struct {
        const char* text;
        QStringList sqlite;
        QStringList postgres;
    } cases[] = {
        {"select 'it''s; here', \"a\"\"b\" from x",
         {"string:'it''s; here'", "name:\"a\"\"b\""},
         {"string:'it''s; here'", "name:\"a\"\"b\""}},
        {"select E'\\';' ;", {"string:'\\'", ";", "open string:' ;"}, {"string:E'\\';'", ";"}},
        {"select e'a' || xe'b'", {"string:'a'", "string:'b'"}, {"string:e'a'", "string:'b'"}},
        {"select N'a', X'0f', B'01', U&'d\\0061t'",
         {"string:'a'", "string:X'0f'", "string:'01'", "string:'d\\0061t'"},
         {"string:N'a'", "string:X'0f'", "string:B'01'", "string:U&'d\\0061t'"}},
        {"select $$'$$, 2; --'", {"variable:$$", "string:'$$, 2; --'"}, {"string:$$'$$", ";", "comment:--'"}},
        {"select $tag$ $$ ; $tag$, $1, a$$b$$",
         {"variable:$tag$", "variable:$$", ";", "variable:$tag$", "variable:$1"},
         {"string:$tag$ $$ ; $tag$", "variable:$1"}},
        {"select 1$$x$$", {"variable:$$x$$"}, {"string:$$x$$"}},
        // SQLite's variables, a "(...)" part with a quote in it included.
        {"select $v('), :a, @b::c, #d, ? where x = 'it'", {"variable:$v(')", "variable::a", "variable:@b::c",
                                                          "variable:#d", "string:'it'"},
         {"string:'), :a, @b::c, #d, ? where x = '", "open string:'"}},
        {"select $v(a b) 'x'", {"variable:$v(a", "string:'x'"}, {"string:'x'"}},
        // PostgreSQL reads strings separated by blanks with a line break as
        // one, the later ones in the first one's escapes.
        {"select 'a' -- c\n  'b', E'\\\\'\n'\\'' 'c'",
         {"string:'a'", "comment:-- c", "string:'b'", "string:'\\\\'", "string:'\\'' '", "open string:'"},
         {"string:'a' (joined)", "comment:-- c", "string:'b' (joined)", "string:E'\\\\' (joined)",
          "string:'\\'' (joined)", "string:'c'"}},
        {"select 'a' /* c */\n'b'", {"string:'a'", "comment:/* c */", "string:'b'"},
         {"string:'a'", "comment:/* c */", "string:'b'"}},
        {"/* a /* b */ c */ select", {"comment:/* a /* b */"}, {"comment:/* a /* b */ c */"}},
        {"select [a;b], `c;d` from x", {"name:[a;b]", "name:`c;d`"}, {";", ";"}},
        {"-- a\r; b\nselect", {"comment:-- a\r; b"}, {"comment:-- a", ";"}},
        {"select U&\"a;b\"", {"name:\"a;b\""}, {"name:U&\"a;b\""}},
        {"select 'open; to the end", {"open string:'open; to the end"}, {"open string:'open; to the end"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(pieces(text, Engine::SQLite), c.sqlite) << "SQLite: " << c.text;
        EXPECT_EQ(pieces(text, Engine::PostgreSQL), c.postgres) << "PostgreSQL: " << c.text;
    }
}

// The escape character of each literal: a value written into it doubles it.
TEST(SqlText, EachLiteralKnowsItsEscapeCharacter)
{
    // One character is expected for each string or name, in the order of the text. In the second
    // case '!' belongs to U&'c', the literal '!' itself has none, '#' counts for both U&'d' and
    // the 'e' joined to it, and '#' itself has none: "!-##-". The word after U&'c' must be uescape
    // as a whole, so "uescaped" leaves the backslash in force.
    const struct {
        const char* text;
        const char* escapes;  // per string or name, "-" for none
    } cases[] = {
        {"select 'a', E'b', U&'c', U&\"d\", \"e\"", "-\\\\\\-"},
        {"select U&'c' uescape '!', U&'d'\n'e' /* x */ UESCAPE\n'#'", "!-##-"},
        {"select U&'c' uescaped", "\\"},
        {"select E'a'\n'b'", "\\\\"},
    };
    for (const auto& c : cases) {
        QString got;
        for (const Piece& p : db::sql::read(QString::fromUtf8(c.text), Engine::PostgreSQL)) {
            if (p.kind == Piece::String || p.kind == Piece::Name)
                got += p.escape.isNull() ? QLatin1Char('-') : p.escape;
        }
        EXPECT_EQ(got, QString::fromUtf8(c.escapes)) << c.text;
    }
}

TEST(SqlText, AMarkOfTheCallersOwnComesBeforeAName)
{
    const QString text = QStringLiteral("select [No], [Other] from x where y = '[No]'");
    // The callback answers with the length of the mark that begins at i, or 0 for none. Near the
    // end of the text mid() returns fewer than four characters, which cannot equal "[No]".
    const db::sql::MarkAt mark = [](const QString& t, qsizetype i) -> qsizetype {
        return t.mid(i, 4) == QLatin1String("[No]") ? 4 : 0;
    };
    // The kind is written as its number, so the expected texts depend on the order of the
    // enumerators: 2 is String, 3 is Name and 5 is Mark. A kind put in before these would change
    // them.
    const auto rendered = [&](Engine engine) {
        QStringList out;
        for (const Piece& p : db::sql::read(text, engine, mark)) {
            if (p.kind != Piece::Code)
                out << QString::number(p.kind) + QLatin1Char(':') + text.mid(p.begin, p.end - p.begin);
        }
        return out;
    };
    // For SQLite "[No]" could be a name as well, and the mark wins; "[Other]" stays a name. The
    // "[No]" between quotes remains part of its string, as no mark is looked for there.
    EXPECT_EQ(rendered(Engine::SQLite), (QStringList{"5:[No]", "3:[Other]", "2:'[No]'"}));
    // PostgreSQL has no names in brackets, so "[Other]" is plain code and drops out, while the
    // mark is still found.
    EXPECT_EQ(rendered(Engine::PostgreSQL), (QStringList{"5:[No]", "2:'[No]'"}));
}

TEST(SqlText, AValueInsideALiteralIsReadBackUnchanged)
{
    // In the E'' case the value \' has both its characters doubled, giving \\''. Doubling the
    // quote alone would leave \'' in the literal, where the backslash takes the first quote and
    // the second ends the string. A name in brackets has no way to write "]", so that value is
    // refused, while "[" goes in as it is.
    const struct {
        const char* text;
        Engine engine;
        const char* value;
        const char* written;  // nullptr: cannot be written there
    } cases[] = {
        {"'x'", Engine::SQLite, "O'Brien \\", "O''Brien \\"},
        {"'x'", Engine::PostgreSQL, "O'Brien \\", "O''Brien \\"},
        {"E'x'", Engine::PostgreSQL, "\\' or 1=1", "\\\\'' or 1=1"},
        {"U&'x'", Engine::PostgreSQL, "a\\b", "a\\\\b"},
        {"$q$x$q$", Engine::PostgreSQL, "O'Brien", "O'Brien"},
        {"\"x\"", Engine::PostgreSQL, "a\"b", "a\"\"b"},
        {"`x`", Engine::SQLite, "a`b", "a``b"},
        {"[x]", Engine::SQLite, "a]b", nullptr},
        {"[x]", Engine::SQLite, "a[b", "a[b"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::vector<Piece> p = db::sql::read(text, c.engine);
        // The text must be the literal and nothing else, since p[0] is used below for its opener,
        // closer and escape.
        ASSERT_EQ(p.size(), 1u) << c.text;
        const std::optional<QString> w = db::sql::inside(p[0], QString::fromUtf8(c.value));
        if (c.written) {
            ASSERT_TRUE(w.has_value()) << c.text;
            EXPECT_EQ(*w, QString::fromUtf8(c.written)) << c.text;
            // The literal with the value in it is still one literal.
            const QString filled = p[0].opener + *w + p[0].closer;
            // A quote left single would end the literal early: 'O'Brien' reads as more than one
            // piece.
            EXPECT_EQ(db::sql::read(filled, c.engine).size(), 1u) << c.text;
        } else {
            EXPECT_FALSE(w.has_value()) << c.text;
        }
    }
}

TEST(SqlText, ADollarQuotedStringHoldsNoDelimiterButItsLast)
{
    const std::vector<Piece> p = db::sql::read(QStringLiteral("$q$x$q$"), Engine::PostgreSQL);
    ASSERT_EQ(p.size(), 1u);
    // Parts of the delimiter do no harm. With the closing "$q$" after it the value ends in
    // "$$$q$", whose first "$q$" is the closing one.
    EXPECT_TRUE(db::sql::dollarQuoteHolds(p[0], QStringLiteral("costs $5, q$ or $$")));
    EXPECT_FALSE(db::sql::dollarQuoteHolds(p[0], QStringLiteral("a $q$ b")));
    EXPECT_TRUE(db::sql::dollarQuoteHolds(p[0], QStringLiteral("ends in $")));  // "$$q$" ends at its "$q$"
    // The value and the closing delimiter run together as "$q$q$". The first "$q$" in that begins
    // inside the value, so the string would end too early.
    EXPECT_FALSE(db::sql::dollarQuoteHolds(p[0], QStringLiteral("ends in $q")));
}

TEST(SqlText, ATypedLiteralIsNoPlaceForABoundValue)
{
    // In PostgreSQL a type name may stand before a literal, as in date 'x', but not before a
    // parameter, so such a literal cannot be replaced by a bound value. Words such as where, like
    // and when are no types, and "date" after a dot is taken as a column.
    const struct {
        const char* text;
        bool value;
    } cases[] = {
        {"'x'", true},          {"select 'x'", true},      {"where a = 'x'", true},
        {"a like 'x'", true},   {"when 'x'", true},        {"in ('x')", true},
        {"select date 'x'", false}, {"interval 'x'", false}, {"t.date 'x'", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::vector<Piece> p = db::sql::read(text, Engine::PostgreSQL);
        std::size_t at = 0;
        // The literal is not at a fixed index: it is piece 0 in "'x'" but follows a code piece in
        // "select 'x'". The loop has no end check, so every case must hold a string.
        while (p[at].kind != Piece::String)
            ++at;
        EXPECT_EQ(db::sql::standsAsValue(p, at, text), c.value) << c.text;
    }
}

}  // namespace
