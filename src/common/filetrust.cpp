#include "common/filetrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the name service lists every user and group it knows: it takes
// them only from the system's files and systemd's own users, which list
// them all. A directory service (LDAP, SSSD, NIS) may keep its users out of
// a listing, so that another user's primary group could not be seen.
bool everyUserListed()
{
    QFile f(QStringLiteral("/etc/nsswitch.conf"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    int databases = 0;
    for (QByteArray line : f.readAll().split('\n')) {
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        const bool users = line.startsWith("passwd:"), groups = line.startsWith("group:");
        if (!users && !groups)
            continue;
        ++databases;
        QByteArray sources = line.mid(line.indexOf(':') + 1);
        // What to do on an answer ("[NOTFOUND=return]") names no source.
        for (qsizetype open = sources.indexOf('['); open >= 0; open = sources.indexOf('[')) {
            const qsizetype close = sources.indexOf(']', open);
            sources.remove(open, close < 0 ? sources.size() - open : close - open + 1);
        }
        for (const QByteArray& source : sources.simplified().split(' '))
            if (!source.isEmpty() && source != "files" && source != "systemd")
                return false;
    }
    return databases == 2;
}

// Whether `gid` is the private group of the user `uid`: a group of the
// user's name whose members are that user alone (or none), and that no
// other user has as primary group. Unsure is no.
bool ownersPrivateGroup(uid_t uid, gid_t gid)
{
    // The listing of the users (getpwent) is one per process.
    static std::mutex listing;
    std::lock_guard lock(listing);
    if (!everyUserListed())
        return false;
    std::vector<char> buffer(1 << 16);
    passwd pw {};
    passwd* owner = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &owner) != 0 || !owner)
        return false;
    const QByteArray name(owner->pw_name);
    std::vector<char> groupBuffer(1 << 20);
    group gr {};
    group* found = nullptr;
    if (::getgrgid_r(gid, &gr, groupBuffer.data(), groupBuffer.size(), &found) != 0 || !found || name != found->gr_name)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (name != *member)
            return false;
    bool alone = true;
    ::setpwent();
    passwd entry {};
    passwd* next = nullptr;
    int status = 0;
    while ((status = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next)) == 0 && next)
        if (next->pw_gid == gid && name != next->pw_name)
            alone = false;
    ::endpwent();
    // The listing ends on ENOENT; any other end left users unseen.
    return alone && status == ENOENT;
}

// Whether users other than the owner may write to what `st` describes,
// through its group's permission or everyone's.
bool othersMayWrite(const struct stat& st)
{
    if (st.st_mode & S_IWOTH)
        return true;
    return (st.st_mode & S_IWGRP) && !ownersPrivateGroup(st.st_uid, st.st_gid);
}

bool ownerTrusted(uid_t owner) { return owner == ::getuid() || owner == 0; }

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

// One entry that the system looks up on a path: the folder it lies in, its
// own path, and its owner (a link's own, not its target's); none when it is
// missing.
struct LookUp {
    QString folder;
    QString entry;
    std::optional<uid_t> owner;
};

// The folders on a path's way, nearest the file first, and every entry
// looked up in them.
struct Way {
    QStringList folders;
    QList<LookUp> lookUps;
};

// The folders in which the system looks up an entry to reach `path`, as it
// resolves it: each folder of the path, and wherever a symbolic link leads
// (in a middle folder as at the end), the folders of its target, from the
// root or from the folder that holds the link. Whoever may rename an entry
// of any of them can send the path elsewhere: replace a link, or a folder
// a link leads through. Nearest the file first. Where the path leads
// nowhere (a missing entry, a link too many) it ends with the folder where
// the entry is missing: whoever may write there can put one in its place.
Way foldersOnTheWay(const QString& path)
{
    Way way;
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
        if (::lstat(QFile::encodeName(next).constData(), &st) != 0) {
            way.lookUps << LookUp{at, next, std::nullopt};
            break;
        }
        way.lookUps << LookUp{at, next, st.st_uid};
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
    for (const QString& folder : walked)
        for (const QString& above : upToTheRoot(folder))
            if (!way.folders.contains(above))
                way.folders << above;
    return way;
}

std::optional<ChangeableFolder> changeable(const QString& folder, const QList<LookUp>& lookUps)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    if (!ownerTrusted(st.st_uid))
        return ChangeableFolder{folder, true, {}, false};
    if (!othersMayWrite(st))
        return std::nullopt;
    if (!(st.st_mode & S_ISVTX))
        return ChangeableFolder{folder, false, {}, false};
    // The sticky bit keeps others from the entries of others only: one
    // that is missing is anybody's to make, and one of theirs they may
    // remove and make anew.
    for (const LookUp& l : lookUps)
        if (l.folder == folder && (!l.owner || !ownerTrusted(*l.owner)))
            return ChangeableFolder{folder, false, l.entry, !l.owner};
    return std::nullopt;
}

}  // namespace

std::optional<ChangeableFolder> folderOthersMayChange(const QString& path)
{
    const Way way = foldersOnTheWay(path);
    for (const QString& folder : way.folders)
        if (auto found = changeable(folder, way.lookUps))
            return found;
    return std::nullopt;
}

std::optional<ChangeableFile> fileOthersMayChange(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    if (othersMayWrite(st) || !ownerTrusted(st.st_uid))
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
