// What belongs together, and a rule that spans two screens, from two
// workstations on both engines: desk A is the screen under test, desk B
// another workstation that commits on a connection of its own between
// A's load and A's Save.
// - A stock item's batch (number, expiry, prices, purchase) is one value:
//   never one desk's batch with the other's expiry.
// - An item typed as new over one another desk added since the form was
//   loaded is refused, as every master refuses a record it did not load.
// - A ward's number of beds is never below the beds stored for it: the ward
//   master names them and retires them only when the user says so, also
//   when the bed master saves at the same instant; the bed master never
//   retires a bed its list does not show.
// - A list loaded empty keeps what another desk added meanwhile under other
//   keys.
#include "beds_fixture.h"
#include "items_fixture.h"
#include "user_keys.h"
#include "support/dropdown.h"
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/bedm.h"
#include "masters/bedm_data.h"
#include "masters/itemsm.h"
#include "masters/itemsm_data.h"
#include "masters/wardm.h"
#include "masters/wardm_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using masterstest::addBed;
using masterstest::addWard;
using masterstest::click;
using masterstest::retype;
using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

QString changed(const QString& what, const QString& changes, const QString& reload)
{
    return QStringLiteral("Another workstation changed %1 since this screen was loaded (%2). Nothing was saved: %3.")
        .arg(what, changes, reload);
}

class TogetherTwoDesks : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<masters::ItemsM>(QStringLiteral("ItemsM"));
        ui::forms().add<masters::WardM>(QStringLiteral("WardM"));
        ui::forms().add<masters::BedM>(QStringLiteral("BedM"));
        tst::logIn(QStringLiteral("nurse1"), {QStringLiteral("Login"), QStringLiteral("Stores Master"),
                                              QStringLiteral("Ward Master"), QStringLiteral("Bed Master")});
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
    template <class Form>
    Form* open(const char* name)
    {
        auto* f = dynamic_cast<Form*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    void unload()
    {
        ui::forms().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Another workstation's step, committed on a connection of its own.
    template <class Work>
    void atDeskB(Work&& work)
    {
        tst::SecondDesk(connectionString()).run(std::forward<Work>(work));
    }
};

// ------------------------------------------------------------ the batch

using masters::ItemsM;
using masters::items::ItemEntry;

const QString ItemReload = QStringLiteral("pick it again from the Item Name list");

// The stores hold paracetamol alone: batch B-17, expiring 30/06/2027.
void paracetamolOnly()
{
    exec(QStringLiteral("delete from ItemsM"));
    exec(QStringLiteral("insert into ItemsM values ('T', '08:00:00', 1, 'paracetamol', 'B-17', 42.75, 12.5, 100, 10, "
                        "?, 'Strip', 'Tablet', 'su', ?)"),
         {QDate(2027, 6, 30), QDate(2026, 11, 2)});
}

// Desk B corrects the batch's expiry, or books its purchase, while desk A,
// showing that batch, enters a new one or reprices it: one desk's batch
// with the other's expiry or purchase would be printed by the next bill.
TEST_P(TogetherTwoDesks, AStockItemsBatchIsNeverMadeOfTwoDesks)
{
    const struct {
        const char* what;
        std::function<void(ItemEntry&)> theirs;
        std::function<void(ItemsM*)> mine;
        QString told;       // empty: saved
        QStringList rows;   // batch, selling and purchase price, purchase, issue, units
    } cases[] = {
        {"a new batch here, the batch's expiry corrected there",
         [](ItemEntry& e) { e.expiry = QStringLiteral("01/06/2027"); },
         [](ItemsM* f) {
             retype(f->FBatchNo, QStringLiteral("B-18"));
             retype(f->FPurchase, QStringLiteral("300"));
         },
         changed(QStringLiteral("the item paracetamol"),
                 QStringLiteral("Expiry: \"30/06/2027\" on this screen, \"01/06/2027\" now"), ItemReload),
         {"B-17|42.75|12.5|100|10|Strip"}},
        {"a price here, a purchase there", [](ItemEntry& e) { e.purchase = QStringLiteral("150"); },
         [](ItemsM* f) { retype(f->FSPrice, QStringLiteral("44")); },
         changed(QStringLiteral("the item paracetamol"), QStringLiteral("Purchase: \"100\" on this screen, \"150\" now"),
                 ItemReload),
         {"B-17|42.75|12.5|150|10|Strip"}},
        {"the same new batch on both",
         [](ItemEntry& e) {
             e.batchNo = QStringLiteral("B-18");
             e.purchase = QStringLiteral("300");
         },
         [](ItemsM* f) {
             retype(f->FBatchNo, QStringLiteral("B-18"));
             retype(f->FPurchase, QStringLiteral("300"));
         },
         {}, {"B-18|42.75|12.5|300|10|Strip"}},
        // How the item is counted is no part of its batch.
        {"a new batch here, the units there", [](ItemEntry& e) { e.units = QStringLiteral("Bottle"); },
         [](ItemsM* f) {
             retype(f->FBatchNo, QStringLiteral("B-18"));
             retype(f->FPurchase, QStringLiteral("300"));
         },
         {}, {"B-18|42.75|12.5|300|10|Bottle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paracetamolOnly();
        auto* f = open<ItemsM>("ItemsM");
        tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
        ASSERT_EQ(f->FExpiry->text(), QStringLiteral("30/06/2027"));
        atDeskB([&](db::Connection& b) { masterstest::itemSavedAt(b, "paracetamol", c.theirs); });
        c.mine(f);
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(BatchNo), SPrice, PPrice, Stock, Issue, trim(Units) from ItemsM "
                                        "where Active = 'T'")),
                  c.rows);
        unload();
    }
}

