#include "common/db/servers.h"

#include "common/db/audience.h"
#include "common/db/connstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace db {

QString sessionTarget(ServerChoice choice)
{
    return choice == ServerChoice::PreferStandby ? QStringLiteral("prefer-standby") : QStringLiteral("read-write");
}

QString pqoptWithTarget(const QString& pqopt, const QString& target)
{
    QStringList options;
    for (const Attribute& o : libpqOptions(pqopt))
        if (!o.is("target_session_attrs"))
            options << o.text();
    options << QStringLiteral("target_session_attrs=") + target;
    return options.join(QLatin1Char(' '));
}

namespace {

// A section of the first of `files` that has it, and the value of `key` in
// it (empty when the section lacks the key), read as plain text: asking
// unixODBC's own reader would fill its cache of the files, which the driver
// manager then trusts even after ODBCINI changes. The section of an earlier
// file hides a later one's of the same name whole, as unixODBC merges them.
// Nothing when no file has the section.
std::optional<QString> sectionLookup(const QStringList& files, const QString& section, const QString& key)
{
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inSection = false, found = false;
        for (const QString& raw : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inSection =
                    line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(section, Qt::CaseInsensitive) == 0;
                found = found || inSection;
                continue;
            }
            if (inSection && !key.isEmpty() &&
                line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return line.section(QLatin1Char('='), 1).trimmed();
        }
        if (found)
            return QString();
    }
    return std::nullopt;
}

QString sectionValue(const QStringList& files, const QString& section, const QString& key)
{
    return sectionLookup(files, section, key).value_or(QString());
}

// The library of a driver as unixODBC's drivers name it; empty when no
// driver of that name is registered. The system's drivers hide the user's
// of the same name.
QString driverLibrary(const QString& driver)
{
    const OdbcFiles f = odbcFiles();
    return sectionValue({f.systemDrivers, f.userDrivers}, driver, QStringLiteral("Driver"));
}

bool isPostgresName(const QString& driver)
{
    return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
           driver.section(QLatin1Char('/'), -1).contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

}  // namespace

OdbcFiles odbcFiles()
{
    OdbcFiles f;
    // The account's home as the password file has it, whatever HOME says:
    // unixODBC looks there, so a data source registered under another HOME
    // is still the one it connects to.
    QString accountHome = QStringLiteral("/home");
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        accountHome = QFile::decodeName(pw->pw_dir);
    f.userDataSources = qEnvironmentVariable("ODBCINI");
    if (f.userDataSources.isEmpty())
        f.userDataSources = accountHome + QStringLiteral("/.odbc.ini");
    // An empty ODBCSYSINI is taken as it is: the files then sit in "/".
    const QString systemFolder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    f.systemDataSources = systemFolder + QStringLiteral("/odbc.ini");
    // The drivers' file name always goes below the system folder, even a
    // name that starts with a slash.
    f.systemDrivers = systemFolder + QLatin1Char('/') + qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    // The user's drivers come from HOME, unlike the user's data sources.
    f.userDrivers = qEnvironmentVariable("HOME", QStringLiteral("/home")) + QStringLiteral("/.odbcinst.ini");
    return f;
}

QString dataSourceValue(const QString& dataSource, const QString& key)
{
    // The user's data source hides the system's of the same name.
    const OdbcFiles f = odbcFiles();
    return sectionValue({f.userDataSources, f.systemDataSources}, dataSource, key);
}

QString dataSourceFile(const QString& dataSource)
{
    if (dataSource.isEmpty())
        return {};
    const OdbcFiles f = odbcFiles();
    for (const QString& file : {f.userDataSources, f.systemDataSources})
        if (sectionLookup({file}, dataSource, QString()))
            return file;
    return {};
}

QString unreadDataSourceFile(QString* why)
{
    const QString file = odbcFiles().userDataSources;
    const QByteArray path = QFile::encodeName(file);
    if (!QFileInfo::exists(file) || ::access(path.constData(), W_OK) == 0)
        return {};
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return file;
}

QString namedDataSource(const QString& connectionString)
{
    for (const Attribute& a : connectionAttributes(connectionString))
        if (a.is("DSN"))
            return a.value();
    return {};
}

QString sqliteDatabaseFile(const QString& connectionString)
{
    const QString database = connectionValue(connectionString, "Database");
    return database.isEmpty() ? QString() : QDir::current().absoluteFilePath(database);
}

bool knowsDataSource(const QString& dataSource)
{
    const OdbcFiles f = odbcFiles();
    return !dataSource.isEmpty() &&
           sectionLookup({f.userDataSources, f.systemDataSources}, dataSource, QString()).has_value();
}

QString connectionValue(const QString& connectionString, const char* key)
{
    QString value, dsn;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.is(key) && value.isNull())
            value = a.value();
        else if (a.is("DSN") && dsn.isNull())
            dsn = a.value();
    }
    if (value.isEmpty() && !dsn.isEmpty())
        value = unbraced(dataSourceValue(dsn, QString::fromLatin1(key)));
    return value;
}

std::chrono::milliseconds sqliteLockWait(const QString& connectionString)
{
    bool ok = false;
    const int given = connectionValue(connectionString, "Timeout").toInt(&ok);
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
    const QString library = driverLibrary(driver).section(QLatin1Char('/'), -1);
    return library.startsWith(QLatin1String("libsqlite3odbc")) || library.startsWith(QLatin1String("libsqliteodbc"));
}

