#include "common/odbcini.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// A section of the first of `files` that has it, and the value of `key` in
// it (empty when the section lacks the key), read as plain text: asking
// unixODBC's own reader would fill its cache of the files, which the driver
// manager then trusts even after ODBCINI changes. The section of an earlier
// file hides a later one's of the same name whole, as unixODBC merges them.
// Nothing when no file has the section.
std::optional<QString> sectionLookup(const QStringList& files, const QString& section, const QString& key)
{
    for (const QString& path : files) {
        const std::optional<QByteArray> text = readOdbcFile(path);
        if (!text)
            continue;
        bool inSection = false, found = false;
        for (const QString& raw : QString::fromLocal8Bit(*text).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // unixODBC reads the first section of a name, and nothing of
                // a later one of the same name (see repeatedSection).
                if (found)
                    break;
                inSection =
                    line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(section, Qt::CaseInsensitive) == 0;
                found = inSection;
                continue;
            }
            if (inSection && !key.isEmpty() &&
                line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return line.section(QLatin1Char('='), 1).trimmed();
        }
        if (found)
            return QString();
    }
    return std::nullopt;
}

QList<int> sectionLines(const QString& path, const QString& section)
{
    QList<int> lines;
    const std::optional<QByteArray> text = readOdbcFile(path);
    if (!text)
        return lines;
    int number = 0;
    for (const QString& raw : QString::fromLocal8Bit(*text).split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) &&
            line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            lines << number;
    }
    return lines;
}

QString sectionValue(const QStringList& files, const QString& section, const QString& key)
{
    return sectionLookup(files, section, key).value_or(QString());
}

}  // namespace

OdbcFiles odbcFiles()
{
    OdbcFiles f;
    // The account's home as the password file has it, whatever HOME says:
    // unixODBC looks there, so a data source registered under another HOME
    // is still the one it connects to.
    QString accountHome = QStringLiteral("/home");
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        accountHome = QFile::decodeName(pw->pw_dir);
    f.userDataSources = qEnvironmentVariable("ODBCINI");
    if (f.userDataSources.isEmpty())
        f.userDataSources = accountHome + QStringLiteral("/.odbc.ini");
    // An empty ODBCSYSINI is taken as it is: the files then sit in "/".
    const QString systemFolder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    f.systemDataSources = systemFolder + QStringLiteral("/odbc.ini");
    // The drivers' file name always goes below the system folder, even a
    // name that starts with a slash.
    f.systemDrivers = systemFolder + QLatin1Char('/') + qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    // The user's drivers come from HOME, unlike the user's data sources; an
    // empty HOME puts them in "/", and none in "/home".
    f.userDrivers = qEnvironmentVariable("HOME", QStringLiteral("/home")) + QStringLiteral("/.odbcinst.ini");
    return f;
}

QString odbcFileFault(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe (FIFO), not a file: whoever reads it waits without end for something to "
                              "be written into it");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device, not a file: reading it may never end");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("no regular file");
    if (st.st_size > OdbcFileBytesAtMost)
        return QStringLiteral("%1 bytes large, more than any file of data sources or drivers (the program reads "
                              "one of %2 bytes at most)")
            .arg(qint64(st.st_size))
            .arg(OdbcFileBytesAtMost);
    return {};
}

std::optional<QByteArray> readOdbcFile(const QString& path)
{
    if (!odbcFileFault(path).isEmpty())
        return std::nullopt;
    // Opened without waiting, in case a pipe took the file's place since;
    // what was opened is read only when it is still a regular file within
    // the bound.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > OdbcFileBytesAtMost ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte past the bound tells a file that grew since.
    QByteArray text = f.read(OdbcFileBytesAtMost + 1);
    if (text.size() > OdbcFileBytesAtMost)
        return std::nullopt;
    return text;
}

QString dataSourceValue(const QString& dataSource, const QString& key)
{
    // The user's data source hides the system's of the same name.
    const OdbcFiles f = odbcFiles();
    return sectionValue({f.userDataSources, f.systemDataSources}, dataSource, key);
}

QString dataSourceFile(const QString& dataSource)
{
    if (dataSource.isEmpty())
        return {};
    const OdbcFiles f = odbcFiles();
    for (const QString& file : {f.userDataSources, f.systemDataSources})
        if (sectionLookup({file}, dataSource, QString()))
            return file;
    return {};
}

QString unreadDataSourceFile(QString* why)
{
    const QString file = odbcFiles().userDataSources;
    const QByteArray path = QFile::encodeName(file);
    if (!QFileInfo::exists(file) || ::access(path.constData(), W_OK) == 0)
        return {};
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return file;
}

QString repeatedSection(const QString& dataSource)
{
    const QString file = dataSourceFile(dataSource);
    const QList<int> lines = file.isEmpty() ? QList<int>() : sectionLines(file, dataSource);
    if (lines.size() < 2)
        return {};
    QStringList later;
    for (qsizetype i = 1; i < lines.size(); ++i)
        later << QString::number(lines[i]);
    return QStringLiteral("The data source %1 is registered %2 times in %3 (lines %4 and %5): unixODBC reads only the "
                          "first, and nothing of the other, so it is not known which one is meant. Remove the one "
                          "not meant (or rename it); then start the program again.")
        .arg(dataSource)
        .arg(lines.size())
        .arg(file, QString::number(lines[0]), later.join(QStringLiteral(", ")));
}

bool knowsDataSource(const QString& dataSource)
{
    const OdbcFiles f = odbcFiles();
    return !dataSource.isEmpty() &&
           sectionLookup({f.userDataSources, f.systemDataSources}, dataSource, QString()).has_value();
}

QString driverLibrary(const QString& driver)
{
    const OdbcFiles f = odbcFiles();
    return sectionValue({f.systemDrivers, f.userDrivers}, driver, QStringLiteral("Driver"));
}

}  // namespace db
