#include "common/filetrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
    const QFileInfo info(path);
    QStringList folders = upToTheRoot(info.absolutePath());
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        folders << upToTheRoot(QFileInfo(real).path());
    for (const QString& folder : folders)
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
