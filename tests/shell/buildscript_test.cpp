// The build command refuses in words, before CMake runs, what CMake would
// answer with its usage or a wall of errors: a number of compilers at a
// time that is none, and a build folder that the user who runs it may not
// write (a clone that root made and built).
#include "runscript_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(BuildScript, RefusesInWordsBeforeCMakeRuns)
{
    const struct {
        const char* what;
        const char* jobs;
        bool plainUser;  // run by a user who may not write the build folder
        int code;
        const char* said;
    } cases[] = {
        {"no compilers, written 00", "00", false, 2,
         "CORVALENTA_JOBS must be a whole number of compilers at a time, 1 or more (it is \"00\")."},
        {"no number", "two", false, 2, "CORVALENTA_JOBS must be a whole number of compilers at a time"},
        {"another user's build folder", "2", true, 1, "nobody cannot build here: %1/build belongs to root and is not "
                                                      "writable for nobody. Run this as root, or clone the program "
                                                      "into a folder of your own and run it there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plainUser && ::geteuid() != 0) {
            continue;  // only root runs a command as another user
        }
        QTemporaryDir root;
        const QDir r(root.path());
        for (const char* d : {"scripts", "bin", "build"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString script = r.filePath(QStringLiteral("scripts/build.sh"));
        ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(RUN_SCRIPT)).dir().filePath(QStringLiteral("build.sh")), script));
        ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
        // Anybody may run it, the user who may not build here too.
        const QString cmake = r.filePath(QStringLiteral("bin/cmake"));
        tst::writeScript(cmake, "echo \"cmake ran: $*\"\n");
        ASSERT_EQ(::chmod(QFile::encodeName(cmake).constData(), 0755), 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), r.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("CORVALENTA_JOBS"), QString::fromLatin1(c.jobs));
        QProcess p;
        p.setProcessEnvironment(env);
        if (c.plainUser)
            p.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                QStringLiteral("bash"), script, QStringLiteral("corvalenta")});
        else
            p.start(QStringLiteral("bash"), {script, QStringLiteral("corvalenta")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.code) << out.toStdString() << err.toStdString();
        const QString said = QString::fromLatin1(c.said);
        EXPECT_TRUE(err.contains(said.contains(QLatin1String("%1")) ? said.arg(root.path()) : said)) << err.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("cmake ran"))) << out.toStdString();
    }
}

}  // namespace
