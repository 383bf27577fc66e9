// The installation reaches its database through a data source registered by
// name (a user data source in the ODBC ini file, as the run command makes
// it), or through a whole connection string.
#include "support/environment.h"
#include "support/pgcluster.h"
#include "support/testdb.h"

#include "common/connstring.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/sqltext.h"
#include "common/odbcini.h"
#include "common/pair/servers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

TEST(DataSourceText, WhatQtIsGivenReachesTheDriverManagerUnchanged)
{
    // Qt's ODBC driver puts "DSN=" before any text that names neither a
    // driver nor a server; the text handed to it must allow for that.
    struct Case {
        const char* setting;
        const char* whole;   // what the driver manager must receive
        const char* handed;  // what Qt is given
    };
    const Case cases[] = {
        {"Corvalenta", "DSN=Corvalenta;", "Corvalenta;"},
        {"DSN=Corvalenta;", "DSN=Corvalenta;", "Corvalenta;"},
        {"dsn=Corvalenta", "dsn=Corvalenta", "Corvalenta;"},
        {"UID=clerk;DSN=Hospital;PWD={a;b}", "UID=clerk;DSN=Hospital;PWD={a;b}", "Hospital;UID=clerk;PWD={a;b};"},
        {"Driver=SQLite3;Database=/tmp/x.db;", "Driver=SQLite3;Database=/tmp/x.db;", "Driver=SQLite3;Database=/tmp/x.db;"},
        {"DSN=Pg;Servername=db1;", "DSN=Pg;Servername=db1;", "Pg;Servername=db1;"},
        // Qt puts "DSN=" before the name that leads: so does the program.
        {"Hospital;UID=clerk;PWD=x", "DSN=Hospital;UID=clerk;PWD=x", "Hospital;UID=clerk;PWD=x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(db::connectionString(QString::fromLatin1(c.setting)), QString::fromLatin1(c.whole));
        EXPECT_EQ(db::qtDatabaseName(QString::fromLatin1(c.setting)), QString::fromLatin1(c.handed));
    }
}

TEST(DataSourceText, EachAttributeIsReadByKeyWithItsBracesOff)
{
    // One attribute of a connection string, or one libpq option: its key
    // whatever its case, its value without blanks or guarding braces, and
    // the value as written when it is passed on.
    const struct {
        const char* text;
        const char* key;
        const char* value;
        const char* written;
    } cases[] = {
        {"DSN=Corvalenta", "DSN", "Corvalenta", "Corvalenta"},
        {" pwd = {a;b} ", "pwd", "a;b", " {a;b} "},
        {"pqopt={ host=a port=1 }", "pqopt", "host=a port=1", "{ host=a port=1 }"},
        {"Database=x=y", "Database", "x=y", "x=y"},
        {"Servername=", "Servername", "", ""},
        {"{half", "{half", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const db::Attribute a(QString::fromLatin1(c.text));
        EXPECT_EQ(a.key(), QString::fromLatin1(c.key));
        EXPECT_TRUE(a.is(QString::fromLatin1(c.key).toLower().toLatin1().constData()));
        EXPECT_EQ(a.value(), QString::fromLatin1(c.value));
        EXPECT_EQ(a.writtenValue(), QString::fromLatin1(c.written));
    }
    const QList<db::Attribute> parts = db::connectionAttributes(QStringLiteral("DSN=Pg;PWD={x;y};pqopt={a=1  b=2}"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].value(), QStringLiteral("x;y"));
    QStringList options;
    for (const db::Attribute& o : db::libpqOptions(parts[2].writtenValue()))
        options << o.text();
    EXPECT_EQ(options, QStringList({QStringLiteral("a=1"), QStringLiteral("b=2")}));
    EXPECT_EQ(db::unbraced(QStringLiteral(" { a } ")), QStringLiteral("a"));
    EXPECT_EQ(db::unbraced(QStringLiteral("{a")), QStringLiteral("{a"));
}

TEST(DataSourceText, TheDriversLogsAreSwitchedOffUnlessNamed)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"DSN=Corvalenta;", "DSN=Corvalenta;CommLog=0;Debug=0;"},
        {"Driver=PostgreSQL Unicode;Servername=db", "Driver=PostgreSQL Unicode;Servername=db;CommLog=0;Debug=0;"},
        {"DSN=Pg;commlog=1;", "DSN=Pg;commlog=1;Debug=0;"},
        {"DSN=Pg;CommLog = 2;DEBUG=1;", "DSN=Pg;CommLog = 2;DEBUG=1;"},
        {"DSN=Pg;PWD={CommLog=1};", "DSN=Pg;PWD={CommLog=1};CommLog=0;Debug=0;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::withDriverLogsOff(QString::fromLatin1(c.given)), QString::fromLatin1(c.expected)) << c.given;
}

TEST(DataSourceText, EachConnectionNamesTheServerItNeedsToTheDriver)
{
    // The PostgreSQL driver hands its server list and `pqopt` to libpq;
    // other libpq options given there are kept, a target given there gives
    // way to the connection's own.
    struct Case {
        const char* whole;
        const char* target;
        const char* handed;
    };
    const Case cases[] = {
        {"Driver=PostgreSQL Unicode;Servername=db1,db2;Port=5432,5433;", "read-write",
         "Driver=PostgreSQL Unicode;Servername=db1,db2;Port=5432,5433;pqopt={target_session_attrs=read-write};"},
        {"Driver=PostgreSQL Unicode;Servername=db1,db2;pqopt={connect_timeout=3};", "prefer-standby",
         "Driver=PostgreSQL Unicode;Servername=db1,db2;pqopt={connect_timeout=3 target_session_attrs=prefer-standby};"},
        {"Driver=PostgreSQL Unicode;PQOPT={target_session_attrs=any  sslmode=require};Servername=db1", "read-write",
         "Driver=PostgreSQL Unicode;Servername=db1;pqopt={sslmode=require target_session_attrs=read-write};"},
        {"Driver=SQLite3;Database=/tmp/x.db;", "any", "Driver=SQLite3;Database=/tmp/x.db;pqopt={target_session_attrs=any};"},
        {"DSN=NoSuchSourceHere;", "read-write", "DSN=NoSuchSourceHere;pqopt={target_session_attrs=read-write};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        EXPECT_EQ(db::withSessionTarget(QString::fromLatin1(c.whole), QString::fromLatin1(c.target)),
                  QString::fromLatin1(c.handed));
    }
    EXPECT_EQ(db::sessionTarget(db::ServerChoice::Primary), QStringLiteral("read-write"));
    EXPECT_EQ(db::sessionTarget(db::ServerChoice::PreferStandby), QStringLiteral("prefer-standby"));
}

// The driver keeps only the first 9 characters of Port and 255 of
// Servername: `Port=55439,55440` reached libpq as "55439,554". A longer
// list, of the string or of its data source, goes to libpq whole through
// `pqopt`, and the driver's own attribute is emptied (it refuses both).
TEST(DataSourceText, ServerListsTheDriverWouldCutReachLibpqWhole)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Pair]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1,127.0.0.1\nPort = 55439,55440\n"
              "pqopt = {keepalives_idle=30}\n"
              "[Short]\nDriver = PostgreSQL Unicode\nServername = db1,db2\nPort = 5432\n");
    ini.close();
    const QByteArray before = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    const QString longHosts = QStringLiteral("db.hospital.lan,").repeated(16) + QStringLiteral("db2");  // 259
    const QString hosts255 = QStringLiteral("x").repeated(255);
    struct Case {
        QString whole;
        QString handed;
    };
    const Case cases[] = {
        // A list the driver keeps whole, and the one port for every server.
        {QStringLiteral("Driver=PostgreSQL Unicode;Servername=db1,db2;Port=5432,5433;"),
         QStringLiteral("Driver=PostgreSQL Unicode;Servername=db1,db2;Port=5432,5433;pqopt={target_session_attrs=read-write};")},
        {QStringLiteral("DSN=Short;"), QStringLiteral("DSN=Short;pqopt={target_session_attrs=read-write};")},
        {QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432").arg(hosts255),
         QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;pqopt={target_session_attrs=read-write};")
             .arg(hosts255)},
        // Ports the driver would cut, in the string, braced or with blanks.
        {QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1,127.0.0.1;Port=55439,55440;Database=h;"),
         QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1,127.0.0.1;Database=h;Port=;"
                        "pqopt={port=55439,55440 target_session_attrs=read-write};")},
        {QStringLiteral("Driver=PostgreSQL Unicode;Servername=db1,db2;port={5432, 55440};pqopt={sslmode=require}"),
         QStringLiteral("Driver=PostgreSQL Unicode;Servername=db1,db2;Port=;"
                        "pqopt={port=5432,55440 sslmode=require target_session_attrs=read-write};")},
        // A port of its own in pqopt gives way to the Port that the driver
        // would have refused it beside.
        {QStringLiteral("Driver=PostgreSQL Unicode;Port=55439,55440;pqopt={port=1 keepalives_idle=9}"),
         QStringLiteral("Driver=PostgreSQL Unicode;Port=;pqopt={port=55439,55440 keepalives_idle=9 "
                        "target_session_attrs=read-write};")},
        // A data source's list, with its own options; the string's own
        // short Port hides it.
        {QStringLiteral("DSN=Pair;UID=clerk"),
         QStringLiteral("DSN=Pair;UID=clerk;Port=;pqopt={port=55439,55440 keepalives_idle=30 "
                        "target_session_attrs=read-write};")},
        {QStringLiteral("DSN=Pair;Port=5432"),
         QStringLiteral("DSN=Pair;Port=5432;pqopt={keepalives_idle=30 target_session_attrs=read-write};")},
        // A server list longer than the driver keeps, under either name.
        {QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;").arg(longHosts),
         QStringLiteral("Driver=PostgreSQL Unicode;Port=5432;Servername=;pqopt={host=%1 target_session_attrs=read-write};")
             .arg(longHosts)},
        {QStringLiteral("Driver=PostgreSQL Unicode;Server=%1;Port=55439,55440;").arg(longHosts),
         QStringLiteral("Driver=PostgreSQL Unicode;Port=;Servername=;"
                        "pqopt={port=55439,55440 host=%1 target_session_attrs=read-write};")
             .arg(longHosts)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::withSessionTarget(c.whole, QStringLiteral("read-write")).toStdString(), c.handed.toStdString());
    qputenv("ODBCINI", before);
}