// Desk B adds the item Dolo; desk A, open since before Dolo existed, types
// Dolo as a new item: refused, B's item kept, unless A typed it alike.
TEST_P(TogetherTwoDesks, AnItemTypedOverOneAddedElsewhereSinceTheFormOpenedIsRefused)
{
    const struct {
        const char* what;
        const char* batch;
        const char* price;
        QString told;
    } cases[] = {
        {"typed otherwise", "BATCH-A", "6",
         changed(QStringLiteral("the item Dolo"), QStringLiteral("the item: none on this screen, \"Dolo\" now"),
                 ItemReload)},
        {"typed alike: one item", "BATCH-B", "5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paracetamolOnly();
        auto* f = open<ItemsM>("ItemsM");
        ASSERT_EQ(tst::itemsOf(f->FName), QStringList{"paracetamol"});
        // As the boxes of a new item stand on desk A, but batch BATCH-B at 5.
        atDeskB([](db::Connection& b) {
            const ItemEntry dolo{QStringLiteral("Dolo"), QStringLiteral("BATCH-B"), QStringLiteral("5"),
                                 QStringLiteral("0"),    QStringLiteral("0"),       QStringLiteral("0"),
                                 rt::dateText(tst::fixedNow().date()), QString(), QString()};
            EXPECT_EQ(masters::items::saveItem(b, dolo, std::nullopt, QStringLiteral("09:00:00"), QStringLiteral("deskb"),
                                               tst::fixedNow().date()),
                      QString());
        });
        f->FName->setFocus();
        QTest::keyClicks(f->FName, QStringLiteral("Dolo"));
        QTest::keyClick(f->FName, Qt::Key_Tab);
        retype(f->FBatchNo, QString::fromLatin1(c.batch));
        retype(f->FSPrice, QString::fromLatin1(c.price));
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), trim(BatchNo), SPrice, UserId from ItemsM where Active = 'T' "
                                        "order by Name")),
                  (QStringList{"Dolo|BATCH-B|5|deskb", "paracetamol|B-17|42.75|su"}));
        if (!c.told.isEmpty()) {
            // What was typed stays, and the list now offers the other desk's item.
            EXPECT_EQ(f->FName->currentText(), QStringLiteral("Dolo"));
            EXPECT_EQ(f->FBatchNo->text(), QString::fromLatin1(c.batch));
            EXPECT_TRUE(tst::itemsOf(f->FName).contains(QStringLiteral("Dolo")));
        }
        unload();
    }
}

