// The run command's first start on a machine: the settings file, the data
// source's file and the database are made readable by their owner only, and
// the data source is registered from a private temporary file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void writeScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/usr/bin/env bash\n" + text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(RunScript, FirstStartMakesEveryFileItWritesPrivate)
{
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char* d : {"scripts", "build", "bin", "home"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUN_SCRIPT), r.filePath(QStringLiteral("scripts/run.sh"))));
    // Installing and building are done elsewhere; the program only says how it was started.
    writeScript(r.filePath(QStringLiteral("scripts/install-deps.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("scripts/build.sh")), "exit 0\n");
    writeScript(r.filePath(QStringLiteral("build/corvalenta")), "umask > \"$FAKE_LOG.umask\"\n");
    // odbcinst knows no data source yet and notes the file it is given.
    writeScript(r.filePath(QStringLiteral("bin/odbcinst")),
                "if [ \"$1\" = -q ]; then exit 1; fi\n"
                "f=\"${@: -1}\"\n"
                "echo \"$f\" > \"$FAKE_LOG.file\"\n"
                "stat -c %a \"$f\" > \"$FAKE_LOG.mode\"\n"
                "cat \"$f\" > \"$FAKE_LOG.dsn\"\n");

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"CORVALENTA_SETTINGS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("PATH"), r.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("FAKE_LOG"), r.filePath(QStringLiteral("log")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {r.filePath(QStringLiteral("scripts/run.sh"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const auto read = [&](const char* name) {
        QFile f(r.filePath(QStringLiteral("log.") + QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
    };
    const QString settings = r.filePath(QStringLiteral("home/.config/corvalenta/corvalenta.ini"));
    const QString data = r.filePath(QStringLiteral("home/.local/share/corvalenta"));
    EXPECT_EQ(modeOf(settings), 0600);
    EXPECT_EQ(modeOf(data + QStringLiteral("/corvalenta.db")), 0600);
    EXPECT_EQ(modeOf(data), 0700);
    // The data source's file: a fresh private name, gone once registered.
    const QString dsnFile = read("file");
    EXPECT_EQ(read("mode"), QStringLiteral("600"));
    EXPECT_NE(dsnFile, QStringLiteral("/tmp/corvalenta-dsn.ini"));
    EXPECT_FALSE(QFileInfo::exists(dsnFile));
    EXPECT_TRUE(read("dsn").contains(QStringLiteral("Database=") + data + QStringLiteral("/corvalenta.db")));
    // The program itself starts with the private umask, so what it writes stays private too.
    EXPECT_EQ(read("umask"), QStringLiteral("0077"));
}

}  // namespace
