#pragma once

// Putting values that a user typed into an administrator's SQL text (a
// report's query and statements, a fee query). The text is read as the
// engine reads it (sql::read); a value goes in as data wherever it stands:
// - bound to a "?" where a value may stand: where code stands, and as a
//   string literal that holds only its placeholder;
// - written in the engine's own quoting where nothing can be bound: inside
//   a longer literal, a quoted name or the text of a typed literal (date
//   '...'), as a column's position (order by 2) or a type's size
//   (varchar(10)), and in every statement that the drivers cannot run with
//   values bound (one that is not a query or a change of rows, several
//   statements, a text that holds markers or variables of its own);
// - left as it is in a comment.
// Either way the statement selects what the plain value selects: a value
// never ends a literal or a comment, never starts one with its neighbour
// ("-" before "-", "/" before "*", a prefix letter before a quote), and
// never escapes the character after it.

#include "common/db/boundsql.h"
#include "common/db/dialect.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace db::sql {

// A value that goes in at a placeholder.
struct Value {
    enum class Kind {
        Text,
        Number,  // `text` reads wholly as a decimal number (blanks around it allowed)
        Date,    // `date`: the dialect's date literal where code stands, its yyyy-mm-dd text in quotes
    };
    Kind kind = Kind::Text;
    QString text;
    QDate date;
};

// Where a placeholder stands: where code stands, or inside a literal or quoted name.
enum class Place { Code, Quoted };

// The caller's placeholder that starts at `at` of the text: its number
// (-1: none starts there) and its length.
struct Placeholder {
    int id = -1;
    qsizetype length = 0;
};
using PlaceholderAt = std::function<Placeholder(const QString& text, qsizetype at)>;

// The value of placeholder `id` where it stands; none when it may not go in there.
using ValueAt = std::function<std::optional<Value>(int id, Place place)>;

struct Filled {
    // Every value written into the text, as the engine would read the
    // value itself: to show, and to run where values cannot be bound.
    QString written;
    // The values bound where the drivers can bind them (the text written
    // as above where they cannot).
    BoundSql bound;
    // The placeholder whose value cannot go in (then `written` and
    // `bound` are empty), or -1.
    int refused = -1;
};

// Fills every placeholder of `text` in one pass (a value put in is never
// searched again). A placeholder right after the escape character of an
// E'...' or U&'...' literal is no placeholder: the engine reads that
// character as escaped.
Filled fill(const QString& text, Engine engine, const PlaceholderAt& placeholderAt, const ValueAt& valueAt);

}  // namespace db::sql
