// Saving, printing, recalling and correcting laboratory reports, driven
// through the report form.
#include "lab_fixture.h"
#include "support/printed.h"
#include "support/realbox.h"

#include "common/db/asshown.h"
#include "common/ui/msgbox.h"
#include "lab/labrep_data.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace labtest;
using tst::rowsOf;
using tst::scalar;

namespace {

// A report stored earlier: its header and `results` rows, under `icode`.
void storedReport(int icode, int receiptNo, int patientNo, const QString& labNo, int results, const char* active = "T",
                  const QDate& date = QDate(2026, 12, 1))
{
    // The insert names no columns, so the values must stay in the table's column order. The fixed
    // 3 is the episode number, and 'Dr. Old' goes in twice, once as referring doctor and once as
    // the doctor reported to.
    tst::exec(QStringLiteral("insert into LabReportM values (?, 'INS', ?, ?, ?, 3, 'Old Name', 40, 'F', 'Dr. Old', 'Dr. Old', ?, "
                             "'su', ?, '10:00:00')"),
              {QString::fromLatin1(active), icode, receiptNo, patientNo, labNo, date});
    // Row sl carries the test "Test sl" with the value "v<sl>", and sl is both its serial number
    // and its priority. With results = 2 the rows hold v1 and v2. The lab number goes in as a
    // whole number here, so "57" is stored as 57, while the header above keeps the text.
    for (int sl = 1; sl <= results; ++sl)
        tst::exec(QStringLiteral("insert into LabReportD values (?, 'INS', ?, ?, ?, ?, 'Old Name', 40, 'F', ?, 'CBC', ?, ?, "
                                 "'seen', '1.Haematology', 'Test', ?, 'n', 'r', ?, 'su', ?, '10:00:00')"),
                  {QString::fromLatin1(active), icode, int(labNo.toDouble()), receiptNo, patientNo, sl,
                   QStringLiteral("Test %1").arg(sl), QStringLiteral("v%1").arg(sl), QStringLiteral("Test %1").arg(sl), sl,
                   date});
}

// The base is a parameter so that the same bills, patients and form helpers serve the plain tests
// and the ones run on both database engines. As the base depends on Base, inherited members have
// to be reached through this-> or a qualified name.
template <class Base>
class LabRepSaveOn : public LabFixture<Base> {
protected:
    void SetUp() override
    {
        LabFixture<Base>::SetUp();
        // A skip inside the base's SetUp returns from that function alone. Without this check the
        // inserts below would still run for a test that has already been skipped.
        if (this->IsSkipped())
            return;
        labRate(QStringLiteral("CBC"));
        labRate(QStringLiteral("Lipid Profile"));
        // CBC has three tests and Lipid Profile two. The row counts in the tests rest on this: a
        // bill with both fills rows 1 to 5 of the grid, and a walk-in CBC fills 1 to 3. Adding a
        // test here shifts the expected NextResultRow values throughout.
        composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16 g/dl")},
                                            {QStringLiteral("WBC"), QStringLiteral("4000-11000")},
                                            {QStringLiteral("Platelets"), QStringLiteral("1.5-4 lakh")}});
        composition(QStringLiteral("Lipid Profile"),
                    {{QStringLiteral("Cholesterol"), QStringLiteral("<200"), QStringLiteral("Group"), QStringLiteral("2.BioChemistry")},
                     {QStringLiteral("Triglycerides"), QStringLiteral("<150"), QStringLiteral("Test"), QStringLiteral("2.BioChemistry")}});
        patient(1001, QStringLiteral("Asha Menon"), QDate(1990, 3, 20), QStringLiteral("F"));
        patient(1002, QStringLiteral("Ravi Kumar"), QDate(2000, 6, 1), QStringLiteral("M"));
        // The bill has three lines but yields five result rows: the X-Ray line has no composition,
        // so it shows up in the charge list and adds nothing to the grid. The 7 is the episode
        // number, which reappears as FRDICode in the saved header.
        bill(10005, 1001, 7, QStringLiteral("Asha Menon"), 36, QStringLiteral("F"), QStringLiteral("Dr. Rao"),
             {{QStringLiteral("CBC")}, {QStringLiteral("X-Ray Chest"), QStringLiteral("Service")}, {QStringLiteral("Lipid Profile")}});
    }

    lab::LabRep* openForm()
    {
        // The template keyword is required because open is a member template of a dependent base;
        // without it the compiler would read the < as a comparison.
        return this->template open<lab::LabRep>("LabRep");
    }

    // Enter is what makes the form load the bill or patient. Tests that want a number in the box
    // with nothing loaded call type() alone, so the two are not interchangeable.
    void typeEnter(QLineEdit* box, const QString& text)
    {
        type(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Column 3 holds the result and column 4 the observation. The keys go to the grid's current
    // cell, so row and column must be set before typing. The current cell is left in column 4 of
    // the given row.
    void result(lab::LabRep* f, int row, const QString& value, const QString& observation = {})
    {
        f->Fgrid->setRow(row);
        f->Fgrid->setCol(3);
        QTest::keyClicks(f->Fgrid, value);
        f->Fgrid->setCol(4);
        QTest::keyClicks(f->Fgrid, observation);
    }

    // The bill's report: five tests, every one with a result.
    void billReport(lab::LabRep* f, const QString& labNo = QStringLiteral("77"))
    {
        // The receipt comes first because loading the bill creates the five rows that the results
        // are then typed into. Row r gets the value "r<r>", so a value found in the wrong row
        // shows at once.
        typeEnter(f->FReceiptNo, QStringLiteral("10005"));
        typeEnter(f->FLabNo, labNo);
        for (int r = 1; r <= 5; ++r)
            result(f, r, QStringLiteral("r%1").arg(r));
    }

    // Sets up a report without a bill: the receipt box is entered empty, the patient is loaded,
    // and Enter on a charge puts that charge's tests in the grid. The charge must be in the list
    // under exactly this name, since first() needs a match to return.
    void walkInReport(lab::LabRep* f, const QString& patientNo, const QString& labNo, const QString& charge)
    {
        typeEnter(f->FReceiptNo, QString());
        typeEnter(f->FRFCode, patientNo);
        typeEnter(f->FLabNo, labNo);
        f->DTestNames->setCurrentItem(f->DTestNames->findItems(charge, Qt::MatchExactly).first());
        QTest::keyClick(f->DTestNames, Qt::Key_Return);
    }

    // Row 0 of the recall list is its heading, so listRow starts at 1. A failed ASSERT here leaves
    // this helper but not the calling test, which is why several callers check FModIcode straight
    // after.
    void modifyAndPick(lab::LabRep* f, int listRow)
    {
        f->BModify->click();
        ASSERT_TRUE(f->ModifyGrid->isVisible());
        clickCell(f->ModifyGrid, listRow, 1);
    }

    // Records what the form prints during one test, as the document's name and the report number.
    // Entries add up over several saves until clear() is called, so later expectations list the
    // earlier prints too.
    tst::PrintedDocuments printed;
};
using LabRepSave = LabRepSaveOn<tst::SchemaTest>;

TEST_F(LabRepSave, TheFirstReportOfABillTakesNumberOneAndIsPrintedWithItsKey)
{
    auto* f = openForm();
    billReport(f);
    // NextResultRow is the row after the last one filled, the place where further tests would go:
    // five tests give 6, and an empty grid gives 1.
    EXPECT_EQ(f->NextResultRow, 6);
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(printed.calls(), QStringList{"Lab Report| 1"});
    // Name, age, episode 7 and doctor come from the bill. The doctor fills both doctor columns,
    // and the 77 typed in the lab number box is kept in the header.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportM")),
              QStringList{"T|INS|1|10005|1001|7|Asha Menon|36|F|Dr. Rao|Dr. Rao|77|labuser|14/12/2026|09:15:30"});
    // Two counters differ here. Slno runs 1 to 5 through the whole report, while the priority near
    // the end of the row starts again for each charge: 1, 2, 3 for CBC and then 1, 2 for Lipid
    // Profile. The empty field after r1 is the observation that was not typed.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportD order by Slno")),
              (QStringList{
                  "T|INS|1|77|10005|1001|Asha Menon|36|F|1|CBC|Haemoglobin|r1||1.Haematology|Test|Haemoglobin|12-16 g/dl|normal|1|labuser|14/12/2026|09:15:30",
                  "T|INS|1|77|10005|1001|Asha Menon|36|F|2|CBC|WBC|r2||1.Haematology|Test|WBC|4000-11000|normal|2|labuser|14/12/2026|09:15:30",
                  "T|INS|1|77|10005|1001|Asha Menon|36|F|3|CBC|Platelets|r3||1.Haematology|Test|Platelets|1.5-4 lakh|normal|3|labuser|14/12/2026|09:15:30",
                  "T|INS|1|77|10005|1001|Asha Menon|36|F|4|Lipid Profile|Cholesterol|r4||2.BioChemistry|Group|Cholesterol|<200|normal|1|labuser|14/12/2026|09:15:30",
                  "T|INS|1|77|10005|1001|Asha Menon|36|F|5|Lipid Profile|Triglycerides|r5||2.BioChemistry|Test|Triglycerides|<150|normal|2|labuser|14/12/2026|09:15:30",
              }));
    // The form is cleared for the next report and keeps the lab number.
    EXPECT_TRUE(f->FReceiptNo->text().isEmpty());
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_EQ(f->FLabNo->text(), QStringLiteral("77"));
    // "0" means that no stored report is open for correction, so the next save adds a report and
    // retires none.
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_EQ(f->NextResultRow, 1);
    EXPECT_TRUE(f->Fgrid->textMatrix(1, 1).isEmpty());
    // The focus returns to the receipt box, so the next bill can be typed without the mouse.
    EXPECT_EQ(QApplication::focusWidget(), f->FReceiptNo);

    // The next bill's tests start in row 1 again, under number 2.
    billReport(f, QStringLiteral("78"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("Haemoglobin"));
    f->BSave->click();
    EXPECT_EQ(printed.calls(), (QStringList{"Lab Report| 1", "Lab Report| 2"}));
}

