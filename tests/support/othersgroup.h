#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tst {

// A group that the running user may give a file or folder and that is not
// the user's own private group, so that what its group may write others
// may write: for root Debian's "staff", for anyone else a group of theirs
// named otherwise than they are. Nothing where the user has none. (A file
// of the owner's own group, writable by that group, is the owner's alone.)
inline std::optional<gid_t> groupOfOthers()
{
    if (::getuid() == 0) {
        if (const group* staff = ::getgrnam("staff"))
            return staff->gr_gid;
        return std::nullopt;
    }
    const passwd* me = ::getpwuid(::getuid());
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (!me || count <= 0 || ::getgroups(count, groups.data()) != count)
        return std::nullopt;
    for (const gid_t g : groups)
        if (const group* gr = ::getgrgid(g); gr && QByteArray(gr->gr_name) != me->pw_name)
            return g;
    return std::nullopt;
}

// Gives `path` such a group, its owner kept; false where there is none.
inline bool giveGroupOfOthers(const QString& path)
{
    const std::optional<gid_t> g = groupOfOthers();
    return g && ::chown(QFile::encodeName(path).constData(), uid_t(-1), *g) == 0;
}

}  // namespace tst
