#pragma once

#include <QString>

// Whether the driver manager may be let read unixODBC's files for a
// connection, and load the libraries they name: each of those files names,
// for any data source, the library that the program loads as its database
// driver and runs, and the driver manager reads each of them whole,
// waiting as long as it must.
namespace db {

// Why no connection may be made on this connection string, before any
// ODBC call (unixODBC reads its drivers' file as soon as it is asked for
// an environment). A file of unixODBC's that the connection reads is one
// that users other than the one running the program could change or put
// in place, or is no file that could be read (db::odbcFileFault): the
// system's and the user's drivers for every connection, and for a string
// that names a data source (DSN) the files of data sources that unixODBC
// reads until it finds it (db::dataSourceFiles). A library that the
// connection loads, or that the driver's entry names, is one that others
// could change or put in place, checked as those files are: the driver's
// library (Driver64, Driver) and its setup library (Setup64, Setup), from
// the drivers' files, or the library that the string's or the data
// source's Driver names by path; a library named without a folder where
// unixODBC would load it from (db::libraryPlaces). The driver is told to
// load a library the program never needs: SQLite's driver extension
// libraries (LoadExt), libpq an OpenSSL engine for its key (an sslkey of
// the form engine:key in pqopt), in the string or its data source. The
// string names an empty data source or driver, for which unixODBC takes
// the first it reads. Names what is refused, who could change it, and what
// to do. Empty when nothing stands in the way.
QString odbcFilesRefusal(const QString& connectionString);

}  // namespace db
