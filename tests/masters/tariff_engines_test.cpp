// The rate and item masters on both engines: the matrix build and the saves
// (PostgreSQL pads fixed-width text, which must change no cell), and several
// workstations saving at once, played by processes running this program.
#include "support/dropdown.h"
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "masters/itemsm.h"
#include "masters/ratemaster.h"
#include "masters/stockitems.h"
#include "masters/tariffs.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

using masters::tariffs::Tariff;

// ---- a workstation in a process of its own ----
//
// When this program is started with CORVALENTA_MASTERS_WORKER set, it does
// not run tests: it connects to the database named by CORVALENTA_WORKER_DB
// and runs CORVALENTA_WORKER_COUNT saves of one kind, then exits.
//   tariff: single-name saves of the service "ECG" across the three pairs
//   issue:  pharmacy-bill issues of 1 of the item "paracetamol"
int runWorker()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so both are locals
    // declared before the application object and outlive it.
    int argc = 1;
    char name[] = "masters-worker";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // As every program does at start (this one starts before the tests' main).
    db::guard::registerGuard();
    // Only the value "tariff" selects the tariff saves below; any other value, an empty one
    // included, runs the issues. A count that is unset or not a number reads as 0, so the worker
    // then saves nothing and still exits with 0.
    const QString kind = qEnvironmentVariable("CORVALENTA_MASTERS_WORKER");
    const int count = qEnvironmentVariableIntValue("CORVALENTA_WORKER_COUNT");
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(qEnvironmentVariable("CORVALENTA_WORKER_DB"));
    // The process id sets the workstations' rates apart: process 48213 on its third pass (i = 2)
    // saves 213 + 2 = 215. Within one process the rate rises by 1 with each pass.
    const qint64 pid = QCoreApplication::applicationPid();
    try {
        for (int i = 0; i < count; ++i) {
            c.open();
            if (kind == QLatin1String("tariff")) {
                // As a desk does: the name looked up, its rates changed,
                // saved; looked up again when another desk saved first.
                const double rate = double(pid % 1000) + i;
                // There is no limit on the attempts: a save refused as changed elsewhere goes
                // round again, while another database error leaves through the outer handler and
                // ends the worker with exit code 1.
                for (bool saved = false; !saved;) {
                    // Read afresh on each attempt. A snapshot taken before the loop would stay out
                    // of date after the first refusal, and each retry would be refused as well.
                    const masters::tariffs::LoadedName loaded{
                        QStringLiteral("ECG"), masters::tariffs::currentRowsOf(c, Tariff::Services, QStringLiteral("ECG"))};
                    try {
                        // All three pairs get the same rate. The test relies on this: if two
                        // workstations' saves were ever mixed, the current rows would hold more
                        // than one distinct rate.
                        masters::tariffs::saveName(
                            c, Tariff::Services, QStringLiteral("ECG"),
                            {{QStringLiteral("GENERAL"), QStringLiteral("OPD"), QStringLiteral("ECG"), rate},
                             {QStringLiteral("GENERAL"), QStringLiteral("WARD A"), QStringLiteral("ECG"), rate},
                             {QStringLiteral("PRIVATE"), QStringLiteral("OPD"), QStringLiteral("ECG"), rate}},
                            QStringLiteral("worker"), QDate(2026, 12, 14), loaded);
                        saved = true;
                    } catch (const db::ChangedElsewhere&) {
                    }
                }
            } else {
                db::SaveTransaction tx(c, {QStringLiteral("ItemsM")});
                masters::items::addIssued(c, QStringLiteral("paracetamol"), 1);
                tx.commit();
            }
            // The connection is opened and closed around each save, so no worker holds one between
            // its saves. After an error this line is skipped and the process ends instead.
            c.close();
        }
    } catch (const db::DbError& e) {
        // The parent forwards this stream into its own error output, so the reason for a failed
        // worker can be read beside the test's complaint about the exit code.
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}

// The initializer of this constant runs before main, and std::exit ends the process inside it, so
// a worker never reaches the test runner. Objects with static initialization in other source files
// may not be constructed yet at this point, so runWorker must set up for itself whatever it needs.
[[maybe_unused]] const int workerExit = [] {
    if (qEnvironmentVariableIsSet("CORVALENTA_MASTERS_WORKER"))
        std::exit(runWorker());
    return 0;
}();

