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

}  // namespace
