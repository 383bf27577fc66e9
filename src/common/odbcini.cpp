#include "common/odbcini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// One section of a file as unixODBC reads it, and the line of its header.
struct ReadSection {
    OdbcSection section;
    int line = 0;
};

// What unixODBC reads of one of its files.
struct ReadFile {
    // The file is there, but unixODBC reads nothing of it (see readIni).
    bool unread = false;
    QList<ReadSection> sections;
};

bool isComment(const QByteArray& trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// A file of unixODBC's read as unixODBC 2.3 reads it (tried with odbcinst
// and isql on Debian's build). Before the first section it passes over
// blank lines and comments (";" or "#" after any blanks) and opens the
// first section only at a "[" in the line's first column: anything else
// there (text, a key, a section indented, or one behind a UTF-8 byte-order
// mark) makes it read nothing of the file at all. After that each line is
// taken without the blanks around it: "[" opens a section (an indented one
// too; its name runs to "]" or the end of the line), a line that begins
// with a letter or a digit is a key and its value (from after the first
// "="), and any other line (one behind a byte-order mark) is passed over,
// its section going on. Read as plain text: asking unixODBC's own reader
// would fill its cache of the files, which the driver manager then trusts
// even after ODBCINI changes.
ReadFile readIni(const QString& path)
{
    ReadFile read;
    const std::optional<QByteArray> text = readOdbcFile(path);
    if (!text)
        return read;
    int number = 0;
    for (const QByteArray& raw : text->split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || isComment(line))
            continue;
        if (read.sections.isEmpty() && !raw.startsWith('[')) {
            read.unread = true;
            return read;
        }
        if (line.startsWith('[')) {
            const QByteArray name = line.mid(1).split(']').first();
            read.sections.append(ReadSection{OdbcSection{path, QString::fromLocal8Bit(name).trimmed(), {}}, number});
            continue;
        }
        const char first = line.front();
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9')))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = equals < 0 ? line : line.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : line.mid(equals + 1);
        read.sections.last().section.values.append(
            {QString::fromLocal8Bit(key).trimmed(), QString::fromLocal8Bit(value).trimmed()});
    }
    return read;
}

// The subfolders that the loader (glibc 2.36 on x86-64, as strace shows
// it) looks in for a processor's variant of a library before each folder
// of libraries itself.
constexpr const char* LoaderVariants[] = {"glibc-hwcaps/x86-64-v4", "glibc-hwcaps/x86-64-v3", "glibc-hwcaps/x86-64-v2",
                                          "tls/x86_64/x86_64", "tls/x86_64", "tls", "x86_64/x86_64", "x86_64"};

// The folders of libraries that `file` (/etc/ld.so.conf) names, and those
// of the files it includes, whose libraries the loader's cache holds.
void configuredFolders(const QString& file, QStringList& folders, int depth = 0)
{
    QFile f(file);
    if (depth > 8 || !f.open(QIODevice::ReadOnly))
        return;
    for (QByteArray line : f.read(OdbcFileBytesAtMost).split('\n')) {
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.first() == "include") {
            for (QByteArray pattern : words.mid(1)) {
                if (!pattern.startsWith('/'))
                    pattern = QFile::encodeName(QFileInfo(file).path()) + '/' + pattern;
                glob_t found {};
                if (::glob(pattern.constData(), 0, nullptr, &found) == 0)
                    for (size_t i = 0; i < found.gl_pathc; ++i)
                        configuredFolders(QFile::decodeName(found.gl_pathv[i]), folders, depth + 1);
                ::globfree(&found);
            }
            continue;
        }
        for (const QByteArray& word : words)
            if (word.startsWith('/'))
                folders << QFile::decodeName(word);
    }
}

// The system's folders of libraries: those of the loader's cache, then the
// loader's own (and libltdl's, which Debian builds with the same), of the
// machine's architecture and without.
QStringList systemLibraryFolders()
{
    QStringList folders;
    configuredFolders(QStringLiteral("/etc/ld.so.conf"), folders);
    const QString triplet = QStringLiteral(CORVALENTA_LIBRARY_TRIPLET);
    for (const QString& base : {QStringLiteral("/lib"), QStringLiteral("/usr/lib"), QStringLiteral("/usr/local/lib")}) {
        if (!triplet.isEmpty())
            folders << base + QLatin1Char('/') + triplet;
        folders << base;
    }
    return folders;
}

