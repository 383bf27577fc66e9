#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// An INI file kept as its lines, so that changing one key leaves every other
// line as it was written, byte for byte: comments, order, spacing, line
// ends, and values that an administrator wrote by hand.
//
// A key is a path as QSettings names it: "DataSourceName" stands in the
// section [General] (or before the first section), "Screens/su/Form/Place"
// in the section [Screens] under the key "su\Form\Place". A value is read
// whole to the end of its line, semicolons, '=' and '#' included: a
// connection string needs no quotes. A backslash starts an escape as in the
// files QSettings wrote (\\ \" \n \t \xHH); a value wholly in double quotes
// (the closing quote ends the line) is read between them, so that it may
// keep blanks at its ends. A comment is a line of its own that begins with
// ';' or '#'. The files that QSettings wrote before read alike, screen
// places ("@Rect(x y w h)") among them.
class IniFile {
public:
    static IniFile fromText(const QByteArray& text);

    // The key's value; nothing when the file does not hold it.
    std::optional<QVariant> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }

    // Replaces the value on the key's own line, or adds the key at the end
    // of its section (the section at the end of the file, [General] at its
    // start). A null value removes the key's lines.
    void setValue(const QString& key, const QVariant& value);
    // Removes every key of a group: "Screens" is the section [Screens],
    // "Screens/su" its keys that begin with "su\". Headers and comments stay.
    void removeGroup(const QString& group);

    QByteArray text() const;

    // How a value is written, and read back.
    static QString encodeValue(const QVariant& value);
    static QVariant decodeValue(const QString& written);

private:
    struct Line {
        QByteArray bytes;  // as in the file, without its line end
        QByteArray end;    // "\n", "\r\n", or nothing on a last line without one
        QString section;   // the section it stands in ("General" before any header)
        QString key;       // the key, unescaped; empty for other lines
    };
    // The section and the key (unescaped) of a key path.
    static std::pair<QString, QString> place(const QString& key);
    int lastLineOf(const QString& section, const QString& key) const;
    QByteArray newLineEnd() const;

    QList<Line> lines_;
    bool byteOrderMark_ = false;
};
