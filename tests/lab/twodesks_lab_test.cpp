// Two laboratory desks at once. Desk A is the screen under test; desk B is
// another workstation on a connection of its own, saving through the same
// plain functions its screen would call, and committing before desk A saves.
// A correction replaces only the report version it picked, and a test list
// keeps the rows the other desk changed.
#include "lab_fixture.h"
#include "support/printed.h"
#include "support/seconddesk.h"

#include "common/db/asshown.h"
#include "common/ui/msgbox.h"
#include "lab/composition.h"
#include "lab/labrep_data.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <functional>

using namespace labtest;
using tst::rowsOf;

namespace {

// --- Correcting a laboratory report -------------------------------------

// A report stored earlier for bill 10005: its header and three result rows.
void storedReport(int icode)
{
    tst::exec(QStringLiteral("insert into LabReportM values ('T', 'INS', ?, 10005, 1001, 7, 'Asha Menon', 36, 'F', "
                             "'Dr. Rao', 'Dr. Rao', ?, 'su', ?, '10:00:00')"),
              {icode, QString::number(icode), QDate(2026, 12, 1)});
    const char* tests[] = {"Haemoglobin", "WBC", "Platelets"};
    for (int sl = 1; sl <= 3; ++sl)
        tst::exec(QStringLiteral("insert into LabReportD values ('T', 'INS', ?, ?, 10005, 1001, 'Asha Menon', 36, 'F', ?, "
                                 "'CBC', ?, ?, '', '1.Haematology', 'Test', ?, 'n', 'normal', ?, 'su', ?, '10:00:00')"),
                  {icode, icode, sl, QString::fromLatin1(tests[sl - 1]), QStringLiteral("v%1").arg(sl),
                   QString::fromLatin1(tests[sl - 1]), sl, QDate(2026, 12, 1)});
}

// What another desk's report screen saves: report `picked` as loaded
// there (a correction), or a new report of the bill when `picked` is 0,
// with `haemoglobin` as the first result.
lab::ReportEntry otherDesksReport(db::Connection& c, int picked, const QString& haemoglobin)
{
    const std::optional<lab::SavedReport> s = lab::loadReport(c, picked ? picked : 57);
    EXPECT_TRUE(s.has_value());
    lab::ReportEntry e{s->receiptNo, s->rfCode, s->rdiCode, s->name, s->age, s->sex, s->refDoctor, s->labNo,
                       QString::number(picked), s->rows};
    e.rows[0][lab::ColResult] = haemoglobin;
    return e;
}

class TwoLabDesks : public LabFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        LabFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        labRate(QStringLiteral("CBC"));
        composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16 g/dl")},
                                            {QStringLiteral("WBC"), QStringLiteral("4000-11000")},
                                            {QStringLiteral("Platelets"), QStringLiteral("1.5-4 lakh")}});
        patient(1001, QStringLiteral("Asha Menon"), QDate(1990, 3, 20), QStringLiteral("F"));
        bill(10005, 1001, 7, QStringLiteral("Asha Menon"), 36, QStringLiteral("F"), QStringLiteral("Dr. Rao"),
             {{QStringLiteral("CBC")}});
        storedReport(57);
    }

    // Desk A: the bill's reports listed with Modify and report 57 picked.
    lab::LabRep* pick57()
    {
        auto* f = open<lab::LabRep>("LabRep");
        type(f->FReceiptNo, QStringLiteral("10005"));
        f->BModify->click();
        clickCell(f->ModifyGrid, 1, 1);
        EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
        return f;
    }

    // Types over the result of grid row `row`, as the laboratory does.
    static void retype(lab::LabRep* f, int row, const QString& value)
    {
        f->Fgrid->setRow(row);
        f->Fgrid->setCol(lab::ColResult);
        f->Fgrid->setFocus();
        QTest::keyClick(f->Fgrid, Qt::Key_Escape);
        QTest::keyClicks(f->Fgrid, value);
    }

    static QStringList currentReports()
    {
        return rowsOf(QStringLiteral("select m.ICode, d.TestValue from LabReportM m join LabReportD d on d.ICode = m.ICode "
                                     "and d.Active = 'T' and d.Slno = 1 where m.Active = 'T' order by m.ICode"));
    }

    tst::PrintedDocuments printed;
};

