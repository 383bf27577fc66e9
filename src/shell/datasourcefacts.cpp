#include "shell/datasourcefacts.h"

#include "common/connstring.h"
#include "common/odbcini.h"
#include "common/odbctrust.h"
#include "common/settings.h"

namespace shell {

DataSourceFacts dataSourceFacts(const QString& setting)
{
    const QString whole = db::connectionString(setting);
    const QString dsn = db::namedDataSource(whole);
    const QString driver = db::ownValue(whole, "Driver");
    DataSourceFacts f;
    f.dataSourceName = db::withoutPassword(setting);
    // A string that names its driver reaches it without any registered data
    // source; the DSN it may name as well only lends it values.
    if (driver.isEmpty())
        f.dataSource = dsn;
    f.registered = f.dataSource.isEmpty() || db::knowsDataSource(f.dataSource);
    // The file that a connection compares SQLite's with (db::otherDatabaseRefusal).
    if (db::namesSqliteDriver(whole))
        f.sqliteDatabase = db::sqliteDatabaseFile(whole);
    return f;
}

QStringList dataSourceLines(const DataSourceFacts& f, QString* why)
{
    const std::pair<const char*, QString> values[] = {
        {"DataSourceName", f.dataSourceName},
        {"DataSource", f.dataSource},
        {"Registered", f.registered ? QStringLiteral("yes") : QStringLiteral("no")},
        {"SQLiteDatabase", f.sqliteDatabase},
    };
    QStringList lines;
    for (const auto& [key, value] : values) {
        // A script reads a line to its end: the rest of such a value would
        // be read as a line of its own, or lost.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            if (why)
                *why = QStringLiteral("The data source cannot be told one value a line: %1 holds a line end.")
                           .arg(QLatin1String(key));
            return {};
        }
        lines << QLatin1String(key) + QLatin1Char('=') + value;
    }
    return lines;
}

int tellDataSource(const dialogue::Say& say, const dialogue::Say& refuse)
{
    // What unixODBC's files say counts only where the program would connect
    // through them: a script that registered a data source in a file that
    // others could change, or read of one that cannot be read, would act on
    // what the program then refuses.
    const QString setting = InstallSettings::dataSourceName();
    if (const QString refusal = db::odbcFilesRefusal(db::connectionString(setting)); !refusal.isEmpty()) {
        refuse(refusal);
        return 1;
    }
    QString why;
    const QStringList lines = dataSourceLines(dataSourceFacts(setting), &why);
    if (lines.isEmpty()) {
        refuse(why);
        return 1;
    }
    for (const QString& line : lines)
        say(line);
    return 0;
}

}  // namespace shell