TEST_F(LabRepSave, AWalkInReportStoresNoReceiptNoEpisodeAndTheLabNumberAsTyped)
{
    auto* f = openForm();
    walkInReport(f, QStringLiteral("1002"), QStringLiteral("A12"), QStringLiteral("Lipid Profile"));
    f->FRefDoctor->setText(QStringLiteral("Dr. Sen"));
    result(f, 1, QStringLiteral("190"), QStringLiteral("borderline"));
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, ReceiptNo, FRFICode, FRDICode, Name, Age, Sex, RefDoctor, ToDoctor, LabNo "
                                     "from LabReportM")),
              QStringList{"1|0|1002|0|Ravi Kumar|27|M|Dr. Sen|Dr. Sen|A12"});
    // "A12" spells no number, so the result rows get Refnum 0 while the header keeps the text. The
    // second test was left without a result and is stored all the same, with empty value and
    // observation.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Refnum, ReceiptNo, FRFICode, Slno, TestValue, Observation from LabReportD "
                                     "order by Slno")),
              (QStringList{"1|0|0|1002|1|190|borderline", "1|0|0|1002|2||"}));

    // The recall list shows the lab number's numeric value; a load gives back the one typed.
    typeEnter(f->FRFCode, QStringLiteral("1002"));
    // The save emptied the receipt box, so the list is looked up by patient number 1002.
    f->BModify->click();
    EXPECT_EQ(rowText(f->ModifyGrid, 0), QStringLiteral("Date|Lab No|Icode"));
    // The middle column shows 0 because the list gives the number in the result rows. The load two
    // steps further down takes the lab number from the header and brings back "A12".
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("14/12/2026|0|1"));
    EXPECT_EQ(QApplication::focusWidget(), f->ModifyGrid);
    clickCell(f->ModifyGrid, 1, 1);
    EXPECT_EQ(f->FLabNo->text(), QStringLiteral("A12"));
    EXPECT_EQ(f->FRefDoctor->text(), QStringLiteral("Dr. Sen"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("0"));
    // A loaded walk-in report shows its stored receipt number 0 in the box, where a newly entered
    // one had it empty.
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("1"));
    EXPECT_TRUE(f->ModifyGrid->isHidden());
    // A walk-in report's load offers the charges for more tests, placed below the loaded rows.
    EXPECT_EQ(QApplication::focusWidget(), f->DTestNames);
    // The two Lipid Profile rows were loaded, so the next free row is 3 and the CBC tests added
    // below start there. The check that row 1 still holds 190 shows that adding a charge leaves
    // loaded results alone.
    EXPECT_EQ(f->NextResultRow, 3);
    f->DTestNames->setCurrentItem(f->DTestNames->findItems(QStringLiteral("CBC"), Qt::MatchExactly).first());
    QTest::keyClick(f->DTestNames, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->textMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(f->Fgrid->textMatrix(3, 2), QStringLiteral("Haemoglobin"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("190"));
}

// A lab number is the laboratory's text, whatever number it spells: a date
// and a serial of 11 digits or a barcode of 13 is saved as typed, and the
// result rows refer to it by the number it spells where that fits their
// column, by 0 (as for "A12") where it does not. A load gives it back whole.
TEST_F(LabRepSave, ALabNumberOfAnyLengthIsSavedAsTyped)
{
    // 2147483647 is the largest signed 32-bit number and is kept; one more no longer fits and
    // becomes 0. For "2027/00123" the digits before the slash count, which gives 2027, whereas
    // "A12" starts with a letter and gives 0.
    const struct {
        const char* labNo;
        const char* refnum;
    } cases[] = {{"20270315001", "0"}, {"8901234567890", "0"}, {"2147483647", "2147483647"}, {"2147483648", "0"},
                 {"2027/00123", "2027"}};
    // The database lives on through the loop, so the five saves take the numbers 1 to 5 and this
    // counter predicts each of them. The print for report n is entry n - 1 of the recorded list.
    int report = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labNo);
        ui::script::clearShown();
        auto* f = openForm();
        walkInReport(f, QStringLiteral("1002"), QString::fromLatin1(c.labNo), QStringLiteral("CBC"));
        f->BSave->click();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        ++report;
        EXPECT_EQ(printed.calls().value(report - 1), QStringLiteral("Lab Report| %1").arg(report));
        EXPECT_EQ(rowsOf(QStringLiteral("select LabNo from LabReportM where ICode = ?"), {report}),
                  QStringList{QString::fromLatin1(c.labNo)});
        // The CBC report has three result rows. With distinct, a single line comes back only if
        // all three carry the same reference number.
        EXPECT_EQ(rowsOf(QStringLiteral("select distinct Refnum from LabReportD where ICode = ?"), {report}),
                  QStringList{QString::fromLatin1(c.refnum)});
        typeEnter(f->FRFCode, QStringLiteral("1002"));
        // From the second round on, several reports of patient 1002 bear the same date. Picking
        // row 1 therefore also checks that the highest report number comes first within a day.
        modifyAndPick(f, 1);
        EXPECT_EQ(f->FModIcode->text(), QString::number(report));
        EXPECT_EQ(f->FLabNo->text(), QString::fromLatin1(c.labNo));
        f->BClear->click();
        ui::forms().unloadAll();
    }
}

