#include "common/odbctrust.h"

#include "common/connstring.h"
#include "common/filetrust.h"
#include "common/odbcini.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <optional>

namespace db {

namespace {

// One file the driver manager reads for a connection, and how the
// program's messages speak of it.
struct ReadFile {
    QString path;
    // Who reads it: "The data source Hospital is read from", "unixODBC
    // reads the database drivers from".
    QString readFrom;
    // How another file takes its place, to follow "or".
    QString another;
    // How a file in a folder of the user's own takes its place.
    QString ownFolder;
};

QList<ReadFile> filesRead(const QString& connectionString)
{
    const OdbcFiles f = odbcFiles();
    QList<ReadFile> files;
    if (const QString dsn = namedDataSource(connectionString); !dsn.isEmpty()) {
        const QString from = QStringLiteral("The data source %1 is read from").arg(dsn);
        // unixODBC reads the files that ODBCSEARCH leaves it, and goes on
        // to the next only while the data source is not found.
        const QString registered = dataSourceFile(dsn);
        for (const QString& file : dataSourceFiles()) {
            if (file == f.userDataSources)
                files << ReadFile{file, from, QStringLiteral("name another data-source file in ODBCINI"),
                                  QStringLiteral("Keep the file in a folder of your own and name it in ODBCINI")};
            else
                files << ReadFile{file, from, QStringLiteral("name another folder of unixODBC's files in ODBCSYSINI"),
                                  QStringLiteral("Keep the file in a folder of your own and name that folder in "
                                                 "ODBCSYSINI")};
            if (registered == file)
                break;
        }
    }
    files << ReadFile{f.systemDrivers, QStringLiteral("unixODBC reads the database drivers from"),
                      QStringLiteral("name another folder of unixODBC's files in ODBCSYSINI"),
                      QStringLiteral("Keep the file in a folder of your own and name that folder in ODBCSYSINI")}
          << ReadFile{f.userDrivers, QStringLiteral("unixODBC reads the user's database drivers from"),
                      QStringLiteral("start the program with HOME set to a folder of your own"),
                      QStringLiteral("Start the program with HOME set to a folder of your own")};
    return files;
}

// Who could change a file, or put one in its place, and what to do, as
// the messages say it; `ownFolder` is what to do where the folder is not
// the user's to mend (another user's, or one shared as /tmp is).
struct Exposure {
    QString who;
    QString remedy;
};

Exposure exposure(const QString& path, const ChangeableFile& others, const QString& ownFolder)
{
    const QString can = QFileInfo::exists(path) ? QStringLiteral("replace it") : QStringLiteral("put one there");
    if (!others.folder)
        return {QStringLiteral("other users can change it"),
                QStringLiteral("Make it writable by its owner only (chmod go-w %1)").arg(path)};
    const ChangeableFolder& folder = *others.folder;
    if (folder.anotherOwner)
        return {QStringLiteral("another user owns the folder %1 and can %2").arg(folder.path, can), ownFolder};
    if (!folder.sharedEntry.isEmpty() && folder.entryMissing)
        return {QStringLiteral("other users may put files of their own in the shared folder %1 and can %2")
                    .arg(folder.path, can),
                ownFolder};
    if (!folder.sharedEntry.isEmpty())
        return {QStringLiteral("%1 in the shared folder %2 belongs to another user, who can replace it")
                    .arg(folder.sharedEntry, folder.path),
                ownFolder};
    return {QStringLiteral("other users may write to the folder %1 and can %2").arg(folder.path, can),
            QStringLiteral("Make the folder writable by its owner only (chmod go-w %1)").arg(folder.path)};
}

QString othersMayChange(const ReadFile& file, const ChangeableFile& others)
{
    const Exposure e = exposure(file.path, others, file.ownFolder);
    // unixODBC reads the file as soon as it is there (the user's data
    // sources it makes itself, with the user's umask).
    if (!QFileInfo::exists(file.path))
        return QStringLiteral("%1 %2 once it is there; it is not, but %3: whoever puts one there can name any library "
                              "as the database driver, which the program would load and run. The program does not "
                              "connect so. %4; then start the program again.")
            .arg(file.readFrom, file.path, e.who, e.remedy);
    return QStringLiteral("%1 %2, and %3: whoever changes it can name any library as the database driver, which the "
                          "program would load and run. The program does not connect through it. %4; then start the "
                          "program again.")
        .arg(file.readFrom, file.path, e.who, e.remedy);
}

// A data source or driver that the string names as empty: unixODBC then
// takes the first it reads (of any data source, of any driver), and
// SQLite's driver the first value of any data source. Empty when none is.
QString emptyNameRefusal(const QString& connectionString)
{
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.is("DSN") && a.value().isEmpty())
            return QStringLiteral("The setting DataSourceName names no data source (its DSN is empty): unixODBC would "
                                  "then take the driver of whichever data source it reads first. The program does not "
                                  "connect so. Name the data source in DataSourceName; then start the program again.");
        if (a.is("DRIVER") && a.value().isEmpty())
            return QStringLiteral("The setting DataSourceName names no database driver (its Driver is empty): unixODBC "
                                  "would then load the library of whichever driver it reads first. The program does "
                                  "not connect so. Name the driver in DataSourceName; then start the program again.");
    }
    return {};
}

