/*
 * Splits an INI text into lines that carry their own bytes, line end, section and unescaped key,
 * looks up and edits keys on that list, and joins it back into text. Parsing only labels the
 * lines: a value stays undecoded in its line until it is asked for, and a new one is encoded
 * straight into the line. Since lookups go by the labels, whatever adds a line must label it as a
 * fresh parse would. The helpers ahead of the class deal with the escapes of QSettings, for keys
 * and for values, in both directions.
 */
#include "common/inifile.h"

#include <QRect>
#include <QRegularExpression>

namespace {

const QString General = QStringLiteral("General");
const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// ASCII only, unlike QChar::isDigit, which takes the digits of other scripts as well.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A key as QSettings reads it: '\' parts the path, %XX is a character.
QString unescapedKey(const QString& written)
{
    // The result has '/' where the file has '\', so that it compares equal to the key a caller
    // names: su\Form%20A becomes su/Form A.
    QString out;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
        } else if (c == QLatin1Char('%') && i + 2 < written.size() && isHexDigit(written[i + 1]) &&
                   isHexDigit(written[i + 2])) {
            out += QChar(written.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else if (c == QLatin1Char('%') && i + 5 < written.size() && written[i + 1] == QLatin1Char('U')) {
            // 'U' is no hex digit, so %U20AC cannot be taken for the two-digit form tested before.
            out += QChar(written.mid(i + 2, 4).toUShort(nullptr, 16));
            i += 5;
        } else {
            // A '%' that starts neither form stays as it is.
            out += c;
        }
    }
    return out;
}

// A key as QSettings writes it, so that files it wrote keep their keys.
QString escapedKey(const QString& key)
{
    // A blank becomes %20, '=' becomes %3D and U+20AC becomes %U20AC. With '=' escaped, the first
    // '=' on a line written here is the one that ends the key.
    QString out;
    for (const QChar c : key) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('/'))
            out += QLatin1Char('\\');
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
                 u == '.')
            out += c;
        else if (u <= 0xFF)
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// The escapes that QSettings writes, read back: \" \\ \n \t \xHH and the like.
// Returns the text up to `stop` (a closing quote) or to its end, and where
// it stopped.
std::pair<QString, qsizetype> unescaped(const QString& written, qsizetype from, QChar stop)
{
    QString out;
    qsizetype i = from;
    for (; i < written.size(); ++i) {
        const QChar c = written[i];
        if (c == stop)
            break;
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= written.size()) {
            out += c;
            continue;
        }
        const QChar e = written[++i];
        switch (e.unicode()) {
        case 'a': out += QLatin1Char('\a'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'v': out += QLatin1Char('\v'); break;
        case 'x': {
            // Takes every hex digit that follows, not just two; quoted() has to write around this.
            qsizetype j = i + 1;
            while (j < written.size() && isHexDigit(written[j]))
                ++j;
            out += QChar(written.mid(i + 1, j - i - 1).toUShort(nullptr, 16));
            // Left on the last digit, since the loop's own ++i steps past it.
            i = j - 1;
            break;
        }
        case '0': out += QChar(0); break;
        default: out += e; break;  // \" \\ \' \?
        }
    }
    // Without a stop the index is the text's size, which decodeValue can tell from a closing quote
    // on the last character (size - 1).
    return {out, i};
}

// Whether a text written bare would not read back the same: blanks at its ends are trimmed,
// backslashes start escapes, and a quote at its start could pass for an opening one. A quote
// further in does no harm, so a"b goes without quotes.
bool needsQuotes(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace() || text.front() == QLatin1Char('"'))
        return true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\'))
            return true;
    return false;
}

QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    bool hexBefore = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (hexBefore && isHexDigit(c)) {
            // A hex digit after \xHH would be read as part of it.
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
            // hexBefore stays set, so that a whole run of hex digits is escaped: U+0001 followed
            // by ab gives \x01\x61\x62, where \x01ab would be read as one number.
            continue;
        }
        hexBefore = false;
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (u < 0x20 || u == 0x7F) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
            hexBefore = true;
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The text after a line's first '=', blanks cut off.
QString writtenValue(const QByteArray& line)
{
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
}

}  // namespace