// Report 57 is the one corrected. Reports 58 and 59 are active bystanders, and 60 is already
// retired. The retired one matters for numbering: its number is still taken, so the correction
// becomes 61 and not 60.
TEST_F(LabRepSave, CorrectingAReportStoresItUnderANewNumberAndRetiresTheOld)
{
    storedReport(57, 10005, 1001, QStringLiteral("57"), 3);
    storedReport(58, 10010, 1002, QStringLiteral("58"), 2);
    storedReport(59, 10011, 1002, QStringLiteral("59"), 1);
    storedReport(60, 10012, 1002, QStringLiteral("60"), 1, "F");
    // Gives the header an episode and a doctor that occur neither in the result rows (Dr. Old) nor
    // on the bill (7, Dr. Rao). Finding 9 and Dr. Kept in the form proves that the load reads them
    // from the header.
    tst::exec(QStringLiteral("update LabReportM set FRDICode = 9, RefDoctor = 'Dr. Kept' where ICode = 57"));
    auto* f = openForm();
    // Typed without Enter: Modify takes the number from the box, and the bill itself is not
    // loaded.
    type(f->FReceiptNo, QStringLiteral("10005"));
    modifyAndPick(f, 1);
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1001"));
    // Name and age are those stored with the report, not the Asha Menon, 36, of bill 10005. A
    // correction keeps the patient's details as they were reported.
    EXPECT_EQ(f->FName->text(), QStringLiteral("Old Name"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("40"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("9"));
    EXPECT_EQ(f->FRefDoctor->text(), QStringLiteral("Dr. Kept"));
    EXPECT_EQ(f->NextResultRow, 4);
    // The grid's eleven columns in order: serial, charge, test, value, observation, group, type,
    // heading, then normal range and unit fields as stored, and the priority. Other tests use the
    // same positions, such as 3 for the value and 10 for the priority.
    EXPECT_EQ(rowText(f->Fgrid, 2), QStringLiteral("2|CBC|Test 2|v2|seen|1.Haematology|Test|Test 2|n|r|2"));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);  // a bill's report: straight to the results
    EXPECT_EQ(f->Fgrid->col(), 3);

    // The load left the current column at 3, so choosing the row is enough. Escape goes first so
    // that the new text stands alone in the cell: "v2 corrected" is stored, without the old v2 in
    // front.
    f->Fgrid->setRow(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, QStringLiteral("v2 corrected"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(printed.calls(), QStringList{"Lab Report| 61"});
    // Retiring keeps the old report in the tables. All three of its rows and its header turn to
    // 'F', and nothing is deleted.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, count(*) from LabReportD where ICode = 57 group by Active")),
              QStringList{"F|3"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from LabReportM where ICode = 57")), QStringList{"F"});
    // The correction has a new report number but keeps the receipt, patient, episode, doctor and
    // lab number of the old one. The lab number 57 just happens to equal the old report number.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ReceiptNo, FRFICode, FRDICode, RefDoctor, LabNo from LabReportM where ICode = 61")),
              QStringList{"T|10005|1001|9|Dr. Kept|57"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Slno, TestValue from LabReportD where ICode = 61 order by Slno")),
              (QStringList{"1|v1", "2|v2 corrected", "3|v3"}));
    // The other reports are untouched.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD where Active = 'T' and ICode in (58, 59)")).toInt(), 3);
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));

    type(f->FReceiptNo, QStringLiteral("10005"));
    f->BModify->click();
    // The list now shows the correction under the day of the save, not the 1 December of the
    // original. Two rows are the heading and one report, so the retired 57 is no longer offered.
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("14/12/2026|57|61"));
    EXPECT_EQ(f->ModifyGrid->rows(), 2);
}

// Clear must also drop the number of the report being corrected. If it stayed in FModIcode, the
// walk-in report saved next would retire report 5, which belongs to another patient.
TEST_F(LabRepSave, GivingUpACorrectionWithClearRetiresNothing)
{
    storedReport(5, 10005, 1001, QStringLiteral("5"), 2);
    auto* f = openForm();
    type(f->FReceiptNo, QStringLiteral("10005"));
    modifyAndPick(f, 1);
    ASSERT_EQ(f->FModIcode->text(), QStringLiteral("5"));
    f->BClear->click();
    walkInReport(f, QStringLiteral("1002"), QStringLiteral("90"), QStringLiteral("CBC"));
    f->BSave->click();
    // 5 is the highest number stored, so the new report gets 6. Report 5 keeps both its rows
    // active, and the two active headers are 5 and 6.
    EXPECT_EQ(printed.calls(), QStringList{"Lab Report| 6"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD where Active = 'T' and ICode = 5")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportM where Active = 'T'")).toInt(), 2);
}