TEST_P(TwoLabDesks, ACorrectionReplacesOnlyTheVersionStillCurrent)
{
    const QString refusal = QStringLiteral(
        "Another workstation changed laboratory report 57 since this screen was loaded (it was corrected there and is "
        "no longer current). Nothing was saved: press Modify and pick the report again from the list.");
    const struct {
        const char* what;
        int picked;             // what desk B corrects meanwhile: 0 a new report, -1 nothing
        QString shown;          // desk A's message; empty when it saved
        QStringList current;    // report number and first result of each current report afterwards
        QStringList printed;
    } cases[] = {
        {"nothing meanwhile", -1, QString(), {"58|12.5"}, {"Lab Report| 58"}},
        {"another report of the bill saved meanwhile", 0, QString(), {"58|9.5", "59|12.5"}, {"Lab Report| 59"}},
        {"report 57 corrected meanwhile", 57, refusal, {"58|9.5"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from LabReportD"));
        tst::exec(QStringLiteral("delete from LabReportM"));
        storedReport(57);
        ui::forms().unloadAll();
        ui::script::clearShown();
        printed.clear();

        auto* f = pick57();
        retype(f, 1, QStringLiteral("12.5"));
        if (c.picked >= 0) {
            tst::OpenDesk b(connectionString());
            ASSERT_EQ(lab::saveReport(*b, otherDesksReport(*b, c.picked, QStringLiteral("9.5"))), 58);
        }
        const QStringList before = rowsOf(QStringLiteral("select * from LabReportD order by ICode, Slno")) +
                                   rowsOf(QStringLiteral("select * from LabReportM order by ICode"));
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), c.shown.isEmpty() ? QStringList{} : QStringList{c.shown});
        EXPECT_EQ(currentReports(), c.current);
        EXPECT_EQ(printed.calls(), c.printed);
        // The corrected version is history either way.
        EXPECT_EQ(rowsOf(QStringLiteral("select distinct Active from LabReportD where ICode = 57")), QStringList{"F"});
        if (c.shown.isEmpty()) {
            EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
            continue;
        }
        // Refused: nothing written, and the screen keeps the correction as typed.
        EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportD order by ICode, Slno")) +
                      rowsOf(QStringLiteral("select * from LabReportM order by ICode")),
                  before);
        EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
        EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
        EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
        EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("1|CBC|Haemoglobin|12.5||1.Haematology|Test|Haemoglobin|n|normal|1"));
        EXPECT_EQ(rowText(f->Fgrid, 2).section(QLatin1Char('|'), 2, 3), QStringLiteral("WBC|v2"));
    }
}

// The other way round: the screen corrects first, and the other desk's
// correction of the same version is refused in the same words.
TEST_P(TwoLabDesks, TheOtherDesksSecondCorrectionIsRefusedToo)
{
    tst::OpenDesk b(connectionString());
    const lab::ReportEntry theirs = otherDesksReport(*b, 57, QStringLiteral("9.5"));
    auto* f = pick57();
    retype(f, 1, QStringLiteral("12.5"));
    f->BSave->click();
    ASSERT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    try {
        lab::saveReport(*b, theirs);
        ADD_FAILURE() << "a second correction of report 57 was saved";
    } catch (const db::ChangedElsewhere& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Another workstation changed laboratory report 57 since")))
            << e.message().toStdString();
    }
    EXPECT_EQ(currentReports(), QStringList{"58|12.5"});
    EXPECT_EQ(tst::scalar(QStringLiteral("select max(ICode) from LabReportD")).toInt(), 58);
}

TEST_ON_BOTH_ENGINES(TwoLabDesks);

// --- A charge's test list -----------------------------------------------

class TwoCompositionDesks : public LabFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        LabFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        labRate(QStringLiteral("CBC"));
    }

    // Desk A: the composition form with CBC chosen.
    lab::LabGroup* openCbc()
    {
        auto* f = open<lab::LabGroup>("LabGroup");
        f->FCharge->setCurrentIndex(f->FCharge->findText(QStringLiteral("CBC")));
        enter(f->FCharge);
        return f;
    }

    // Clicks grid row r, types the test's name, normal value and result and presses OK.
    static void editRow(lab::LabGroup* f, int r, const QString& name, const QString& normal,
                        const QString& result = QStringLiteral("normal"))
    {
        clickCell(f->FDisplayTest, r, 1);
        f->FType->setCurrentIndex(f->FType->findText(QStringLiteral("Test")));
        f->FLabType->setCurrentIndex(f->FLabType->findText(QStringLiteral("1.Haematology")));
        labtest::type(f->FName, name);
        labtest::type(f->FNormalValue, normal);
        labtest::type(f->FNormalResult, result);
        f->BOK->click();
    }

    static QStringList stored()
    {
        return rowsOf(QStringLiteral("select priority, Test, NormalValue from LabGroupM where Active = 'T' and "
                                     "Charge = 'CBC' order by priority"));
    }
};

