/*
 * Measures and cuts UTF-16 text by Unicode code points, as the columns count it. Counting, cutting
 * and splitting walk the text with unitsAt, one character at a time. cutToWidth and linesOf also
 * ask Qt's grapheme finder where a letter with its marks ends, while piecesOf pays letters no
 * heed, so that its pieces keep a fixed width.
 */
#include "common/characters.h"

#include <QTextBoundaryFinder>

namespace rt {

namespace {

// The units of the character that begins at `at`: two for a whole pair.
qsizetype unitsAt(QStringView text, qsizetype at)
{
    // A lone half falls through to 1, so a walk over ill-formed text still moves on and ends.
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

int characterCount(QStringView text)
{
    int n = 0;
    for (qsizetype at = 0; at < text.size(); at += unitsAt(text, at))
        ++n;
    return n;
}

qsizetype unitsOfCharacters(QStringView text, int count)
{
    qsizetype at = 0;
    for (int n = 0; n < count && at < text.size(); ++n)
        at += unitsAt(text, at);
    return at;
}

bool isWholeText(QStringView text) { return text.isValidUtf16(); }

QString wholeCharactersOf(QStringView text, QChar half)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype units = unitsAt(text, at);
        if (units == 2 || !text[at].isSurrogate())
            out += text.sliced(at, units);
        else if (!half.isNull())
            out += half;
        at += units;
    }
    return out;
}

QString cutToWidth(const QString& text, int width)
{
    // As many units as characters at most: such a text always fits.
    if (text.size() <= width)
        return text;
    if (width <= 0)
        return {};
    // A text may have more units than `width` and still fit: three emoji are six units but three
    // characters.
    const qsizetype end = unitsOfCharacters(text, width);
    if (end >= text.size())
        return text;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    letters.setPosition(end);
    if (letters.isAtBoundary())
        return text.left(end);
    // The cut would part a letter from its marks, so it goes back to where that letter begins.
    // That is position 0 when the first letter alone is too long, and then nothing is left.
    const qsizetype before = letters.toPreviousBoundary();
    return before > 0 ? text.left(before) : QString();
}

QStringList piecesOf(const QString& text, int width)
{
    QStringList pieces;
    if (width <= 0)
        return pieces;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype units = unitsOfCharacters(QStringView(text).sliced(at), width);
        pieces << text.mid(at, units);
        at += units;
    }
    return pieces;
}

QStringList linesOf(const QString& text, int width)
{
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0, end = 0;
    int count = 0;
    for (qsizetype next = letters.toNextBoundary(); next != -1; next = letters.toNextBoundary()) {
        const int n = characterCount(QStringView(text).sliced(end, next - end));
        // Without `end > start`, a letter wider than the line would push out an empty line before
        // it. With width 3, "abcd" breaks at d (3 + 1 > 3) into "abc" and "d".
        if (count + n > width && end > start) {
            lines << text.sliced(start, end - start);
            start = end;
            count = 0;
        }
        count += n;
        end = next;
    }
    if (end > start)
        lines << text.sliced(start, end - start);
    return lines;
}

QString paddedToWidth(const QString& text, int width)
{
    const int n = characterCount(text);
    return n >= width ? text : text + QString(width - n, QLatin1Char(' '));
}

QString withoutLastCharacter(const QString& text)
{
    if (text.isEmpty())
        return text;
    const qsizetype last = text.size() - 1;
    const bool pair = last > 0 && text[last].isLowSurrogate() && text[last - 1].isHighSurrogate();
    return text.left(last - (pair ? 1 : 0));
}

}  // namespace rt
