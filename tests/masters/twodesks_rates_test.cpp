// Two workstations on the same tariffs and fees: desk A is the screen under
// test, desk B another workstation that commits its own save (through the
// plain save its screen calls, on a connection of its own) while desk A's
// screen still shows what it loaded. Desk A's save keeps desk B's change of
// every cell it did not touch, and refuses, writing nothing, a cell both
// changed to different values.
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/doctortype.h"
#include "masters/doctortype_data.h"
#include "masters/lookups.h"
#include "masters/ratemaster.h"
#include "masters/tariffs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::exec;
using tst::rowsOf;

namespace {

namespace tariffs = masters::tariffs;
using tariffs::Tariff;
using DeskB = std::function<void(db::Connection&)>;

const QString Seen = QStringLiteral("Another workstation changed ");

void ward(const char* company, const char* name)
{
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', 0, ?, 'W', ?, 0, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {QString::fromLatin1(company), QString::fromLatin1(name), QDate(2026, 11, 2)});
}

void tariff(const char* table, const char* name, const char* company, const char* wardName, const char* printName,
            double rate)
{
    exec(QStringLiteral("insert into %1 values ('T', 'INS', 1, ?, ?, ?, ?, ?, 'su', ?)").arg(QString::fromLatin1(table)),
         {QString::fromLatin1(company), QString::fromLatin1(wardName), QString::fromLatin1(name),
          QString::fromLatin1(printName), rate, QDate(2026, 11, 2)});
}

void fee(const char* company, const char* wardName, double reg, double amount, double share)
{
    exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, 'Consultant', ?, ?, 'First Visit', ?, ?, ?, 'su', ?)"),
         {QString::fromLatin1(company), QString::fromLatin1(wardName), reg, amount, share, QDate(2026, 11, 2)});
}

// ---- what desk B's screens save ----

// "All Services" / "All Tests" on desk B: the whole matrix as its screen
// loads it, one cell changed, saved.
DeskB matrixCell(Tariff t, const char* name, const char* company, const char* wardName, const char* printName,
                 double rate)
{
    return [=](db::Connection& c) {
        const auto rows = tariffs::currentRows(c, t);
        QList<tariffs::Cell> cells;
        for (const QString& n : tariffs::currentNames(c, t))
            for (const tariffs::Pair& p : tariffs::ratePairs(c, tariffs::PairOrder::CategoryFirst)) {
                const auto it = rows.constFind({n, p.category, p.ward});
                const std::optional<tariffs::Entry> row =
                    it == rows.constEnd() ? std::nullopt : std::optional<tariffs::Entry>(*it);
                tariffs::Line line{p.category, p.ward, row ? row->printName : QString(), row ? row->rate : 0};
                if (n == QLatin1String(name) && p.category == QLatin1String(company) && p.ward == QLatin1String(wardName))
                    line = {p.category, p.ward, QString::fromLatin1(printName), rate};
                cells << tariffs::Cell{n, line, true, row};
            }
        tariffs::saveChangedCells(c, t, cells, QStringLiteral("deskb"), Clock::today());
    };
}

// One name on desk B: looked up (every pair shown, the name and 0 where it
// has no row), one pair's rate changed, saved.
DeskB namePair(Tariff t, const char* name, const char* company, const char* wardName, double rate)
{
    return [=](db::Connection& c) {
        const QString n = QString::fromLatin1(name);
        const auto rows = tariffs::currentRowsOf(c, t, n);
        QList<tariffs::Line> lines;
        for (const tariffs::Pair& p : tariffs::ratePairs(c, tariffs::PairOrder::CategoryFirst)) {
            const tariffs::Entry e = rows.value({p.category, p.ward}, {n, 0});
            const bool target = p.category == QLatin1String(company) && p.ward == QLatin1String(wardName);
            lines << tariffs::Line{p.category, p.ward, e.printName, target ? rate : e.rate};
        }
        tariffs::saveName(c, t, n, lines, QStringLiteral("deskb"), Clock::today(), tariffs::LoadedName{n, rows});
    };
}

// A bill on desk B adds a missing tariff ("Add" beside the service list).
DeskB quickAdd(Tariff t, const char* name, const char* company, const char* wardName, double rate)
{
    return [=](db::Connection& c) {
        ASSERT_TRUE(tariffs::addRow(c, t, QString::fromLatin1(company), QString::fromLatin1(wardName),
                                    QString::fromLatin1(name), rate, QStringLiteral("deskb"), Clock::today()));
    };
}