// Starts copies of this very program as workers and returns without waiting, so they run side by
// side. The caller must keep the returned processes until they have finished: destroying a
// QProcess that still runs kills it.
std::vector<std::unique_ptr<QProcess>> startWorkers(const QString& kind, const QString& database, int processes, int count)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        // The worker settings go into a copy of the environment handed to the child. Setting them
        // in this process would turn every later child into a worker too, and starting from an
        // empty environment would drop what the program needs to load and run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVALENTA_MASTERS_WORKER"), kind);
        env.insert(QStringLiteral("CORVALENTA_WORKER_DB"), database);
        env.insert(QStringLiteral("CORVALENTA_WORKER_COUNT"), QString::number(count));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // No arguments are passed because the environment alone selects the worker mode. A program
        // that cannot be started is not noticed here; it shows when the test waits for it and gets
        // false.
        p->start(QCoreApplication::applicationFilePath(), {});
        workers.push_back(std::move(p));
    }
    return workers;
}

// Adds one current ward, that is, one company and ward pair for the rate matrix. The values are
// given by position without column names, so a change to the table's columns has to be followed
// here.
void ward(const char* company, const char* name)
{
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', 0, ?, 'W', ?, 0, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {QString::fromLatin1(company), QString::fromLatin1(name), QDate(2026, 11, 2)});
}

// Mind the order: the parameters start with the service name, while the row takes company, ward
// and then name. Swapped arguments would still compile, as all of them are plain strings.
void service(const char* name, const char* company, const char* wardName, const char* printName, double rate)
{
    exec(QStringLiteral("insert into ServiceM values ('T', 'INS', 1, ?, ?, ?, ?, ?, 'su', ?)"),
         {QString::fromLatin1(company), QString::fromLatin1(wardName), QString::fromLatin1(name), QString::fromLatin1(printName),
          rate, QDate(2026, 11, 2)});
}

// Seeds both masters with a small set the tests count on: three company and ward pairs, two
// services and one item. ECG has no row for GENERAL / WARD A, and X-Ray has a row for that pair
// alone, so the tests can tell a stored rate from a pair that was never filled.
class MastersOnBothEngines : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the seeding would go on with no database behind it.
        if (IsSkipped())
            return;
        ui::forms().add<masters::ServiceM>(QStringLiteral("ServiceM"));
        ui::forms().add<masters::ItemsM>(QStringLiteral("ItemsM"));
        tst::logIn(QStringLiteral("admin"),
                       {QStringLiteral("Login"), QStringLiteral("Services Master"), QStringLiteral("Stores Master")});
        ward("GENERAL", "OPD");
        ward("GENERAL", "WARD A");
        ward("PRIVATE", "OPD");
        service("ECG", "GENERAL", "OPD", "ECG Charges", 150);
        service("ECG", "PRIVATE", "OPD", "ECG", 200);
        service("X-Ray", "GENERAL", "WARD A", "XR", 12.5);
        // The numbers matter to the tests below: 100 in stock with 10 already issued leaves 90 on
        // hand, and those 10 issues must survive every later save of the item.
        exec(QStringLiteral("insert into ItemsM values ('T', '08:00:00', 1, 'paracetamol', 'B-17', 42.75, 12.5, 100, 10, ?, "
                            "'Strip', 'Tablet', 'su', ?)"),
             {QDate(2027, 6, 30), QDate(2026, 11, 2)});
    }
    // Runs for a skipped test as well, when nobody was logged in. The session is ended before the
    // base class takes its own set-up down.
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    // Shows a registered form by its name. F must be the registered class or a base of it, as with
    // RateMasterEditor for "ServiceM"; for another type the cast gives null.
    template <class F>
    F* open(const char* name)
    {
        auto* f = dynamic_cast<F*>(ui::forms().show(QString::fromLatin1(name)));
        // Keyboard focus belongs to the active window, so the tests that type keys or ask for the
        // focus widget depend on this call.
        QApplication::setActiveWindow(f);
        return f;
    }
};

