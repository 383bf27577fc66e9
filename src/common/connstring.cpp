/*
 * Turns a data source setting into an ODBC connection string, reads values out of such strings and
 * writes them back. The reading rests on connectionAttributes, which splits at semicolons outside
 * braces, and on Attribute, which compares the keys. connectionValue asks the string itself first
 * and then the data source named by its DSN; the driver tests, the SQLite file and the lock wait
 * go through it. Attributes that are passed on keep their written text, but a pqopt is put
 * together anew when a password is taken out.
 */
#include "common/connstring.h"

#include "common/odbcini.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace db {

QString unbraced(QString value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

namespace {

// Qt passes a text that names a driver or a server on as it is, and puts
// "DSN=" before anything else.
bool namesDriverOrServer(const QString& text)
{
    return text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
}

bool isPostgresName(const QString& driver)
{
    // "psqlodbc" is looked for after the last slash only, so a folder of that name does not count;
    // "postgres" may stand anywhere in the text.
    return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
           driver.section(QLatin1Char('/'), -1).contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

bool isPasswordAttribute(const Attribute& attribute) { return attribute.is("PWD") || attribute.is("Password"); }

}  // namespace

QString connectionString(const QString& dataSource)
{
    if (!dataSource.contains(QLatin1Char('=')))
        return QStringLiteral("DSN=%1;").arg(dataSource);
    // "Hospital;UID=clerk" reaches the data source Hospital through Qt: read
    // it as the driver manager then gets it.
    if (!namesDriverOrServer(dataSource) && !dataSource.section(QLatin1Char(';'), 0, 0).contains(QLatin1Char('=')))
        return QStringLiteral("DSN=") + dataSource;
    return dataSource;
}

QString qtDatabaseName(const QString& dataSource)
{
    const QString whole = connectionString(dataSource);
    if (namesDriverOrServer(whole))
        return whole;
    QString dsn;
    QStringList rest;
    // The first DSN moves to the front without its key, wherever it stood:
    // "UID=clerk;DSN=Hospital" gives "Hospital;UID=clerk;", which Qt hands on as
    // "DSN=Hospital;UID=clerk;". Blank attributes are dropped.
    for (const Attribute& a : connectionAttributes(whole)) {
        if (dsn.isNull() && a.is("DSN"))
            dsn = a.writtenValue();
        else if (!a.blank())
            rest << a.text();
    }
    if (dsn.isNull())
        return whole;  // no data source named: the driver manager says what is missing
    rest.prepend(dsn);
    return rest.join(QLatin1Char(';')) + QLatin1Char(';');
}

QString withDriverLogsOff(const QString& connectionString)
{
    // psqlODBC reads these; the SQLite driver ignores attributes it does not
    // know. A value the installation chose itself is kept.
    QString out = connectionString;
    for (const char* key : {"CommLog", "Debug"}) {
        const QString name = QString::fromLatin1(key);
        const QList<Attribute> given = connectionAttributes(connectionString);
        // Looks at the string's own attributes, not at its data source's: "DSN=Hospital" becomes
        // "DSN=Hospital;CommLog=0;Debug=0;".
        if (std::any_of(given.begin(), given.end(), [&](const Attribute& a) { return a.is(key); }))
            continue;
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(';')))
            out += QLatin1Char(';');
        out += name + QStringLiteral("=0;");
    }
    return out;
}