// The PostgreSQL driver's options (its logs, libpq's server choice) go to
// its own connections only: the SQLite driver took a string of them, left
// without its database, for the name of a new database file.
TEST(DataSourceText, OnlyThePostgreSqlDriverIsGivenItsOptions)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("odbc.ini", "[Lite]\nDriver = SQLite3\nDatabase=/srv/h.db\n[Pg]\nDriver=PostgreSQL Unicode\n"
                      "[SitePg]\nDriver={Ward Server}\n[ByPath]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so\n"
                      "[NoDriver]\nDatabase=/srv/h.db\n");
    write("odbcinst.ini", "[Ward Server]\nDriver=psqlodbcw.so\n[SQLite3]\nDriver=libsqlite3odbc.so\n");
    const QByteArray odbcIni = qgetenv("ODBCINI");
    const bool hadSysIni = qEnvironmentVariableIsSet("ODBCSYSINI");
    const QByteArray sysIni = qgetenv("ODBCSYSINI");
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    const std::pair<const char*, bool> cases[] = {
        {"Driver=SQLite3;Database=/srv/h.db;Timeout=30000;", false},
        {"Driver=SQLite3", false},
        {"Driver={SQLite3};Database=/srv/h.db", false},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/srv/h.db", false},
        {"Driver=PostgreSQL Unicode;Servername=db1;", true},
        {"driver={PostgreSQL ANSI};Servername=db1;", true},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Servername=db1", true},
        {"Driver=Ward Server;Servername=db1", true},
        {"DSN=Lite;", false},
        {"DSN=Pg;", true},
        {"DSN=SitePg;UID=clerk", true},
        {"DSN=ByPath;", true},
        {"DSN=NoDriver;", false},
        {"DSN=NoSuchSource;", false},
    };
    for (const auto& [cs, postgres] : cases)
        EXPECT_EQ(db::namesPostgresDriver(QString::fromLatin1(cs)), postgres) << cs;
    qputenv("ODBCINI", odbcIni);
    if (hadSysIni)
        qputenv("ODBCSYSINI", sysIni);
    else
        qunsetenv("ODBCSYSINI");  // an empty one hides the drivers of /etc
}

