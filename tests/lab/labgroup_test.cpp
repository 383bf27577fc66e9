// The test composition form driven as the laboratory would: choosing a
// charge, moving rows through the editor and saving the list.
#include "lab_fixture.h"

#include "common/ui/msgbox.h"

#include <QComboBox>
#include <QPushButton>

using namespace labtest;
using tst::rowsOf;
using tst::scalar;

namespace {

// Each test seeds charges and compositions straight into the tables, opens the form, works on it
// through its widgets, and then compares the grid with the rows now current in LabGroupM. The base
// fixture registers the form and logs the lab user in.
class LabGroupForm : public LabTest {
protected:
    lab::LabGroup* openWith(const QString& charge)
    {
        auto* f = open<lab::LabGroup>("LabGroup");
        choose(f, charge);
        return f;
    }

    // Selecting a charge does not load it; Enter does. The charge must have a rate seeded before
    // the form opens, or findText gives -1 and nothing is selected.
    void choose(lab::LabGroup* f, const QString& charge)
    {
        f->FCharge->setCurrentIndex(f->FCharge->findText(charge));
        enter(f->FCharge);
    }

    // Clicks grid row r, types the editor's fields and presses Enter in the name.
    void editRow(lab::LabGroup* f, int r, const QString& type, const QString& name, const QString& dept,
                 const QString& normal, const QString& result)
    {
        // The click comes first because it makes the row current and fills the editor from it;
        // values typed earlier would be replaced. OK then writes the editor back to that current
        // row.
        clickCell(f->FDisplayTest, r, 1);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the row
        // unedited.
        ASSERT_EQ(f->FDisplayTest->row(), r);
        f->FType->setCurrentIndex(f->FType->findText(type));
        f->FLabType->setCurrentIndex(f->FLabType->findText(dept));
        // The namespace is needed because the parameter named type hides the helper function.
        labtest::type(f->FName, name);
        labtest::type(f->FNormalValue, normal);
        labtest::type(f->FNormalResult, result);
        f->BOK->click();
    }