// Goes through the text once, so that each line gets the section of the nearest header above it. A
// line end at the very end of the text starts no further line, and an empty text gives no lines.
IniFile IniFile::fromText(const QByteArray& text)
{
    IniFile f;
    QByteArray all = text;
    if (all.startsWith(ByteOrderMark)) {
        f.byteOrderMark_ = true;
        all.remove(0, ByteOrderMark.size());
    }
    QString section = General;
    for (qsizetype at = 0; at < all.size();) {
        qsizetype next = all.indexOf('\n', at);
        Line line;
        if (next < 0) {
            line.bytes = all.mid(at);
            next = all.size();
        } else {
            line.bytes = all.mid(at, next - at);
            line.end = "\n";
            ++next;
        }
        // The '\r' belongs to the line end, so that setValue can replace a value up to the end of
        // bytes without losing it.
        if (line.bytes.endsWith('\r')) {
            line.bytes.chop(1);
            line.end.prepend('\r');
        }
        at = next;
        // This decoded and trimmed copy only serves to tell the kind of line; bytes keeps what was
        // written.
        const QString t = QString::fromUtf8(line.bytes).trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            section = unescapedKey(t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed());
            if (section.isEmpty())
                section = General;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')) &&
                   t.contains(QLatin1Char('='))) {
            // A line such as =x gets an empty key, and so counts as a line without one from here
            // on.
            line.key = unescapedKey(t.section(QLatin1Char('='), 0, 0).trimmed());
        }
        line.section = section;
        f.lines_.append(line);
    }
    return f;
}

// Only the first slash divides; any later ones stay in the key, as unescapedKey leaves them in the
// labels. A path without a slash belongs to General.
std::pair<QString, QString> IniFile::place(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {General, key};
    return {key.left(slash), key.mid(slash + 1)};
}

// Names are compared with their case; -1 when no line has the key.
int IniFile::lastLineOf(const QString& section, const QString& key) const
{
    // The last line of a key counts, as QSettings reads the file.
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
        if (!lines_[i].key.isEmpty() && lines_[i].section == section && lines_[i].key == key)
            return i;
    return -1;
}

std::optional<QVariant> IniFile::value(const QString& key) const
{
    const auto [section, name] = place(key);
    const int i = lastLineOf(section, name);
    if (i < 0)
        return std::nullopt;
    const QVariant v = decodeValue(writtenValue(lines_[i].bytes));
    if (!v.isValid())
        return std::nullopt;  // "@Invalid()": none
    return v;
}

// Undoes encodeValue in reverse: the quotes and escapes first, then the '@' marks.
QVariant IniFile::decodeValue(const QString& written)
{
    QString text;
    const auto [inQuotes, end] = written.startsWith(QLatin1Char('"')) ? unescaped(written, 1, QLatin1Char('"'))
                                                                        : std::pair<QString, qsizetype>{};
    // The quotes count only when the closing one is the last character: in "a" b it stands at
    // index 2 of 5 characters, so they stay as part of the text. Such a text is read bare, with
    // the noncharacter U+FFFF as a stop that ordinary text does not hold.
    if (written.startsWith(QLatin1Char('"')) && end == written.size() - 1)
        text = inQuotes;  // wholly quoted
    else
        text = unescaped(written, 0, QChar(0xFFFF)).first;
    // QSettings marks a text that begins with '@' by doubling it, and writes
    // other types as "@Type(...)".
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    // Doubled marks have returned by now, so @@Rect(1 2 3 4) gives the text @Rect(1 2 3 4) and not
    // a rectangle.
    static const QRegularExpression rect(QStringLiteral("^@Rect\\((-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)\\)$"));
    if (const QRegularExpressionMatch m = rect.match(text); m.hasMatch())
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (text == QLatin1String("@Invalid()"))
        return {};
    return text;
}

// A rectangle returns early because its '@' must stay single; a text that begins with '@' has it
// doubled, and only then is it looked at for quotes.
QString IniFile::encodeValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QRect) {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    QString text = value.toString();
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    return needsQuotes(text) ? quoted(text) : text;
}

// The first line decides for all lines added; a text without lines gets "\n".
QByteArray IniFile::newLineEnd() const
{
    return !lines_.isEmpty() && lines_.first().end == "\r\n" ? QByteArray("\r\n") : QByteArray("\n");
}

