#include "common/settings.h"

#include "common/connstring.h"
#include "common/filetrust.h"
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString DefaultDataSource = QStringLiteral("Corvalenta");

const auto Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isSecretKey(const QString& key)
{
    return key == QLatin1String("SuPassword") || key == QLatin1String("MasterReportPassword");
}

// The file as last read, kept while it stays the same file with the same
// size and time of change: settings are read at every stored query, every
// screen's opening and every print, and each reading shares the one copy.
struct ReadFile {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    std::shared_ptr<const IniFile> file;
};

std::mutex readMutex;
ReadFile lastRead;

std::shared_ptr<const IniFile> readFile()
{
    static const auto none = std::make_shared<const IniFile>();
    const QString path = InstallSettings::filePath();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return none;
    {
        std::lock_guard lock(readMutex);
        if (lastRead.path == path && lastRead.device == st.st_dev && lastRead.inode == st.st_ino &&
            lastRead.size == st.st_size && lastRead.changed.tv_sec == st.st_mtim.tv_sec &&
            lastRead.changed.tv_nsec == st.st_mtim.tv_nsec)
            return lastRead.file;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return none;
    auto file = std::make_shared<const IniFile>(IniFile::fromText(f.readAll()));
    std::lock_guard lock(readMutex);
    lastRead = {path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, file};
    return file;
}

QVariant storedValue(const QString& key, const QVariant& fallback)
{
    return readFile()->value(key).value_or(fallback);
}

// The data source as the file spells it, quoted or not, read whole.
QString storedDataSource()
{
    return storedValue(QStringLiteral("DataSourceName"), DefaultDataSource).toString();
}

bool holdsKey(const QString& key)
{
    return readFile()->contains(key);
}

// Why others can change the file, as the messages put it: the start of the
// warning, the reason that stops the print command, and what to do.
struct Untrusted {
    QString lead;
    QString reason;
    QString remedy;
};

std::optional<Untrusted> untrusted()
{
    const QString path = InstallSettings::filePath();
    const std::optional<ChangeableFile> others = fileOthersMayChange(path);
    if (!others)
        return std::nullopt;
    if (!others->folder)
        return Untrusted{QStringLiteral("The settings file %1 can be changed by other users").arg(path),
                         QStringLiteral("other users can change the file"),
                         QStringLiteral("Make it readable and writable by its owner only: chmod 600 %1").arg(path)};
    // A private file is still theirs to replace where they may rename it.
    const ChangeableFolder* folder = &*others->folder;
    if (folder->anotherOwner)
        return Untrusted{
            QStringLiteral("The settings file %1 can be replaced by another user, who owns the folder %2").arg(path, folder->path),
            QStringLiteral("another user owns the folder %1, and can replace the file").arg(folder->path),
            QStringLiteral("Have the folder given to you (chown), or move the file into a folder of your own and name "
                           "it in CORVALENTA_SETTINGS")};
    // In a folder shared as /tmp is, the entry on its way belongs to
    // another user (a link of theirs), who may make it anew.
    if (!folder->sharedEntry.isEmpty())
        return Untrusted{
            QStringLiteral("The settings file %1 can be replaced by another user, who owns %2 in the shared folder %3")
                .arg(path, folder->sharedEntry, folder->path),
            QStringLiteral("another user owns %1 in the shared folder %2, and can replace the file")
                .arg(folder->sharedEntry, folder->path),
            QStringLiteral("Move the file into a folder of your own and name it in CORVALENTA_SETTINGS")};
    return Untrusted{
        QStringLiteral("The settings file %1 can be replaced by other users, who may write to the folder %2").arg(path, folder->path),
        QStringLiteral("other users may write to the folder %1, and can replace the file").arg(folder->path),
        QStringLiteral("Make the folder writable by its owner only: chmod go-w %1").arg(folder->path)};
}

// "a", "a and b", "a, b and c".
QString spokenList(const QStringList& parts)
{
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

}  // namespace

QString InstallSettings::filePath()
{
    const QString overridden = qEnvironmentVariable("CORVALENTA_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvalenta/corvalenta.ini");
}

bool InstallSettings::readableByOthers()
{
    const QFileInfo info(filePath());
    return info.exists() && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

bool InstallSettings::writableByOthers() { return untrusted().has_value(); }

QVariant InstallSettings::value(const QString& key, const QVariant& fallback)
{
    if (isSecretKey(key) && (readableByOthers() || writableByOthers()))
        return fallback;
    return storedValue(key, fallback);
}

bool InstallSettings::setValue(const QString& key, const QVariant& value, QString* why)
{
    return change([&](IniFile& f) { f.setValue(key, value); }, why);
}

bool InstallSettings::removeGroup(const QString& group)
{
    return change([&](IniFile& f) { f.removeGroup(group); }, nullptr);
}

bool InstallSettings::change(const std::function<void(IniFile&)>& edit, QString* why)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    // Made here when there was none: a refused write leaves none either.
    bool made = false;
    const auto refuse = [&](const QString& reason) {
        if (made)
            QFile::remove(path);
        if (why)
            *why = QStringLiteral("The settings file %1 is not written: %2.").arg(path, reason);
        return false;
    };
    const auto noNewFileIn = [&](const QString& where) {
        return refuse(QStringLiteral("no new file can be made in the folder %1 to take its place").arg(where));
    };
    if (!QDir().mkpath(folder))
        return refuse(QStringLiteral("its folder %1 cannot be made").arg(folder));
    // Two programs of the same user writing at once each keep the other's change.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return refuse(QStringLiteral("another program is writing it (its lock file %1.lock is held)").arg(path));
        case QLockFile::PermissionError:
            return noNewFileIn(folder);
        default:
            return refuse(QStringLiteral("its lock file %1.lock cannot be made").arg(path));
        }
    }
    IniFile file;
    {
        QFile f(path);
        if (!f.exists()) {
            // Made private before anything is written into it.
            if (!f.open(QIODevice::WriteOnly, Private))
                return refuse(QStringLiteral("it cannot be made (%1)").arg(f.errorString()));
            made = true;
            f.close();
        } else if (!f.open(QIODevice::ReadOnly)) {
            // Never written over without having been read.
            return refuse(QStringLiteral("it cannot be read (%1)").arg(f.errorString()));
        } else {
            file = IniFile::fromText(f.readAll());
        }
    }
    QFile::setPermissions(path, Private);
    edit(file);
    // Written whole into a new file that replaces the old one only once
    // complete, never readable by others, not even for a moment. Where the
    // folder takes no new file the old one is not written over in place
    // instead: a crash or a full disk midway would leave it cut.
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    // The new file is made beside the file that a link names.
    const QString target = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    if (!out.open(QIODevice::WriteOnly))
        return noNewFileIn(target);
    out.setPermissions(Private);
    const QByteArray text = file.text();
    if (out.write(text) != text.size())
        return refuse(QStringLiteral("the new file could not be written (%1)").arg(out.errorString()));
    if (!out.commit()) {
        if (out.error() == QFileDevice::WriteError)
            return refuse(QStringLiteral("the new file could not be written (%1)").arg(out.errorString()));
        return noNewFileIn(target);
    }
    QFile::setPermissions(path, Private);
    return true;
}

