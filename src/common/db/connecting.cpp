#include "common/db/connecting.h"

#include "common/audience.h"
#include "common/connstring.h"
#include "common/db/dberror.h"
#include "common/odbcini.h"
#include "common/odbctrust.h"
#include "common/pair/primarywatch.h"
#include "common/pair/servers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>

#include <sql.h>
#include <sqlext.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace db {

namespace {

std::atomic<void (*)(const QString&)> waitNotice{nullptr};
std::atomic<bool> newFileAllowed{false};

// A file as the file system knows it, links followed; as written when it
// does not exist.
QString sameFile(const QString& path)
{
    const QFileInfo f(path);
    const QString canonical = f.canonicalFilePath();
    return canonical.isEmpty() ? f.absoluteFilePath() : canonical;
}

// The data source of a connection string as the program's messages name it.
QString dataSourceWords(const QString& dsn)
{
    return dsn.isEmpty() ? QStringLiteral("of the setting DataSourceName") : dsn;
}

// Where the data source's settings are written: its odbc.ini, or the
// setting itself.
QString whereRegistered(const QString& dsn)
{
    if (dsn.isEmpty())
        return QStringLiteral("the setting DataSourceName");
    const QString registered = dataSourceFile(dsn);
    return registered.isEmpty() ? QStringLiteral("the data source's registration (odbc.ini)") : registered;
}

// A data source that names no SQLite database file; `driverDid` says what
// SQLite's driver did or would do instead ("opened a temporary database").
QString noDatabaseFile(const QString& connectionString, const QString& driverDid)
{
    const QString dsn = namedDataSource(connectionString);
    return QStringLiteral("The data source %1 names no database file (Database), so SQLite's driver %2, which is not "
                          "the hospital's: the program reads and writes nothing there. Name the database file as "
                          "Database in %3; then start the program again.")
        .arg(dataSourceWords(dsn), driverDid, whereRegistered(dsn));
}

}  // namespace