TEST_F(LabRepSave, TextsWithApostrophesAndSqlAreStoredAndRecalledLiterally)
{
    // A bystander report. The text typed below would widen a condition if it were pasted into a
    // statement, and a change to these two rows would reveal that.
    storedReport(3, 10099, 1002, QStringLiteral("3"), 2);
    const QString before = rowsOf(QStringLiteral("select * from LabReportD order by ICode, Slno")).join(QLatin1Char('\n'));
    const QString injection = QStringLiteral("5' or '1'='1 --;");
    const QString observation = QStringLiteral("patient's sample; O'Brien's 'repeat'");
    auto* f = openForm();
    billReport(f);
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(3);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, injection);
    f->Fgrid->setCol(4);
    QTest::keyClicks(f->Fgrid, observation);
    f->FName->setText(QStringLiteral("D'Souza"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // The stored report took number 3, so this save is number 4.
    EXPECT_EQ(rowsOf(QStringLiteral("select TestValue, Observation, name from LabReportD where ICode = 4 and Slno = 1")),
              QStringList{injection + QLatin1Char('|') + observation + QStringLiteral("|D'Souza")});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportD where ICode = 3 order by ICode, Slno")).join(QLatin1Char('\n')), before);
    // Two rows of report 3 and five of the new one. A count above or below 7 would mean that the
    // quotes or the semicolon had been read as SQL.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD")).toInt(), 7);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportM")).toInt(), 2);

    type(f->FReceiptNo, QStringLiteral("10005"));
    modifyAndPick(f, 1);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), injection);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), observation);
    EXPECT_EQ(f->FName->text(), QStringLiteral("D'Souza"));
}