TEST_P(MastersOnBothEngines, MatrixAndSavesLeavePaddedTextUnchanged)
{
    auto* f = open<masters::RateMasterEditor>("ServiceM");
    f->FName->setEditText(QStringLiteral("ECG"));
    f->lookupName();
    QStringList cells;
    // Row 0 is the heading, so the data starts at row 1. The four columns read are company, ward,
    // print name and rate.
    for (int r = 1; r < f->Fgrid->rows(); ++r)
        cells << f->Fgrid->textMatrix(r, 0) + QLatin1Char('|') + f->Fgrid->textMatrix(r, 1) + QLatin1Char('|') +
                     f->Fgrid->textMatrix(r, 2) + QLatin1Char('|') + f->Fgrid->textMatrix(r, 3);
    // The pair without a stored row is still listed, with the service's own name as print name and
    // a rate of 0. Padding left on any text would make these comparisons fail.
    EXPECT_EQ(cells, (QStringList{"GENERAL|OPD|ECG Charges|150", "GENERAL|WARD A|ECG|0", "PRIVATE|OPD|ECG|200"}));
    // Row 2 is GENERAL / WARD A, the pair without a row, so this save has to create one and leave
    // the other two as they were.
    f->Fgrid->setTextMatrix(2, 3, QStringLiteral("75"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, Ward, PrintName, Rate from ServiceM where Active = 'T' and Name = 'ECG' "
                                    "order by Company, Ward")),
              (QStringList{"GENERAL|OPD|ECG Charges|150", "GENERAL|WARD A|ECG|75", "PRIVATE|OPD|ECG|200"}));

    // The all-names grid is laid out differently: the service name stands in column 1, its print
    // name in column 5, and the companies run across heading row 0.
    f->BAllCommand->click();
    EXPECT_EQ(f->Fgrid->textMatrix(2, 1), QStringLiteral("ECG"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 5), QStringLiteral("ECG Charges"));
    EXPECT_EQ(f->Fgrid->textMatrix(0, 4), QStringLiteral("PRIVATE"));
    // Two services over three pairs make the 6 current rows expected below: ECG has its 3 since
    // the save above, and X-Ray starts with 1.
    EXPECT_TRUE(f->save());
    // Only the two X-Ray pairs without a row were written.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'T'")).toInt(), 6);
    // The whole table is compared, replaced rows included, so a save that rewrote a row with equal
    // values would still be caught by the extra row it leaves. The ordering keeps the two readings
    // comparable.
    const QStringList after = rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward, Active"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward, Active")), after);

    db::OpenScope r(R());
    EXPECT_EQ(masters::tariffs::offeredNames(*r, Tariff::Services, QStringLiteral("GENERAL"), QStringLiteral("WARD A")),
              (QStringList{"ECG", "X-Ray"}));
    // X-Ray has a current row for this pair as well since the all-names save, but no rate was ever
    // typed for it, and it is not offered.
    EXPECT_EQ(masters::tariffs::offeredNames(*r, Tariff::Services, QStringLiteral("PRIVATE"), QStringLiteral("OPD")),
              QStringList{"ECG"});
    const auto line = masters::tariffs::lookup(*r, Tariff::Services, QStringLiteral("X-Ray"), QStringLiteral("GENERAL"),
                                               QStringLiteral("WARD A"));
    // The lines below read through the optional, so an empty result has to stop the test here.
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->printName, QStringLiteral("XR"));
    EXPECT_EQ(line->rate, 12.5);
    EXPECT_FALSE(masters::tariffs::lookup(*r, Tariff::Services, QStringLiteral("MRI"), QStringLiteral("GENERAL"),
                                          QStringLiteral("OPD")));
    // The laboratory tariff is still empty: the services saved above do not show up in it.
    EXPECT_EQ(masters::tariffs::currentNames(*r, Tariff::Lab), QStringList{});
}

