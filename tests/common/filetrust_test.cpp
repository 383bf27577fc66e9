// Whether others could put a file of theirs in the place of one of ours is
// decided on the path as the system resolves it: a symbolic link anywhere
// on it (a folder in the middle, the file itself, a link to a link) is
// followed, and the folder that holds each link counts, as does every
// folder its target leads through.
#include "common/filetrust.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileTrust, EveryFolderALinkLeadsThroughCounts)
{
    struct Link {
        const char* at;  // below the test's folder
        const char* to;  // as written in the link; "@/" is the test's folder
    };
    const struct {
        const char* what;
        std::vector<Link> links;
        const char* file;    // the path asked about, below the test's folder
        const char* reason;  // the folder others may change, or none
    } cases[] = {
        {"private folders, a link in the middle", {{"own/link", "@/safe"}}, "own/link/f.ini", nullptr},
        {"a relative link in the middle, private", {{"own/link", "../safe"}}, "own/link/f.ini", nullptr},
        {"a link in the middle into an open folder", {{"own/link", "@/open/deep"}}, "own/link/sub/f.ini", "open"},
        {"a link in an open folder, in the middle", {{"open/link", "@/safe"}}, "open/link/f.ini", "open"},
        // The second link lies in an open folder: whoever may write there
        // sends the path anywhere, though neither the path as written nor
        // where it ends passes through that folder.
        {"a link to a link that lies in an open folder", {{"own/link", "@/open/hop"}, {"open/hop", "@/safe"}},
         "own/link/f.ini", "open"},
        {"relative links, the second in an open folder", {{"own/link", "../open/hop"}, {"open/hop", "../safe"}},
         "own/link/f.ini", "open"},
        // ".." leads to the folder above whatever others write: passing
        // through an open folder so is no way of theirs in.
        {"a relative link that only passes an open folder by ..", {{"own/link", "../open/../safe"}}, "own/link/f.ini",
         nullptr},
        {"the file a link to a link in an open folder", {{"own/f.ini", "@/open/f.ini"}, {"open/f.ini", "@/safe/f.ini"}},
         "own/f.ini", "open"},
        {"a dangling link into an open folder", {{"own/f.ini", "@/open/none/f.ini"}}, "own/f.ini", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        const QDir base(top.path());
        for (const char* folder : {"own", "safe", "safe/sub", "open/deep/sub"})
            ASSERT_TRUE(base.mkpath(QString::fromLatin1(folder)));
        ASSERT_EQ(::chmod(QFile::encodeName(base.filePath(QStringLiteral("open"))).constData(), 0777), 0);
        for (const char* name : {"safe/f.ini", "safe/sub/f.ini", "open/deep/sub/f.ini"}) {
            QFile f(base.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        for (const Link& l : c.links) {
            const QString to = QString::fromLatin1(l.to).replace(QLatin1String("@"), top.path());
            ASSERT_EQ(::symlink(QFile::encodeName(to).constData(),
                                QFile::encodeName(base.filePath(QString::fromLatin1(l.at))).constData()),
                      0);
        }
        const QString file = base.filePath(QString::fromLatin1(c.file));
        const std::optional<ChangeableFolder> folder = folderOthersMayChange(file);
        const std::optional<ChangeableFile> others = fileOthersMayChangeOrPut(file);
        if (!c.reason) {
            EXPECT_FALSE(folder) << folder->path.toStdString();
            EXPECT_FALSE(others);
            continue;
        }
        EXPECT_TRUE(folder) << "no folder others may change was found";
        EXPECT_TRUE(others && others->folder) << "the file was taken for one that others cannot change";
        if (!folder || !others || !others->folder)
            continue;
        EXPECT_EQ(folder->path, base.filePath(QString::fromLatin1(c.reason)));
        EXPECT_FALSE(folder->anotherOwner);
        EXPECT_EQ(others->folder->path, base.filePath(QString::fromLatin1(c.reason)));
    }
}

// A file that is not there counts where others may put one, and not
// otherwise; the plain check asks only of a file that is there.
TEST(FileTrust, AMissingFileCountsWhereOthersMayPutOne)
{
    QTemporaryDir top;
    const QDir base(top.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("open")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("own")));
    ASSERT_EQ(::chmod(QFile::encodeName(base.filePath(QStringLiteral("open"))).constData(), 0777), 0);
    EXPECT_FALSE(fileOthersMayChange(base.filePath(QStringLiteral("open/none.ini"))));
    const std::optional<ChangeableFile> open = fileOthersMayChangeOrPut(base.filePath(QStringLiteral("open/none.ini")));
    ASSERT_TRUE(open && open->folder);
    EXPECT_EQ(open->folder->path, base.filePath(QStringLiteral("open")));
    // A missing folder on the way: the one it would be made in counts.
    const std::optional<ChangeableFile> below =
        fileOthersMayChangeOrPut(base.filePath(QStringLiteral("open/no/such/none.ini")));
    ASSERT_TRUE(below && below->folder);
    EXPECT_EQ(below->folder->path, base.filePath(QStringLiteral("open")));
    EXPECT_FALSE(fileOthersMayChangeOrPut(base.filePath(QStringLiteral("own/none.ini"))));
}

// A folder that others may write to, with the sticky bit that keeps each
// to their own entries (as /tmp has it), keeps them only from what is there
// and belongs to the one running the program (or root): a missing file, or
// a missing folder on the way, anybody may make there first, and another
// user's link there its owner may remove and make anew, pointing elsewhere.
TEST(FileTrust, ASharedFolderKeepsOthersOnlyFromWhatIsThereAndOurs)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "a link of another user is made by root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const struct {
        const char* what;
        const char* asked;  // below the shared folder
        const char* made;   // "file", "link" (to a private file) or nothing
        bool others;        // what was made belongs to nobody
        bool open;
    } cases[] = {
        {"a file of ours", "f.ini", "file", false, false},
        {"a link of ours to a private file", "l.ini", "link", false, false},
        {"a missing file", "none.ini", nullptr, false, true},
        {"a missing folder on the way", "none/f.ini", nullptr, false, true},
        {"a link of another user's to a private file", "l.ini", "link", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        const QDir base(top.path());
        ASSERT_TRUE(base.mkpath(QStringLiteral("shared")) && base.mkpath(QStringLiteral("own")));
        const QString shared = base.filePath(QStringLiteral("shared"));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString privateFile = base.filePath(QStringLiteral("own/f.ini"));
        QFile(privateFile).open(QIODevice::WriteOnly);
        const QString asked = shared + QLatin1Char('/') + QLatin1String(c.asked);
        if (c.made && QLatin1String(c.made) == QLatin1String("file")) {
            ASSERT_TRUE(QFile(asked).open(QIODevice::WriteOnly));
        } else if (c.made) {
            ASSERT_EQ(::symlink(QFile::encodeName(privateFile).constData(), QFile::encodeName(asked).constData()), 0);
        }
        if (c.others) {
            ASSERT_EQ(::lchown(QFile::encodeName(asked).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        const std::optional<ChangeableFile> others = fileOthersMayChangeOrPut(asked);
        if (!c.open) {
            EXPECT_FALSE(others) << "taken for one that others may change";
            continue;
        }
        EXPECT_TRUE(others && others->folder) << "taken for one that others cannot change";
        if (!others || !others->folder)
            continue;
        EXPECT_EQ(others->folder->path, shared);
        EXPECT_FALSE(others->folder->anotherOwner);
        // The entry in the shared folder on the way: a missing folder, not
        // the file below it.
        const QString entry = QString::fromLatin1(c.asked).section(QLatin1Char('/'), 0, 0);
        EXPECT_EQ(others->folder->sharedEntry, shared + QLatin1Char('/') + entry);
        EXPECT_EQ(others->folder->entryMissing, !c.made);
    }
}

// Under the umask 002 of Debian's user-private groups odbcinst and isql
// leave the files they write writable by their group. A group that is the
// owner's own (of the owner's name, with nobody else in it) lets nobody else
// write; any other group does, for a file as for a folder on its way.
TEST(FileTrust, OnlyAGroupOfOthersMakesAGroupWritableFileTheirs)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "the file's group is given by root";
    // root's own group on Debian: named root, with no member and no other
    // user in it.
    const group* own = ::getgrgid(0);
    ASSERT_TRUE(own && QLatin1String(own->gr_name) == QLatin1String("root"));
    const group* staff = ::getgrnam("staff");
    ASSERT_TRUE(staff);
    const gid_t shared = staff->gr_gid;
    const struct {
        const char* what;
        gid_t group;  // of the file and its folder
        int file;     // modes
        int folder;
        const char* reason;  // "file", "folder", or none
    } cases[] = {
        {"a file of the owner's own group", 0, 0664, 0755, nullptr},
        {"in a folder of the owner's own group", 0, 0644, 0775, nullptr},
        {"a file of a group of others", shared, 0664, 0755, "file"},
        {"in a folder of a group of others", shared, 0644, 0775, "folder"},
        {"a file of the owner's own group, writable by everyone", 0, 0666, 0755, "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("ward"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/odbc.ini");
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
        for (const auto& [path, mode] : {std::pair{folder, c.folder}, std::pair{file, c.file}}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, c.group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
        const std::optional<ChangeableFile> others = fileOthersMayChange(file);
        if (!c.reason) {
            EXPECT_FALSE(others) << "taken for one that others may change";
            continue;
        }
        ASSERT_TRUE(others) << "taken for one that others cannot change";
        if (QLatin1String(c.reason) == QLatin1String("file")) {
            EXPECT_FALSE(others->folder) << others->folder->path.toStdString();
        } else {
            ASSERT_TRUE(others->folder);
            EXPECT_EQ(others->folder->path, folder);
        }
    }
}

}  // namespace
