#pragma once

#include "common/dialogue.h"

#include <QString>
#include <QStringList>

// `corvalenta --data-source`: what the program finds of its data source
// without connecting, told one `Key=value` a line to a script that must act
// on the same data source as the program (run.sh registers it, or makes its
// SQLite database private). The program stays the one reader of its
// settings and of unixODBC's files: a second reader could find another
// data source than the one the program opens.
namespace shell {

struct DataSourceFacts {
    // The setting DataSourceName as the program reads it, its password left out.
    QString dataSourceName;
    // The data source that unixODBC must find to reach a driver: the setting
    // itself when it is a name, else the connection string's DSN when the
    // string names no Driver of its own. Empty when none must be found.
    QString dataSource;
    // unixODBC knows `dataSource`; true when there is none to find, as
    // nothing then waits to be registered.
    bool registered = true;
    // The absolute path of the file that SQLite's driver opens as the
    // database for the program run from the current folder (a relative
    // Database is taken from there, as the driver takes it). Empty when the
    // data source is not on SQLite's driver, or names no Database.
    QString sqliteDatabase;
};

// What the program finds for the data source setting `setting` (a name, or
// a connection string).
DataSourceFacts dataSourceFacts(const QString& setting);

// The lines of `--data-source`, in this order: DataSourceName=,
// DataSource=, Registered=yes|no, SQLiteDatabase=. A value holding a line
// end cannot be told so: nothing then, and `why` says which.
QStringList dataSourceLines(const DataSourceFacts& f, QString* why);

// Says the lines for the installation's data source to `say`; 0. 1 when
// they cannot be told, or unixODBC's files are not to be connected through
// (db::odbcFilesRefusal), having said why to `refuse` and nothing to `say`.
int tellDataSource(const dialogue::Say& say, const dialogue::Say& refuse);

}  // namespace shell
