#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// An INI file kept as its lines, so that changing one key leaves every other
// line as it was written: comments, order, spacing, and values that an
// administrator wrote by hand.
//
// A key is a path as QSettings names it: "DataSourceName" stands in the
// section [General] (or before the first section), "Screens/su/Form/Place"
// in the section [Screens] under the key "su\Form\Place". A value is read
// whole to the end of its line, semicolons, '=' and '#' included: a
// connection string needs no quotes. A value in double quotes is read
// between them, with the escapes QSettings writes (\" \\ \n \t \xHH). A
// comment is a line of its own that begins with ';' or '#'. The files that
// QSettings wrote before are read alike, screen places ("@Rect(x y w h)")
// among them.
class IniFile {
public:
    static IniFile fromText(const QByteArray& text);

    std::optional<QVariant> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }

    // Replaces the value on the key's own line, or adds the key at the end
    // of its section (the section at the end of the file, [General] at its
    // start). A null value removes the key's lines.
    void setValue(const QString& key, const QVariant& value);
    // Removes every key of a section whose path begins with `group`/ (or
    // the key itself); headers and comments stay.
    void removeGroup(const QString& group);

    QByteArray text() const;

    // How a value is written: unquoted when it reads back whole as it
    // stands, quoted with escapes otherwise.
    static QString encodeValue(const QVariant& value);
    static QVariant decodeValue(const QString& written);

private:
    struct Line {
        QString raw;      // as in the file, without its line end
        QString section;  // the section it stands in ("General" before any header)
        QString key;      // the key as written, trimmed; empty for other lines
    };
    // The section and the key as written in the file for a key path.
    static std::pair<QString, QString> place(const QString& key);
    int lastLineOf(const QString& section, const QString& key) const;

    QList<Line> lines_;
    bool crlf_ = false;
};