TEST_P(MastersOnBothEngines, ItemSaveAndQuickAdd)
{
    auto* f = open<masters::ItemsM>("ItemsM");
    tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FBatchNo->text(), QStringLiteral("B-17"));
    EXPECT_EQ(f->FUnits->currentText(), QStringLiteral("Strip"));
    EXPECT_EQ(f->FStock->text(), QStringLiteral("Stock on Hand :90"));
    {
        // Another sale of 5 is committed after the screen has loaded the item with 10 issued. The
        // scope ends the transaction and the use of the connection before the screen saves.
        db::OpenScope r(R());
        db::SaveTransaction tx(*r, {QStringLiteral("ItemsM")});
        masters::items::addIssued(*r, QStringLiteral("paracetamol"), 5);
        tx.commit();
    }
    EXPECT_TRUE(f->save());
    // The save retires the old row as F and adds a new T row. Both show 15 issued: the sale raised
    // the row that was current then, and the save carried 10 + 5 over instead of the 10 it had
    // loaded.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, Name, BatchNo, Stock, Issue, Units from ItemsM order by Active")),
              (QStringList{"F|08:00:00|1|paracetamol|B-17|100|15|Strip", "T|09:15:30|1|paracetamol|B-17|100|15|Strip"}));
    f->FFUnits->setText(QStringLiteral("Strip"));
    // The same unit is added twice on purpose. The second add marks the first row M and leaves one
    // current row, so the list offers the name once.
    EXPECT_TRUE(f->addUnit());
    EXPECT_TRUE(f->addUnit());
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, Name from UnitsM order by Active")),
              (QStringList{"M|INS|1|Strip", "T|INS|1|Strip"}));
    EXPECT_EQ(tst::itemsOf(f->FUnits), QStringList{"Strip"});
}

// An item's name typed and left, with Tab or Enter, loads nothing (the box
// takes a typed name for its entry as it loses the focus, which is no pick);
// the save then replaces that item's row with what the boxes hold, its
// issues kept (they were set back to 0 before). A pick
// from the list loads the item: a click, Alt+Down and Enter, or Down in
// the closed box.
TEST_P(MastersOnBothEngines, AnItemNameTypedLoadsNothingAndAPickLoadsIt)
{
    auto* f = open<masters::ItemsM>("ItemsM");
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        // Clears the boxes, so the second pass does not start from what the first one typed.
        f->BRefresh->click();
        QTest::keyClicks(f->FName, QStringLiteral("paracetamol"));
        QTest::keyClick(f->FName, leave);
        EXPECT_EQ(QApplication::focusWidget(), f->FBatchNo) << leave;
        EXPECT_TRUE(f->FBatchNo->text().isEmpty()) << leave;
        EXPECT_EQ(f->FPurchase->text(), QStringLiteral("0")) << leave;
    }
    QTest::keyClicks(f->FBatchNo, QStringLiteral("B-99"));
    // The name typed in the last pass is still in its box, and price and stock are the cleared
    // screen's zeros. They replace 42.75 and 100, while the 10 issues stay.
    ASSERT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, BatchNo, SPrice, Stock, Issue from ItemsM order by Active")),
              (QStringList{"F|B-17|42.75|100|10", "T|B-99|0|0|10"}));

    enum class How { Click, Keys, ClosedBoxDown };
    for (const How how : {How::Click, How::Keys, How::ClosedBoxDown}) {
        SCOPED_TRACE(int(how));
        f->BRefresh->click();
        // Without an empty box to begin with, B-99 left over from the previous pick would let the
        // next one pass without loading anything.
        ASSERT_TRUE(f->FBatchNo->text().isEmpty());
        f->FName->setFocus();
        if (how == How::Click)
            tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
        else if (how == How::Keys)
            tst::keyToEntry(f->FName, QStringLiteral("paracetamol"));
        else
            QTest::keyClick(f->FName, Qt::Key_Down);
        EXPECT_EQ(f->FBatchNo->text(), QStringLiteral("B-99"));
    }
}

// The rate master's name: typed and left it looks nothing up, so the grid
// keeps what it shows; Enter or a pick from the list looks it up.
TEST_P(MastersOnBothEngines, ARateNameTypedIsLookedUpByEnterOrAPickOnly)
{
    auto* f = open<masters::RateMasterEditor>("ServiceM");
    auto rates = [f] {
        QStringList out;
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            out << f->Fgrid->textMatrix(r, 2) + QLatin1Char('|') + f->Fgrid->textMatrix(r, 3);
        return out;
    };
    // What the grid shows before any lookup is taken as the yardstick, so the test does not depend
    // on how an unfilled grid looks.
    const QStringList empty = rates();
    const QStringList ecg{"ECG Charges|150", "ECG|0", "ECG|200"};
    f->FName->setFocus();
    QTest::keyClicks(f->FName, QStringLiteral("ECG"));
    QTest::keyClick(f->FName, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f->FName);
    EXPECT_EQ(rates(), empty);
    f->FName->setFocus();
    QTest::keyClick(f->FName, Qt::Key_Return);
    EXPECT_EQ(rates(), ecg);

    f->BClear->click();
    ASSERT_EQ(rates(), empty);
    f->FName->setFocus();
    tst::clickEntry(f->FName, QStringLiteral("ECG"));
    EXPECT_EQ(rates(), ecg);
    f->BClear->click();
    f->FName->setFocus();
    tst::keyToEntry(f->FName, QStringLiteral("X-Ray"));
    // Index 1 is the second data row, GENERAL / WARD A, the one pair for which X-Ray has a stored
    // rate.
    EXPECT_EQ(rates()[1], QStringLiteral("XR|12.5"));
}

