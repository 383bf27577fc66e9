#include "reports/store/outputfile.h"

#include "common/filetrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reports {

namespace {

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A folder of the running user that nobody else may open.
bool privateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString usersOwnFolder()
{
    // The session's runtime folder is private and emptied at logout. A
    // variable that names anything else (another user's folder, left over
    // by su) is passed over.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (QDir::isAbsolutePath(runtime) && ::lstat(encoded(runtime).constData(), &st) == 0 && privateFolder(st))
        return QDir(runtime).filePath(QStringLiteral("corvalenta"));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/corvalenta/output");
}

// Makes `folder`, and every missing folder above it, readable by its owner
// only, whatever the umask.
void makePrivateFolder(const QString& folder)
{
    struct stat st {};
    if (::lstat(encoded(folder).constData(), &st) == 0)
        return;
    const QString up = QFileInfo(folder).path();
    if (up != folder)
        makePrivateFolder(up);
    if (::mkdir(encoded(folder).constData(), 0700) == 0)
        ::chmod(encoded(folder).constData(), 0700);
}

QString refused(const QString& folder, const QString& why, const QString& remedy)
{
    return QStringLiteral("The output folder %1 %2, so no report or export is written there. %3").arg(folder, why, remedy);
}

// Why `folder`, whose own status (not its link's target's) is `st`, may
// not take the output file; empty when it may.
QString refusal(const QString& folder, const struct stat& st)
{
    const QString anew = QStringLiteral("Remove it and make the folder anew, readable by you only: mkdir -m 700 %1").arg(folder);
    if (S_ISLNK(st.st_mode))
        return refused(folder, QStringLiteral("is a symbolic link"), anew);
    if (!S_ISDIR(st.st_mode))
        return refused(folder, QStringLiteral("is not a folder"), anew);
    if (st.st_uid != ::getuid())
        return refused(folder, QStringLiteral("belongs to another user"), anew);
    if (!privateFolder(st))
        return refused(folder, QStringLiteral("is open to other users"),
                       QStringLiteral("Make it readable by you only: chmod 700 %1").arg(folder));
    if (const std::optional<ChangeableFolder> above = folderOthersMayChange(folder)) {
        if (above->anotherOwner)
            return refused(folder, QStringLiteral("lies in the folder %1 of another user").arg(above->path),
                           QStringLiteral("Name a folder of your own as XDG_DATA_HOME."));
        if (!above->sharedEntry.isEmpty())
            return refused(folder,
                           QStringLiteral("is reached through %1, which belongs to another user, in the shared folder %2")
                               .arg(above->sharedEntry, above->path),
                           QStringLiteral("Name a folder of your own as XDG_DATA_HOME."));
        return refused(folder, QStringLiteral("lies in the folder %1, which other users may write to").arg(above->path),
                       QStringLiteral("Make that folder writable by its owner only: chmod go-w %1").arg(above->path));
    }
    return {};
}

}  // namespace

QString outputFolder()
{
    const QString& folder = folderSetting();
    return folder.isEmpty() ? usersOwnFolder() : folder;
}

QString outputFilePath() { return QDir(outputFolder()).filePath(QStringLiteral("t.prn")); }

void setOutputFolder(const QString& folder) { folderSetting() = folder; }

QString prepareOutputFolder()
{
    const QString folder = outputFolder();
    if (folderSetting().isEmpty())
        makePrivateFolder(folder);
    struct stat st {};
    if (::lstat(encoded(folder).constData(), &st) != 0)
        return {};
    return refusal(folder, st);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const QString& path)
{
    discard();
    error_.clear();
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    name_ = encoded(info.fileName());
    // The folder is judged as it was opened: renamed or replaced after
    // this, it is still the one written into.
    folder_ = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0) {
        error_ = systemError();
        struct stat st {};
        if (::lstat(encoded(folder).constData(), &st) == 0 && !refusal(folder, st).isEmpty())
            error_ = refusal(folder, st);
        return false;
    }
    struct stat st {};
    if (::fstat(folder_, &st) != 0)
        error_ = systemError();
    else
        error_ = refusal(folder, st);
    if (!error_.isEmpty()) {
        discard();
        return false;
    }
    // A name of its own that nothing lies at yet: the new file is made,
    // never opened through whatever another program put there.
    for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
        temporary_ = '.' + name_ + '-' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file_ = ::openat(folder_, temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file_ < 0 && errno != EEXIST)
            break;
    }
    if (file_ < 0) {
        error_ = systemError();
        temporary_.clear();
        discard();
        return false;
    }
    ::fchmod(file_, 0600);  // whatever the umask took away
    return true;
}

void OutputFile::fail()
{
    error_ = systemError();
    discard();
}

bool OutputFile::write(const char* data, qsizetype size)
{
    if (file_ < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(file_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail();
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool OutputFile::commit()
{
    if (file_ < 0)
        return false;
    const int file = file_;
    file_ = -1;
    if (::close(file) != 0 || ::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0) {
        fail();
        return false;
    }
    temporary_.clear();
    discard();
    return true;
}

void OutputFile::discard()
{
    if (file_ >= 0)
        ::close(file_);
    file_ = -1;
    if (folder_ >= 0) {
        if (!temporary_.isEmpty())
            ::unlinkat(folder_, temporary_.constData(), 0);
        ::close(folder_);
    }
    folder_ = -1;
    temporary_.clear();
}

}  // namespace reports