// The reports differ in what may exclude them: 15 is retired, 16 and 17 belong to another patient,
// 18 has neither bill nor patient, and 11 and 13 have a bill. The dates rise with the numbers, so
// newest first means highest number first.
TEST_F(LabRepSave, TheRecallListKeepsItsRowsAndListsByBillElseByPatient)
{
    storedReport(11, 10005, 1002, QStringLiteral("11"), 1, "T", QDate(2026, 12, 1));
    storedReport(12, 0, 1002, QStringLiteral("12"), 2, "T", QDate(2026, 12, 2));
    storedReport(13, 10030, 1002, QStringLiteral("13"), 1, "T", QDate(2026, 12, 3));
    storedReport(14, 0, 1002, QStringLiteral("14"), 1, "T", QDate(2026, 12, 4));
    storedReport(15, 0, 1002, QStringLiteral("15"), 1, "F", QDate(2026, 12, 5));
    storedReport(16, 0, 1001, QStringLiteral("16"), 1, "T", QDate(2026, 12, 6));
    storedReport(17, 0, 1001, QStringLiteral("17"), 1, "T", QDate(2026, 12, 7));
    storedReport(18, 0, 0, QStringLiteral("18"), 1, "T", QDate(2026, 12, 8));
    auto* f = openForm();
    type(f->FRFCode, QStringLiteral("1002"));
    f->BModify->click();
    // Listing by patient includes reports made under a bill: 13 and 11 stand between and after the
    // walk-in reports 14 and 12. The retired 15 is missing although it is the patient's newest.
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("04/12/2026|14|14"));
    EXPECT_EQ(rowText(f->ModifyGrid, 2), QStringLiteral("03/12/2026|13|13"));
    EXPECT_EQ(rowText(f->ModifyGrid, 3), QStringLiteral("02/12/2026|12|12"));
    EXPECT_EQ(rowText(f->ModifyGrid, 4), QStringLiteral("01/12/2026|11|11"));
    EXPECT_EQ(f->ModifyGrid->row(), 1);
    EXPECT_EQ(f->ModifyGrid->col(), 1);

    type(f->FRFCode, QStringLiteral("1001"));
    f->BModify->click();
    // The grid stays at five rows, a heading and the four of the previous list, though patient
    // 1001 has two reports. The rows left over must be blanked, or reports of patient 1002 could
    // still be picked from them.
    EXPECT_EQ(f->ModifyGrid->rows(), 5);
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("07/12/2026|17|17"));
    EXPECT_EQ(rowText(f->ModifyGrid, 2), QStringLiteral("06/12/2026|16|16"));
    EXPECT_EQ(rowText(f->ModifyGrid, 3), QStringLiteral("||"));
    EXPECT_EQ(rowText(f->ModifyGrid, 4), QStringLiteral("||"));

    // A receipt number lists that bill's reports only, whatever the patient box holds.
    type(f->FReceiptNo, QStringLiteral("10030"));
    f->BModify->click();
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("03/12/2026|13|13"));
    EXPECT_EQ(rowText(f->ModifyGrid, 2), QStringLiteral("||"));

    // Neither number: the reports stored with patient number 0.
    type(f->FReceiptNo, QString());
    type(f->FRFCode, QString());
    f->BModify->click();
    EXPECT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("08/12/2026|18|18"));

    // A pick of an empty row changes nothing.
    f->FName->setText(QStringLiteral("kept"));
    // Row 3 is one of the blanked rows. The name was changed beforehand so that a load, or a
    // clearing of the form, would be noticed.
    clickCell(f->ModifyGrid, 3, 1);
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("kept"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(LabRepSave, APickOfAReportCorrectedMeanwhileChangesNothing)
{
    storedReport(21, 10005, 1001, QStringLiteral("21"), 2);
    auto* f = openForm();
    type(f->FReceiptNo, QStringLiteral("10005"));
    f->BModify->click();
    // Stands for another user's correction made while the list is open. The list still shows
    // report 21, but its result rows are no longer active, so the pick finds nothing to load and
    // the form stays as it was. The header is left active on purpose: the result rows decide.
    tst::exec(QStringLiteral("update LabReportD set Active = 'F' where ICode = 21"));
    f->ModifyGrid->setFocus();
    QTest::keyClick(f->ModifyGrid, Qt::Key_Return);
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

// The next number has to take the headers into account. Report 1 here has a header and no result
// rows, so counting from the result rows alone would hand out number 1 a second time.
TEST_F(LabRepSave, AReportWithoutResultRowsStillHoldsItsNumber)
{
    auto* f = openForm();
    walkInReport(f, QStringLiteral("1002"), QStringLiteral("1"), QStringLiteral("CBC"));
    // The lab number survives Clear, which is why the header saved next is stored with lab number
    // 1.
    f->BClear->click();  // nothing left in the grid: a header only
    f->BSave->click();
    walkInReport(f, QStringLiteral("1002"), QStringLiteral("2"), QStringLiteral("CBC"));
    f->BSave->click();
    EXPECT_EQ(printed.calls(), (QStringList{"Lab Report| 1", "Lab Report| 2"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, LabNo from LabReportM order by ICode")), (QStringList{"1|1", "2|2"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ICode from LabReportD")), QStringList{"2"});
}

TEST_F(LabRepSave, AFailedSaveWritesNothingPrintsNothingAndKeepsTheForm)
{
    storedReport(57, 10005, 1001, QStringLiteral("57"), 3);
    // Each case starts from report 57 opened for correction, and spoil changes one thing before
    // the save. A failing correction is the stricter test, because the old report must not be
    // retired either.
    struct Case {
        const char* what;
        std::function<void(lab::LabRep*)> spoil;
        const char* message;  // the start of the message shown
        const char* detail;   // and what it says
    };
    const Case cases[] = {
        {"a name longer than its column", [](lab::LabRep* f) { f->FName->setText(QString(41, QLatin1Char('N'))); },
         "ERROR No.: ", "Name can hold at most 40 characters (41 given)"},
        {"a result longer than its column",
         [](lab::LabRep* f) { f->Fgrid->setTextMatrix(2, 4, QString(41, QLatin1Char('o'))); }, "ERROR No.: ",
         "Observation can hold at most 40 characters (41 given)"},
        {"a referring doctor longer than its column",
         [](lab::LabRep* f) { f->FRefDoctor->setText(QString(41, QLatin1Char('D'))); }, "ERROR No.: ",
         "Ref Doctor can hold at most 40 characters (41 given)"},
        {"a lab number longer than its column", [](lab::LabRep* f) { f->FLabNo->setText(QString(41, QLatin1Char('7'))); },
         "ERROR No.: ", "Lab No can hold at most 40 characters (41 given)"},
        {"an age too large for its column", [](lab::LabRep* f) { f->FAge->setText(QStringLiteral("99999999999")); },
         "Age \"99999999999\" is too large a number. Nothing was saved: type a smaller one.", ""},
        {"a priority too large for its column",
         [](lab::LabRep* f) { f->Fgrid->setTextMatrix(2, 10, QStringLiteral("99999999999")); },
         "The priority of row 2 \"99999999999\" is too large a number. Nothing was saved: type a smaller one.", ""},
        {"a result row the database refuses",
         [](lab::LabRep* f) {
             // Uses SQLite's raise(abort) to refuse the row from within the database, past the
             // checks made on lengths and numbers. The refused value sits in the last of the three
             // rows, so the test requires that whatever the save had written before it is undone
             // as a whole.
             tst::exec(QStringLiteral("create trigger refuse before insert on LabReportD when new.TestValue = 'boom' "
                                      "begin select raise(abort, 'result refused'); end"));
             f->Fgrid->setTextMatrix(3, 3, QStringLiteral("boom"));
         },
         "ERROR No.: ", "result refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed save leaves its spoilt values in the form, so the form is unloaded and opened
        // afresh for each case.
        ui::forms().unloadAll();
        ui::script::clearShown();
        auto* f = openForm();
        type(f->FReceiptNo, QStringLiteral("10005"));
        modifyAndPick(f, 1);
        ASSERT_EQ(f->FModIcode->text(), QStringLiteral("57"));
        c.spoil(f);
        // Taken after the spoiling: in the first case the name to be kept is the one with 41
        // letters, so the user can shorten it instead of typing it again.
        const QString name = f->FName->text();
        f->BSave->click();
        // An ASSERT because the lines after it read the last message, which must exist.
        ASSERT_EQ(ui::script::shown().size(), 1);
        EXPECT_TRUE(ui::script::last().startsWith(QString::fromLatin1(c.message))) << ui::script::last().toStdString();
        EXPECT_TRUE(ui::script::last().contains(QString::fromLatin1(c.detail))) << ui::script::last().toStdString();
        EXPECT_TRUE(printed.calls().isEmpty());
        // One header and three rows, still active, are exactly what was stored at the start: no
        // new report was added and the old one was not retired.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportM")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD where Active = 'T' and ICode = 57")).toInt(), 3);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD")).toInt(), 3);
        // Report 57 is still open for correction, so a second save after mending the entry would
        // still replace it.
        EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
        EXPECT_EQ(f->FName->text(), name);
        EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
        EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("Test 1"));
    }
}

// The report holds the patient, bill and episode it was loaded for, on both engines.
class LabRepLoaded : public LabRepSaveOn<tst::SchemaDbTest> {};

// Both bills have patient number 0, so comparing patient numbers cannot tell Mary Thomas from John
// Paul. The form has to notice that the bill differs, or the second person's tests would be added
// below the first one's.
TEST_P(LabRepLoaded, AnotherOutsidePatientsBillStartsANewReport)
{
    // Two people from outside, both billed as patient 0.
    bill(10010, 0, 0, QStringLiteral("Mary Thomas"), 50, QStringLiteral("F"), QString(), {{QStringLiteral("CBC")}});
    bill(10011, 0, 0, QStringLiteral("John Paul"), 41, QStringLiteral("M"), QString(), {{QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    typeEnter(f->FReceiptNo, QStringLiteral("10010"));
    result(f, 1, QStringLiteral("13.1"));
    typeEnter(f->FReceiptNo, QStringLiteral("10011"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("John Paul"));
    EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("1|Lipid Profile|Cholesterol|||2.BioChemistry|Group|Cholesterol|<200|normal|1"));
    // CBC had filled three rows and Lipid Profile fills two. An empty row 3 shows that the old
    // grid was cleared and not just overwritten from the top.
    EXPECT_EQ(rowText(f->Fgrid, 3), QStringLiteral("||||||||||"));
    EXPECT_EQ(f->NextResultRow, 3);
    typeEnter(f->FLabNo, QStringLiteral("5"));
    result(f, 1, QStringLiteral("180"));
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, Name from LabReportM")),
              QStringList{"10011|0|John Paul"});
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, name, Slno, TestName, TestValue from LabReportD order by Slno")),
              (QStringList{"10011|0|John Paul|1|Cholesterol|180", "10011|0|John Paul|2|Triglycerides|"}));

    // The same outside patient's bill entered again still appends its tests.
    typeEnter(f->FReceiptNo, QStringLiteral("10010"));
    // The first entry fills rows 1 to 3 with the CBC tests and the second adds three more in rows
    // 4 to 6, so the next free row is 7.
    typeEnter(f->FReceiptNo, QStringLiteral("10010"));
    EXPECT_EQ(f->NextResultRow, 7);
}

// A number typed without Enter has loaded nothing: the save says so and
// writes nothing, rather than file the report under another bill or
// patient than the boxes show.
TEST_P(LabRepLoaded, ANumberTypedWithoutEnterRefusesTheSaveAndSaysWhy)
{
    const QString pressEnterPatient = QStringLiteral("Press Enter in the patient number to load the patient");
    const QString pressEnterBill = QStringLiteral("Press Enter in the receipt number to load the bill");
    auto* f = openForm();
    // Puts the contents of both tables in one list, so that a single comparison shows whether a
    // refused save touched either of them.
    const auto stored = [] {
        return rowsOf(QStringLiteral("select * from LabReportM")) + rowsOf(QStringLiteral("select * from LabReportD"));
    };
    // Presses Save and expects one message and nothing else: the focus goes to the box that needs
    // Enter, the tables are unchanged and nothing is printed. The form keeps its contents, so
    // these refusals can follow one another on the same report.
    const auto refused = [&](QLineEdit* box, const QString& message) {
        const QStringList before = stored();
        ui::script::clearShown();
        printed.clear();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), QStringList{message});
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(printed.calls().isEmpty());
    };
    billReport(f);
    type(f->FRFCode, QStringLiteral("1002"));
    refused(f->FRFCode, pressEnterPatient);
    // The patient box still holds the 1002 from the step before, so both numbers are now out of
    // step. The receipt number is the one complained of, which fixes the order of the two checks.
    type(f->FReceiptNo, QStringLiteral("10099"));
    refused(f->FReceiptNo, pressEnterBill);
    // The numbers loaded typed back: the report is saved under them.
    type(f->FReceiptNo, QStringLiteral("10005"));
    // The leading space is deliberate: the number is compared without it, so " 1001" counts as the
    // patient already loaded and no Enter is needed.
    type(f->FRFCode, QStringLiteral(" 1001"));
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, FRDICode, Name from LabReportM")),
              QStringList{"10005|1001|7|Asha Menon"});
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ReceiptNo, FRFICode from LabReportD")), QStringList{"10005|1001"});

    // A walk-in patient the same way; a text that names no patient is said to be none.
    walkInReport(f, QStringLiteral("1002"), QStringLiteral("8"), QStringLiteral("CBC"));
    // Enter on "1001abc" must not be read as patient 1001. Nothing is loaded, Ravi Kumar stays in
    // the form, and the save then reports an invalid ID instead of asking for Enter.
    typeEnter(f->FRFCode, QStringLiteral("1001abc"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    refused(f->FRFCode, QStringLiteral("Invalid Patient ID"));
    type(f->FRFCode, QStringLiteral("1001"));
    refused(f->FRFCode, pressEnterPatient);
    typeEnter(f->FRFCode, QStringLiteral("1002"));
    f->BSave->click();
    // The report is number 2: the saves refused in between used up no numbers.
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, FRDICode, Name from LabReportM where ICode = 2")),
              QStringList{"0|1002|0|Ravi Kumar"});
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ReceiptNo, FRFICode from LabReportD where ICode = 2")),
              QStringList{"0|1002"});

    // Nothing loaded: numbers in the boxes are refused, empty boxes are no patient and no bill.
    type(f->FRFCode, QStringLiteral("1001"));
    type(f->FReceiptNo, QStringLiteral("10005"));
    ui::script::clearShown();
    f->BSave->click();
    // With both boxes filled and nothing loaded, the receipt is again asked for first. Once that
    // box is empty the patient number is the next obstacle, and with both empty the report is
    // saved with zeros for bill, patient and episode.
    EXPECT_EQ(ui::script::shown(), QStringList{pressEnterBill});
    type(f->FReceiptNo, QString());
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), pressEnterPatient);
    type(f->FRFCode, QString());
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, FRDICode from LabReportM where ICode = 3")),
              QStringList{"0|0|0"});
}

