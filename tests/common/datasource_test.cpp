// The installation reaches its database through a data source registered by
// name (a user data source in the ODBC ini file, as the run command makes
// it), or through a whole connection string.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(db::connectionString(QString::fromLatin1(c.setting)), QString::fromLatin1(c.whole));
        EXPECT_EQ(db::qtDatabaseName(QString::fromLatin1(c.setting)), QString::fromLatin1(c.handed));
    }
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

// A fresh database registered as the user data source "CorvTest" of a
// throw-away ini file, as the run command registers "Corvalenta".
class NamedDataSource : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        QFile ini(dir_.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[CorvTest]\n");
        for (const QString& a : db::connectionAttributes(connectionString()))
            if (!a.trimmed().isEmpty())
                ini.write(a.toUtf8() + "\n");
        ini.close();
        before_ = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    }
    void TearDown() override
    {
        qputenv("ODBCINI", before_);
        tst::DbTest::TearDown();
    }

    // Opens the connection, asks the engine something and closes it again.
    static void roundTrip(db::Connection& c)
    {
        db::OpenScope open(c);
        const db::Recordset rs = c.execute(QStringLiteral("select 1 + 1"));
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.number(0), 2);
    }

    QTemporaryDir dir_;
    QByteArray before_;
};

TEST_P(NamedDataSource, BothConnectionsOpenItByNamePooledOrNot)
{
    for (const char* setting : {"CorvTest", "DSN=CorvTest;"}) {
        for (const bool pooled : {true, false}) {
            SCOPED_TRACE(std::string(setting) + (pooled ? " pooled" : " not pooled"));
            db::D().configure(QString::fromLatin1(setting));
            for (db::Connection* c : {&db::D().R(), &db::D().C()}) {
                c->setPooling(pooled);
                roundTrip(*c);
                roundTrip(*c);  // and again, on the kept or a new connection
                c->setPooling(true);
            }
        }
    }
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

}  // namespace
