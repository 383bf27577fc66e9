#pragma once

// The one reader of SQL texts that every substitution of a typed value and
// every "one statement only" check goes through. It splits a text into the
// pieces an engine sees: code, comments, string literals, quoted names and
// the semicolons between statements. SQLite and PostgreSQL read texts
// differently: E'...' strings, $tag$...$tag$ strings and nested block
// comments exist only on PostgreSQL, [...] and `...` names only on SQLite,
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
    bool backslashEscapes = false;  // PostgreSQL's E'...'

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
// but a last one that only blanks and comments follow.
bool holdsOneStatement(const QString& text, Engine engine);

// The text that stands for `value` inside a string or quoted name so that
// the engine reads the value back unchanged and the literal still ends
// where it ended; none when that cannot be written (a "$" inside a
// dollar-quoted string, a "]" inside a SQLite name in brackets).
std::optional<QString> inside(const Piece& literal, const QString& value);

// Whether the string literal that the piece at `index` is stands where a
// value of any form may stand, rather than as the text of a typed literal
// (PostgreSQL's date '...', interval '...'): a word right before it must be
// one of the keywords that an expression follows.
bool standsAsValue(const std::vector<Piece>& pieces, std::size_t index, const QString& text);

}  // namespace db::sql