// Results typed and not saved are discarded only when the user says so:
// No keeps them with the bill or patient they were typed for.
TEST_P(LabRepLoaded, AnotherPatientAsksBeforeTypedResultsAreDiscarded)
{
    const QString question = QStringLiteral("The results typed are not saved. Discard them and start a new report?");
    bill(10006, 1002, 8, QStringLiteral("Ravi Kumar"), 26, QStringLiteral("M"), QStringLiteral("Dr. Sen"),
         {{QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    billReport(f);
    // Remembers the bill's charge lines. Answering No must bring back this list along with the
    // boxes and the grid, since it belongs to the bill that stays loaded.
    const QStringList lines = tst::itemsOf(f->DTestNames);

    // Answers are queued before the step that asks, because the question comes up while the Enter
    // key is being handled.
    ui::script::answer(ui::Answer::No);
    typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    EXPECT_EQ(ui::script::shown(), QStringList{question});
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("r1"));
    EXPECT_EQ(tst::itemsOf(f->DTestNames), lines);

    // The same question by way of the patient box. The number typed there is put back to 1001, so
    // the save below finds box and loaded patient in agreement and raises no complaint.
    ui::script::answer(ui::Answer::No);
    typeEnter(f->FRFCode, QStringLiteral("1002"));
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1001"));
    EXPECT_EQ(f->Fgrid->textMatrix(5, 3), QStringLiteral("r5"));
    EXPECT_EQ(f->NextResultRow, 6);
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, Name from LabReportM")), QStringList{"10005|1001|Asha Menon"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD where TestValue like 'r%'")).toInt(), 5);

    // Yes: the other patient's bill starts a new report. Nothing typed since
    // the last load: nothing to ask.
    billReport(f);
    ui::script::clearShown();
    ui::script::answer(ui::Answer::Yes);
    typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    EXPECT_EQ(ui::script::shown(), QStringList{question});
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QString());
    ui::script::clearShown();
    // Bill 10006 has been loaded but no result typed since, so going back to 10005 asks nothing.
    typeEnter(f->FReceiptNo, QStringLiteral("10005"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
}

// A pick in Modify's recall list, by a click or by Enter, over results
// typed and not saved asks first, with the words and the Yes and No of the
// bill and walk-in paths: No keeps the typed results with the bill they
// were typed for (and the recalled report stays as it was), Yes loads the
// recalled report. Nothing typed since a load: nothing to ask.
TEST_P(LabRepLoaded, ARecallAsksBeforeTypedResultsAreDiscarded)
{
    storedReport(57, 10005, 1001, QStringLiteral("57"), 3);
    bill(10006, 1002, 8, QStringLiteral("Ravi Kumar"), 26, QStringLiteral("M"), QStringLiteral("Dr. Sen"),
         {{QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    billReport(f);

    // What a box showed, answered for real as a person would.
    struct Asked {
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    // A message box blocks the call that opens it, so the answer has to be scheduled beforehand;
    // the timer fires once the box runs its own event loop. Text and buttons are copied before the
    // answer closes the box. The Asked object is held by reference and must outlive the step that
    // asks.
    const auto answerNextBox = [](Asked& asked, const QString& how) {
        QTimer::singleShot(0, [&asked, how] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << "no box asked";
            asked = {box->text(), box->standardButtons()};
            tst::answer(box, how);
        });
    };
    // The bill path's question, as the user sees it.
    Asked billAsked;
    {
        // Real message boxes are shown only while this object lives. Outside such a block the
        // scripted answers apply again, as the end of the test needs.
        const tst::RealBoxes realBoxes;
        answerNextBox(billAsked, QStringLiteral("No"));
        typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    }
    // These are the words and buttons that the picks below are compared with, so the test stops
    // here if they are already wrong.
    ASSERT_EQ(billAsked.text, QStringLiteral("The results typed are not saved. Discard them and start a new report?"));
    ASSERT_EQ(billAsked.buttons, QMessageBox::Yes | QMessageBox::No);
    const QStringList stored57 = rowsOf(QStringLiteral("select * from LabReportD where ICode = 57 order by Slno"));

    // The Yes case has to come last. After a No the typed results are still there for the next
    // pick to ask about, whereas Yes replaces them with report 57.
    const struct {
        const char* what;
        bool enter;  // Enter in the list, else a click
        const char* answer;
    } picks[] = {{"a click answered No", false, "No"}, {"Enter answered No", true, "No"}, {"a click answered Yes", false, "Yes"}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.what);
        // The list is hidden after a pick, whichever way the question is answered, so it is opened
        // anew for each case.
        f->BModify->click();
        ASSERT_TRUE(f->ModifyGrid->isVisible());
        ASSERT_EQ(rowText(f->ModifyGrid, 1), QStringLiteral("01/12/2026|57|57"));
        Asked asked;
        {
            const tst::RealBoxes realBoxes;
            answerNextBox(asked, QString::fromLatin1(p.answer));
            if (p.enter) {
                f->ModifyGrid->setFocus();
                QTest::keyClick(f->ModifyGrid, Qt::Key_Return);
            } else {
                clickCell(f->ModifyGrid, 1, 1);
            }
        }
        EXPECT_EQ(asked.text, billAsked.text);
        EXPECT_EQ(asked.buttons, billAsked.buttons);
        EXPECT_TRUE(f->ModifyGrid->isHidden());
        if (QString::fromLatin1(p.answer) == QStringLiteral("No")) {
            EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
            EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
            EXPECT_EQ(f->FLabNo->text(), QStringLiteral("77"));
            for (int r = 1; r <= 5; ++r)
                EXPECT_EQ(f->Fgrid->textMatrix(r, 3), QStringLiteral("r%1").arg(r));
            EXPECT_EQ(f->NextResultRow, 6);
        } else {
            EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
            EXPECT_EQ(f->FLabNo->text(), QStringLiteral("57"));
            EXPECT_EQ(f->FName->text(), QStringLiteral("Old Name"));
            EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("1|CBC|Test 1|v1|seen|1.Haematology|Test|Test 1|n|r|1"));
            // The bill had filled five rows and report 57 has three. An empty row 4 shows that no
            // typed result is left below the recalled ones, where a save would add it to the
            // correction.
            EXPECT_EQ(rowText(f->Fgrid, 4), QStringLiteral("||||||||||"));
            EXPECT_EQ(f->NextResultRow, 4);
        }
    }

    // Nothing typed since the load: another pick asks nothing.
    ui::script::clearShown();
    f->BModify->click();
    clickCell(f->ModifyGrid, 1, 1);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportD where ICode = 57 order by Slno")), stored57);
}

// A receipt number mistyped over a loaded bill with typed results finds no
// bill: the form says so and asks before the results go. No keeps the
// report with the bill it was typed for, to be saved under it; Yes clears
// the form as the message always did. Nothing typed: nothing to ask.
TEST_P(LabRepLoaded, AReceiptNotFoundAsksBeforeTypedResultsAreDiscarded)
{
    const QString notFound = QStringLiteral("Receipt Not Found");
    const QString question = QStringLiteral("The results typed are not saved. Discard them and start a new report?");
    // The fields give the receipt typed, whether results were typed before it, the answer, the
    // messages expected in order, and whether the report is kept. "10005x" guards against reading
    // just the leading digits, which would find bill 10005 and hide the slip.
    const struct {
        const char* receipt;  // typed over 10005, then Enter
        bool typed;           // results typed since the bill was loaded
        ui::Answer answer;
        QStringList shown;
        bool kept;
    } cases[] = {
        {"100051", true, ui::Answer::No, {notFound, question}, true},  // one digit too many
        {"10005x", true, ui::Answer::No, {notFound, question}, true},  // not a number: no bill 10005
        {"1005", true, ui::Answer::Yes, {notFound, question}, false},
        {"100051", false, ui::Answer::Yes, {notFound}, false},
    };
    auto* f = openForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receipt);
        f->clear();
        typeEnter(f->FReceiptNo, QStringLiteral("10005"));
        typeEnter(f->FLabNo, QStringLiteral("77"));
        if (c.typed)
            for (int r = 1; r <= 5; ++r)
                result(f, r, QStringLiteral("r%1").arg(r));
        ui::script::clearShown();
        // The answers are used in the order queued: Ok for the "Receipt Not Found" message, then
        // the choice for the question. The second is queued only when results were typed, and
        // pending() being 0 further down proves that no box was left out.
        ui::script::answer(ui::Answer::Ok);  // "Receipt Not Found"
        if (c.typed)
            ui::script::answer(c.answer);
        typeEnter(f->FReceiptNo, QString::fromLatin1(c.receipt));
        EXPECT_EQ(ui::script::shown(), c.shown);
        EXPECT_EQ(ui::script::pending(), 0);
        if (!c.kept) {
            EXPECT_TRUE(f->FReceiptNo->text().isEmpty());
            EXPECT_TRUE(f->FName->text().isEmpty());
            EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("||||||||||"));
            EXPECT_EQ(f->NextResultRow, 1);
            continue;
        }
        EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
        EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(f->Fgrid->textMatrix(r, 3), QStringLiteral("r%1").arg(r));
        EXPECT_EQ(tst::itemsOf(f->DTestNames), (QStringList{"CBC", "X-Ray Chest", "Lipid Profile"}));
        // The report is saved under its bill, with every result typed.
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        // The kept cases save one report each into the same database, so the highest number picks
        // out the one just saved.
        EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, FRFICode, Name from LabReportM where Active = 'T' and "
                                        "ICode = (select max(ICode) from LabReportM)")),
                  QStringList{"10005|1001|Asha Menon"});
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportD where ICode = (select max(ICode) from "
                                        "LabReportM) and TestValue like 'r%'"))
                      .toInt(),
                  5);
    }
}

