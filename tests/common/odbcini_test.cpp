// The program reads unixODBC's files of data sources as the driver manager
// reads them, or it would check and read one data source while unixODBC
// connects to another. Each case is put to unixODBC's own tool as well
// (odbcinst -q), so that the table stands for what unixODBC does here.
#include "support/environment.h"
#include "support/testdb.h"

#include "common/odbcini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The entry of a data source as unixODBC's own tool prints it; nothing when
// it knows none of that name.
std::optional<QString> unixOdbcEntry(const QString& dataSource)
{
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-n"), dataSource});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST(OdbcIni, DataSourcesAreFoundWhereUnixOdbcFindsThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("odbcinst")).isEmpty())
        GTEST_SKIP() << "odbcinst is not installed";
    const QByteArray system = "[Ward]\nDatabase=/s/ward.db\n[Clinic]\nDatabase=/s/clinic.db\n";
    const struct {
        const char* what;
        QByteArray user;     // the user's data sources (ODBCINI)
        const char* search;  // ODBCSEARCH; null: not set
        const char* dataSource;
        const char* database;  // as found; null: none
    } cases[] = {
        {"a section indented after the first", "[Other]\nDatabase=/u/other.db\n \t[Ward]\nDatabase=/u/ward.db\n",
         nullptr, "Ward", "/u/ward.db"},
        // Before its first section unixODBC takes a "[" in the first column
        // alone; anything else there but blank lines and comments, and it
        // reads nothing of the whole file.
        {"comments and blank lines before the first section", "# mine\n  ; mine\n\n[Ward]\nDatabase=/u/ward.db\n",
         nullptr, "Ward", "/u/ward.db"},
        {"the first section indented", "  [Ward]\nDatabase=/u/ward.db\n", nullptr, "Ward", "/s/ward.db"},
        {"a byte-order mark before the first section",
         "\xEF\xBB\xBF[Other]\nDatabase=/u/other.db\n[Clinic]\nDatabase=/u/clinic.db\n", nullptr, "Clinic",
         "/s/clinic.db"},
        {"a key before the first section", "Database=/u/x.db\n[Ward]\nDatabase=/u/ward.db\n", nullptr, "Ward",
         "/s/ward.db"},
        // Later, a line behind a byte-order mark is no section: what
        // follows belongs to the section before it.
        {"a byte-order mark before a later section", "[Ward]\n\xEF\xBB\xBF[Clinic]\nDatabase=/u/clinic.db\n", nullptr,
         "Clinic", "/s/clinic.db"},
        {"ODBC_SYSTEM_DSN: the system's alone", "[Ward]\nDatabase=/u/ward.db\n", "ODBC_SYSTEM_DSN", "Ward",
         "/s/ward.db"},
        {"ODBC_USER_DSN: the user's alone", "[Other]\nDatabase=/u/other.db\n", "ODBC_USER_DSN", "Ward", nullptr},
        {"ODBC_BOTH_DSN: the user's first", "[Ward]\nDatabase=/u/ward.db\n", "ODBC_BOTH_DSN", "Ward", "/u/ward.db"},
        {"another ODBCSEARCH: both", "[Other]\nDatabase=/u/other.db\n", "odbc_system_dsn", "Ward", "/s/ward.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QDir t(dir.path());
        for (const auto& [name, text] : {std::pair{"odbc.ini", system}, std::pair{"user.ini", c.user}}) {
            QFile f(t.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        tst::EnvironmentScope env;
        env.set("ODBCSYSINI", t.path());
        env.set("ODBCINI", t.filePath(QStringLiteral("user.ini")));
        env.set("ODBCSEARCH", c.search ? QString::fromLatin1(c.search) : QString());
        const QString dataSource = QString::fromLatin1(c.dataSource);
        const QString database = QString::fromLatin1(c.database);
        const std::optional<QString> entry = unixOdbcEntry(dataSource);
        if (c.database) {
            EXPECT_TRUE(entry && entry->split(QLatin1Char('\n')).contains(QStringLiteral("Database=") + database))
                << "unixODBC finds otherwise: " << entry.value_or(QStringLiteral("nothing")).toStdString();
        } else {
            EXPECT_FALSE(entry) << "unixODBC finds " << entry->toStdString();
        }
        EXPECT_EQ(db::knowsDataSource(dataSource), c.database != nullptr);
        EXPECT_EQ(db::dataSourceValue(dataSource, QStringLiteral("Database")), database);
        EXPECT_EQ(db::dataSourceFile(dataSource),
                  !c.database ? QString()
                  : database.startsWith(QLatin1String("/s/")) ? t.filePath(QStringLiteral("odbc.ini"))
                                                               : t.filePath(QStringLiteral("user.ini")));
    }
}

}  // namespace
