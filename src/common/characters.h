#pragma once

// How long a text is and where it may be cut, as the columns count it. A
// column of width n holds n characters, a character being one Unicode code
// point, as PostgreSQL counts char(n) and varchar(n): an emoji or a letter
// of a rare script, two UTF-16 units in a QString, is one character, and
// the width checks before a write count the same way on both engines.
//
// A text is stored whole or cut between whole characters, never between
// the two halves of one. A text cut to a column's width is a beginning of
// what was typed that reads as such: a letter keeps the marks typed after
// it (a vowel sign, an accent), and the cut falls before a letter whose
// marks would not fit. A text stored in pieces (a prescription, a report's
// query) is cut at every width-th character, so that the pieces padded
// back to their width join to exactly the text, as the program and the
// site's stored reports join them.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace rt {

// The characters of a text as a column counts them. A half of a pair that
// stands alone counts as one (such a text is never stored; see isWholeText).
int characterCount(QStringView text);

// The UTF-16 units that the first `count` characters of `text` take; the
// whole text's size when it has no more.
qsizetype unitsOfCharacters(QStringView text, int count);

// Whether no half of a surrogate pair stands alone in the text: only such
// a text can be stored, or shown as it was typed.
bool isWholeText(QStringView text);
// The text with each half that stands alone replaced by `half`, or left
// out when `half` is null.
QString wholeCharactersOf(QStringView text, QChar half = QChar());

// The longest beginning of `text` that a column of `width` characters
// holds, ending between whole letters; the text itself when it fits. A
// letter longer than the width on its own leaves nothing.
QString cutToWidth(const QString& text, int width);

// The text in pieces of `width` characters, the last one holding the rest;
// none for an empty text. Joined, the pieces are the text.
QStringList piecesOf(const QString& text, int width);

// The text in lines of at most `width` characters, as a page of that width
// prints it: each line ends between whole letters, where cutToWidth would
// cut it, so a letter keeps its marks and a joined emoji stays whole. A
// letter longer than the width on its own takes a line of its own, whole.
// None for an empty text. Joined, the lines are the text.
QStringList linesOf(const QString& text, int width);

// The text with blanks after it up to `width` characters: a piece read back
// from a column that dropped the blanks it ended with. A longer text is
// given back as it is.
QString paddedToWidth(const QString& text, int width);

// The text without its last character, as Backspace takes it away: both
// halves of a pair go together.
QString withoutLastCharacter(const QString& text);

}  // namespace rt