// ---------------------------------------------------- a ward and its beds

const QString Routine = QStringLiteral("Routine");
const QString W1 = QStringLiteral("W1");

std::vector<masters::BedEntry> fourBeds()
{
    std::vector<masters::BedEntry> beds;
    for (int i = 1; i <= 4; ++i)
        beds.push_back({QStringLiteral("B%1").arg(i), QStringLiteral("100"), QStringLiteral("10")});
    return beds;
}

// Desk B's bed master fills W1's four beds, B1 to B4, as it loaded the pair.
void bedsFilledOnB(db::Connection& c)
{
    const masters::ShownPair shown{masters::wardBedCount(c, Routine, W1), {}};
    EXPECT_EQ(masters::saveBeds(c, Routine, W1, fourBeds(), &shown), QString());
}

const QString currentBeds = QStringLiteral("select trim(bedNo) from BedM where Active = 'T' order by ICode");
const QString routineWards =
    QStringLiteral("select trim(Name), NoofBeds from WardM where Active = 'T' and Company = 'Routine' order by ICode");

// The ward master on desk A, loaded before desk B filled W1's beds, lowers
// W1 to 2: it names the beds that would be left beyond it and retires them
// only when the user says so.
TEST_P(TogetherTwoDesks, TheWardMasterRetiresBedsOnlyWhenTheUserSaysSo)
{
    addWard(Routine, W1, 4, 0);
    addWard(Routine, QStringLiteral("W2"), 2, 1);
    auto* f = open<masters::WardM>("WardM");
    tst::clickEntry(f->CCompany, Routine);
    atDeskB(bedsFilledOnB);
    click(f->LNoofBeds, 0);
    QTest::keyClicks(f->TNoofBeds, QStringLiteral("2"));
    const QString asked = QStringLiteral("Ward W1 of Routine holds 4 beds in the Bed Master (B1, B2, B3, B4). With 2 "
                                         "beds, beds B3, B4 are retired.\nSave?");

    ui::script::clearShown();
    ui::script::answer(ui::Answer::No);
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::shown(), QStringList{asked});
    EXPECT_EQ(rowsOf(routineWards), (QStringList{"W1|4", "W2|2"}));
    EXPECT_EQ(rowsOf(currentBeds), (QStringList{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"2", "2"}));  // the form keeps what was typed

    ui::script::clearShown();
    ui::script::answer(ui::Answer::Yes);
    EXPECT_TRUE(f->save());
    EXPECT_EQ(ui::script::shown(), QStringList{asked});
    EXPECT_EQ(rowsOf(routineWards), (QStringList{"W1|2", "W2|2"}));
    EXPECT_EQ(rowsOf(currentBeds), (QStringList{"B1", "B2"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(bedNo), Active from BedM where trim(bedNo) in ('B3', 'B4') "
                                    "order by bedNo")),
              (QStringList{"B3|F", "B4|F"}));
}

