#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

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

// The value of one of libpq's options in a pqopt value: the last one
// given counts, as libpq reads them. Empty when none is given.
QString optionValue(const QString& pqopt, const char* key);
QString optionValue(const QList<Attribute>& options, const char* key);

// A value that a connection string gives itself (the first one given),
// its data source not asked; empty when it gives none.
QString ownValue(const QString& connectionString, const char* key);

// The data source that a connection string takes its values from (its
// DSN); empty when it names none.
QString namedDataSource(const QString& connectionString);

// A value of a connection string, or else of the data source that it
// names (DSN=...); empty when neither has it.
QString connectionValue(const QString& connectionString, const char* key);

// The SQLite database file that a connection string names, its Database or
// its data source's, as an absolute path: a relative one is taken from the
// current folder, as SQLite's driver takes it. Empty when none is named.
QString sqliteDatabaseFile(const QString& connectionString);

// How long the SQLite ODBC driver waits for another connection's lock on a
// connection of this string: its Timeout in milliseconds, or the driver's
// own default when none is given.
constexpr int SqliteDriverLockWait = 100000;
std::chrono::milliseconds sqliteLockWait(const QString& connectionString);

// Whether a connection string reaches the PostgreSQL driver: its Driver, or
// its data source's, names it or a driver whose library is psqlODBC's. The
// driver's own options (its logs, libpq's `pqopt`) go into such strings
// only: another driver may read an attribute it does not know as part of
// its database's name.
bool namesPostgresDriver(const QString& connectionString);

// Whether a connection string reaches SQLite's ODBC driver: its Driver, or
// its data source's, names SQLite, or a driver whose library is SQLite's
// driver's (libsqlite3odbc, libsqliteodbc).
bool namesSqliteDriver(const QString& connectionString);

// A connection string without its password attribute (PWD or Password),
// nor a password among libpq's options in its pqopt; the rest as written.
QString withoutPassword(const QString& connectionString);

// A connection string as the program writes one: its attributes in order,
// each ended by ";", and libpq's options in the driver's pqopt, braced so
// that the driver hands them to libpq whole.
class ConnectionStringWriter {
public:
    // An attribute passed on as it was written.
    ConnectionStringWriter& add(const Attribute& attribute);
    ConnectionStringWriter& add(const QString& key, const QString& value);
    // libpq's options as one attribute, `key={a=1 b=2}`.
    ConnectionStringWriter& addOptions(const QList<Attribute>& options, const QString& key = QStringLiteral("pqopt"));
    // The string; without the ";" after the last attribute unless `closed`.
    QString text(bool closed = true) const;

private:
    QStringList attributes_;
};

// libpq's options written as one pqopt value, without braces: "a=1 b=2".
QString optionsText(const QList<Attribute>& options);

}  // namespace db