QString InstallSettings::printCommandRefusal()
{
    const std::optional<Untrusted> others = untrusted();
    if (!others || !holdsKey(QStringLiteral("PrintCommand")))
        return {};
    return QStringLiteral("The print command of the settings file %1 is not run: %2. %3")
        .arg(filePath(), others->reason, others->remedy);
}

QString InstallSettings::dataSourceName()
{
    const QString ds = storedDataSource();
    const bool writable = writableByOthers();
    if (writable && ds.contains(QLatin1Char('=')))
        return DefaultDataSource;
    return writable || readableByOthers() ? db::withoutPassword(ds) : ds;
}

QString InstallSettings::exposureWarning()
{
    const std::optional<Untrusted> others = untrusted();
    const bool writable = others.has_value();
    if (!writable && !readableByOthers())
        return {};
    const QString ds = storedDataSource();
    const bool connectionStringUnused = writable && ds.contains(QLatin1Char('='));
    QStringList secrets;
    for (const char* key : {"SuPassword", "MasterReportPassword"})
        if (!storedValue(QString::fromLatin1(key), QString()).toString().isEmpty())
            secrets << QString::fromLatin1(key);
    if (!connectionStringUnused && db::withoutPassword(ds) != ds)
        secrets << QStringLiteral("the password in DataSourceName");
    const QString path = filePath();
    if (!writable) {
        if (secrets.isEmpty())
            return {};
        return QStringLiteral("The settings file %1 can be read by other users, so its passwords (%2) are ignored. "
                              "Make it readable by its owner only: chmod 600 %1")
            .arg(path, secrets.join(QStringLiteral(", ")));
    }
    QStringList ignored;
    if (!secrets.isEmpty())
        ignored << QStringLiteral("its passwords (%1) are ignored").arg(secrets.join(QStringLiteral(", ")));
    if (holdsKey(QStringLiteral("PrintCommand")))
        ignored << QStringLiteral("its PrintCommand is not run");
    if (connectionStringUnused)
        ignored << QStringLiteral("its DataSourceName is not used");
    if (ignored.isEmpty())
        return {};
    return QStringLiteral("%1, so %2. %3").arg(others->lead, spokenList(ignored), others->remedy);
}