// The doctor-type screen on desk B: Consultant / First Visit chosen, one
// pair's "Amount" (or, `share`, its "Doc Share") changed, saved.
DeskB feeAmount(const char* company, const char* wardName, const char* amount, bool share = false)
{
    return [=](db::Connection& c) {
        const QString type = QStringLiteral("Consultant"), visit = QStringLiteral("First Visit");
        masters::LoadedFees loaded{type, visit, {}};
        std::vector<masters::DoctorTypeFeeRow> rows;
        for (const masters::WardPair& p : masters::wardPairs(c)) {
            const masters::DoctorTypeFees f = masters::doctorTypeFees(c, type, p.category, p.ward, visit);
            loaded.pairs.insert({p.category, p.ward}, f);
            const auto text = [](const std::optional<double>& v) { return v ? rt::plainNumber(*v) : QStringLiteral("0"); };
            const bool target = p.category == QLatin1String(company) && p.ward == QLatin1String(wardName);
            const QString typed = QString::fromLatin1(amount);
            rows.push_back({p, text(f.regAmt), target && !share ? typed : text(f.amount),
                            target && share ? typed : text(f.share)});
        }
        ASSERT_EQ(masters::saveDoctorTypeFees(c, type, visit, rows, loaded), QString());
    };
}

// What desk A types: keys into one grid cell, its shown text erased first.
struct Typed {
    int row, col;
    const char* keys;
};

