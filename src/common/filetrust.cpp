#include "common/filetrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// `folder` and every folder above it, the root last.
QStringList upToTheRoot(const QString& folder)
{
    QStringList chain;
    QString at = QDir::cleanPath(folder);
    for (;;) {
        chain << at;
        const QString up = QFileInfo(at).path();
        if (up == at || up.isEmpty())
            break;
        at = up;
    }
    return chain;
}

// As many links as the system follows on one path before it gives up.
constexpr int LinksAtMost = 40;

// The folders in which the system looks up an entry to reach `path`, as it
// resolves it: each folder of the path, and wherever a symbolic link leads
// (in a middle folder as at the end), the folders of its target, from the
// root or from the folder that holds the link. Whoever may rename an entry
// of any of them can send the path elsewhere: replace a link, or a folder
// a link leads through. Nearest the file first. Where the path leads
// nowhere (a missing entry, a link too many) it ends with the folder where
// the entry is missing: whoever may write there can put one in its place.
QStringList foldersOnTheWay(const QString& path)
{
    QStringList rest = QFileInfo(path).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Always a folder reached from the root without a link: its own path.
    QString at = QStringLiteral("/");
    QStringList walked;
    int links = 0;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            at = QFileInfo(at).path();
            continue;
        }
        walked.removeAll(at);
        walked.prepend(at);
        const QString next = at == QLatin1String("/") ? at + name : at + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(next).constData(), &st) != 0)
            break;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target, sizeof target);
            if (length <= 0 || size_t(length) >= sizeof target || ++links > LinksAtMost)
                break;
            const QString to = QFile::decodeName(QByteArray(target, int(length)));
            rest = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
            if (to.startsWith(QLatin1Char('/')))
                at = QStringLiteral("/");
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            break;  // the file itself, or a path that leads through no folder
        at = next;
    }
    QStringList folders;
    for (const QString& folder : walked)
        for (const QString& above : upToTheRoot(folder))
            if (!folders.contains(above))
                folders << above;
    return folders;
}

std::optional<ChangeableFolder> changeable(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return ChangeableFolder{folder, true};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return ChangeableFolder{folder, false};
    return std::nullopt;
}

}  // namespace

std::optional<ChangeableFolder> folderOthersMayChange(const QString& path)
{
    for (const QString& folder : foldersOnTheWay(path))
        if (auto found = changeable(folder))
            return found;
    return std::nullopt;
}

std::optional<ChangeableFile> fileOthersMayChange(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const uint owner = info.ownerId();
    if ((info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) ||
        (owner != uint(::getuid()) && owner != 0))
        return ChangeableFile{};
    if (std::optional<ChangeableFolder> folder = folderOthersMayChange(path))
        return ChangeableFile{folder};
    return std::nullopt;
}

std::optional<ChangeableFile> fileOthersMayChangeOrPut(const QString& path)
{
    if (QFileInfo::exists(path))
        return fileOthersMayChange(path);
    if (std::optional<ChangeableFolder> folder = folderOthersMayChange(path))
        return ChangeableFile{folder};
    return std::nullopt;
}