// What unixODBC's own tool says, run in this process's environment: its
// output, or nothing when it failed.
std::optional<QString> odbcinst(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("odbcinst"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The file `odbcinst -j` names on the line of `label`.
QString odbcinstNames(const QString& whereabouts, const char* label)
{
    for (const QString& line : whereabouts.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(label)))
            return line.section(QStringLiteral(": "), 1).trimmed();
    return {};
}

// The program finds a data source in the file where the driver manager
// looks for it: ODBCINI, else the account's home as the password file has
// it, whatever HOME says (run.sh registers the data source with odbcinst,
// and a workstation started with another HOME must still find it).
TEST(DataSourceFiles, TheProgramReadsTheFilesTheDriverManagerReads)
{
    if (!odbcinst({QStringLiteral("-j")}))
        GTEST_SKIP() << "odbcinst is not installed";
    QTemporaryDir home, elsewhere;
    tst::EnvironmentScope env;
    env.set("HOME", home.path());
    env.set("ODBCINSTINI", QString());
    const QString suffix = QString::number(getpid());
    const QString inHome = QStringLiteral("CorvInHome") + suffix, registered = QStringLiteral("CorvRegistered") + suffix;
    const QString driver = QStringLiteral("Ward Server ") + suffix;
    tst::writeDataSource(home.filePath(QStringLiteral(".odbc.ini")), inHome,
                         QStringLiteral("Driver=SQLite3;Database=/srv/in-home.db;"));
    {
        QFile drivers(home.filePath(QStringLiteral(".odbcinst.ini")));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write("[" + driver.toUtf8() + "]\nDriver=psqlodbcw.so\n");
    }
    // A data source as run.sh registers one, by a template.
    const QString templateFile = elsewhere.filePath(QStringLiteral("template.ini"));
    tst::writeDataSource(templateFile, registered, QStringLiteral("Driver=SQLite3;Database=/srv/registered.db;"));
    const struct {
        const char* what;
        QString odbcIni;  // null: unset
    } cases[] = {
        {"no ODBCINI", QString()},
        {"an empty ODBCINI", QStringLiteral("")},
        {"ODBCINI naming a file", elsewhere.filePath(QStringLiteral("odbc.ini"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.set("ODBCINI", c.odbcIni);
        const QString whereabouts = odbcinst({QStringLiteral("-j")}).value_or(QString());
        const db::OdbcFiles files = db::odbcFiles();
        EXPECT_EQ(files.userDataSources, odbcinstNames(whereabouts, "USER DATA SOURCES"));
        EXPECT_EQ(files.systemDataSources, odbcinstNames(whereabouts, "SYSTEM DATA SOURCES"));
        EXPECT_EQ(files.systemDrivers, odbcinstNames(whereabouts, "DRIVERS"));
        if (c.odbcIni.isEmpty()) {
            EXPECT_NE(files.userDataSources, home.filePath(QStringLiteral(".odbc.ini")));
        } else {
            EXPECT_EQ(files.userDataSources, c.odbcIni);
            // Registered only in a throw-away file: the account's own is
            // never written by a test.
            ASSERT_TRUE(odbcinst({QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("-h"),
                                  QStringLiteral("-f"), templateFile}));
            EXPECT_EQ(db::dataSourceValue(registered, QStringLiteral("Database")), QStringLiteral("/srv/registered.db"));
        }
        // What lies in HOME's .odbc.ini the driver manager never reads, and
        // neither does the program.
        EXPECT_FALSE(odbcinst({QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-n"), inHome}));
        EXPECT_EQ(db::dataSourceValue(inHome, QStringLiteral("Database")), QString());
        // HOME's .odbcinst.ini it does read, for drivers.
        EXPECT_TRUE(odbcinst({QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), driver}));
        EXPECT_TRUE(db::namesPostgresDriver(QStringLiteral("Driver=%1;Servername=db1;").arg(driver)));
    }
}

// A file data source is a file of settings and a driver beside unixODBC's
// own, which the program does not check: a setting that names one is not
// connected through, and nothing is made under its name.
TEST(DataSourceFiles, AFileDataSourceIsNotConnectedThrough)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("ward.db"));
    {
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString named = dir.filePath(QStringLiteral("ward"));
    for (const char* key : {"FILEDSN", "SaveFile"}) {
        SCOPED_TRACE(key);
        db::Connection conn(QStringLiteral("R"));
        conn.setDataSource(QStringLiteral("Driver=SQLite3;Database=%1;%2=%3;").arg(database, QLatin1String(key), named));
        try {
            db::OpenScope open(conn);
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("The setting DataSourceName names a file data source (%1=%2), a file that unixODBC "
                               "reads or writes beside its own and that the program does not check.")
                    .arg(QLatin1String(key), named)))
                << e.description().toStdString();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ward.db")});
    }
}

TEST(DataSourceText, AStandbyIsSpokenToOnlyByStatementsThatRead)
{
    const std::pair<const char*, bool> cases[] = {
        {"select * from RegM", false},
        {"  SELECT 1", false},
        {"SET TRANSACTION READ ONLY", false},
        {"SET LOCAL statement_timeout = 30000", false},
        {"show transaction_read_only", false},
        {"selector", false},
        {"insert into RegM values (?)", true},
        {"  Update RegM set Active = 'F'", true},
        {"-- a note\ndelete from RegD", true},
        {"/* note */ LOCK TABLE LedgerM IN EXCLUSIVE MODE", true},
        {"create table x (a int)", true},
        {"drop table x", true},
        {"updated", false},
    };
    for (const auto& [sql, writes] : cases)
        EXPECT_EQ(db::sql::kindOf(QString::fromLatin1(sql), db::Engine::PostgreSQL).writes, writes) << sql;
}

// A server that refuses the connection because it starts, stops, recovers
// or only reads, or that is not running, is named in the program's words,
// the driver's own below them; other failures keep their words.
TEST(DataSourceText, ARefusedConnectionSaysWhichServerAndWhatToDo)
{
    const QString socket = QStringLiteral("connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: ");
    const QString tcp = QStringLiteral("connection to server at \"db1.hospital.lan\" (192.0.2.11), port 5432 failed: ");
    const struct {
        QString said;
        const char* server;  // null: the failure keeps its own words
        const char* state;
    } cases[] = {
        {socket + QStringLiteral("FATAL:  the database system is shutting down"), "/run/postgresql (port 5432)",
         "is shutting down"},
        {tcp + QStringLiteral("FATAL:  the database system is starting up"), "db1.hospital.lan (port 5432)",
         "is starting up"},
        {tcp + QStringLiteral("FATAL:  the database system is in recovery mode"), "db1.hospital.lan (port 5432)",
         "is recovering after a failure"},
        {tcp + QStringLiteral("session is read-only"), "db1.hospital.lan (port 5432)",
         "is a standby that only reads (no server of the list accepts saves)"},
        {socket + QStringLiteral("No such file or directory\n\tIs the server running locally and accepting connections on "
                                 "that socket?"),
         "/run/postgresql (port 5432)", "is not running"},
        {tcp + QStringLiteral("Connection refused"), "db1.hospital.lan (port 5432)", "is not running, or not reachable"},
        // A server that takes the connection and says nothing (stopped, or
        // its machine frozen).
        {socket + QStringLiteral("timeout expired"), "/run/postgresql (port 5432)",
         "did not answer in time (a connection is given 15 seconds)"},
        {QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default driver specified"), nullptr, nullptr},
        {QStringLiteral("ERROR: relation \"regm\" does not exist"), nullptr, nullptr},
    };
    // A login refused says what to change, not to try again.
    const struct {
        QString said;
        const char* begins;
    } logins[] = {
        {socket + QStringLiteral("FATAL:  Peer authentication failed for user \"corvalenta\""),
         "The database server /run/postgresql (port 5432) lets a connection in on its socket only as the system user "
         "of the role's own name (peer in its pg_hba.conf), and the program runs as another. Give the role a password "
         "login on the socket"},
        {tcp + QStringLiteral("FATAL:  password authentication failed for user \"corvalenta\""),
         "The database server db1.hospital.lan (port 5432) refused the role's password: the data source's Password is "
         "not the role's, or its Username names no role there (the server does not say which)."},
        // Where the server lets the role in without a password, it names
        // what it lacks.
        {socket + QStringLiteral("FATAL:  database \"corvalenta\" does not exist"),
         "The database server /run/postgresql (port 5432) holds no database corvalenta, which the data source names "
         "(its Database): make it as the README's steps do, or write the name of the program's one in the data "
         "source"},
        {socket + QStringLiteral("FATAL:  role \"clerk\" does not exist"),
         "The database server /run/postgresql (port 5432) holds no role clerk, which the data source names (its "
         "Username)"},
        {tcp + QStringLiteral("FATAL:  no pg_hba.conf entry for host \"192.0.2.7\", user \"corvalenta\", database "
                              "\"corvalenta\", no encryption"),
         "The database server db1.hospital.lan (port 5432) lets no connection of this role, database and address in"},
    };
    for (const auto& l : logins) {
        SCOPED_TRACE(l.said.toStdString());
        const QString told = db::refusedConnection(db::DbError(QStringLiteral("101"), l.said, QStringLiteral("08001"))).description();
        EXPECT_TRUE(told.startsWith(QLatin1String(l.begins))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("then start the program again.\n(%1)").arg(l.said))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("Try again in a moment"))) << told.toStdString();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        const db::DbError said(QStringLiteral("101"), c.said, QStringLiteral("08001"));
        const db::DbError told = db::refusedConnection(said);
        EXPECT_EQ(told.number(), said.number());
        EXPECT_EQ(told.sqlState(), said.sqlState());
        if (!c.server) {
            EXPECT_EQ(told.description(), c.said);
            continue;
        }
        EXPECT_EQ(told.description().toStdString(),
                  QStringLiteral("The database server %1 %2, so it took no connection: nothing of this was done, and "
                                 "nothing was saved. Try again in a moment; if it goes on, tell the administrator.\n(%3)")
                      .arg(QLatin1String(c.server), QLatin1String(c.state), c.said)
                      .toStdString());
    }
}

// A fresh database registered as a user data source of a throw-away ini
// file, as the run command registers "Corvalenta".
class NamedDataSource : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        // A name of its own: for some seconds the driver manager answers a
        // name from what it read of it before, in whichever file ODBCINI
        // named then, and an earlier test's name would reach its database
        // (the SQLite driver took the PostgreSQL database's name for a new
        // file).
        static int serial = 0;
        dsn_ = QStringLiteral("CorvTest%1").arg(++serial);
        const QString ini = dir_.filePath(QStringLiteral("odbc.ini"));
        tst::writeDataSource(ini, dsn_, connectionString());
        before_ = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
    }
    void TearDown() override
    {
        qputenv("ODBCINI", before_);
        tst::DbTest::TearDown();
    }

    // Opens the connection, asks the engine something and closes it again;
    // the engine is the test database's own.
    void roundTrip(db::Connection& c) const
    {
        db::OpenScope open(c);
        EXPECT_EQ(c.dialect().engine, engine() == tst::Engine::PostgreSQL ? db::Engine::PostgreSQL : db::Engine::SQLite);
        const db::Recordset rs = c.execute(QStringLiteral("select 1 + 1"));
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.number(0), 2);
    }

    QTemporaryDir dir_;
    QByteArray before_;
    QString dsn_;
};