class TwoDesksOnRates : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<masters::ServiceM>(QStringLiteral("ServiceM"));
        ui::forms().add<masters::LabM1>(QStringLiteral("LabM1"));
        ui::forms().add<masters::F_DoctorType>(QStringLiteral("F_DoctorType"));
        tst::logIn(QStringLiteral("admin"), {QStringLiteral("Login"), QStringLiteral("Services Master"),
                                             QStringLiteral("Lab Master"), QStringLiteral("Doctor Type Master")});
        ward("GENERAL", "OPD");
        ward("GENERAL", "WARD A");
        ward("PRIVATE", "OPD");
        tariff("ServiceM", "ECG", "GENERAL", "OPD", "ECG Charges", 150);
        tariff("ServiceM", "ECG", "PRIVATE", "OPD", "ECG", 200);
        tariff("ServiceM", "X-Ray", "GENERAL", "WARD A", "XR", 12.5);
        tariff("LabM1", "CBC", "GENERAL", "OPD", "Blood Count", 90);
        tariff("LabM1", "Lipids", "PRIVATE", "OPD", "Lipid Profile", 400);
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    template <class F>
    F* open(const char* name)
    {
        auto* f = dynamic_cast<F*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Closed, to be loaded afresh by the next case.
    static void close(QWidget* f)
    {
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Desk B's save, committed on its own connection.
    void onDeskB(const DeskB& save)
    {
        if (!save)
            return;
        db::Connection b(QStringLiteral("DeskB"));
        b.setDataSource(connectionString());
        b.open();
        save(b);
        b.close();
    }

    static void type(ui::FlexGrid* g, const Typed& t)
    {
        g->setFocus();
        g->setRow(t.row);
        g->setCol(t.col);
        QTest::keyClick(g, Qt::Key_Escape);
        QTest::keyClicks(g, QString::fromLatin1(t.keys));
    }

    QStringList currentRates(const char* table)
    {
        return rowsOf(QStringLiteral("select Name, Company, Ward, PrintName, Rate, UserID from %1 where Active = 'T' "
                                     "order by Name, Company, Ward")
                          .arg(QString::fromLatin1(table)));
    }
    QStringList everyRow(const char* table)
    {
        return rowsOf(QStringLiteral("select * from %1 order by Name, Company, Ward, Active, UserID")
                          .arg(QString::fromLatin1(table)));
    }

    // Desk A's save after desk B's: either it went through with no message
    // and the current rows are `expected`, or it was refused with `message`,
    // nothing was written and the grid keeps what was typed.
    template <class Form>
    void expectSaved(Form* f, const char* table, const Typed& typed, const QString& message, const QStringList& expected)
    {
        const QStringList before = everyRow(table);
        ui::script::clearShown();
        f->BSave->click();
        if (message.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
            EXPECT_EQ(currentRates(table), expected);
            return;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{message});
        EXPECT_EQ(everyRow(table), before);
        EXPECT_EQ(f->Fgrid->textMatrix(typed.row, typed.col), QString::fromLatin1(typed.keys));
    }
};

// "All Services" / "All Tests": rows 2 on are the names, columns 2 to 4 the
// rates of GENERAL / OPD, GENERAL / WARD A and PRIVATE / OPD, 5 to 7 their
// print names.
TEST_P(TwoDesksOnRates, TheMatrixWritesOnlyTheCellsThisDeskChanged)
{
    const struct {
        const char* what;
        const char* form;
        const char* table;
        DeskB deskB;
        Typed typed;
        QString message;  // empty: saved
        QStringList rows;   // current rows after a save: name, category, ward, print name, rate, user
    } cases[] = {
        {"the other desk's rate of another cell stays", "ServiceM", "ServiceM",
         matrixCell(Tariff::Services, "ECG", "GENERAL", "OPD", "ECG Charges", 175), {3, 3, "20"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|175|deskb", "ECG|GENERAL|WARD A||0|deskb", "ECG|PRIVATE|OPD|ECG|200|su",
          "X-Ray|GENERAL|OPD||0|deskb", "X-Ray|GENERAL|WARD A|XR|20|admin", "X-Ray|PRIVATE|OPD||0|deskb"}},
        {"a tariff a bill added where the matrix showed none stays", "ServiceM", "ServiceM",
         quickAdd(Tariff::Services, "X-Ray", "GENERAL", "OPD", 80), {2, 4, "210"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|150|su", "ECG|GENERAL|WARD A||0|admin", "ECG|PRIVATE|OPD|ECG|210|admin",
          "X-Ray|GENERAL|OPD|X-Ray|80|deskb", "X-Ray|GENERAL|WARD A|XR|12.5|su", "X-Ray|PRIVATE|OPD||0|admin"}},
        // Each desk changed another value of the cell: both stand, as on
        // every other screen.
        {"the other desk's print name of a cell whose rate this desk changed stays with this desk's rate", "ServiceM",
         "ServiceM", matrixCell(Tariff::Services, "ECG", "PRIVATE", "OPD", "ECG (Private)", 200), {2, 4, "210"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|150|su", "ECG|GENERAL|WARD A||0|deskb", "ECG|PRIVATE|OPD|ECG (Private)|210|admin",
          "X-Ray|GENERAL|OPD||0|deskb", "X-Ray|GENERAL|WARD A|XR|12.5|su", "X-Ray|PRIVATE|OPD||0|deskb"}},
        {"both desks changed one rate", "ServiceM", "ServiceM",
         matrixCell(Tariff::Services, "ECG", "GENERAL", "OPD", "ECG Charges", 175), {2, 2, "160"},
         Seen + QStringLiteral("the rates of the services since this screen was loaded (ECG for GENERAL / OPD: "
                               "\"150 (ECG Charges)\" on this screen, \"175 (ECG Charges)\" now). Nothing was saved: "
                               "press All Services to load them again."),
         {}},
        {"both desks made one rate the same", "ServiceM", "ServiceM",
         matrixCell(Tariff::Services, "ECG", "GENERAL", "OPD", "ECG Charges", 175), {2, 2, "175"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|175|deskb", "ECG|GENERAL|WARD A||0|deskb", "ECG|PRIVATE|OPD|ECG|200|su",
          "X-Ray|GENERAL|OPD||0|deskb", "X-Ray|GENERAL|WARD A|XR|12.5|su", "X-Ray|PRIVATE|OPD||0|deskb"}},
        {"lab: the other desk's rate of another cell stays", "LabM1", "LabM1",
         matrixCell(Tariff::Lab, "CBC", "GENERAL", "OPD", "Blood Count", 95), {3, 4, "450"}, {},
         {"CBC|GENERAL|OPD|Blood Count|95|deskb", "CBC|GENERAL|WARD A||0|deskb", "CBC|PRIVATE|OPD||0|deskb",
          "Lipids|GENERAL|OPD||0|deskb", "Lipids|GENERAL|WARD A||0|deskb", "Lipids|PRIVATE|OPD|Lipid Profile|450|admin"}},
        {"lab: both desks changed one rate", "LabM1", "LabM1",
         matrixCell(Tariff::Lab, "CBC", "GENERAL", "OPD", "Blood Count", 95), {2, 2, "99"},
         Seen + QStringLiteral("the rates of the lab tests since this screen was loaded (CBC for GENERAL / OPD: "
                               "\"90 (Blood Count)\" on this screen, \"95 (Blood Count)\" now). Nothing was saved: "
                               "press All Tests to load them again."),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from %1 where UserID <> 'su'").arg(QString::fromLatin1(c.table)));
        exec(QStringLiteral("update %1 set Active = 'T'").arg(QString::fromLatin1(c.table)));
        auto* f = open<masters::RateMasterEditor>(c.form);
        f->BAllCommand->click();
        onDeskB(c.deskB);
        type(f->Fgrid, c.typed);
        expectSaved(f, c.table, c.typed, c.message, c.rows);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(f->BSave->isEnabled());
        }
        close(f);
    }
}

// One name: rows 1 to 3 are GENERAL / OPD, GENERAL / WARD A and PRIVATE /
// OPD, the print name in column 2 and the rate in column 3.
TEST_P(TwoDesksOnRates, TheSingleNameSaveKeepsTheOtherDesksPairs)
{
    const QStringList ecg{"ECG|GENERAL|OPD|ECG Charges|150|su", "ECG|PRIVATE|OPD|ECG|200|su"};
    const QString xray = QStringLiteral("X-Ray|GENERAL|WARD A|XR|12.5|su");
    const struct {
        const char* what;
        const char* name;
        DeskB deskB;
        Typed typed;
        QString message;
        QStringList rows;  // current rows after a save
        const char* before = nullptr;  // a statement run before desk A's load
    } cases[] = {
        {"the other desk's rate of another pair stays", "ECG", namePair(Tariff::Services, "ECG", "GENERAL", "OPD", 175),
         {3, 3, "250"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|175|deskb", "ECG|GENERAL|WARD A|ECG|0|admin", "ECG|PRIVATE|OPD|ECG|250|admin", xray}},
        {"both desks changed one pair", "ECG", namePair(Tariff::Services, "ECG", "GENERAL", "OPD", 175), {1, 3, "160"},
         Seen + QStringLiteral("the rates of ECG since this screen was loaded (ECG for GENERAL / OPD: \"150 (ECG "
                               "Charges)\" on this screen, \"175 (ECG Charges)\" now). Nothing was saved: press Enter "
                               "in the service name to load it again."),
         {}},
        {"a name the other desk created meanwhile keeps its pairs", "Holter",
         namePair(Tariff::Services, "Holter", "GENERAL", "OPD", 300), {3, 3, "400"}, {},
         ecg + QStringList{"Holter|GENERAL|OPD|Holter|300|deskb", "Holter|GENERAL|WARD A|Holter|0|admin",
                           "Holter|PRIVATE|OPD|Holter|400|admin", xray}},
        {"a name both desks created, one pair's rates apart", "Holter",
         namePair(Tariff::Services, "Holter", "PRIVATE", "OPD", 300), {3, 3, "400"},
         Seen + QStringLiteral("the rates of Holter since this screen was loaded (Holter for PRIVATE / OPD: \"0 "
                               "(Holter)\" on this screen, \"300 (Holter)\" now). Nothing was saved: press Enter in "
                               "the service name to load it again."),
         {}},
        // A ward the ward master took on after this desk's load, priced on
        // desk B: its rate stays (it was retired before). Last: the ward stays.
        {"the rate of a ward added and priced elsewhere meanwhile stays", "ECG",
         [](db::Connection& c) {
             c.execute(QStringLiteral("insert into WardM values ('T', 'Zem', 0, 'GENERAL', 'W', 'WARD C', 0, 0, 0, 0, 0, "
                                      "0, 0, ?, 'su')"),
                       {Clock::today()});
             namePair(Tariff::Services, "ECG", "GENERAL", "WARD C", 300)(c);
         },
         {3, 3, "250"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|150|admin", "ECG|GENERAL|WARD A|ECG|0|admin", "ECG|GENERAL|WARD C|ECG|300|deskb",
          "ECG|PRIVATE|OPD|ECG|250|admin", xray}},
        // A rate stored without a value shows as 0: one desk alone saves it.
        // (Rows 1 to 4 now: the ward C of the case above stays.)
        {"a rate stored empty is changed on one desk", "ECG", {}, {1, 3, "160"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|160|admin", "ECG|GENERAL|WARD A|ECG|0|admin", "ECG|GENERAL|WARD C|ECG|0|admin",
          "ECG|PRIVATE|OPD|ECG|200|admin", xray},
         "update ServiceM set Rate = null where Name = 'ECG' and Company = 'GENERAL' and Ward = 'OPD'"},
        // A blank typed after the name: the stored ECG on either engine,
        // loaded and saved as its rows, never a second name.
        {"a name typed with a blank after it", "ECG ", {}, {1, 3, "170"}, {},
         {"ECG|GENERAL|OPD|ECG Charges|170|admin", "ECG|GENERAL|WARD A|ECG|0|admin", "ECG|GENERAL|WARD C|ECG|0|admin",
          "ECG|PRIVATE|OPD|ECG|200|admin", xray}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from ServiceM where UserID <> 'su'"));
        exec(QStringLiteral("update ServiceM set Active = 'T'"));
        if (c.before)
            exec(QString::fromLatin1(c.before));
        auto* f = open<masters::RateMasterEditor>("ServiceM");
        f->FName->setFocus();
        f->FName->clearEditText();
        QTest::keyClicks(f->FName, QString::fromLatin1(c.name));
        QTest::keyClick(f->FName, Qt::Key_Return);
        onDeskB(c.deskB);
        type(f->Fgrid, c.typed);
        expectSaved(f, "ServiceM", c.typed, c.message, c.rows);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f->FName->currentText(), QString::fromLatin1(c.name));
            EXPECT_TRUE(f->BSave->isEnabled());
        }
        close(f);
    }
}

// "Doctor Type": rows 1 to 3 are GENERAL / OPD, GENERAL / WARD A and
// PRIVATE / OPD; columns 2 to 4 "Regn Amt", "Amount" and "Doc Share".
TEST_P(TwoDesksOnRates, TheFeeMatrixKeepsTheOtherDesksPairs)
{
    const struct {
        const char* what;
        bool stored;  // Consultant / First Visit has fees when desk A chooses it
        DeskB deskB;
        Typed typed;
        QString message;
        QStringList rows;  // Company, ward, RegAmt, Amount, share of the current rows after a save
    } cases[] = {
        {"the other desk's fee of another pair stays", true, feeAmount("GENERAL", "OPD", "350"), {3, 3, "600"}, {},
         {"GENERAL|OPD|50|350|100", "GENERAL|WARD A|50|400|100", "PRIVATE|OPD|80|600|150"}},
        {"both desks changed one fee", true, feeAmount("GENERAL", "OPD", "350"), {1, 3, "320"},
         Seen + QStringLiteral("the fees of Consultant for First Visit since this screen was loaded (GENERAL / OPD: "
                               "\"Regn Amt 50, Amount 300, Doc Share 100\" on this screen, \"Regn Amt 50, Amount 350, "
                               "Doc Share 100\" now). Nothing was saved: press Clear, then choose the doctor type and "
                               "the visit type again."),
         {}},
        {"fees the other desk set up meanwhile stay", false, feeAmount("GENERAL", "OPD", "350"), {3, 3, "600"}, {},
         {"GENERAL|OPD|0|350|0", "GENERAL|WARD A|0|0|0", "PRIVATE|OPD|0|600|0"}},
        // A fee and the doctor's share of it are one value: this desk's fee
        // under the other desk's share would be a row nobody wrote.
        {"the fee changed here and its share there", true, feeAmount("GENERAL", "OPD", "280", true), {1, 3, "250"},
         Seen + QStringLiteral("the fees of Consultant for First Visit since this screen was loaded (GENERAL / OPD: "
                               "\"Regn Amt 50, Amount 300, Doc Share 100\" on this screen, \"Regn Amt 50, Amount 300, "
                               "Doc Share 280\" now). Nothing was saved: press Clear, then choose the doctor type and "
                               "the visit type again."),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from DoctorTypeM"));
        if (c.stored) {
            fee("GENERAL", "OPD", 50, 300, 100);
            fee("GENERAL", "WARD A", 50, 400, 100);
            fee("PRIVATE", "OPD", 80, 500, 150);
        }
        auto* f = open<masters::F_DoctorType>("F_DoctorType");
        f->Item->setFocus();
        f->Item->setEditText(QStringLiteral("Consultant"));
        f->CVisit->setCurrentIndex(f->CVisit->findText(QStringLiteral("First Visit")));
        onDeskB(c.deskB);
        type(f->Fgrid, c.typed);
        const QString all = QStringLiteral("select * from DoctorTypeM order by Company, ward, Active");
        const QStringList before = rowsOf(all);
        ui::script::clearShown();
        f->BSave->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("select Company, ward, RegAmt, Amount, share from DoctorTypeM "
                                            "where Active = 'T' order by Company, ward")),
                      c.rows);
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.message});
            EXPECT_EQ(rowsOf(all), before);
            EXPECT_EQ(f->Fgrid->textMatrix(c.typed.row, c.typed.col), QString::fromLatin1(c.typed.keys));
        }
        close(f);
    }
}

TEST_ON_BOTH_ENGINES(TwoDesksOnRates);

}  // namespace