// What another desk's composition form saves: CBC as loaded there, row
// `row` (1 first) set to `name`, and the blank row below the list that
// its grid writes too.
void otherDeskSaves(db::Connection& c, int row, const QString& name, const QString& normal)
{
    const std::vector<lab::CompositionRow> loaded = lab::loadComposition(c, QStringLiteral("CBC"));
    std::vector<lab::CompositionRow> rows = loaded;
    rows.resize(std::max<size_t>(loaded.size() + 1, size_t(row)));
    rows[row - 1] = {QStringLiteral("Test"), name, QStringLiteral("1.Haematology"), normal, QStringLiteral("normal")};
    if (size_t(row) == rows.size())
        rows.push_back({});
    lab::saveComposition(c, QStringLiteral("CBC"), &loaded, rows);
}

TEST_P(TwoCompositionDesks, ASaveChangesOnlyTheRowsThisDeskChanged)
{
    const struct {
        const char* what;
        int theirRow;  // the row desk B changed meanwhile; 0 none
        QString theirName;
        int myRow;     // the row desk A edits
        QString shown;  // desk A's message; empty when it saved
        QStringList stored;
    } cases[] = {
        {"nothing meanwhile", 0, {}, 2, {}, {"1|Haemoglobin|12-16", "2|WBC count|4-11", "3|Platelets|1.5-4", "4||"}},
        {"another row changed meanwhile", 3, QStringLiteral("Platelet count"), 2, {},
         {"1|Haemoglobin|12-16", "2|WBC count|4-11", "3|Platelet count|b", "4||"}},
        {"a test added below meanwhile", 4, QStringLiteral("ESR"), 2, {},
         {"1|Haemoglobin|12-16", "2|WBC count|4-11", "3|Platelets|1.5-4", "4|ESR|b", "5||"}},
        {"the same row changed the same way", 2, QStringLiteral("WBC count"), 2, {},
         {"1|Haemoglobin|12-16", "2|WBC count|4-11", "3|Platelets|1.5-4", "4||"}},
        {"the same row changed otherwise", 2, QStringLiteral("Total WBC"), 2,
         QStringLiteral("Another workstation changed the test list of CBC since this screen was loaded (the test in "
                        "row 2: \"Test / WBC / 1.Haematology / 4000-11000 / normal\" on this screen, \"Test / Total "
                        "WBC / 1.Haematology / b / normal\" now). Nothing was saved: choose the charge again in "
                        "Charged as to load its list."),
         {"1|Haemoglobin|12-16", "2|Total WBC|b", "3|Platelets|1.5-4", "4||"}},
        {"a test added in the same empty row otherwise", 4, QStringLiteral("ESR"), 4,
         QStringLiteral("Another workstation changed the test list of CBC since this screen was loaded (the test in "
                        "row 4: none on this screen, \"Test / ESR / 1.Haematology / b / normal\" now). Nothing was "
                        "saved: choose the charge again in Charged as to load its list."),
         {"1|Haemoglobin|12-16", "2|WBC|4000-11000", "3|Platelets|1.5-4", "4|ESR|b", "5||"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from LabGroupM"));
        composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")},
                                            {QStringLiteral("WBC"), QStringLiteral("4000-11000")},
                                            {QStringLiteral("Platelets"), QStringLiteral("1.5-4")}});
        ui::forms().unloadAll();
        ui::script::clearShown();

        auto* f = openCbc();
        // The same change as this desk's when both changed row 2 alike.
        const QString normal = c.theirName == QLatin1String("WBC count") ? QStringLiteral("4-11") : QStringLiteral("b");
        if (c.theirRow) {
            tst::OpenDesk b(connectionString());
            otherDeskSaves(*b, c.theirRow, c.theirName, normal);
        }
        editRow(f, c.myRow, QStringLiteral("WBC count"), QStringLiteral("4-11"));
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), c.shown.isEmpty() ? QStringList{} : QStringList{c.shown});
        EXPECT_EQ(stored(), c.stored);
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(f->BSave->isEnabled());
            continue;
        }
        // Refused: the grid keeps the edit, to be saved again once reloaded.
        EXPECT_EQ(rowText(f->FDisplayTest, c.myRow), QStringLiteral("Test|WBC count|1.Haematology|4-11|normal|"));
        EXPECT_TRUE(f->BSave->isEnabled());
    }
}