TEST_P(NamedDataSource, BothConnectionsOpenItByNamePooledOrNot)
{
    for (const QString& setting : {dsn_, QStringLiteral("DSN=%1;").arg(dsn_)}) {
        for (const bool pooled : {true, false}) {
            SCOPED_TRACE(setting.toStdString() + (pooled ? " pooled" : " not pooled"));
            db::D().configure(setting);
            for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
                c->setPooling(pooled);
                roundTrip(*c);
                roundTrip(*c);  // and again, on the kept or a new connection
                c->setPooling(true);
            }
        }
    }
}

TEST_P(NamedDataSource, ItsOwnDriverOptionsAreKeptBesideTheServerChoice)
{
    QFile ini(QString::fromLocal8Bit(qgetenv("ODBCINI")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("pqopt = {keepalives_idle=30}\n[Other]\npqopt = {sslmode=require}\n");
    ini.close();
    EXPECT_EQ(db::dataSourceValue(dsn_, QStringLiteral("pqopt")), QStringLiteral("{keepalives_idle=30}"));
    EXPECT_EQ(db::withSessionTarget(QStringLiteral("DSN=%1;").arg(dsn_), QStringLiteral("read-write")),
              QStringLiteral("DSN=%1;pqopt={keepalives_idle=30 target_session_attrs=read-write};").arg(dsn_));
}

TEST_P(NamedDataSource, AnUnknownNameIsReportedByTheDriverManager)
{
    db::D().configure(QStringLiteral("NoSuchSource"));
    try {
        db::OpenScope r(db::D().R());
        FAIL() << "an unknown data source opened";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("Data source name not found"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QLatin1String("DSN=DSN")));
    }
}

TEST_ON_BOTH_ENGINES(NamedDataSource);

// Qt reads any text that holds ".dsn" as the name of a file data source:
// such a setting is refused in the program's own words, and no database
// is made or opened under the name.
TEST(DataSourceText, ASettingThatHoldsDotDsnIsRefusedInTheProgramsWords)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ward.DSN.db"));
    for (const QString& setting : {QStringLiteral("Driver=SQLite3;Database=%1;").arg(file), QStringLiteral("Ward.dsn"),
                                   QStringLiteral("DSN=Ward.Dsn;UID=clerk")}) {
        SCOPED_TRACE(setting.toStdString());
        db::Connection c(QStringLiteral("R"));
        c.setDataSource(setting);
        try {
            db::OpenScope open(c);
            ADD_FAILURE() << "opened";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("The data source cannot be opened: its name, file or server holds \".dsn\"")))
                << e.description().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
    }
}

