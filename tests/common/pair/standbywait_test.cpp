// Work for someone at a terminal on a primary whose synchronous standby
// stops answering after it was found streaming (a cut network, say): the
// changes that are no save wait for it once between them, the first save
// once more and is said unconfirmed, and what follows is kept on the
// primary at once; the kept connection then waits for the standby again.
#include "support/pgcluster.h"
#include "support/testdb.h"

#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/pair/standby.h"
#include "common/settings.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr int Limit = 8;

class OneStandbyWaitOnAPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        pair_.start();
        if (IsSkipped() || HasFatalFailure())
            return;
        run(QStringLiteral("create table Marks (Note varchar(20))"));
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString::number(Limit));
        db::takeSaveNotices();
    }
    void TearDown() override
    {
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString());
        pair_.stop();
    }
    static db::Recordset run(const QString& sql)
    {
        db::OpenScope r(db::D().R());
        return r->execute(sql);
    }
    static void save(const QString& note)
    {
        db::OpenScope r(db::D().R());
        db::SaveTransaction tx(*r, {QStringLiteral("Marks")});
        r->execute(QStringLiteral("insert into Marks (Note) values (?)"), {note});
        tx.commit();
    }
    template <typename Work>
    static qint64 secondsOf(Work work)
    {
        QElapsedTimer t;
        t.start();
        work();
        return t.elapsed() / 1000;
    }

    tst::StandbyPair pair_;
};

TEST_F(OneStandbyWaitOnAPair, AStandbyThatStopsAnsweringCostsOneWaitForChangesAndOneForSaves)
{
    ASSERT_TRUE(pair_.loseStandby());
    {
        db::OneStandbyWait once(true);  // found streaming at the start
        // The clock says that a wait was one of the whole limit; the count
        // of stopped waits, not the clock, says how many there were, so
        // that a busy machine neither hides a second wait nor invents one.
        int stopped = db::standbyWaitsStopped();
        const qint64 changes = secondsOf([] {
            for (const char* note : {"stamp 1", "stamp 2", "stamp 3"})
                run(QStringLiteral("insert into Marks (Note) values ('%1')").arg(QLatin1String(note)));
            db::Bookkeeping counting;
            save(QStringLiteral("count"));
        });
        EXPECT_GE(changes, Limit);
        EXPECT_EQ(db::standbyWaitsStopped() - stopped, 1) << "the changes that are no save wait once between them";
        EXPECT_EQ(db::takeSaveNotices(), QStringList()) << "a change that is no save is said to nobody";

        stopped = db::standbyWaitsStopped();
        EXPECT_GE(secondsOf([] { save(QStringLiteral("save 1")); }), Limit);
        EXPECT_EQ(db::standbyWaitsStopped() - stopped, 1) << "the first save waits once more";
        EXPECT_EQ(db::takeSaveNotices().size(), 1);
        stopped = db::standbyWaitsStopped();
        save(QStringLiteral("save 2"));
        EXPECT_EQ(db::standbyWaitsStopped() - stopped, 0) << "a save after the stopped one is kept at once";
        EXPECT_EQ(db::takeSaveNotices(), QStringList());
    }
    EXPECT_EQ(run(QStringLiteral("select count(*) from Marks")).number(0), 6);
    EXPECT_EQ(run(QStringLiteral("show synchronous_commit")).textOr(0), QStringLiteral("remote_apply"));
}

}  // namespace