// The save itself, whatever the form asked: a ward given fewer beds than
// are stored for it is refused in words naming them, unless the beds to
// retire are those the user agreed to; an occupied one never goes.
TEST_P(TogetherTwoDesks, AWardIsNeverGivenFewerBedsThanAreStoredForIt)
{
    const auto agreed = [](QStringList retired) {
        return std::vector<masters::BedsBeyond>{
            {W1, 2, {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4")}, retired, {}}};
    };
    const struct {
        const char* what;
        const char* beds;
        std::vector<masters::BedsBeyond> retiring;
        const char* occupied;  // a bed an admission filled, or none
        QString told;
        QStringList wards, stored;
    } cases[] = {
        {"lowered, nothing agreed", "2", {}, nullptr,
         QStringLiteral("Ward W1 of Routine holds 4 beds in the Bed Master (B1, B2, B3, B4): its number of beds cannot be "
                        "2 unless beds B3, B4 are retired with it. Nothing was saved."),
         {"W1|4"}, {"B1", "B2", "B3", "B4"}},
        {"lowered, other beds agreed", "2", agreed({QStringLiteral("B4")}), nullptr,
         QStringLiteral("Ward W1 of Routine holds 4 beds in the Bed Master (B1, B2, B3, B4): its number of beds cannot be "
                        "2 unless beds B3, B4 are retired with it. Nothing was saved."),
         {"W1|4"}, {"B1", "B2", "B3", "B4"}},
        {"lowered below an occupied bed", "2", agreed({QStringLiteral("B3"), QStringLiteral("B4")}), "B4",
         QStringLiteral("Bed B4 of ward W1 is occupied and cannot be removed. Nothing was saved."), {"W1|4"},
         {"B1", "B2", "B3", "B4"}},
        {"lowered, the beds beyond agreed", "2", agreed({QStringLiteral("B3"), QStringLiteral("B4")}), nullptr, {},
         {"W1|2"}, {"B1", "B2"}},
        {"raised", "6", {}, nullptr, {}, {"W1|6"}, {"B1", "B2", "B3", "B4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from WardM"));
        exec(QStringLiteral("delete from BedM"));
        addWard(Routine, W1, 4, 0);
        std::vector<masters::WardEntry> shown;
        {
            db::OpenScope r(db::D().R());
            shown = masters::categoryWards(*r, Routine);
        }
        atDeskB(bedsFilledOnB);
        if (c.occupied)
            exec(QStringLiteral("update BedM set Occupied = 'T' where trim(bedNo) = ?"), {QString::fromLatin1(c.occupied)});
        {
            db::OpenScope r(db::D().R());
            EXPECT_EQ(masters::saveWards(*r, Routine, {{W1, QString::fromLatin1(c.beds), QStringLiteral("0")}}, &shown,
                                         c.retiring),
                      c.told);
        }
        EXPECT_EQ(rowsOf(routineWards), c.wards);
        EXPECT_EQ(rowsOf(currentBeds), c.stored);
    }
}

// The bed master saving W1's four beds while the ward master lowers W1 to 2,
// at the same instant, on two connections, round after round: one of them
// saves, the other is refused, and W1 never holds more beds than its number.
TEST_P(TogetherTwoDesks, AWardAndItsBedsSavedAtTheSameInstantNeverDisagree)
{
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("delete from WardM"));
        exec(QStringLiteral("delete from BedM"));
        addWard(Routine, W1, 4, 0);
        std::atomic<int> ready{0};
        std::string failure[2];
        bool saved[2] = {false, false};
        const auto desk = [&](int which) {
            try {
                db::Connection c(QStringLiteral("Desk%1").arg(which));
                c.setDataSource(connectionString());
                db::OpenScope open(c);
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                if (which == 0) {
                    const masters::ShownPair shown{QStringLiteral("4"), {}};
                    saved[0] = masters::saveBeds(*open, Routine, W1, fourBeds(), &shown).isEmpty();
                } else {
                    const std::vector<masters::WardEntry> shown{{W1, QStringLiteral("4"), QStringLiteral("0")}};
                    saved[1] = masters::saveWards(*open, Routine, {{W1, QStringLiteral("2"), QStringLiteral("0")}},
                                                  &shown)
                                   .isEmpty();
                }
            } catch (const db::SaveRefused&) {
                // refused in words: the other desk saved first
            } catch (const std::exception& e) {
                failure[which] = e.what();
            }
        };
        std::thread beds(desk, 0), ward(desk, 1);
        beds.join();
        ward.join();
        EXPECT_EQ(failure[0], std::string());
        EXPECT_EQ(failure[1], std::string());
        EXPECT_NE(saved[0], saved[1]);
        const int count = scalar(QStringLiteral("select NoofBeds from WardM where Active = 'T'")).toInt();
        const int stored = scalar(QStringLiteral("select count(*) from BedM where Active = 'T'")).toInt();
        EXPECT_LE(stored, count);
    }
}

// Beds stored beyond a ward's number of beds (as older saves left them):
// the bed master does not show them, and its save never retires them
// unseen; it names them.
TEST_P(TogetherTwoDesks, TheBedMasterNeverRetiresABedItsListDoesNotShow)
{
    addWard(Routine, W1, 2, 0);
    for (int i = 1; i <= 4; ++i)
        addBed({i, Routine, W1, QStringLiteral("B%1").arg(i), 100, 10});
    const QString before = QStringLiteral("select ICode, trim(bedNo), Charges, Active from BedM order by ICode");
    const QStringList stored = rowsOf(before);
    auto* f = open<masters::BedM>("BedM");
    tst::clickEntry(f->FCompany, Routine);
    tst::clickEntry(f->FWard, W1);
    ASSERT_EQ(tst::itemsOf(f->bedno), (QStringList{"B1", "B2"}));
    click(f->Charges, 0);
    QTest::keyClicks(f->TCharges, QStringLiteral("150"));
    ui::script::clearShown();
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Beds B3, B4 of ward W1 of Routine are stored beyond its 2 Total Beds, and this list does not "
                          "show them. Nothing was saved: give the ward as many beds in the Ward Master to show them, "
                          "then pick the ward again."});
    EXPECT_EQ(rowsOf(before), stored);
}