    // Gives the current composition in priority order, one text per row. Rows retired by a save
    // have Active 'F' and are left out, so tests that care about them count them separately.
    QStringList stored(const QString& charge)
    {
        return rowsOf(QStringLiteral("select ICode, Type, Test, Name, LabType, NormalValue, NormalResult, priority "
                                     "from LabGroupM where Active = 'T' and Charge = ? order by priority"),
                      {charge});
    }
};

TEST_F(LabGroupForm, OpensWithTheChargesDepartmentsTypesAndAnEmptyGridOfTwentyOneRows)
{
    labRate(QStringLiteral("CBC"));
    labRate(QStringLiteral("CBC"), QStringLiteral("INSURED"));
    labRate(QStringLiteral("Lipid Profile"));
    labRate(QStringLiteral("Retired Test"), QStringLiteral("GENERAL"), QStringLiteral("OP"), "F");
    auto* f = open<lab::LabGroup>("LabGroup");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Lab Group Definition"));
    // CBC has a rate for two companies but is listed once, and the charge whose rate is inactive
    // is missing.
    EXPECT_EQ(tst::itemsOf(f->FCharge), (QStringList{"CBC", "Lipid Profile"}));
    EXPECT_EQ(f->FCharge->currentIndex(), -1);
    EXPECT_EQ(tst::itemsOf(f->FType), (QStringList{"Group", "Test", " "}));
    EXPECT_EQ(f->FType->currentIndex(), -1);
    EXPECT_EQ(tst::itemsOf(f->FLabType), (QStringList{"1.Haematology", "2.BioChemistry", "3.Clinical BioChemistry"}));
    EXPECT_EQ(f->FLabType->currentText(), QStringLiteral("1.Haematology"));
    EXPECT_EQ(f->FDisplayTest->cols(), 6);
    // One heading row and twenty-one rows for tests.
    EXPECT_EQ(f->FDisplayTest->rows(), 22);
    EXPECT_EQ(f->FDisplayTest->fixedRows(), 1);
    EXPECT_EQ(f->FDisplayTest->fixedCols(), 1);
    EXPECT_EQ(f->FDisplayTest->textMatrix(0, 0), QStringLiteral("Type"));
    EXPECT_EQ(f->FDisplayTest->textMatrix(0, 1), QStringLiteral("Name"));
    // At 15 twips to the pixel, 800 twips is 53.3 pixels; 53 whole pixels read back as 795. The
    // 4995 below is likewise a whole number of pixels, 333.
    EXPECT_EQ(f->FDisplayTest->colWidth(0), 795);  // 800 twips to the nearest pixel
    EXPECT_EQ(f->FDisplayTest->colWidth(1), 4995);
    EXPECT_EQ(f->FName->maxLength(), 40);
    EXPECT_EQ(f->FNormalValue->maxLength(), 40);
    EXPECT_EQ(f->FNormalResult->maxLength(), 40);
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(f->rowCounter(), 0);
    EXPECT_EQ(f->BClear->text(), QStringLiteral("C&lear"));
}

// Loading sets the row counter one past the stored rows, and editing a row further down raises it.
// Save writes rows 1 to the counter, blank ones included: three stored rows give a counter of 4
// and so a blank fourth row, while an edit in row 5 of an empty list gives four blanks before it.
TEST_F(LabGroupForm, SaveWritesTheGridRowsUpToTheRowCounter)
{
    struct Case {
        const char* what;
        int stored;    // rows the charge holds before
        int edited;    // the grid row edited
        QStringList expected;
    };
    const Case cases[] = {
        {"no rows, row 1 edited", 0, 1, {"1|Group|Haemoglobin|Haemoglobin|2.BioChemistry|12-16|g/dl|1"}},
        {"three rows, row 2 edited: a blank fourth row is added",
         3,
         2,
         {"1|Test|T1|T1|1.Haematology|n1|normal|1", "2|Group|Haemoglobin|Haemoglobin|2.BioChemistry|12-16|g/dl|2",
          "3|Test|T3|T3|1.Haematology|n3|normal|3", "4|||||||4"}},
        {"no rows, row 5 edited: rows 1 to 4 blank",
         0,
         5,
         {"1|||||||1", "2|||||||2", "3|||||||3", "4|||||||4", "5|Group|Haemoglobin|Haemoglobin|2.BioChemistry|12-16|g/dl|5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString charge = QStringLiteral("Charge %1 %2").arg(c.stored).arg(c.edited);
        labRate(charge);
        std::vector<Component> rows;
        for (int i = 1; i <= c.stored; ++i)
            rows.push_back({QStringLiteral("T%1").arg(i), QStringLiteral("n%1").arg(i)});
        composition(charge, rows);
        // Drops the form of the previous pass, so openWith starts with a new one whose charge list
        // is read after this pass's rate was added.
        ui::forms().unloadAll();
        auto* f = openWith(charge);
        EXPECT_EQ(f->rowCounter(), c.stored + 1);
        EXPECT_FALSE(f->BSave->isEnabled());
        editRow(f, c.edited, QStringLiteral("Group"), QStringLiteral("Haemoglobin"), QStringLiteral("2.BioChemistry"),
                QStringLiteral("12-16"), QStringLiteral("g/dl"));
        EXPECT_TRUE(f->BSave->isEnabled());
        EXPECT_EQ(f->FDisplayTest->row(), c.edited);  // OK leaves the current row where it is
        EXPECT_EQ(QApplication::focusWidget(), f->FDisplayTest);
        f->BSave->click();
        EXPECT_FALSE(f->BSave->isEnabled());
        EXPECT_EQ(stored(charge), c.expected);
        // Save replaces a composition by retiring it: the former rows remain with Active 'F', as
        // many as were stored before.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabGroupM where Active = 'F' and Charge = ?"), {charge}).toInt(),
                  c.stored);
    }
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // This charge had no rows beforehand, so the row found was written by the save and shows the
    // logged-in user and the tests' fixed clock.
    EXPECT_EQ(rowsOf(QStringLiteral("select Code, UserId, Dateup, TimeUP from LabGroupM where Active = 'T' and ICode = 1 "
                                     "and Charge = 'Charge 0 1'")),
              QStringList{"Zem|labuser|14/12/2026|09:15:30"});
}

TEST_F(LabGroupForm, EnterInTheNameAndTheNormalValuePressOk)
{
    labRate(QStringLiteral("CBC"));
    auto* f = openWith(QStringLiteral("CBC"));
    // Loading a charge puts the focus in the grid, ready for a row to be picked.
    EXPECT_EQ(QApplication::focusWidget(), f->FDisplayTest);
    clickCell(f->FDisplayTest, 1, 1);
    type(f->FName, QStringLiteral("ESR"));
    QTest::keyClick(f->FName, Qt::Key_Return);
    EXPECT_EQ(f->FDisplayTest->textMatrix(1, 1), QStringLiteral("ESR"));
    clickCell(f->FDisplayTest, 2, 1);
    type(f->FName, QStringLiteral("WBC"));
    type(f->FNormalValue, QStringLiteral("4000-11000"));
    QTest::keyClick(f->FNormalValue, Qt::Key_Return);
    // No type was chosen, so that cell is empty, while the department comes from the list's
    // opening choice. The result and the sixth column are blank.
    EXPECT_EQ(rowText(f->FDisplayTest, 2), QStringLiteral("|WBC|1.Haematology|4000-11000||"));
    // The counter began at 1 for an empty charge. Filling row 1 leaves it there, and filling row 2
    // raises it to 2.
    EXPECT_EQ(f->rowCounter(), 2);
    // Enter in the grid brings the row back into the editor and the focus to the name.
    clickCell(f->FDisplayTest, 1, 1);
    f->FDisplayTest->setFocus();
    QTest::keyClick(f->FDisplayTest, Qt::Key_Return);
    EXPECT_EQ(f->FName->text(), QStringLiteral("ESR"));
    EXPECT_EQ(QApplication::focusWidget(), f->FName);
}

TEST_F(LabGroupForm, LoadingAnotherChargeLeavesNothingOfTheFirst)
{
    labRate(QStringLiteral("Full Panel"));
    labRate(QStringLiteral("ESR"));
    std::vector<Component> full;
    for (int i = 1; i <= 21; ++i)
        full.push_back({QStringLiteral("Panel test %1").arg(i), QStringLiteral("n%1").arg(i)});
    composition(QStringLiteral("Full Panel"), full);
    composition(QStringLiteral("ESR"), {{QStringLiteral("ESR"), QStringLiteral("0-20 mm/hr")}});
    auto* f = openWith(QStringLiteral("Full Panel"));
    EXPECT_EQ(rowText(f->FDisplayTest, 21), QStringLiteral("Test|Panel test 21|1.Haematology|n21|normal|"));
    // With all twenty-one rows in use the counter points one past the last grid row.
    EXPECT_EQ(f->rowCounter(), 22);
    choose(f, QStringLiteral("ESR"));
    EXPECT_EQ(rowText(f->FDisplayTest, 1), QStringLiteral("Test|ESR|1.Haematology|0-20 mm/hr|normal|"));
    // Five separators are six empty cells. The long list is loaded first so that any row the short
    // one failed to blank would show here.
    for (int r = 2; r <= 21; ++r)
        EXPECT_EQ(rowText(f->FDisplayTest, r), QStringLiteral("|||||")) << "row " << r;
    // The counter must fall back as well, from 22 to 2, or the next save would write the emptied
    // rows too.
    EXPECT_EQ(f->rowCounter(), 2);
    EXPECT_EQ(f->FDisplayTest->row(), 1);
    EXPECT_EQ(f->FDisplayTest->col(), 1);
}

TEST_F(LabGroupForm, AFullGridSavesItsTwentyOneRowsAndALongerStoredListGrowsTheGrid)
{
    labRate(QStringLiteral("Full Panel"));
    labRate(QStringLiteral("Imported"));
    std::vector<Component> full;
    for (int i = 1; i <= 21; ++i)
        full.push_back({QStringLiteral("P%1").arg(i), QString()});
    composition(QStringLiteral("Full Panel"), full);
    std::vector<Component> longer;
    for (int i = 1; i <= 25; ++i)
        longer.push_back({QStringLiteral("I%1").arg(i), QString()});
    composition(QStringLiteral("Imported"), longer);

    auto* f = openWith(QStringLiteral("Full Panel"));
    editRow(f, 3, QStringLiteral("Test"), QStringLiteral("P3 changed"), QStringLiteral("1.Haematology"), {}, {});
    f->BSave->click();
    // The counter stands at 22 here while the grid ends at row 21, so the save has to stop at the
    // last grid row without an error.
    EXPECT_TRUE(ui::script::shown().isEmpty());
    const QStringList full21 = stored(QStringLiteral("Full Panel"));
    ASSERT_EQ(full21.size(), 21);
    EXPECT_TRUE(full21[2].startsWith(QStringLiteral("3|Test|P3 changed|")));
    EXPECT_TRUE(full21[20].startsWith(QStringLiteral("21|Test|P21|")));

    choose(f, QStringLiteral("Imported"));
    // Twenty-five stored rows need 26 with the heading. The grid grows to exactly that, so no
    // blank row follows on saving and 25 come back, unlike the shorter lists above.
    EXPECT_EQ(f->FDisplayTest->rows(), 26);
    EXPECT_EQ(f->FDisplayTest->textMatrix(25, 1), QStringLiteral("I25"));
    editRow(f, 1, QStringLiteral("Test"), QStringLiteral("I1 changed"), QStringLiteral("1.Haematology"), {}, {});
    f->BSave->click();
    const QStringList imported = stored(QStringLiteral("Imported"));
    ASSERT_EQ(imported.size(), 25);
    EXPECT_TRUE(imported[0].startsWith(QStringLiteral("1|Test|I1 changed|")));
    EXPECT_TRUE(imported[24].startsWith(QStringLiteral("25|Test|I25|")));
}

TEST_F(LabGroupForm, AnEmptyTypeOrDepartmentInTheRowKeepsTheListsChoice)
{
    labRate(QStringLiteral("CBC"));
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16"), QStringLiteral("Group"),
                                         QStringLiteral("2.BioChemistry")},
                                        {QStringLiteral("Platelets"), QStringLiteral("1.5-4 lakh"), QStringLiteral(" "), QString()}});
    auto* f = openWith(QStringLiteral("CBC"));
    clickCell(f->FDisplayTest, 1, 1);
    EXPECT_EQ(f->FType->currentText(), QStringLiteral("Group"));
    EXPECT_EQ(f->FLabType->currentText(), QStringLiteral("2.BioChemistry"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Haemoglobin"));
    EXPECT_EQ(f->FNormalValue->text(), QStringLiteral("12-16"));
    EXPECT_EQ(f->FNormalResult->text(), QStringLiteral("normal"));
    // The second row holds a blank type and no department, so both lists keep what the first row
    // had set, while the three text boxes do change to the second row's values.
    clickCell(f->FDisplayTest, 2, 1);
    EXPECT_EQ(f->FType->currentText(), QStringLiteral("Group"));
    EXPECT_EQ(f->FLabType->currentText(), QStringLiteral("2.BioChemistry"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Platelets"));
    EXPECT_EQ(f->FNormalValue->text(), QStringLiteral("1.5-4 lakh"));
}

TEST_F(LabGroupForm, ClearEmptiesTheEditorOnly)
{
    labRate(QStringLiteral("CBC"));
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16"), QStringLiteral("Group")}});
    auto* f = openWith(QStringLiteral("CBC"));
    clickCell(f->FDisplayTest, 1, 1);
    // Clear touches neither the charge, the grid nor the table, so there is still nothing to save
    // and the Save button stays disabled.
    f->BClear->click();
    EXPECT_EQ(f->FType->currentIndex(), -1);
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_TRUE(f->FNormalValue->text().isEmpty());
    EXPECT_TRUE(f->FNormalResult->text().isEmpty());
    EXPECT_EQ(f->FCharge->currentText(), QStringLiteral("CBC"));
    EXPECT_EQ(f->FDisplayTest->textMatrix(1, 1), QStringLiteral("Haemoglobin"));
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(stored(QStringLiteral("CBC")).size(), 1);
}

TEST_F(LabGroupForm, SaveOfAnotherChargeLeavesTheFirstAlone)
{
    labRate(QStringLiteral("CBC"));
    labRate(QStringLiteral("ESR"));
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")}});
    composition(QStringLiteral("ESR"), {{QStringLiteral("ESR"), QStringLiteral("0-20")}});
    auto* f = openWith(QStringLiteral("ESR"));
    editRow(f, 1, QStringLiteral("Test"), QStringLiteral("ESR 1 hr"), QStringLiteral("1.Haematology"), QStringLiteral("0-20"), {});
    f->BSave->click();
    EXPECT_EQ(stored(QStringLiteral("CBC")), QStringList{"1|Test|Haemoglobin|Haemoglobin|1.Haematology|12-16|normal|1"});
    // One stored row puts the counter at 2, hence the blank second row. The normal result is empty
    // because the edit typed nothing into it.
    EXPECT_EQ(stored(QStringLiteral("ESR")),
              (QStringList{"1|Test|ESR 1 hr|ESR 1 hr|1.Haematology|0-20||1", "2|||||||2"}));
}

TEST_F(LabGroupForm, ASaveTheDatabaseRefusesLeavesTheStoredListCurrent)
{
    labRate(QStringLiteral("CBC"));
    composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16")},
                                        {QStringLiteral("WBC"), QStringLiteral("4000-11000")}});
    // The trigger makes SQLite reject one particular row and accept the others, which stands for a
    // failure in the middle of a save.
    tst::exec(QStringLiteral("create trigger refuse before insert on LabGroupM when new.Test = 'boom' "
                             "begin select raise(abort, 'test refused'); end"));
    auto* f = openWith(QStringLiteral("CBC"));
    // Editing row 2 leaves an acceptable row 1 ahead of the refused one, so a save that kept its
    // partial work would be noticed.
    editRow(f, 2, QStringLiteral("Test"), QStringLiteral("boom"), QStringLiteral("1.Haematology"), {}, {});
    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("test refused"))) << ui::script::last().toStdString();
    EXPECT_EQ(stored(QStringLiteral("CBC")), (QStringList{"1|Test|Haemoglobin|Haemoglobin|1.Haematology|12-16|normal|1",
                                                          "2|Test|WBC|WBC|1.Haematology|4000-11000|normal|2"}));
    // This counts rows whatever their Active flag. Two means that no new row stayed behind and
    // that the old rows were not copied or added to.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from LabGroupM")).toInt(), 2);
    EXPECT_TRUE(f->BSave->isEnabled());  // the edits stay, to be saved again
    EXPECT_EQ(f->FDisplayTest->textMatrix(2, 1), QStringLiteral("boom"));
}

}  // namespace
