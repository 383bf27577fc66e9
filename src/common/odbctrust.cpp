#include "common/odbctrust.h"

#include "common/connstring.h"
#include "common/filetrust.h"
#include "common/odbcini.h"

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
        files << ReadFile{f.userDataSources, from, QStringLiteral("name another data-source file in ODBCINI"),
                          QStringLiteral("Keep the file in a folder of your own and name it in ODBCINI")};
        // unixODBC goes on to the system's data sources when the user's
        // file lacks the data source.
        if (const QString registered = dataSourceFile(dsn); registered != f.userDataSources)
            files << ReadFile{f.systemDataSources, from,
                              QStringLiteral("name another folder of unixODBC's files in ODBCSYSINI"),
                              QStringLiteral("Keep the file in a folder of your own and name that folder in "
                                             "ODBCSYSINI")};
    }
    files << ReadFile{f.systemDrivers, QStringLiteral("unixODBC reads the database drivers from"),
                      QStringLiteral("name another folder of unixODBC's files in ODBCSYSINI"),
                      QStringLiteral("Keep the file in a folder of your own and name that folder in ODBCSYSINI")}
          << ReadFile{f.userDrivers, QStringLiteral("unixODBC reads the user's database drivers from"),
                      QStringLiteral("start the program with HOME set to a folder of your own"),
                      QStringLiteral("Start the program with HOME set to a folder of your own")};
    return files;
}

QString othersMayChange(const ReadFile& file, const ChangeableFile& others)
{
    // unixODBC reads the file as soon as it is there (the user's data
    // sources it makes itself, with the user's umask).
    const bool there = QFileInfo::exists(file.path);
    const QString can = there ? QStringLiteral("replace it") : QStringLiteral("put one there");
    QString who, remedy;
    if (!others.folder) {
        who = QStringLiteral("other users can change it");
        remedy = QStringLiteral("Make it writable by its owner only (chmod go-w %1)").arg(file.path);
    } else if (others.folder->anotherOwner) {
        who = QStringLiteral("another user owns the folder %1 and can %2").arg(others.folder->path, can);
        remedy = file.ownFolder;
    } else {
        who = QStringLiteral("other users may write to the folder %1 and can %2").arg(others.folder->path, can);
        remedy = QStringLiteral("Make the folder writable by its owner only (chmod go-w %1)").arg(others.folder->path);
    }
    if (!there)
        return QStringLiteral("%1 %2 once it is there; it is not, but %3: whoever puts one there can name any library "
                              "as the database driver, which the program would load and run. The program does not "
                              "connect so. %4; then start the program again.")
            .arg(file.readFrom, file.path, who, remedy);
    return QStringLiteral("%1 %2, and %3: whoever changes it can name any library as the database driver, which the "
                          "program would load and run. The program does not connect through it. %4; then start the "
                          "program again.")
        .arg(file.readFrom, file.path, who, remedy);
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
    for (const ReadFile& file : filesRead(connectionString)) {
        if (const QString fault = odbcFileFault(file.path); !fault.isEmpty())
            return QStringLiteral("%1 %2, but that is %3. The program reads nothing of it, and does not connect. Put a "
                                  "file of text in its place (or remove it), or %4; then start the program again.")
                .arg(file.readFrom, file.path, fault, file.another);
        if (const std::optional<ChangeableFile> others = fileOthersMayChangeOrPut(file.path))
            return othersMayChange(file, *others);
    }
    return {};
}

}  // namespace db