// What a driver is told to load into the program as it connects, which
// the program never needs: SQLite's driver loads the libraries of its
// LoadExt (turning SQLite's loading of extensions on for them, before the
// program could keep it off), and libpq, under the PostgreSQL driver,
// takes an sslkey of the form engine:key (its pqopt) for a key that an
// OpenSSL engine holds, and OpenSSL loads the engine as a library from
// wherever its name says (tried: a marking library named so was loaded).
// Looked for in the string, and in each data source that it names: SQLite's
// driver reads the data source the string names whichever driver unixODBC
// took. Empty when none is named.
QString driverLoadRefusal(const QString& connectionString)
{
    struct Given {
        QString who;    // "The setting DataSourceName"
        QString where;  // where to remove it
        QList<std::pair<QString, QString>> values;
    };
    Given own{QStringLiteral("The setting DataSourceName"), QStringLiteral("the setting DataSourceName"), {}};
    QList<Given> given;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        own.values.append({a.key(), a.value()});
        if (const std::optional<OdbcSection> source = a.is("DSN") ? dataSourceSection(a.value()) : std::nullopt)
            given.append({QStringLiteral("The data source %1 in %2").arg(source->name, source->file),
                          QStringLiteral("the data source in %1").arg(source->file), source->values});
    }
    given.prepend(own);
    for (const Given& g : given) {
        for (const auto& [key, value] : g.values) {
            if (key.compare(QLatin1String("LoadExt"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
                return QStringLiteral("%1 has SQLite's driver load libraries into the program as it connects "
                                      "(LoadExt=%2): the program needs no extension, and loads none. The program "
                                      "does not connect so. Remove LoadExt from %3; then start the program again.")
                    .arg(g.who, value, g.where);
            if (key.compare(QLatin1String("pqopt"), Qt::CaseInsensitive) != 0)
                continue;
            for (const Attribute& option : libpqOptions(value))
                if (option.is("sslkey") && option.value().contains(QLatin1Char(':')))
                    return QStringLiteral("%1 has libpq load an OpenSSL engine, a library, into the program for its "
                                          "key (sslkey=%2 in pqopt): the program needs none, and loads none. The "
                                          "program does not connect so. Name the key's file in sslkey, or remove it, "
                                          "in %3; then start the program again.")
                        .arg(g.who, option.value(), g.where);
        }
    }
    return {};
}

// A library that a connection has unixODBC load, as the messages name it.
struct NamedLibrary {
    // As written.
    QString name;
    // "The driver SQLite3 in /etc/odbcinst.ini", "The setting DataSourceName".
    QString namedBy;
    // What it is to them: "its library (Driver)".
    QString as;
};

// The libraries of a driver as a connection names it (`driver` as unixODBC
// takes it): those its entry among the drivers names, or, where none names
// its library, the library of the driver's own name, which unixODBC then
// loads. unixODBC loads the setup library (Setup) only to set up data
// sources, not to connect; it is the entry's all the same, and checked so.
QList<NamedLibrary> driverLibraries(const QString& driver, const QString& namedBy)
{
    QList<NamedLibrary> named;
    if (const std::optional<OdbcSection> entry = driverSection(driver)) {
        const QString in = QStringLiteral("The driver %1 in %2").arg(entry->name, entry->file);
        for (const char* key : {"Driver64", "Driver"})
            if (const QString library = entry->value(QLatin1String(key)); !library.isEmpty())
                named << NamedLibrary{library, in, QStringLiteral("its library (%1)").arg(QLatin1String(key))};
        if (named.isEmpty())
            named << NamedLibrary{driver, namedBy, QStringLiteral("the database driver (Driver)")};
        for (const char* key : {"Setup64", "Setup"})
            if (const QString library = entry->value(QLatin1String(key)); !library.isEmpty())
                named << NamedLibrary{library, in, QStringLiteral("its setup library (%1)").arg(QLatin1String(key))};
        return named;
    }
    return {NamedLibrary{driver, namedBy, QStringLiteral("the database driver (Driver)")}};
}

// The libraries that unixODBC loads for a connection string. Of DSN and
// DRIVER, whichever the string gives first decides (as ODBC has it, and as
// unixODBC does): a driver by its name among the drivers or by its
// library, or the Driver of the data source. unixODBC takes a driver's name
// from a string as written within its braces, blanks and all, and loads
// nothing for a data source it does not find or that names no driver.
QList<NamedLibrary> librariesLoaded(const QString& connectionString)
{
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.is("DRIVER")) {
            QString driver = a.writtenValue();
            if (driver.startsWith(QLatin1Char('{')) && driver.endsWith(QLatin1Char('}')))
                driver = driver.mid(1, driver.size() - 2);
            return driverLibraries(driver, QStringLiteral("The setting DataSourceName"));
        }
        if (a.is("DSN")) {
            const std::optional<OdbcSection> source = dataSourceSection(a.value());
            const QString driver = source ? source->value(QStringLiteral("Driver")) : QString();
            if (driver.isEmpty())
                return {};
            return driverLibraries(driver, QStringLiteral("The data source %1 in %2").arg(source->name, source->file));
        }
    }
    return {};
}

