#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The files in which unixODBC keeps its data sources and drivers, read as
// the driver manager reads them.
namespace db {

// The ini files in which unixODBC looks for data sources and drivers, as
// it resolves them (`odbcinst -j` names most of them). Every reader of
// those files in the program goes through this one answer, so that the
// program never finds another data source than the driver manager does.
// Which of the two files of data sources unixODBC reads, ODBCSEARCH says
// (dataSourceFiles).
struct OdbcFiles {
    // ODBCINI when not empty; else .odbc.ini in the account's home as the
    // password file gives it (not HOME).
    QString userDataSources;
    // odbc.ini in ODBCSYSINI, or in /etc.
    QString systemDataSources;
    // .odbcinst.ini in HOME as the environment gives it (not the password
    // file's home), "/" for an empty HOME, /home when HOME is not set: where
    // the driver manager opens it, for a data source and for a connection
    // string that names its driver alike.
    QString userDrivers;
    // ODBCINSTINI (or odbcinst.ini) in ODBCSYSINI, or in /etc.
    QString systemDrivers;
};
OdbcFiles odbcFiles();

// The files of data sources that unixODBC reads, in the order it looks in
// them: ODBCSEARCH=ODBC_USER_DSN the user's alone, ODBC_SYSTEM_DSN the
// system's alone, and otherwise (ODBC_BOTH_DSN, another value, or none) the
// user's, then the system's.
QStringList dataSourceFiles();

// The largest file of unixODBC's that the program reads, or lets the driver
// manager read: 1 MiB. A data source or a driver takes a few hundred bytes
// (Debian's odbcinst.ini of four drivers is 496), so a real file holds some
// kilobytes, and this bound leaves room for thousands of entries; a file
// beyond it is no file of data sources or drivers, and reading it whole
// would take memory and time without end (400 MB took 2 GB and a minute).
inline constexpr qint64 OdbcFileBytesAtMost = 1024 * 1024;

// Why one of unixODBC's files (`path`) must not be read, in words that
// follow "it is": no regular file (a named pipe holds its reader without
// end, a device may be read without end), or larger than
// OdbcFileBytesAtMost. Empty when it may: a regular file within the bound,
// or nothing there. Links are followed, as unixODBC follows them.
QString odbcFileFault(const QString& path);

// The text of one of unixODBC's files, read only when odbcFileFault finds
// nothing against it, and never more than the bound; the one reader of
// those files in the program. Nothing when it is not there, cannot be
// read, or must not be.
std::optional<QByteArray> readOdbcFile(const QString& path);

// A section of unixODBC's files as the driver manager finds it.
struct OdbcSection {
    // The file that holds it.
    QString file;
    QString name;
    // Its keys and values as written (without the blanks around them), in
    // their order.
    QList<std::pair<QString, QString>> values;
    // The value of a key, its case ignored, as unixODBC takes it: the first
    // one given. Empty when none is.
    QString value(const QString& key) const;
};

// The section of a data source (DSN) in the first of dataSourceFiles()
// that has one: a section of the user's hides the system's of the same
// name whole. Nothing when none has it.
std::optional<OdbcSection> dataSourceSection(const QString& dataSource);

// The section of a driver: the system's drivers hide the user's of the
// same name whole, and a system's file of which unixODBC reads nothing
// (see below) hides all of them. Nothing when none has it.
std::optional<OdbcSection> driverSection(const QString& driver);

// A value of a named data source as unixODBC keeps it (see
// dataSourceSection); empty when there is none.
QString dataSourceValue(const QString& dataSource, const QString& key);

// The file of the data sources in which a data source is registered, as
// dataSourceSection finds it; empty when none has it.
QString dataSourceFile(const QString& dataSource);

// The user's data-source file when it exists and unixODBC reads nothing of
// it: unixODBC opens that file for writing (to make it when it is missing)
// before it reads it, and passes over one it cannot open so: on a
// read-only file system, or for any user but root one that its owner may
// not write. `why` then gets the system's reason. Empty otherwise.
QString unreadDataSourceFile(QString* why = nullptr);

// Why a data source cannot be told for certain: its file of data sources
// holds two or more sections of its name, of which unixODBC reads the
// first alone. Empty when it holds one.
QString repeatedSection(const QString& dataSource);

// Whether unixODBC knows a data source of this name (among the files of
// dataSourceFiles()).
bool knowsDataSource(const QString& dataSource);

// The library of a driver as unixODBC loads it: its Driver64 where that is
// not empty, else its Driver; empty when no driver of that name is
// registered (see driverSection).
QString driverLibrary(const QString& driver);

// Where unixODBC (and the system's loader under it) would take a library
// from that is named without a folder, as Debian's odbcinst.ini names its
// drivers. unixODBC first looks in its own folder of drivers
// (/usr/lib/<the machine's triplet>/odbc) and takes the library from there
// when it is there: that file alone. Otherwise libltdl and the loader look
// in the folders of LTDL_LIBRARY_PATH and LD_LIBRARY_PATH (an empty entry
// is the current folder), in the system's folders of libraries (those
// /etc/ld.so.conf names, which its cache is made of, and the loader's own),
// and in the subfolders the loader tries for the processor's variants: all
// of those paths, unixODBC's folder first, whether the library is there or
// not, since which one the loader takes depends on what lies in the others.
QStringList libraryPlaces(const QString& name);

}  // namespace db