// --------------------------------------------------- a list loaded empty

// A new category, loaded empty on desk A, to which desk B adds a ward
// meanwhile: A's own new ward is saved beside it.
TEST_P(TogetherTwoDesks, AWardListLoadedEmptyKeepsTheWardsAddedElsewhere)
{
    addWard(Routine, W1, 4, 0);
    const QString staff = QStringLiteral("Staff");
    const struct {
        const char* what;
        const char* theirs;  // the ward desk B adds to Staff
        QString told;
        QStringList wards;
    } cases[] = {
        {"another ward elsewhere", "Private", {}, {"Maternity|6", "Private|2"}},
        {"the same ward otherwise elsewhere", "Maternity",
         changed(QStringLiteral("the wards of Staff"),
                 QStringLiteral("ward Maternity: none on this screen, \"2 beds, advance 0\" now"),
                 QStringLiteral("choose the category again")),
         {"Maternity|2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from WardM where Company = 'Staff'"));
        auto* f = open<masters::WardM>("WardM");
        f->CADD->click();
        QTest::keyClicks(f->TCategory, staff);
        QTest::keyClick(f->TCategory, Qt::Key_Return);
        ASSERT_EQ(tst::itemsOf(f->LWard), QStringList{"New Ward"});
        QTest::keyClicks(f->TWard, QStringLiteral("Maternity"));
        click(f->LNoofBeds, 0);
        QTest::keyClicks(f->TNoofBeds, QStringLiteral("6"));
        atDeskB([&](db::Connection& b) {
            const std::vector<masters::WardEntry> shown = masters::categoryWards(b, staff);
            EXPECT_EQ(masters::saveWards(b, staff, {{QString::fromLatin1(c.theirs), QStringLiteral("2"), QStringLiteral("0")}},
                                         &shown),
                      QString());
        });
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), NoofBeds from WardM where Active = 'T' and Company = 'Staff' "
                                        "order by ICode")),
                  c.wards);
        unload();
    }
}

TEST_ON_BOTH_ENGINES(TogetherTwoDesks);

}  // namespace
