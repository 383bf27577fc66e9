#pragma once

#include <QList>
#include <QString>

// ODBC connection strings, and libpq's options inside the PostgreSQL
// driver's `pqopt`: the one place where the program reads, writes and
// compares them.
namespace db {

// The ODBC connection string that a data source setting stands for: a bare
// name is "DSN=name;", as is a name followed by attributes ("Hospital;UID=
// clerk", which Qt hands over so); any other value holding "=" is taken whole.
QString connectionString(const QString& dataSource);

// What Qt's ODBC driver is given so that the driver manager receives
// connectionString(dataSource): Qt puts "DSN=" before every text that names
// neither a DRIVER nor a SERVER, so a text that names a data source is
// handed over with that data source first and without its "DSN=".
QString qtDatabaseName(const QString& dataSource);

// The connection string with the PostgreSQL driver's communication and
// debug logs switched off (CommLog=0, Debug=0), unless it names them itself.
QString withDriverLogsOff(const QString& connectionString);

// A value without the blanks around it or the braces that guard its
// semicolons ("{a=1; b}" is "a=1; b").
QString unbraced(QString value);

// One "key=value" of an ODBC connection string, or one of libpq's options
// in its pqopt: the one way the program reads them, by key with its case
// ignored, the value without the blanks around it or the braces that guard
// its semicolons, and the text as written when it is passed on.
class Attribute {
public:
    explicit Attribute(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }
    QString key() const { return text_.section(QLatin1Char('='), 0, 0).trimmed(); }
    QString value() const { return unbraced(writtenValue()); }
    // The value as written, braces and blanks kept, to be passed on.
    QString writtenValue() const { return text_.section(QLatin1Char('='), 1); }
    bool is(const char* name) const { return key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
    bool blank() const { return text_.trimmed().isEmpty(); }

private:
    QString text_;
};

// The attributes of a connection string, split at each ";" outside braces.
QList<Attribute> connectionAttributes(const QString& connectionString);

// libpq's options in a pqopt value, its braces taken off, split at blanks.
QList<Attribute> libpqOptions(const QString& pqopt);

}  // namespace db
