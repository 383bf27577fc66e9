// What every save shares when two workstations work on one record: the
// values a screen showed compared with the rows now, a list merged with the
// user's own changes, and a lock held by another workstation said in words.
#include "support/testdb.h"

#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/ui/steps.h"

#include <QElapsedTimer>

namespace {

TEST(AsShown, TheMessageNamesWhatChangedAndHowToLoadItAgain)
{
    const db::ChangedElsewhere e(QStringLiteral("the rates of All Services"),
                                 {db::changeText(QStringLiteral("ECG for GENERAL / WARD A"), QStringLiteral("150"),
                                                 QStringLiteral("175")),
                                  db::changeText(QStringLiteral("the phone"), QString(), QStringLiteral("")),
                                  db::changeText(QStringLiteral("bed 1"), QStringLiteral("free"), QString())},
                                 QStringLiteral("press Clear to load them again"));
    EXPECT_EQ(e.message(),
              QStringLiteral("Another workstation changed the rates of All Services since this screen was loaded "
                             "(ECG for GENERAL / WARD A: \"150\" on this screen, \"175\" now; the phone: none on "
                             "this screen, empty now; bed 1: \"free\" on this screen, none now). Nothing was saved: "
                             "press Clear to load them again."));
    // A screen shows it as it stands, not as a database failure.
    EXPECT_EQ(ui::failureText(e), e.message());
}

class LockWait : public tst::DbTest {};

// Another workstation's save holds its lock; this one gives up in the
// engine's time and says why in words, then saves once the lock is gone.
TEST_P(LockWait, ASaveThatCannotWaitLongerSaysAnotherWorkstationIsSaving)
{
    db::Connection other(QStringLiteral("OtherDesk"));
    other.setDataSource(connectionString());
    other.open();
    other.execute(QStringLiteral("create table Held (x integer)"));
    auto held = std::make_unique<db::SaveTransaction>(other, QStringList{QStringLiteral("Held")});
    other.execute(QStringLiteral("insert into Held values (1)"));

    db::Connection desk(QStringLiteral("ThisDesk"));
    QString cs = connectionString();
    if (engine() == tst::Engine::SQLite)
        cs.replace(QStringLiteral("Timeout=30000"), QStringLiteral("Timeout=2000"));
    desk.setDataSource(cs);
    desk.open();
    if (engine() == tst::Engine::PostgreSQL)
        desk.execute(QStringLiteral("set lock_timeout = '2s'"));
    QElapsedTimer waited;
    waited.start();
    try {
        db::SaveTransaction tx(desk, {QStringLiteral("Held")});
        desk.execute(QStringLiteral("insert into Held values (2)"));
        tx.commit();
        FAIL() << "saved under another workstation's lock";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Another workstation is saving at this moment")))
            << e.description().toStdString();
        EXPECT_TRUE(ui::failureText(e).contains(QStringLiteral("save again in a moment")));
        // The engine's own words follow, for whoever looks further.
        EXPECT_TRUE(e.description().contains(QStringLiteral("lock"))) << e.description().toStdString();
    }
    // As long as the engine's wait (the data source's Timeout, the session's
    // lock_timeout), not twice as long.
    EXPECT_GE(waited.elapsed(), 1900);
    EXPECT_LT(waited.elapsed(), 3900);
    EXPECT_FALSE(desk.inTransaction());

    held->commit();
    held.reset();
    db::SaveTransaction tx(desk, {QStringLiteral("Held")});
    desk.execute(QStringLiteral("insert into Held values (2)"));
    tx.commit();
    desk.close();
    other.close();
}

TEST_ON_BOTH_ENGINES(LockWait);

}  // namespace
