#pragma once

// The one reader of SQL texts that every substitution of a typed value and
// every "one statement only" check goes through. It splits a text into the
// pieces an engine sees: code, comments, string literals, quoted names and
// the semicolons between statements. SQLite and PostgreSQL read texts
// differently: E'...' strings, $tag$...$tag$ strings, literals continued
// over a line break and nested block comments exist only on PostgreSQL,
// [...] and `...` names and $name, :name, @name variables only on SQLite,
// and a "--" comment ends at a carriage return only on PostgreSQL.

#include "common/db/dialect.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace db::sql {

struct Piece {
    enum Kind {
        Code,       // keywords, names, numbers, operators and blanks
        Comment,    // "--" to the end of the line, or "/*" to "*/"
        String,     // a string literal, with its prefix (E, N, U&, X, B) if any
        Name,       // a quoted name: "...", and on SQLite [...] and `...`
        Separator,  // ";"
        Mark,       // a mark of the caller's own (a placeholder) where code stands
        // A parameter of the engine's own syntax: SQLite's $name, :name,
        // @name and #name (with their "::" and "(...)" parts), PostgreSQL's
        // $1. A "?" stays in the code around it.
        Variable,
    };
    Kind kind = Code;
    qsizetype begin = 0;  // [begin, end) of the text
    qsizetype end = 0;
    // String and Name: what opens and closes it ("E'" and "'", "$q$" and
    // "$q$", "[" and "]"), so that the content lies between
    // begin + opener.size() and end - closer.size() when `closed`.
    QString opener;
    QString closer;
    bool closed = true;
    bool backslashEscapes = false;  // PostgreSQL's E'...': a backslash escapes the next character, a quote too
    // The character that begins an escape inside the content: the backslash
    // of E'...', the backslash or the UESCAPE character of U&'...' and
    // U&"..."; none elsewhere.
    QChar escape;
    // PostgreSQL: one of several literals that the engine reads as one
    // string, because only blanks with a line break (and "--" comments)
    // stand between them; a continuing literal keeps the first one's escapes.
    bool joined = false;

    qsizetype contentBegin() const { return begin + opener.size(); }
    qsizetype contentEnd() const { return closed ? end - closer.size() : end; }
};

// How many characters a mark of the caller's own takes at a position of the
// text where code stands (0: none starts there). A mark is read before
// anything else, so that a placeholder in brackets is not a SQLite name.
using MarkAt = std::function<qsizetype(const QString& text, qsizetype at)>;

// The pieces of `text` as `engine` reads it (an unknown engine is read as
// PostgreSQL reads it). An unterminated string, name or comment runs to
// the end of the text.
std::vector<Piece> read(const QString& text, Engine engine, const MarkAt& mark = {});

// Whether a text is at most one statement as `engine` reads it: no ";"
// but a last one that only blanks and comments follow (on SQLite, a ";"
// inside the body of a trigger ends no statement).
bool holdsOneStatement(const QString& text, Engine engine);

// The first word of a statement, in lower case, past blanks, comments and
// opening parentheses: "select" for "/* fee */ (select 1)". Empty when the
// text holds no code, or begins with a string or a quoted name. Whatever
// asks which kind of statement a text is (a query, a write, a change of the
// schema, a command that is no stored text's) asks here.
QString firstWord(const QString& text, Engine engine);

// The text that stands for `value` inside a string or quoted name so that
// the engine reads the value back unchanged and the literal still ends
// where it ended: its closing quote doubled, its escape character doubled;
// none when that cannot be written (a "]" inside a SQLite name in
// brackets). A dollar-quoted string has no escapes: the value goes in as it
// is, and whether the string still ends where it ended is for the caller to
// check on the whole content (dollarQuoteHolds).
std::optional<QString> inside(const Piece& literal, const QString& value);

// Whether `content` can stand between the delimiters of a dollar-quoted
// string without ending it early.
bool dollarQuoteHolds(const Piece& literal, const QString& content);

// Whether the string literal that the piece at `index` is stands where a
// value of any form may stand, rather than as the text of a typed literal
// (PostgreSQL's date '...', interval '...'): a word right before it must be
// one of the keywords that an expression follows.
bool standsAsValue(const std::vector<Piece>& pieces, std::size_t index, const QString& text);

}  // namespace db::sql