void IniFile::setValue(const QString& key, const QVariant& value)
{
    const auto [section, name] = place(key);
    if (!value.isValid()) {
        // Every line of the key goes: with only the last removed, an earlier one would come into
        // force. Going backwards keeps a removal from shifting the indexes still to be visited.
        for (int i = int(lines_.size()) - 1; i >= 0; --i)
            if (!lines_[i].key.isEmpty() && lines_[i].section == section && lines_[i].key == name)
                lines_.removeAt(i);
        return;
    }
    const QByteArray encoded = encodeValue(value).toUtf8();
    if (const int i = lastLineOf(section, name); i >= 0) {
        // The key, its spacing and the '=' stay as they were written.
        QByteArray& bytes = lines_[i].bytes;
        // Setting 2 on "Port = 1" stops at the 1 and gives "Port = 2". Everything from there to
        // the end of the line is replaced.
        qsizetype at = bytes.indexOf('=') + 1;
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
            ++at;
        bytes = bytes.left(at) + encoded;
        return;
    }
    const QByteArray end = newLineEnd();
    // A last line without its line end gets one before anything follows it.
    if (!lines_.isEmpty() && lines_.last().end.isEmpty())
        lines_.last().end = end;
    // The bytes hold the key escaped, the label holds it unescaped, just as fromText would leave
    // them.
    const Line added{escapedKey(name).toUtf8() + '=' + encoded, end, section, name};
    // After the section's last key (or its header).
    int after = -1;
    // Comments and blank lines do not move the place, so the key goes in ahead of those that trail
    // the section. Of a section that occurs twice, the last occurrence gets it.
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_[i].section != section)
            continue;
        if (!lines_[i].key.isEmpty() || lines_[i].bytes.trimmed().startsWith('['))
            after = i;
    }
    if (after >= 0) {
        lines_.insert(after + 1, added);
        return;
    }
    if (section == General) {
        // [General] first, as QSettings writes it; a file of bare keys needs no header.
        bool sections = false;
        for (const Line& l : lines_)
            sections = sections || l.bytes.trimmed().startsWith('[');
        // Without any header all lines belong to General, so the end of the text is still inside
        // it.
        if (!sections) {
            lines_.append(added);
            return;
        }
        // Comments that stood ahead of the first header now follow this one, and their label
        // General still holds.
        lines_.insert(0, Line{QByteArray("[General]"), end, General, {}});
        lines_.insert(1, added);
        lines_.insert(2, Line{QByteArray(), end, General, {}});
        return;
    }
    // The blank line that parts the new section from the text before it still lies in the previous
    // section, and is labelled so.
    if (!lines_.isEmpty() && !lines_.last().bytes.trimmed().isEmpty())
        lines_.append(Line{QByteArray(), end, lines_.last().section, {}});
    lines_.append(Line{'[' + escapedKey(section).toUtf8() + ']', end, section, {}});
    lines_.append(added);
}

void IniFile::removeGroup(const QString& group)
{
    const bool wholeSection = !group.contains(QLatin1Char('/'));
    const auto [section, name] = place(group);
    // The closing slash keeps the group su from taking sum/Form along; the key su itself is
    // matched separately.
    const QString prefix = name + QLatin1Char('/');
    for (int i = int(lines_.size()) - 1; i >= 0; --i) {
        // A reference into lines_, not to be used once removeAt has run.
        const Line& l = lines_[i];
        if (l.key.isEmpty())
            continue;
        // A name without a slash may also be a bare key of General, as place() would read it, so
        // that key goes too.
        const bool inGroup = wholeSection ? (l.section == group || (l.section == General && l.key == group))
                                          : (l.section == section && (l.key == name || l.key.startsWith(prefix)));
        if (inGroup)
            lines_.removeAt(i);
    }
}

QByteArray IniFile::text() const
{
    // fromText cut the mark off so that it would not hide a header or key on the first line; it is
    // put back here, and an unchanged file comes out byte for byte.
    QByteArray out = byteOrderMark_ ? ByteOrderMark : QByteArray();
    for (const Line& l : lines_)
        out += l.bytes + l.end;
    return out;
}
