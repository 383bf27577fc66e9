// run.sh as a person meets it: Ctrl-C at its own question ends it at once,
// with no Enter after it; what it says of the start check is the check's
// own finding (on a pair whose two servers both take saves, the lines that
// name them and what to do, and an exit code that says nothing can be
// saved); and --virtual-screen where a desktop display is set says that
// the window opens on that display.
#include "runscript_fixture.h"
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "shell/startcheck.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using tst::NewMachine;

// run.sh's question on a new machine's empty database, in a terminal:
// Ctrl-C there ends run.sh with 130, without waiting for Enter, and the
// question is not taken up again.
TEST_F(NewMachine, CtrlCAtTheQuestionEndsRunShAtOnce)
{
    QProcess p;
    startInTerminal(p);
    QString out;
    const QString question = QStringLiteral("[Y/n] ");
    while (!out.contains(question) && p.waitForReadyRead(60000))
        out += QString::fromLocal8Bit(p.readAll());
    ASSERT_TRUE(out.contains(question)) << out.toStdString();
    // The terminal's interrupt character, as Ctrl-C types it.
    p.write("\x03");
    const bool ended = p.waitForFinished(20000);
    out += QString::fromLocal8Bit(p.readAll());
    if (!ended) {
        p.write("\n");
        p.waitForFinished(20000);
    }
    EXPECT_TRUE(ended) << "run.sh waited for Enter after Ctrl-C:\n" << out.toStdString();
    EXPECT_EQ(p.exitCode(), 128 + SIGINT) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Later:"))) << out.toStdString();
}

// Two servers of a pair that both take saves (the standby promoted while
// the old primary still runs): run.sh without a display passes on the
// check's lines that name the servers and what to do, and exits as the
// check does, with the code that says nothing can be saved.
class RunScriptOnTwoWriters : public NewMachine {
protected:
    void SetUp() override
    {
        NewMachine::SetUp();
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        tst::createSchema();
        db::D().R().disconnect();
        db::D().C().disconnect();
        ASSERT_TRUE(tst::clusterScript({QStringLiteral("promote"), pair_.standby}));
        const QString settings = QDir(home_).filePath(QStringLiteral("corvalenta.ini"));
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDataSourceName=\"" + pair_.dataSource().toUtf8() + "\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        env_.insert(QStringLiteral("CORVALENTA_SETTINGS"), settings);
        env_.remove(QStringLiteral("DISPLAY"));
    }
    void TearDown() override { pair_.stop(); }

    tst::StandbyPair pair_;
};

TEST_F(RunScriptOnTwoWriters, ItSaysTheServersAndWhatToDoAndThatNothingCanBeSaved)
{
    const Run r = run(QStringLiteral("bash"), {runScript()});
    // The check's warning names both servers.
    const QString warning = QStringLiteral("  Warning: ");
    const qsizetype at = r.out.indexOf(warning);
    ASSERT_GE(at, 0) << r.out.toStdString();
    const QString line = r.out.mid(at, r.out.indexOf(QLatin1Char('\n'), at) - at);
    EXPECT_TRUE(line.contains(tst::StandbyPair::serverOf(pair_.primary))) << line.toStdString();
    EXPECT_TRUE(line.contains(tst::StandbyPair::serverOf(pair_.standby))) << line.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Nothing can be saved"))) << r.out.toStdString();
    EXPECT_EQ(r.code, shell::NoSavesExit) << r.out.toStdString();
}

// Asked for a virtual screen where a desktop display is set, run.sh says
// that the window opens on that display instead.
TEST_F(NewMachine, AVirtualScreenWhereADisplayIsSetSaysWhichIsUsed)
{
    tst::writeScript(QDir(root_.path()).filePath(QStringLiteral("build/corvalenta")),
                     "case \"${1:-}\" in --check|--data-source) exit 0 ;; esac\necho \"The window opens.\"\n");
    const Run r = run(QStringLiteral("bash"), {runScript(), QStringLiteral("--virtual-screen")});
    const qsizetype said = r.out.indexOf(QStringLiteral("A desktop display is set here (:99): the window opens on it, "
                                                        "not on a virtual screen."));
    EXPECT_GE(said, 0) << r.out.toStdString();
    EXPECT_GT(r.out.indexOf(QStringLiteral("The window opens.")), said) << r.out.toStdString();
}

}  // namespace
