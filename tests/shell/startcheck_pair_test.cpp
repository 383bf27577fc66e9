// `corvalenta --check` on a PostgreSQL primary and its standby, run as the
// program is run, connected as a plain role over a unix socket (which may
// read none of the server's settings): it names the server reached and
// tells primary from standby, and a workstation that reaches only the
// standby is not ready, in the standby's words; a synchronous standby
// that does not answer is named.
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "shell/startcheck.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Checked {
    int exitCode = -1;
    QString said;
};

Checked runCheck(const QString& dataSource)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("corvalenta.ini"));
    QFile f(settings);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("[General]\nDataSourceName=" + dataSource.toUtf8() + "\n");
    f.close();
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings);
    env.insert(QStringLiteral("HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PROGRAM), {QStringLiteral("--check")});
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
}

class StartCheckOnAPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        tst::createSchema();
        tst::exec(QStringLiteral("create role corv_clerk login"));
        tst::exec(QStringLiteral("grant select on all tables in schema public to corv_clerk"));
        db::D().R().disconnect();
        db::D().C().disconnect();
    }
    void TearDown() override { pair_.stop(); }

    tst::StandbyPair pair_;
};

TEST_F(StartCheckOnAPair, APlainRoleOnASocketIsToldPrimaryFromStandby)
{
    QString asClerk = pair_.dataSource();
    asClerk.replace(QStringLiteral("Username=postgres"), QStringLiteral("Username=corv_clerk"));

    const Checked both = runCheck(asClerk);
    EXPECT_TRUE(both.said.contains(QStringLiteral("The program reached the database server %1, the primary (writable).")
                                       .arg(tst::StandbyPair::serverOf(pair_.primary))))
        << both.said.toStdString();

    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), pair_.primary, QStringLiteral("immediate")}));
    const Checked standby = runCheck(asClerk);
    EXPECT_EQ(standby.exitCode, shell::StandbyOnlyExit) << standby.said.toStdString();
    EXPECT_TRUE(standby.said.contains(QStringLiteral("The program reached the database server %1, a standby that only reads")
                                          .arg(tst::StandbyPair::serverOf(pair_.standby))))
        << standby.said.toStdString();
    EXPECT_FALSE(standby.said.contains(QStringLiteral("Ready"))) << standby.said.toStdString();
    // The verdict is the standby's, not a want of something to print with.
    const QString verdict = QStringLiteral("Not ready: the database server %1 is a standby, which only reads: nothing "
                                           "can be saved until it is promoted or the primary is back.\n")
                                .arg(tst::StandbyPair::serverOf(pair_.standby));
    EXPECT_TRUE(standby.said.endsWith(verdict)) << standby.said.toStdString();
    EXPECT_FALSE(standby.said.contains(QStringLiteral("Not ready to print"))) << standby.said.toStdString();
}

// A plain role may not see how each standby streams, only that one does:
// once none does, it is told that the primary waits for one all the same.
TEST_F(StartCheckOnAPair, APlainRoleIsToldOfAStandbyThatDoesNotAnswer)
{
    QString asClerk = pair_.dataSource();
    asClerk.replace(QStringLiteral("Username=postgres"), QStringLiteral("Username=corv_clerk"));
    const QString warning = QStringLiteral("Warning: %1 waits at each commit for a synchronous standby "
                                           "(synchronous_standby_names: standby1), and none answers: each save waits "
                                           "10 seconds (StandbyWaitLimit)")
                                .arg(tst::StandbyPair::serverOf(pair_.primary));

    const Checked streaming = runCheck(asClerk);
    EXPECT_TRUE(streaming.said.contains(QStringLiteral("the primary (writable)"))) << streaming.said.toStdString();
    EXPECT_FALSE(streaming.said.contains(warning)) << streaming.said.toStdString();

    ASSERT_TRUE(pair_.loseStandby());
    const Checked lost = runCheck(asClerk);
    EXPECT_TRUE(lost.said.contains(warning)) << lost.said.toStdString();
}

}  // namespace