QString fileDataSourceRefusal(const QString& handed)
{
    if (!handed.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("The data source cannot be opened: its name, file or server holds \".dsn\", which the ODBC "
                          "layer reads as the name of a file data source. Register the database or server as a data "
                          "source whose name does not hold it (odbc.ini) and name that in the settings, or rename what "
                          "holds it.");
}

QString dataSourceRefusal(const QString& connectionString)
{
    if (const QString files = odbcFilesRefusal(connectionString); !files.isEmpty())
        return files;
    const QString dsn = namedDataSource(connectionString);
    if (!dsn.isEmpty())
        if (const QString repeated = repeatedSection(dsn); !repeated.isEmpty())
            return repeated;
    QString why;
    const QString file = unreadDataSourceFile(&why);
    if (!dsn.isEmpty() && !file.isEmpty() && dataSourceFile(dsn) == file)
        return QStringLiteral("The data source %1 is registered in %2, but unixODBC reads nothing of that file: it "
                              "opens it for writing before it reads it, and cannot (%3). The database driver would get "
                              "none of the data source's settings (SQLite's driver would open an empty temporary "
                              "database in place of the data source's), so the program reads and writes nothing. Make "
                              "%2 writable by its owner, on a file system that is not read-only, or name another "
                              "data-source file in ODBCINI; then start the program again.")
            .arg(dsn, file, why);
    // Given no file, SQLite's driver makes one named after the data source
    // in the current folder, or opens a temporary one.
    if (namesSqliteDriver(connectionString) && sqliteDatabaseFile(connectionString).isEmpty())
        return noDatabaseFile(connectionString, QStringLiteral("would make or open another database in its place"));
    // A shell makes ~ the home folder; SQLite's driver takes it as a folder
    // named ~ and says only that it could not connect.
    if (const QString named = connectionValue(connectionString, "Database");
        namesSqliteDriver(connectionString) && named.startsWith(QLatin1Char('~')))
        return QStringLiteral("The data source %1 names its database file as %2, but SQLite's driver does not read ~ as "
                              "the home folder: write the folder in full (as %3) in Database in %4; then start the "
                              "program again.")
            .arg(dataSourceWords(namedDataSource(connectionString)), named,
                 QDir::homePath() + named.mid(1), whereRegistered(namedDataSource(connectionString)));
    if (const QString missing = missingDatabaseFile(connectionString); !missing.isEmpty() && !newFileAllowed.load())
        return missing;
    return {};
}

// SQLite's driver makes the file it is given when there is none: for a
// path mistyped, or a disk not mounted, the program would find an empty
// database and offer to begin a new hospital in it. SQLite's own names
// for databases that are no file (":memory:", "file:" URIs) are its own.
QString missingDatabaseFile(const QString& connectionString)
{
    if (!namesSqliteDriver(connectionString))
        return {};
    const QString named = connectionValue(connectionString, "Database");
    if (named.isEmpty() || named.startsWith(QLatin1Char(':')) || named.startsWith(QLatin1String("file:")))
        return {};
    const QFileInfo file(sqliteDatabaseFile(connectionString));
    if (file.exists())
        return {};
    const QString dsn = namedDataSource(connectionString);
    const QFileInfo folder(file.absolutePath());
    const QString where =
        folder.isDir() ? QStringLiteral("there is no such file in the folder %1").arg(folder.absoluteFilePath())
        : folder.exists() ? QStringLiteral("%1 is not a folder").arg(folder.absoluteFilePath())
                          : QStringLiteral("its folder %1 does not exist either").arg(folder.absoluteFilePath());
    return QStringLiteral("The database file %1, which the data source %2 names, is missing: %3. The program makes no "
                          "new database in its place: a missing file is a path written wrong, or a disk or folder "
                          "that is not mounted. Check the Database of the data source in %4, and that the disk "
                          "holding it is there; then start the program again. (A new hospital's database file is made by "
                          "corvalenta --first-day, which asks first, or by scripts/run.sh when it registers the data "
                          "source Corvalenta, which it does only where unixODBC knows none of that name.)")
        .arg(file.absoluteFilePath(), dataSourceWords(dsn), where, whereRegistered(dsn));
}

void setNewDatabaseFileAllowed(bool allowed) { newFileAllowed.store(allowed); }

bool newDatabaseFileAllowed() { return newFileAllowed.load(); }

QString otherDatabaseRefusal(const QString& connectionString, const QString& opened)
{
    const QString named = sqliteDatabaseFile(connectionString);
    if (!named.isEmpty() && !opened.isEmpty() && sameFile(named) == sameFile(opened))
        return {};
    const QString reached = opened.isEmpty() ? QStringLiteral("a temporary database") : opened;
    if (named.isEmpty())
        return noDatabaseFile(connectionString, QStringLiteral("opened %1").arg(reached));
    const QString dsn = namedDataSource(connectionString);
    return QStringLiteral("SQLite's driver opened %1, not %2, which the data source %3 names: the program reads and "
                          "writes nothing there. Check the Database of the data source in %4, and that the driver "
                          "reads that file; then start the program again.")
        .arg(reached, named, dataSourceWords(dsn), whereRegistered(dsn));
}

// The driver keeps its communication log off only while some connection of
// the process asked for that: when the last one disconnects it falls back
// to the driver's own setting (Debian's odbcinst.ini has CommLog=1) and
// writes one last line, into a file in /tmp that everyone can read. A
// connection attempt that fails after the driver has read its attributes
// is never counted off again, so one such attempt, to a server that cannot
// exist (a socket folder under /dev/null), keeps the log off for the life
// of the process. It is made once, while a real connection holds the
// driver loaded, and asks nothing of any server.
void keepPostgresLogsOff(const QString& connectionString)
{
    // The connection it follows was checked the same way; the files may
    // have changed since.
    if (!odbcFilesRefusal(connectionString).isEmpty())
        return;
    static std::once_flag once;
    std::call_once(once, [&] {
        ConnectionStringWriter kept;
        for (const Attribute& a : connectionAttributes(connectionString))
            if (a.is("DSN") || a.is("Driver"))
                kept.add(a);
        kept.add(QStringLiteral("Servername"), QStringLiteral("/dev/null/none"))
            .add(QStringLiteral("Port"), QStringLiteral("1"))
            .add(QStringLiteral("CommLog"), QStringLiteral("0"))
            .add(QStringLiteral("Debug"), QStringLiteral("0"));
        const QByteArray text = kept.text().toLocal8Bit();
        SQLHENV env = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return;
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC dbc = nullptr;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
            SQLCHAR out[16];
            SQLSMALLINT outLen = 0;
            const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                                                  SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
            if (SQL_SUCCEEDED(rc))  // not expected: leave no connection behind
                SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    });
}

void setWaitNotice(void (*notice)(const QString& line))
{
    waitNotice.store(notice);
}

void sayStatementWait(const QString& server)
{
    if (const auto notice = waitNotice.load())
        notice(QStringLiteral("Waiting for the database server %1: no answer yet after %2 seconds to what a window "
                              "asked of it. The windows take no input meanwhile; the program gives up after %3 "
                              "seconds.")
                   .arg(server.isEmpty() ? QStringLiteral("of the data source") : server)
                   .arg(WaitNoticeAfter.count())
                   .arg(ConnectionSeconds));
}

namespace {

// The listed server that the socket `fd` reaches: by the server's socket
// file in its folder, or by its address and port; empty when `fd` holds no
// socket connected to one of them (a TCP connection still being made).
QString listedServerOf(const QList<primary::Listed>& listed, int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    if (peer.ss_family == AF_UNIX) {
        const auto& un = reinterpret_cast<const sockaddr_un&>(peer);
        const QFileInfo file(QString::fromLocal8Bit(un.sun_path, qsizetype(strnlen(un.sun_path, sizeof un.sun_path))));
        const QString folder = file.absoluteDir().canonicalPath();
        for (const primary::Listed& l : listed) {
            const QString port = l.port.isEmpty() ? QStringLiteral("5432") : l.port;
            if (l.host.startsWith(QLatin1Char('/')) && file.fileName() == QStringLiteral(".s.PGSQL.") + port &&
                QDir(l.host).canonicalPath() == folder)
                return l.name();
        }
        return {};
    }
    char address[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (peer.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(peer);
        inet_ntop(AF_INET, &in.sin_addr, address, sizeof address);
        port = ntohs(in.sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
        inet_ntop(AF_INET6, &in6.sin6_addr, address, sizeof address);
        port = ntohs(in6.sin6_port);
    } else {
        return {};
    }
    return primary::nameOfAddress(listed, QString::fromLatin1(address), QString::number(port));
}

}  // namespace

ConnectionWait::ConnectionWait(const QString& connectionString) : began_(std::chrono::steady_clock::now())
{
    // The windows' thread of a program that a signal ends waits for no
    // server: what would follow the connection fails at once.
    if (interrupt::onWindowThread() && interrupt::windowWaitsEnded())
        throw DbError(QStringLiteral("-1"), QStringLiteral("The program is ending on a signal, so it makes no connection "
                                                           "to a database server and waits for none."));
    const QList<primary::Listed> listed = primary::listedServers(connectionString);
    servers_ = std::max<int>(1, int(listed.size()));
    const auto notice = waitNotice.load();
    if (!notice)
        return;
    // libpq tries the listed servers in turn: the one waited for is the one
    // whose socket the connecting thread waits on when the notice is due
    // (the others may have answered already, or not been tried yet); all
    // of them where that cannot be told.
    const pid_t connecting = serversocket::threadId();
    notice_ = std::thread([this, notice, listed, connecting] {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, WaitNoticeAfter, [this] { return done_; }))
            return;
        QString waited = listedServerOf(listed, serversocket::waitedDescriptor(connecting));
        lock.unlock();
        if (waited.isEmpty()) {
            QStringList names;
            for (const primary::Listed& s : listed)
                names << s.name();
            waited = names.isEmpty() ? QStringLiteral("of the data source") : names.join(QStringLiteral(" or "));
        }
        notice(QStringLiteral("Waiting for the database server %1: no connection yet after %2 seconds. The program "
                              "gives up after %3 seconds.")
                   .arg(waited)
                   .arg(WaitNoticeAfter.count())
                   .arg(ConnectionSeconds));
    });
}

ConnectionWait::~ConnectionWait()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    if (notice_.joinable())
        notice_.join();
}