// SQLite's driver opens what it is given, and an empty temporary database
// when it is given no file: a connection reaches only the database file
// that its data source names, however the name is written; anything else
// is refused before a statement runs, naming what the driver opened.
TEST(DataSourceFiles, ASqliteConnectionReachesOnlyTheFileItsDataSourceNames)
{
    QTemporaryDir dir;
    const QDir t(dir.path());
    ASSERT_TRUE(t.mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::link(t.filePath(QStringLiteral("data")), t.filePath(QStringLiteral("linked"))));
    const QString folderBefore = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(t.path()));
    const struct {
        const char* what;
        QString dataSource;
        QString refusal;  // empty: it opens
    } cases[] = {
        {"an absolute file", QStringLiteral("Driver=SQLite3;Database=%1/data/a.db;").arg(t.path()), {}},
        {"a file relative to the current folder", QStringLiteral("Driver=SQLite3;Database=data/b.db;"), {}},
        {"a file named through a link", QStringLiteral("Driver=SQLite3;Database=%1/linked/c.db;").arg(t.path()), {}},
        {"no file", QStringLiteral("Driver=SQLite3;"),
         QStringLiteral("The data source of the setting DataSourceName names no database file (Database), so SQLite's "
                        "driver would make or open another database in its place, which is not the hospital's: the "
                        "program reads and writes nothing there. Name the database file as Database in the setting "
                        "DataSourceName; then start the program again.")},
        {"an empty file name", QStringLiteral("Driver=SQLite3;Database=;"),
         QStringLiteral("The data source of the setting DataSourceName names no database file (Database)")},
        {"a file under ~", QStringLiteral("Driver=SQLite3;Database=~/x.db;"),
         QStringLiteral("The data source of the setting DataSourceName names its database file as ~/x.db, but SQLite's "
                        "driver does not read ~ as the home folder: write the folder in full (as %1/x.db) in Database "
                        "in the setting DataSourceName; then start the program again.")
             .arg(QDir::homePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::Connection conn(QStringLiteral("R"));
        conn.setDataSource(c.dataSource);
        try {
            db::OpenScope open(conn);
            EXPECT_EQ(c.refusal, QString()) << "opened";
            open->execute(QStringLiteral("create table t (a integer)"));
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.refusal.isEmpty()) << e.description().toStdString();
            EXPECT_TRUE(!c.refusal.isEmpty() && e.description().startsWith(c.refusal)) << e.description().toStdString();
        }
    }
    QDir::setCurrent(folderBefore);
    // Each file named holds what its connection made, and nothing else was
    // made (SQLite's driver names a file of its own after the data source).
    EXPECT_EQ(QDir(t.filePath(QStringLiteral("data"))).entryList(QDir::Files),
              QStringList({QStringLiteral("a.db"), QStringLiteral("b.db"), QStringLiteral("c.db")}));
    EXPECT_EQ(t.entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({QStringLiteral("data"), QStringLiteral("linked")}));
}