TEST_P(MastersOnBothEngines, WorkstationsSavingOneNameAtOnceLeaveOneCurrentRowPerPair)
{
    db::D().R().disconnect();
    auto workers = startWorkers(QStringLiteral("tariff"), connectionString(), 4, 25);
    for (auto& p : workers) {
        // The limit is 240000 ms, four minutes for each wait. The exit status is checked beside
        // the exit code because the code means something only after a normal exit.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, Ward, count(*) from ServiceM where Active = 'T' and Name = 'ECG' "
                                    "group by Company, Ward order by Company, Ward")),
              (QStringList{"GENERAL|OPD|1", "GENERAL|WARD A|1", "PRIVATE|OPD|1"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'M'")).toInt(), 0);
    // The 2 seeded rows and 4 workers times 25 saves times 3 pairs make 302. Any lost save, or any
    // refused attempt that left rows behind, would change the total.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Name = 'ECG'")).toInt(), 2 + 4 * 25 * 3);
    // Every save wrote its three rows together: the current rows share one rate.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct Rate) from ServiceM where Active = 'T' and Name = 'ECG'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'T' and Name = 'X-Ray'")).toInt(), 1);
}

TEST_P(MastersOnBothEngines, IssuesBilledWhileTheLoadedItemIsSavedAreAllKept)
{
    auto* f = open<masters::ItemsM>("ItemsM");
    db::D().R().disconnect();
    auto workers = startWorkers(QStringLiteral("issue"), connectionString(), 4, 25);
    int saves = 0;
    // Tells whether a worker is still billing. A QProcess learns of its child's end through event
    // handling, so the processEvents call in the loop below is needed for this ever to turn false.
    auto running = [&] {
        for (auto& p : workers)
            if (p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    // At least three saves are made even when the workers finish early. The item is picked again
    // on each pass, so each save starts from a fresh load and competes only with the issues billed
    // since.
    do {
        tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
        ASSERT_TRUE(f->save()) << ui::script::last().toStdString();
        ++saves;
        QCoreApplication::processEvents();
    } while (running() || saves < 3);
    for (auto& p : workers) {
        // waitForFinished returns false for a process that has already ended, so it is asked only
        // of those still running.
        if (p->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p->waitForFinished(240000));
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    // The 10 seeded issues and 4 times 25 bills of 1 make 110. A save that wrote back the figure
    // it had loaded would lose the bills made in between.
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Active = 'T'")).toDouble(), 10 + 4 * 25);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ItemsM where Active = 'T'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ItemsM where Active = 'P'")).toInt(), 0);
}

TEST_P(MastersOnBothEngines, RatesAndUnitPricesKeepTheNumberTyped)
{
    // A review to three places: 12.5 raised by 0.125 shows and stores 12.625.
    auto* f = open<masters::RateMasterEditor>("ServiceM");
    f->FName->setFocus();
    QTest::keyClicks(f->FName, QStringLiteral("X-Ray"));
    QTest::keyClick(f->FName, Qt::Key_Return);
    // One condition serves both lists: GENERAL is ticked among the categories and WARD A among the
    // wards, so the review touches a single pair.
    for (QListWidget* list : {f->FCategory, f->FWard})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(list->item(i)->text() == QLatin1String("GENERAL") ||
                                                 list->item(i)->text() == QLatin1String("WARD A")
                                             ? Qt::Checked
                                             : Qt::Unchecked);
    f->FWhat->setCurrentRow(1);  // "By Amount"
    for (QLineEdit* box : {f->FBy, f->FRound}) {
        box->setFocus();
        // Selecting the text first makes the typed number replace what the box holds instead of
        // being added to it.
        box->selectAll();
        QTest::keyClicks(box, box == f->FBy ? QStringLiteral("0.125") : QStringLiteral("3"));
    }
    QTest::mouseClick(f->BIncrease, Qt::LeftButton);
    // 12.5 + 0.125 = 12.625 needs all three places; rounding to two would change the last digits.
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("12.625"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select Rate from ServiceM where Active = 'T' and Name = 'X-Ray' and Ward = 'WARD A'")),
              QStringList{"12.625"});

    // An untouched rate of more than two places is no change: after the
    // first all-names save has filled the pairs without rows, a save
    // rewrites nothing.
    service("ECG", "GENERAL", "WARD A", "ECG", 10.125);
    QTest::mouseClick(f->BAllCommand, Qt::LeftButton);
    // A click on a disabled button does nothing, so the button is enabled by hand to make sure the
    // save really runs.
    f->BSave->setEnabled(true);
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    const QStringList after = rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward, Active"));
    // A single row proves that 10.125 was not taken as changed. Had the grid compared a rate cut
    // to two places, the save would have retired this row and added another.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Rate from ServiceM where Name = 'ECG' and Ward = 'WARD A'")),
              QStringList{"T|10.125"});
    // The one retired row comes from the review above; the all-names save added none.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Rate from ServiceM where Name = 'X-Ray' and Ward = 'WARD A' order by Active")),
              (QStringList{"F|12.5", "T|12.625"}));
    f->BSave->setEnabled(true);
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward, Active")), after);

    // A price of 0.125 a tablet.
    auto* items = open<masters::ItemsM>("ItemsM");
    items->FName->setFocus();
    QTest::keyClicks(items->FName, QStringLiteral("Folic Acid"));
    for (QLineEdit* box : {items->FSPrice, items->FPPrice}) {
        box->setFocus();
        box->selectAll();
        // The second price needs four places, so cutting to three would show in the stored row.
        QTest::keyClicks(box, box == items->FSPrice ? QStringLiteral("0.125") : QStringLiteral("0.0625"));
    }
    QTest::mouseClick(items->BSave, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select SPrice, PPrice from ItemsM where Active = 'T' and Name = 'Folic Acid'")),
              QStringList{"0.125|0.0625"});
}