int ConnectionWait::trySeconds() const
{
    using namespace std::chrono;
    if (interrupt::onWindowThread() && interrupt::windowWaitsEnded())
        return 0;
    const double left = duration<double>(seconds(ConnectionSeconds) - (steady_clock::now() - began_)).count();
    if (left < 2)
        return 0;
    return std::max(2, int(left) / servers_);
}

namespace {

// The server libpq names in its words on a connection it tried, as the
// data source lists it: a socket in a folder, or a host and a port.
QString libpqServer(const QString& said)
{
    static const QRegularExpression where(QStringLiteral(
        "connection to server (?:on socket \"([^\"]*)/\\.s\\.PGSQL\\.(\\d+)\"|at \"([^\"]+)\"[^,]*, port (\\d+))"));
    const QRegularExpressionMatch m = where.match(said);
    if (!m.hasMatch())
        return QStringLiteral("of the data source");
    return m.capturedLength(2) == 0 ? serverName(m.captured(3), m.captured(4))
           : m.capturedLength(1) == 0 ? serverName(QStringLiteral("/"), m.captured(2))
                                      : serverName(m.captured(1), m.captured(2));
}

}  // namespace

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
    // A login the server refused is no passing state: what the
    // administrator changes is said, not "try again".
    static const struct {
        const char* says;
        const char* what;
    } logins[] = {
        {"Peer authentication failed",
         "lets a connection in on its socket only as the system user of the role's own name (peer in its "
         "pg_hba.conf), and the program runs as another. Give the role a password login on the socket (a line "
         "above the file's own local lines, as the README's steps show), or name the server by its host "
         "(Servername = localhost)"},
        // The server says the same of a role that does not exist, so that
        // nobody learns the roles from it.
        {"password authentication failed",
         "refused the role's password: the data source's Password is not the role's, or its Username names no role "
         "there (the server does not say which). Write the role's name and password in the data source, or set the "
         "role's password to it"},
        {"no pg_hba.conf entry",
         "lets no connection of this role, database and address in (no line of its pg_hba.conf names them). Add "
         "a line for them to pg_hba.conf and reload the server"},
    };
    // A database or a role the data source names that the server does not
    // hold (where it lets the role in without a password).
    static const QRegularExpression missing(QStringLiteral("FATAL:\\s+(database|role) \"([^\"]*)\" does not exist"));
    if (const QRegularExpressionMatch m = missing.match(said); m.hasMatch())
        return DbError(e.number(),
                       QStringLiteral("The database server %1 holds no %2 %3, which the data source names (its %4): "
                                      "make it as the README's steps do, or write the name of the program's one in "
                                      "the data source; then start the program again.\n(%5)")
                           .arg(libpqServer(said), m.captured(1), m.captured(2),
                                m.captured(1) == QLatin1String("role") ? QStringLiteral("Username")
                                                                       : QStringLiteral("Database"),
                                said.trimmed()),
                       e.sqlState());
    for (const auto& l : logins)
        if (said.contains(QLatin1String(l.says), Qt::CaseInsensitive))
            return DbError(e.number(),
                           QStringLiteral("The database server %1 %2; then start the program again.\n(%3)")
                               .arg(libpqServer(said), QLatin1String(l.what), said.trimmed()),
                           e.sqlState());
    const char* state = nullptr;
    for (const auto& s : states)
        if (said.contains(QLatin1String(s.says), Qt::CaseInsensitive)) {
            state = s.state;
            break;
        }
    if (!state)
        return e;
    const QString server = libpqServer(said);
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

}  // namespace db