// The refusal as a workstation meets it: the server was stopped.
TEST(ServerList, AServerThatIsDownIsNamedInTheProgramsWords)
{
    if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
        GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
    if (geteuid() != 0)
        GTEST_SKIP() << "the server is started as root for the postgres user";
    const std::optional<QStringList> out = tst::clusterScript({QStringLiteral("start-tcp")});
    ASSERT_TRUE(out && out->size() == 2) << "the server did not start";
    const QString dir = out->at(0), port = out->at(1);
    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), dir}));
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=postgres;"
                                   "Username=postgres;")
                        .arg(port));
    try {
        db::OpenScope open(c);
        ADD_FAILURE() << "connected to a stopped server";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().startsWith(
            QStringLiteral("The database server 127.0.0.1 (port %1) is not running, or not reachable, so it took no "
                           "connection: nothing of this was done, and nothing was saved.")
                .arg(port)))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("Connection refused"))) << e.description().toStdString();
    }
    tst::clusterScript({QStringLiteral("stop"), dir});
}

// Two servers on loopback ports whose list the driver would cut, named in
// a connection string or in a data source: the program reaches the first,
// and the second once the first is down.
TEST(ServerList, EachServerOfALongPortListIsReached)
{
    if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
        GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
    if (geteuid() != 0)
        GTEST_SKIP() << "the servers are started as root for the postgres user";
    struct Servers {
        QStringList dirs, ports;
        ~Servers()
        {
            for (const QString& d : dirs)
                tst::clusterScript({QStringLiteral("stop"), d});
        }
    } servers;
    for (int i = 0; i < 2; ++i) {
        const std::optional<QStringList> out = tst::clusterScript({QStringLiteral("start-tcp")});
        ASSERT_TRUE(out && out->size() == 2) << "a server did not start";
        servers.dirs << out->at(0);
        servers.ports << out->at(1);
    }
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    const QString both = QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1,127.0.0.1;Port=%1;"
                                        "Database=postgres;Username=postgres;")
                             .arg(servers.ports.join(QLatin1Char(',')));
    tst::writeDataSource(ini, QStringLiteral("TwoPorts"), both);
    const QByteArray before = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini));
    const QString forms[] = {both, QStringLiteral("TwoPorts")};
    for (const int up : {0, 1}) {
        if (up == 1) {
            ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), servers.dirs.at(0)}));
        }
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString() + " with server " + std::to_string(up + 1) + " first up");
            db::D().configure(form);
            db::Connection& r = db::D().R();
            r.setPooling(false);
            try {
                db::OpenScope open(r);
                EXPECT_EQ(r.server(), QStringLiteral("127.0.0.1 (port %1)").arg(servers.ports.at(up)));
                const db::Recordset rs = r.execute(QStringLiteral("select current_setting('port')"));
                ASSERT_EQ(rs.rowCount(), 1);
                EXPECT_EQ(rs.textOr(0), servers.ports.at(up));
            } catch (const db::DbError& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
            r.setPooling(true);
        }
    }
    qputenv("ODBCINI", before);
}

}  // namespace
