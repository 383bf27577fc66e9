// The program knows what it reached, and through what. unixODBC reads nothing of a user's
// data-source file that it cannot open for writing (a home on a read-only
// file system; for a user other than root, an odbc.ini its owner may not
// write): SQLite's driver is then given no Database and opens an empty
// temporary one. `--check` and `--first-day` on such a machine say so,
// naming the file and what to do; they never call the hospital's database
// empty or ready, and write nothing.
#include "shell/startcheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The answers of a new hospital's first day, in the order they are asked.
const QByteArray FirstDayAnswers = "Su#pass1\nSu#pass1\ny\nMaster#1\nMaster#1\nGeneral Hospital\n\n\n\n";

// The user that runs the program where it is not root.
constexpr const char* OtherUser = "65534";

struct Ran {
    int code = -1;
    QString said;
};

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A machine whose user registered the data source Corvalenta in the data
// source file of a home of its own, its SQLite database made ready by
// `--first-day`.
class UnreadDataSourceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a read-only mount, and a run as another user, are made as root";
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no mount namespace here";
        const QDir t(dir_.path());
        ASSERT_TRUE(t.mkpath(QStringLiteral("home")));
        ASSERT_TRUE(t.mkpath(QStringLiteral("data")));
        home_ = t.filePath(QStringLiteral("home"));
        database_ = t.filePath(QStringLiteral("data/corvalenta.db"));
        write(QStringLiteral(".odbc.ini"),
              QStringLiteral("[Corvalenta]\nDriver=SQLite3\nDatabase=%1\n").arg(database_));
        write(QStringLiteral("corvalenta.ini"), QStringLiteral("[General]\nDataSourceName=Corvalenta\n"));
        // Asked whether to make the missing file, it is answered yes.
        const Ran made = run({}, QStringLiteral("--first-day"), "y\n" + FirstDayAnswers);
        ASSERT_EQ(made.code, 0) << made.said.toStdString();
        ASSERT_TRUE(made.said.contains(QStringLiteral("Ready: start the program"))) << made.said.toStdString();
        made_ = contentOf(database_);
    }

    void write(const QString& name, const QString& text)
    {
        QFile f(QDir(home_).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString dataSourceFile() const { return QDir(home_).filePath(QStringLiteral(".odbc.ini")); }

    // The program run with `command`, under `prefix` (a mount namespace, a
    // user of its own), `input` on its standard input.
    Ran run(const QStringList& prefix, const QString& command, const QByteArray& input = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "CORVALENTA_TEST_PG"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("ODBCINI"), dataSourceFile());
        env.insert(QStringLiteral("CORVALENTA_SETTINGS"), QDir(home_).filePath(QStringLiteral("corvalenta.ini")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir_.path());
        const QStringList line = prefix + QStringList{QStringLiteral(PROGRAM), command};
        p.start(line.first(), line.mid(1));
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
    }

    QTemporaryDir dir_;
    QString home_, database_;
    QByteArray made_;
};

TEST_F(UnreadDataSourceFile, CheckAndFirstDaySayWhyAndWriteNothing)
{
    // The home on a read-only file system, the program run as root; or the
    // data-source file made readable only, and the program run by its
    // owner, who is not root.
    const QStringList readOnlyHome{QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--propagation"),
                                   QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""), home_};
    const QString other = QString::fromLatin1(OtherUser);
    const QStringList otherUser{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + other,
                                QStringLiteral("--regid=") + other, QStringLiteral("--clear-groups")};
    const struct {
        const char* what;
        QStringList prefix;
        bool ownedByOtherUser;
        QString reason;
    } cases[] = {
        {"a home on a read-only file system", readOnlyHome, false, QStringLiteral("Read-only file system")},
        {"an odbc.ini that its owner may only read", otherUser, true, QStringLiteral("Permission denied")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownedByOtherUser) {
            // Everything of the machine is the other user's.
            ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                        {QStringLiteral("-R"), other + QLatin1Char(':') + other, dir_.path()}),
                      0);
            ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
            ASSERT_TRUE(QFile::setPermissions(dataSourceFile(), QFileDevice::ReadOwner));
        }
        for (const char* command : {"--check", "--first-day"}) {
            SCOPED_TRACE(command);
            const Ran r = run(c.prefix, QLatin1String(command), FirstDayAnswers);
            // --check: no database answered.
            EXPECT_EQ(r.code, std::string_view(command) == "--check" ? shell::NoDatabaseExit : 1) << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(QStringLiteral("The data source Corvalenta is registered in %1, but unixODBC "
                                                       "reads nothing of that file: it opens it for writing before it "
                                                       "reads it, and cannot (%2).")
                                            .arg(dataSourceFile(), c.reason)))
                << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(QStringLiteral("Make %1 writable by its owner").arg(dataSourceFile())))
                << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(shell::startwords::NotConnected)) << r.said.toStdString();
            for (const char* never :
                 {"The database is empty", "Ready", "The tables are made", "Initialise Database", "version 0"})
                EXPECT_FALSE(r.said.contains(QLatin1String(never))) << never << "\n" << r.said.toStdString();
            EXPECT_EQ(contentOf(database_), made_) << "the database was written";
        }
    }
}

// A data-source file that other users could change could name any library
// as the database driver: `--check` and `--first-day` refuse to connect
// through it, name the file and say what to do, and write nothing. Before,
// the program connected without a word.
TEST_F(UnreadDataSourceFile, ADataSourceFileOthersMayChangeIsNotConnectedThrough)
{
    const QString file = dataSourceFile();
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions all = own | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                                         QFileDevice::ExeOther;
    const struct {
        const char* what;
        QFileDevice::Permissions fileMode;
        QFileDevice::Permissions homeMode;
        QString says;
        QString remedy;
    } cases[] = {
        {"a file everyone may write", own | QFileDevice::WriteOther | QFileDevice::ReadOther,
         own | QFileDevice::ExeOwner, QStringLiteral("other users can change it"),
         QStringLiteral("chmod go-w %1").arg(file)},
        {"a private file in a folder everyone may write", own, all,
         QStringLiteral("other users may write to the folder %1 and can replace it").arg(home_),
         QStringLiteral("chmod go-w %1").arg(home_)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::setPermissions(file, c.fileMode));
        ASSERT_TRUE(QFile::setPermissions(home_, c.homeMode));
        for (const char* command : {"--check", "--first-day"}) {
            SCOPED_TRACE(command);
            const Ran r = run({}, QLatin1String(command), FirstDayAnswers);
            EXPECT_EQ(r.code, std::string_view(command) == "--check" ? shell::NoDatabaseExit : 1) << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(QStringLiteral("The data source Corvalenta is read from %1, and %2: whoever "
                                                       "changes it can name any library as the database driver")
                                            .arg(file, c.says)))
                << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(c.remedy)) << r.said.toStdString();
            for (const char* never : {"The database is empty", "Ready", "The tables are made"})
                EXPECT_FALSE(r.said.contains(QLatin1String(never))) << never << "\n" << r.said.toStdString();
            EXPECT_EQ(contentOf(database_), made_) << "the database was written";
        }
    }
    // Private again, the program connects.
    ASSERT_TRUE(QFile::setPermissions(file, own));
    ASSERT_TRUE(QFile::setPermissions(home_, own | QFileDevice::ExeOwner));
    const Ran r = run({}, QStringLiteral("--check"));
    EXPECT_TRUE(r.said.contains(QStringLiteral("Ready"))) << r.said.toStdString();
}

}  // namespace