// A report open for correction stays with its own bill. Another bill of
// the same patient entered meanwhile starts a new report of that bill (and
// asks first when results were typed), so that the correction is never
// filed under it, which would leave its own bill with no current report;
// answered No, the correction stays, and is saved under its bill. A
// correction handed to the save under another bill is refused in words.
TEST_P(LabRepLoaded, AnotherBillNeverTakesACorrection)
{
    storedReport(57, 10005, 1001, QStringLiteral("57"), 3);
    bill(10006, 1001, 8, QStringLiteral("Asha Menon"), 36, QStringLiteral("F"), QStringLiteral("Dr. Sen"),
         {{QStringLiteral("Lipid Profile")}});
    const QString question = QStringLiteral("The results typed are not saved. Discard them and start a new report?");
    // Gives one line for each report with active rows, as report number, receipt and row count.
    // Report 57 under bill 10005 reads "57|10005|3".
    const QString current = QStringLiteral("select ICode, ReceiptNo, count(*) from LabReportD where Active = 'T' "
                                           "group by ICode, ReceiptNo order by ICode");
    auto* f = openForm();

    // Nothing typed since the pick: the other bill simply starts its own report.
    type(f->FReceiptNo, QStringLiteral("10005"));
    modifyAndPick(f, 1);
    ASSERT_EQ(f->FModIcode->text(), QStringLiteral("57"));
    ui::script::clearShown();
    typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // Loading the other bill must let go of report 57. Otherwise the save below would retire it,
    // and bill 10005 would be left without a current report.
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("1|Lipid Profile|Cholesterol|||2.BioChemistry|Group|Cholesterol|<200|normal|1"));
    EXPECT_EQ(rowText(f->Fgrid, 3), QStringLiteral("||||||||||"));
    typeEnter(f->FLabNo, QStringLiteral("58"));
    result(f, 1, QStringLiteral("180"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // Report 57 still has its three active rows, and bill 10006 has its own report 58 with the two
    // Lipid Profile tests.
    EXPECT_EQ(rowsOf(current), (QStringList{"57|10005|3", "58|10006|2"}));

    // A result typed into the correction: the other bill asks first, and No keeps the correction.
    type(f->FReceiptNo, QStringLiteral("10005"));
    modifyAndPick(f, 1);
    ASSERT_EQ(f->FModIcode->text(), QStringLiteral("57"));
    f->Fgrid->setRow(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, QStringLiteral("v2 corrected"));
    ui::script::clearShown();
    ui::script::answer(ui::Answer::No);
    typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    EXPECT_EQ(ui::script::shown(), QStringList{question});
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("57"));
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10005"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("v2 corrected"));
    // Row 4 would hold the first test of bill 10006 had its tests been added to the correction
    // before the question was answered.
    EXPECT_EQ(f->Fgrid->textMatrix(4, 1), QString());
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // The correction took number 59 and replaced 57 under bill 10005, while report 58 of the other
    // bill is unchanged.
    EXPECT_EQ(rowsOf(current), (QStringList{"58|10006|2", "59|10005|3"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select TestValue from LabReportD where ICode = 59 and Slno = 2")),
              QStringList{"v2 corrected"});

    // The save itself files a correction under its own bill only.
    const QStringList before = rowsOf(QStringLiteral("select * from LabReportD order by ICode, Slno"));
    // Calls the save directly, because the form lets go of a correction when another bill is
    // loaded and so would not produce this entry: a correction of report 59, which is of bill
    // 10005, carrying receipt 10006.
    lab::ReportEntry entry{QStringLiteral("10006"), QStringLiteral("1001"), QStringLiteral("8"), QStringLiteral("Asha Menon"),
                           QStringLiteral("36"), QStringLiteral("F"), QStringLiteral("Dr. Sen"), QStringLiteral("59"),
                           QStringLiteral("59"), {{QStringLiteral("1"), QStringLiteral("CBC"), QStringLiteral("Test 1")}}};
    // The refusal must be a SaveRefused with this text. If saveReport returns normally, the
    // ADD_FAILURE line records the failure; an exception of another type would leave the test and
    // fail it too.
    try {
        lab::saveReport(entry);
        ADD_FAILURE() << "a correction of bill 10005 was filed under bill 10006";
    } catch (const db::SaveRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Laboratory report 59 is of bill 10005 of patient 1001: its correction "
                                              "cannot be filed under bill 10006 of patient 1001. Nothing was saved: "
                                              "press Clear and pick the report again, or enter the other bill as a new "
                                              "report."));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabReportD order by ICode, Slno")), before);
    // The headers are 57, now retired, 58 and 59. The refused save added none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabReportM")).toInt(), 3);
}

// The TEST_P bodies above run only once the suite is instantiated with its engines, which happens
// here. A further TEST_P for LabRepLoaded is covered by the same line.
TEST_ON_BOTH_ENGINES(LabRepLoaded);

}  // namespace