namespace {

// psqlODBC keeps Port and Servername in fixed buffers (10 and 256 bytes with
// the terminating zero) and hands libpq what fits: `Port=55439,55440`
// reached libpq as "55439,554". A longer list goes to libpq through `pqopt`
// instead, and the driver's own attribute is left empty, since the driver
// refuses a `port` or `host` in `pqopt` beside a Port or Servername of its
// own. An empty attribute in the string also hides the data source's.
struct DriverList {
    const char* attribute;
    const char* alias;  // another name the driver reads it under
    const char* libpqKey;
    int driverKeeps;
};
constexpr DriverList driverLists[] = {{"Port", "Port", "port", 9}, {"Servername", "Server", "host", 255}};

// A list as libpq reads it: items separated by commas, without blanks.
QString libpqList(const QString& value)
{
    QStringList items = value.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items.join(QLatin1Char(','));
}

}  // namespace

QString withSessionTarget(const QString& connectionString, const QString& target)
{
    // The lists, of the string or else of its data source, that the driver
    // would cut.
    QList<const DriverList*> moved;
    QStringList options;
    for (const DriverList& l : driverLists) {
        QString value = connectionValue(connectionString, l.attribute);
        if (value.isEmpty())
            value = connectionValue(connectionString, l.alias);
        if (value.toLocal8Bit().size() > l.driverKeeps) {
            moved << &l;
            options << QStringLiteral("%1=%2").arg(QLatin1String(l.libpqKey), libpqList(value));
        }
    }
    const auto isMoved = [&](const Attribute& attributeOrOption, bool libpqSide) {
        for (const DriverList* l : moved)
            if (libpqSide ? attributeOrOption.is(l->libpqKey)
                          : attributeOrOption.is(l->attribute) || attributeOrOption.is(l->alias))
                return true;
        return false;
    };
    QStringList kept;
    QString pqopt, dsn;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.blank() || isMoved(a, false))
            continue;
        if (a.is("pqopt")) {
            pqopt = a.writtenValue();
            continue;
        }
        if (a.is("DSN") && dsn.isNull())
            dsn = a.writtenValue().trimmed();
        kept << a.text();
    }
    for (const DriverList* l : moved)
        kept << QLatin1String(l->attribute) + QLatin1Char('=');
    // The string's own options take the place of its data source's, as the
    // driver reads them.
    if (pqopt.isNull() && !dsn.isEmpty())
        pqopt = dataSourceValue(dsn, QStringLiteral("pqopt"));
    for (const Attribute& o : libpqOptions(pqoptWithTarget(pqopt, target)))
        if (!isMoved(o, true))
            options << o.text();
    kept << QStringLiteral("pqopt={%1}").arg(options.join(QLatin1Char(' ')));
    return kept.join(QLatin1Char(';')) + QLatin1Char(';');
}

QString serverName(const QString& host, const QString& port)
{
    return QStringLiteral("%1 (port %2)").arg(host, port.isEmpty() ? QStringLiteral("5432") : port);
}

DbError refusedConnection(const DbError& e)
{
    static const struct {
        const char* says;  // in libpq's words
        const char* state;
    } states[] = {
        {"the database system is starting up", "is starting up"},
        {"the database system is shutting down", "is shutting down"},
        {"the database system is in recovery mode", "is recovering after a failure"},
        {"the database system is not yet accepting connections", "is recovering and not yet ready"},
        {"the database system is not accepting connections", "is not taking connections"},
        {"session is read-only", "is a standby that only reads (no server of the list accepts saves)"},
        {"server is in hot standby mode", "is a standby that only reads (no server of the list accepts saves)"},
        {"Connection refused", "is not running, or not reachable"},
        {"No such file or directory", "is not running"},
        // Stopped, or its machine or the network frozen: it takes the
        // connection and says nothing.
        {"timeout expired", "did not answer in time (a connection is given %1 seconds)"},
    };
    const QString& said = e.description();
    if (!said.contains(QLatin1String("connection to server")))
        return e;  // not libpq's word on a connection it tried
    const char* state = nullptr;
    for (const auto& s : states)
        if (said.contains(QLatin1String(s.says), Qt::CaseInsensitive)) {
            state = s.state;
            break;
        }
    if (!state)
        return e;
    // libpq names the server it tried as the data source lists it: a
    // socket in a folder, or a host and a port.
    static const QRegularExpression where(QStringLiteral(
        "connection to server (?:on socket \"([^\"]*)/\\.s\\.PGSQL\\.(\\d+)\"|at \"([^\"]+)\"[^,]*, port (\\d+))"));
    const QRegularExpressionMatch m = where.match(said);
    QString server = QStringLiteral("of the data source");
    if (m.hasMatch())
        server = m.capturedLength(2) == 0 ? serverName(m.captured(3), m.captured(4))
                 : m.capturedLength(1) == 0   ? serverName(QStringLiteral("/"), m.captured(2))
                                              : serverName(m.captured(1), m.captured(2));
    return DbError(e.number(),
                   QStringLiteral("The database server %1 %2, so it took no connection: nothing of this was done, and "
                                  "nothing was saved. %3\n(%4)")
                       .arg(server,
                            QString::fromLatin1(state).replace(QLatin1String("%1"), QString::number(ConnectionSeconds)),
                            toReader(QStringLiteral("Try again in a moment; if it goes on, tell the administrator."),
                                     QStringLiteral("Try again in a moment; if it goes on, look at the server and its "
                                                    "log.")),
                            said.trimmed()),
                   e.sqlState());
}

QString standbyRefusal(const QString& server)
{
    return QStringLiteral("The database server %1 is a standby, which only reads: nothing can be saved until it is "
                          "promoted or the primary is back. The program keeps looking for the writable server; "
                          "save again in a moment.")
        .arg(server);
}

QString reportStandbyRefusal(const QString& server)
{
    return QStringLiteral("Reports read from the standby %1 (ReportServer=prefer-standby), which cannot change the "
                          "database: this statement was not run. A report whose statements write runs with "
                          "ReportServer=primary.")
        .arg(server);
}

}  // namespace db