// Why a library must not be loaded: it is, or would be, one that others
// could change or put in place (a library named without a folder, in any
// of the places it would be loaded from, libraryPlaces), or a libtool
// archive, which names yet another library. Empty when it may.
QString libraryRefusal(const NamedLibrary& library)
{
    const QString named = QStringLiteral("%1 names %2 as %3").arg(library.namedBy, library.name, library.as);
    if (library.name.endsWith(QLatin1String(".la")))
        return QStringLiteral("%1: a libtool archive, a file of text that names yet another library for unixODBC to "
                              "load, which the program does not follow. The program does not connect through it. Name "
                              "the library itself (its .so file); then start the program again.")
            .arg(named);
    const bool bare = !library.name.contains(QLatin1Char('/'));
    // A path of a folder is taken from the current folder, as the loader
    // takes it.
    const QStringList places =
        bare ? libraryPlaces(library.name) : QStringList{QDir::current().absoluteFilePath(library.name)};
    for (const QString& place : places) {
        const std::optional<ChangeableFile> others = fileOthersMayChangeOrPut(place);
        if (!others)
            continue;
        const Exposure e = exposure(place, *others,
                                    QStringLiteral("Keep the library in a folder that only you or root may change, and "
                                                   "name it there"));
        const QString what =
            bare ? QStringLiteral("%1, which unixODBC would load from %2").arg(named, place) : named;
        if (QFileInfo::exists(place))
            return QStringLiteral("%1, and %2: whoever changes it has the program load and run code of theirs. The "
                                  "program does not connect through it. %3; then start the program again.")
                .arg(what, e.who, e.remedy);
        return QStringLiteral("%1; it is not there, but %2: whoever puts one there has the program load and run code "
                              "of theirs. The program does not connect so. %3; then start the program again.")
            .arg(what, e.who, e.remedy);
    }
    return {};
}

}  // namespace

QString odbcFilesRefusal(const QString& connectionString)
{
    // A file data source is one more file that names a driver and its
    // settings, wherever the string puts it; unixODBC even makes one of that
    // name where there is none.
    for (const Attribute& a : connectionAttributes(connectionString))
        if (a.is("FILEDSN") || a.is("SAVEFILE"))
            return QStringLiteral("The setting DataSourceName names a file data source (%1=%2), a file that unixODBC "
                                  "reads or writes beside its own and that the program does not check. The program "
                                  "does not connect through it. Register the data source in odbc.ini and name it in "
                                  "DataSourceName, or give the setting its Driver instead; then start the program "
                                  "again.")
                .arg(a.key(), a.value());
    if (const QString empty = emptyNameRefusal(connectionString); !empty.isEmpty())
        return empty;
    for (const ReadFile& file : filesRead(connectionString)) {
        if (const QString fault = odbcFileFault(file.path); !fault.isEmpty())
            return QStringLiteral("%1 %2, but that is %3. The program reads nothing of it, and does not connect. Put a "
                                  "file of text in its place (or remove it), or %4; then start the program again.")
                .arg(file.readFrom, file.path, fault, file.another);
        if (const std::optional<ChangeableFile> others = fileOthersMayChangeOrPut(file.path))
            return othersMayChange(file, *others);
    }
    // What the files say is the user's own now.
    if (const QString loaded = driverLoadRefusal(connectionString); !loaded.isEmpty())
        return loaded;
    for (const NamedLibrary& library : librariesLoaded(connectionString))
        if (const QString refusal = libraryRefusal(library); !refusal.isEmpty())
            return refusal;
    return {};
}

}  // namespace db