TEST_ON_BOTH_ENGINES(MastersOnBothEngines);

// The main window's "Lab Master" button opens the laboratory tariff only
// for a user who holds that right.
class LabMasterButton : public tst::SchemaTest {
protected:
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
};

TEST_F(LabMasterButton, OpensLabM1OnlyWithTheRight)
{
    // Each user holds exactly one right, so the clerk can log in and yet lacks the one the button
    // asks for.
    const struct {
        const char* user;
        const char* right;
        bool opens;
    } cases[] = {{"labadmin", "Lab Master", true}, {"clerk", "Services Master", false}};
    registerForms();
    for (const auto& c : cases) {
        const QString user = QString::fromLatin1(c.user);
        // The stored password is the digest of the one typed into the login box below.
        exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
             {user, tst::digestOf(QStringLiteral("pw")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, ?, ?, ?, 'T', 'T', ?)"),
             {user, QString::fromLatin1(c.right), QString::fromLatin1(c.right), QDate(2026, 12, 1)});
        auto* main = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
        main->MBLogin->click();
        main->Login->setText(user);
        main->Password->setText(QStringLiteral("pw"));
        main->FrameLogin->click();
        EXPECT_EQ(main->BB[55]->isEnabled(), c.opens) << c.user;
        main->BB[55]->click();
        // Called for the clerk too, whose click on the disabled button did nothing: the form must
        // stay closed even when the menu entry is pressed directly.
        main->pressSubMenu(55);
        ui::Form* lab = ui::forms().find(QStringLiteral("LabM1"));
        EXPECT_EQ(lab != nullptr, c.opens) << c.user;
        if (lab) {
            EXPECT_EQ(lab->windowTitle(), QStringLiteral("Lab Master"));
            lab->close();
            // No event loop runs here, so objects waiting for deferred deletion are destroyed only
            // when these events are sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Unloads the main window as well, so the next user starts from a new one and not from
        // this user's login.
        ui::forms().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