// The first section of a name in a file, as unixODBC reads it alone (see
// repeatedSection).
std::optional<OdbcSection> sectionIn(const ReadFile& read, const QString& name)
{
    for (const ReadSection& s : read.sections)
        if (s.section.name.compare(name, Qt::CaseInsensitive) == 0)
            return s.section;
    return std::nullopt;
}

// The section of the first of `files` that has it: an earlier file's hides
// a later one's of the same name whole, as unixODBC merges them.
std::optional<OdbcSection> sectionLookup(const QStringList& files, const QString& name)
{
    for (const QString& path : files)
        if (std::optional<OdbcSection> found = sectionIn(readIni(path), name))
            return found;
    return std::nullopt;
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

QStringList dataSourceFiles()
{
    // unixODBC reads ODBCSEARCH as written, its case too.
    const OdbcFiles f = odbcFiles();
    const QString search = qEnvironmentVariable("ODBCSEARCH");
    if (search == QLatin1String("ODBC_USER_DSN"))
        return {f.userDataSources};
    if (search == QLatin1String("ODBC_SYSTEM_DSN"))
        return {f.systemDataSources};
    return {f.userDataSources, f.systemDataSources};
}

QString OdbcSection::value(const QString& key) const
{
    for (const auto& [k, v] : values)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

std::optional<OdbcSection> dataSourceSection(const QString& dataSource)
{
    if (dataSource.isEmpty())
        return std::nullopt;
    return sectionLookup(dataSourceFiles(), dataSource);
}

std::optional<OdbcSection> driverSection(const QString& driver)
{
    // The drivers come from the system's file, and the user's is added to
    // it: where unixODBC reads nothing of the system's, it finds no driver.
    const OdbcFiles f = odbcFiles();
    const ReadFile system = readIni(f.systemDrivers);
    if (system.unread)
        return std::nullopt;
    if (std::optional<OdbcSection> found = sectionIn(system, driver))
        return found;
    return sectionIn(readIni(f.userDrivers), driver);
}

QString dataSourceValue(const QString& dataSource, const QString& key)
{
    const std::optional<OdbcSection> section = dataSourceSection(dataSource);
    return section ? section->value(key) : QString();
}

QString dataSourceFile(const QString& dataSource)
{
    const std::optional<OdbcSection> section = dataSourceSection(dataSource);
    return section ? section->file : QString();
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
    QList<int> lines;
    if (!file.isEmpty())
        for (const ReadSection& s : readIni(file).sections)
            if (s.section.name.compare(dataSource, Qt::CaseInsensitive) == 0)
                lines << s.line;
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
    return dataSourceSection(dataSource).has_value();
}

QString driverLibrary(const QString& driver)
{
    // unixODBC on a 64-bit machine loads Driver64 where it is given.
    const std::optional<OdbcSection> section = driverSection(driver);
    if (!section)
        return {};
    const QString wide = section->value(QStringLiteral("Driver64"));
    return wide.isEmpty() ? section->value(QStringLiteral("Driver")) : wide;
}

QStringList libraryPlaces(const QString& name)
{
    const QString own = QStringLiteral(CORVALENTA_ODBC_DRIVERS "/") + name;
    // unixODBC asks whether it may read the library there, and then loads
    // that file by its path.
    if (::access(QFile::encodeName(own).constData(), R_OK) == 0)
        return {own};
    QStringList folders;
    // An empty entry of a path that is not empty is the current folder.
    const auto pathFolders = [&](const char* variable, const QRegularExpression& between) {
        const QString path = qEnvironmentVariable(variable);
        if (path.isEmpty())
            return;
        for (const QString& folder : path.split(between))
            folders << QDir::current().absoluteFilePath(folder.isEmpty() ? QStringLiteral(".") : folder);
    };
    pathFolders("LTDL_LIBRARY_PATH", QRegularExpression(QStringLiteral(":")));
    pathFolders("LD_LIBRARY_PATH", QRegularExpression(QStringLiteral("[:;]")));
    folders << systemLibraryFolders();
    // Each folder's own file before its variants', which the loader tries
    // first: all are checked, and a refusal names the likelier place.
    QStringList places{own};
    for (const QString& folder : folders) {
        places << folder + QLatin1Char('/') + name;
        for (const char* variant : LoaderVariants)
            places << QStringLiteral("%1/%2/%3").arg(folder, QLatin1String(variant), name);
    }
    places.removeDuplicates();
    return places;
}

}  // namespace db
