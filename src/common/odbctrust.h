#pragma once

#include <QString>

// Whether the driver manager may be let read unixODBC's files for a
// connection: each of them names, for any data source, the library that
// the program loads as its database driver and runs, and the driver
// manager reads each of them whole, waiting as long as it must.
namespace db {

// Why no connection may be made on this connection string, before any
// ODBC call (unixODBC reads its drivers' file as soon as it is asked for
// an environment): a file of unixODBC's that the connection reads is one
// that users other than the one running the program could change or put
// in place, or is no file that could be read (db::odbcFileFault). The
// files read are the system's and the user's drivers for every
// connection; for a string that names a data source (DSN), the user's
// data sources too, and the system's where the data source is registered
// there or nowhere. Names the file, who could change it, and what to do.
// Empty when nothing stands in the way.
QString odbcFilesRefusal(const QString& connectionString);

}  // namespace db
