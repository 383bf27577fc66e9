#include "common/db/connstring.h"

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

}  // namespace db