QList<Attribute> connectionAttributes(const QString& connectionString)
{
    QList<Attribute> out;
    QString current;
    // A flag and not a depth: the first "}" ends the quoting, however many "{" came before it.
    bool braced = false;
    for (const QChar c : connectionString) {
        if (c == QLatin1Char('{'))
            braced = true;
        else if (c == QLatin1Char('}'))
            braced = false;
        if (c == QLatin1Char(';') && !braced) {
            out << Attribute(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A last attribute without a semicolon counts too; after a closing semicolon nothing is left,
    // so no empty attribute is added.
    if (!current.isEmpty())
        out << Attribute(current);
    return out;
}

QList<Attribute> libpqOptions(const QString& pqopt)
{
    QList<Attribute> out;
    for (const QString& o : unbraced(pqopt).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << Attribute(o);
    return out;
}

QString optionValue(const QString& pqopt, const char* key)
{
    return optionValue(libpqOptions(pqopt), key);
}

QString optionValue(const QList<Attribute>& options, const char* key)
{
    QString value;
    for (const Attribute& o : options)  // the last one counts, as libpq reads them
        if (o.is(key))
            value = o.value();
    return value;
}

QString ownValue(const QString& connectionString, const char* key)
{
    for (const Attribute& a : connectionAttributes(connectionString))
        if (a.is(key))
            return a.value();
    return {};
}

QString namedDataSource(const QString& connectionString)
{
    return ownValue(connectionString, "DSN");
}

QString sqliteDatabaseFile(const QString& connectionString)
{
    const QString database = connectionValue(connectionString, "Database");
    // An absolute path stays as it is; a relative one depends on the current folder at the moment
    // of the call.
    return database.isEmpty() ? QString() : QDir::current().absoluteFilePath(database);
}

QString connectionValue(const QString& connectionString, const char* key)
{
    QString value = ownValue(connectionString, key);
    const QString dsn = namedDataSource(connectionString);
    // A key written with an empty value counts as not given, so the data source is asked then too.
    if (value.isEmpty() && !dsn.isEmpty())
        value = unbraced(dataSourceValue(dsn, QString::fromLatin1(key)));
    return value;
}

std::chrono::milliseconds sqliteLockWait(const QString& connectionString)
{
    bool ok = false;
    const int given = connectionValue(connectionString, "Timeout").toInt(&ok);
    // A negative Timeout becomes 0; a missing or unreadable one leaves `ok` false and gives the
    // default of 100000 ms.
    return std::chrono::milliseconds(ok ? std::max(given, 0) : SqliteDriverLockWait);
}

bool namesPostgresDriver(const QString& connectionString)
{
    QString driver = connectionValue(connectionString, "Driver");
    if (driver.isEmpty())
        return false;
    if (isPostgresName(driver))
        return true;
    // A driver registered under a name of the site's own: its library says.
    return isPostgresName(driverLibrary(driver));
}

bool namesSqliteDriver(const QString& connectionString)
{
    const QString driver = connectionValue(connectionString, "Driver");
    if (driver.isEmpty())
        return false;
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return true;
    // Only the file name is tested, "libsqlite3odbc.so" for "/usr/lib/libsqlite3odbc.so", and
    // here, unlike in the test of the driver's name, the case matters.
    const QString library = driverLibrary(driver).section(QLatin1Char('/'), -1);
    return library.startsWith(QLatin1String("libsqlite3odbc")) || library.startsWith(QLatin1String("libsqliteodbc"));
}

QString withoutPassword(const QString& connectionString)
{
    if (!connectionString.contains(QLatin1Char('=')))
        return connectionString;
    ConnectionStringWriter kept;
    bool dropped = false;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (isPasswordAttribute(a)) {
            dropped = true;
        } else if (a.is("pqopt")) {
            // libpq's own options may carry the password too.
            QList<Attribute> options;
            for (const Attribute& o : libpqOptions(a.value())) {
                if (o.is("password"))
                    dropped = true;
                else
                    options << o;
            }
            // The remaining options go into fresh braces, joined by single blanks; a pqopt that
            // held nothing but a password stays as "pqopt={}".
            kept.addOptions(options, a.key());
        } else {
            kept.add(a);
        }
    }
    // When no password was found the caller gets the string exactly as it came, not the copy with
    // its pqopt rewritten.
    if (!dropped)
        return connectionString;
    return kept.text(connectionString.endsWith(QLatin1Char(';')));
}

ConnectionStringWriter& ConnectionStringWriter::add(const Attribute& attribute)
{
    attributes_ << attribute.text();
    return *this;
}

ConnectionStringWriter& ConnectionStringWriter::add(const QString& key, const QString& value)
{
    // The value goes in as given: one that holds a semicolon has to come with its braces, or
    // connectionAttributes would split it.
    attributes_ << key + QLatin1Char('=') + value;
    return *this;
}

ConnectionStringWriter& ConnectionStringWriter::addOptions(const QList<Attribute>& options, const QString& key)
{
    attributes_ << key + QStringLiteral("={") + optionsText(options) + QLatin1Char('}');
    return *this;
}

QString ConnectionStringWriter::text(bool closed) const
{
    QString out = attributes_.join(QLatin1Char(';'));
    // No attributes give an empty text, not a lone semicolon.
    if (closed && !out.isEmpty())
        out += QLatin1Char(';');
    return out;
}

QString optionsText(const QList<Attribute>& options)
{
    QStringList texts;
    for (const Attribute& o : options)
        texts << o.text();
    return texts.join(QLatin1Char(' '));
}

}  // namespace db