// The grid is not read again after a save: a second save from the same
// screen still keeps what the other desk changed meanwhile.
TEST_P(TwoCompositionDesks, ASecondSaveFromTheSameScreenKeepsTheOtherDesksRows)
{
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")},
                                        {QStringLiteral("WBC"), QStringLiteral("4000-11000")}});
    auto* f = openCbc();
    editRow(f, 1, QStringLiteral("Hb"), QStringLiteral("12-16"));
    f->BSave->click();
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, 2, QStringLiteral("Total WBC"), QStringLiteral("4-11"));
    }
    editRow(f, 3, QStringLiteral("ESR"), QStringLiteral("0-20"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(stored(), (QStringList{"1|Hb|12-16", "2|Total WBC|4-11", "3|ESR|0-20", "4||"}));
}

// A test is one value with its department, normal value and result: one
// desk's test under the other desk's result would be a row nobody wrote.
TEST_P(TwoCompositionDesks, ATestMovesWithItsValues)
{
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")},
                                        {QStringLiteral("ESR"), QStringLiteral("0-20")}});
    auto* f = openCbc();
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, 2, QStringLiteral("Platelets"), QStringLiteral("150-400"));
    }
    editRow(f, 2, QStringLiteral("ESR"), QStringLiteral("0-20"), QStringLiteral("mm/hr"));
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral(
                  "Another workstation changed the test list of CBC since this screen was loaded (the test in row 2: "
                  "\"Test / ESR / 1.Haematology / 0-20 / normal\" on this screen, \"Test / Platelets / 1.Haematology / "
                  "150-400 / normal\" now). Nothing was saved: choose the charge again in Charged as to load its list.")});
    EXPECT_EQ(rowsOf(QStringLiteral("select priority, Test, NormalValue, NormalResult from LabGroupM where Active = 'T' "
                                    "order by priority")),
              (QStringList{"1|Haemoglobin|12-16|normal", "2|Platelets|150-400|normal", "3|||"}));
}

// A row blanked on one desk (the screen's way to take a test out of the
// list) and changed on the other is refused: the blank would otherwise
// keep the other desk's normal value, a row nobody wrote.
TEST_P(TwoCompositionDesks, ARowBlankedOnOneDeskAndChangedOnTheOtherIsRefused)
{
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")},
                                        {QStringLiteral("ESR"), QStringLiteral("0-20")}});
    auto* f = openCbc();
    {
        tst::OpenDesk b(connectionString());
        const std::vector<lab::CompositionRow> loaded = lab::loadComposition(*b, QStringLiteral("CBC"));
        std::vector<lab::CompositionRow> rows = loaded;
        rows[1] = {};
        rows.push_back({});
        lab::saveComposition(*b, QStringLiteral("CBC"), &loaded, rows);
    }
    editRow(f, 2, QStringLiteral("ESR"), QStringLiteral("0-25"));
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral(
                  "Another workstation changed the test list of CBC since this screen was loaded (the test in row 2: "
                  "\"Test / ESR / 1.Haematology / 0-20 / normal\" on this screen, none now). Nothing was saved: choose "
                  "the charge again in Charged as to load its list.")});
    EXPECT_EQ(rowsOf(QStringLiteral("select priority, Test, NormalValue from LabGroupM where Active = 'T' "
                                    "order by priority")),
              (QStringList{"1|Haemoglobin|12-16", "2||", "3||"}));
}

// On the screen: a charge picked in "Charged as" without Enter shows the
// list of the charge loaded before; saved, it is refused, and neither
// charge's list is written over.
TEST_P(TwoCompositionDesks, AChargePickedWithoutEnterIsNotWrittenOver)
{
    labRate(QStringLiteral("Lipid profile"));
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")}});
    composition(QStringLiteral("Lipid profile"), {{QStringLiteral("Cholesterol"), QStringLiteral("below 200")}});
    const QStringList before = rowsOf(QStringLiteral("select Charge, priority, Test, NormalValue from LabGroupM where "
                                                     "Active = 'T' order by Charge, priority"));
    auto* f = openCbc();
    f->FCharge->setCurrentIndex(f->FCharge->findText(QStringLiteral("Lipid profile")));
    editRow(f, 1, QStringLiteral("HDL"), QStringLiteral("above 40"));
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("The test list of Lipid profile is stored: choose the "
                                                              "charge in Charged as to load it first. Nothing was "
                                                              "saved.")});
    EXPECT_EQ(rowsOf(QStringLiteral("select Charge, priority, Test, NormalValue from LabGroupM where Active = 'T' "
                                    "order by Charge, priority")),
              before);
}

// A list saved by a screen that did not load it (the charge not chosen
// there) is never written over, even where its rows match the stored ones.
TEST_P(TwoCompositionDesks, AListNotLoadedIsNotWrittenOver)
{
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")}});
    const std::vector<lab::CompositionRow> rows{
        {QStringLiteral("Test"), QStringLiteral("Haemoglobin"), QStringLiteral("1.Haematology"), QStringLiteral("11-15"),
         QStringLiteral("normal")}};
    tst::OpenDesk a(connectionString());
    try {
        lab::saveComposition(*a, QStringLiteral("CBC"), nullptr, rows);
        ADD_FAILURE() << "saved over a list the screen did not load";
    } catch (const db::NotLoaded& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The test list of CBC is stored: choose the charge in Charged as to load "
                                              "it first. Nothing was saved."));
    }
    EXPECT_EQ(stored(), QStringList{"1|Haemoglobin|12-16"});
}

TEST_ON_BOTH_ENGINES(TwoCompositionDesks);

}  // namespace
