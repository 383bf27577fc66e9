#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace reports {

// The text of a database value as the report prints, compares and keeps it:
// numbers and dates in rt::valueText's forms, a Null as empty text, other text
// as it stands, except that a fixed-width char(n) value loses the blanks the
// database pads it with.
QString fieldText(const QVariant& v, bool fixedChar);

// The value read as a number by the report writer's number reading (0 for a
// Null or a text without a number).
double fieldNumber(const QVariant& v, bool fixedChar);

// True when the whole text, blanks aside, is one number: sign, digits with
// at most one point, an optional exponent.
bool isNumberText(const QString& text);

// A value's text formatted with a column's pattern: an empty pattern gives the
// text itself; a text that is a number goes through rt::formatNumber; a date
// (dd/MM/yyyy, or as the engines store it) through the parts dd, d, mm, m,
// yyyy and yy; anything else stays as it is. The pattern "wrap" formats
// nothing either: it gives the text itself (see wrapText).
QString formatValue(const QString& text, const QString& pattern);

// The pattern "wrap" (any letter case, blanks around it ignored): a column
// whose values are printed whole over as many lines as they need, instead of
// being cut to the column's width.
bool isWrapPattern(const QString& pattern);

// A text laid out in lines of at most `width` characters, as a "wrap" column
// prints it: broken first at its own line breaks (CR LF, LF or CR), then each
// line at the last blank, or hyphen that follows a letter or digit, that
// keeps it within the width; a word longer than the width is cut at the
// width. The blanks at a break are dropped, those inside a line and at its
// start are kept; a tab counts as a blank. Empty
// lines inside the text are kept, those at its end are not. An empty text,
// or a width of 0, gives no line.
QStringList wrapText(const QString& text, int width);

// True for a value held as a number (not as text).
bool isNumeric(const QVariant& v);

// A column's format pattern, read once: numbers formatted with it give what
// rt::formatNumber gives, quickly for the plain patterns of amounts
// ("0.00", "#,##0.00", "##0") and through rt::formatNumber otherwise.
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern = {});
    QString format(double v) const;

private:
    QString pattern_;
    bool simple_ = false;
    bool thousands_ = false;
    int minInt_ = 0;
    int decimals_ = 0;
};

// Appends n blanks (none when n is not positive).
inline void appendBlanks(QString& s, int n)
{
    if (n > 0)
        s.resize(s.size() + n, QLatin1Char(' '));
}

// A whole number of characters from a list entry: the number reading, halves
// to even; a negative count, or no number, gives 0.
int countOf(const QString& text);

QString blanks(int n);

}  // namespace reports
