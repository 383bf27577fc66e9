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

using db::Keyed;

struct MergeCase {
    const char* name;
    Keyed loaded, edited, now;
    Keyed merged;         // what the save writes
    bool refused = false; // a key both changed differently
};

TEST(AsShown, AListIsWrittenAsTheRowsNowWithTheUsersOwnChangesOverThem)
{
    const Keyed base{{"ECG", "150"}, {"X-Ray", "300"}};
    const MergeCase cases[] = {
        {"nothing changed anywhere", base, base, base, base},
        {"only this desk changed a value", base, {{"ECG", "150"}, {"X-Ray", "320"}}, base,
         {{"ECG", "150"}, {"X-Ray", "320"}}},
        {"the other desk's change of another value is kept", base, {{"ECG", "150"}, {"X-Ray", "320"}},
         {{"ECG", "175"}, {"X-Ray", "300"}}, {{"ECG", "175"}, {"X-Ray", "320"}}},
        {"both desks made the same change", base, {{"ECG", "175"}, {"X-Ray", "300"}},
         {{"ECG", "175"}, {"X-Ray", "300"}}, {{"ECG", "175"}, {"X-Ray", "300"}}},
        {"both desks changed one value differently", base, {{"ECG", "160"}, {"X-Ray", "300"}},
         {{"ECG", "175"}, {"X-Ray", "300"}}, {}, true},
        {"this desk removed a row the other changed", base, {{"X-Ray", "300"}}, {{"ECG", "175"}, {"X-Ray", "300"}},
         {}, true},
        {"this desk changed a row the other removed", base, {{"ECG", "160"}, {"X-Ray", "300"}}, {{"X-Ray", "300"}},
         {}, true},
        {"a row the other desk added is kept", base, {{"ECG", "150"}, {"X-Ray", "320"}},
         {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "900"}}, {{"ECG", "150"}, {"X-Ray", "320"}, {"MRI", "900"}}},
        {"a row the other desk removed stays removed", base, {{"ECG", "150"}, {"X-Ray", "320"}}, {{"X-Ray", "300"}},
         {{"X-Ray", "320"}}},
        {"both desks added the same row", base, {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "900"}},
         {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "900"}}, {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "900"}}},
        {"both desks added one row with different values", base, {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "900"}},
         {{"ECG", "150"}, {"X-Ray", "300"}, {"MRI", "950"}}, {}, true},
        {"this desk removed a row, untouched elsewhere", base, {{"ECG", "150"}}, base, {{"ECG", "150"}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            EXPECT_THROW(db::mergeChanges("the rates", c.loaded, c.edited, c.now, {}), db::ChangedElsewhere);
            continue;
        }
        EXPECT_EQ(db::mergeChanges("the rates", c.loaded, c.edited, c.now, {}), c.merged);
    }
}

TEST(AsShown, TheMessageNamesWhatChangedAndHowToLoadItAgain)
{
    try {
        db::mergeChanges(QStringLiteral("the rates of All Services"), {{"ECG", "150"}}, {{"ECG", "160"}},
                         {{"ECG", "175"}}, QStringLiteral("press Clear to load them again"),
                         [](const QString& key) { return key + QStringLiteral(" for GENERAL / WARD A"); });
        FAIL() << "a value both desks changed was merged";
    } catch (const db::ChangedElsewhere& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Another workstation changed the rates of All Services since this screen was loaded "
                                 "(ECG for GENERAL / WARD A: \"150\" on this screen, \"175\" now). Nothing was saved: "
                                 "press Clear to load them again."));
        // A screen shows it as it stands, not as a database failure.
        EXPECT_EQ(ui::failureText(e), e.message());
    }
    const db::Shown shown{{QStringLiteral("the address"), QStringLiteral("12 Main Road")},
                          {QStringLiteral("the phone"), QString()}};
    EXPECT_NO_THROW(db::requireAsShown(QStringLiteral("it"), shown, shown, {}));
    try {
        db::requireAsShown(QStringLiteral("the registration of patient 1002"), shown,
                           {{QStringLiteral("the address"), QStringLiteral("14 Main Road")},
                            {QStringLiteral("the phone"), QStringLiteral("")}},
                           QStringLiteral("press Enter in the patient number to load it again"));
        FAIL() << "a changed address went unseen";
    } catch (const db::ChangedElsewhere& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Another workstation changed the registration of patient 1002 since this "
                                              "screen was loaded (the address: \"12 Main Road\" on this screen, "
                                              "\"14 Main Road\" now). Nothing was saved: press Enter in the patient "
                                              "number to load it again."));
    }
    // A record gone since it was shown.
    EXPECT_THROW(db::requireAsShown(QStringLiteral("bed 1"), shown, {}, {}), db::ChangedElsewhere);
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
