// The laboratory report form's entry side driven as the laboratory would:
// a bill's tests, a walk-in patient's charges, the result editor, Remove
// Row and Clear.
#include "lab_fixture.h"
#include "support/realbox.h"

#include "common/ui/captions.h"
#include "common/ui/msgbox.h"
#include "common/ui/twips.h"
#include "shell/formlist.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>

using namespace labtest;
using tst::rowsOf;

namespace {

// Drives the LabRep form by key presses and clicks over a small set of charges, compositions and
// patients, then reads back its boxes, its grid and NextResultRow. A report starts either from a
// bill's receipt number or from a walk-in patient's number; the charges then place their tests in
// the grid, where results are typed. The helpers follow that path, from filling the boxes through
// picking a charge to listing the rows placed. Messages are collected in ui::script, so a test
// that checks them more than once clears them in between.
class LabRepEntry : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // seeding below would still run.
        if (IsSkipped())
            return;
        labRate(QStringLiteral("CBC"));
        labRate(QStringLiteral("Lipid Profile"));
        // A second rate for the same charge, under another category. The walk-in list must still
        // show Lipid Profile once.
        labRate(QStringLiteral("Lipid Profile"), QStringLiteral("INSURED"));
        labRate(QStringLiteral("Urine Routine"));
        // CBC has a placeholder between its tests, and an older list that is retired.
        composition(QStringLiteral("CBC"), {{QStringLiteral("Old test"), QStringLiteral("x")}}, "F");
        // Priorities follow the position in this list, and the blank entry uses up the second one.
        // Haemoglobin therefore gets 1 and WBC gets 3, although they stand in grid rows 1 and 2.
        composition(QStringLiteral("CBC"), {{QStringLiteral("Haemoglobin"), QStringLiteral("12-16 g/dl")},
                                            {QStringLiteral("  "), QStringLiteral("unused")},
                                            {QStringLiteral("WBC"), QStringLiteral("4000-11000")}});
        // Type and laboratory are given here, while the CBC tests leave them to the defaults,
        // which the grid shows as Test and 1.Haematology.
        composition(QStringLiteral("Lipid Profile"),
                    {{QStringLiteral("Cholesterol"), QStringLiteral("<200"), QStringLiteral("Group"), QStringLiteral("2.BioChemistry")},
                     {QStringLiteral("Triglycerides"), QStringLiteral("<150"), QStringLiteral("Test"), QStringLiteral("2.BioChemistry")}});
        // The only component has an empty name, so this charge can be picked from the list but
        // places no row.
        composition(QStringLiteral("Urine Routine"), {{QStringLiteral(""), QStringLiteral("")}});
        patient(1001, QStringLiteral("Asha Menon"), QDate(1990, 3, 20), QStringLiteral("F"));
        patient(1002, QStringLiteral("Ravi Kumar"), QDate(2000, 6, 1), QStringLiteral("M"));
    }

    lab::LabRep* openForm() { return open<lab::LabRep>("LabRep"); }

    // The Return is what makes the form act on the text. A test that has to prepare something
    // between the two steps calls type() alone and presses the key itself.
    void typeEnter(QLineEdit* box, const QString& text)
    {
        type(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Walk-in: empty receipt, the patient's number, the lab number.
    void walkIn(lab::LabRep* f, const QString& patientNo, const QString& labNo = QStringLiteral("L1"))
    {
        typeEnter(f->FReceiptNo, QString());
        typeEnter(f->FRFCode, patientNo);
        typeEnter(f->FLabNo, labNo);
    }

    // Return places the charge's tests and moves the focus to the grid, while Space places them
    // and leaves the focus on the list. A charge that is not listed fails the ASSERT, which leaves
    // only this helper: the calling test runs on.
    void pickCharge(lab::LabRep* f, const QString& charge, Qt::Key key = Qt::Key_Return)
    {
        const auto found = f->DTestNames->findItems(charge, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << charge.toStdString();
        f->DTestNames->setCurrentItem(found.first());
        f->DTestNames->setFocus();
        QTest::keyClick(f->DTestNames, key);
    }

    // Gives one line for each row with a Test, made of SL, Test and Name, such as "1 CBC
    // Haemoglobin". Row 0 is skipped because it holds the headings, and rows without a Test are
    // left out, so an empty list means an empty report.
    QStringList tests(lab::LabRep* f)
    {
        QStringList out;
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            if (!f->Fgrid->textMatrix(r, 1).isEmpty())
                out << QStringLiteral("%1 %2 %3").arg(f->Fgrid->textMatrix(r, 0), f->Fgrid->textMatrix(r, 1),
                                                      f->Fgrid->textMatrix(r, 2));
        return out;
    }
};

TEST_F(LabRepEntry, EveryControlStandsAtItsPlaceWithItsCaption)
{
    auto* f = openForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Lab Reports"));
    struct Place {
        const char* name;
        int left, top, width, height;
        const char* caption;
    };
    // Positions and sizes are in twips, converted before they are compared. A null caption means
    // that only the place is checked; a caption may be given only for a push button, as the cast
    // below is used without a test.
    const Place places[] = {
        {"FReceiptNo", 1440, 540, 2655, 375, nullptr}, {"FLabNo", 5160, 540, 1455, 375, nullptr},
        {"FRFCode", 1440, 1020, 1695, 375, nullptr},   {"BSearch", 3240, 1020, 375, 375, "<P"},
        {"FRDICode", 5160, 1020, 1455, 375, nullptr},  {"FRefDoctor", 1440, 1380, 2655, 375, nullptr},
        {"FAge", 5160, 1380, 1455, 375, nullptr},      {"FName", 1440, 1740, 2655, 375, nullptr},
        {"FSex", 5160, 1740, 1455, 375, nullptr},      {"DTestNames", 7200, 120, 4455, 2085, nullptr},
        {"BAddNew", 11160, 1800, 375, 375, "<A"},      {"Fgrid", 240, 2280, 11415, 4815, nullptr},
        {"ModifyGrid", 3240, 3000, 4095, 3975, nullptr}, {"FModIcode", 3600, 7800, 1575, 375, nullptr},
        {"BRemoveRow", 360, 7320, 1500, 375, "Remove Row"}, {"BClear", 2040, 7320, 1500, 375, "C&lear"},
        {"BModify", 3600, 7320, 1500, 375, "&Modify"}, {"BSave", 5160, 7320, 1500, 375, "&Save"},
        {"BExit", 6720, 7320, 1500, 375, "E&xit"},
    };
    for (const Place& p : places) {
        auto* w = f->find<QWidget>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), ui::twipsRect(p.left, p.top, p.width, p.height)) << p.name;
        if (p.caption) {
            // text() keeps the ampersand, so this checks the shortcut letter along with the
            // wording.
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), QString::fromLatin1(p.caption)) << p.name;
        }
    }
    // isHidden() reports the widget's own state and does not depend on whether its parent is on
    // screen.
    EXPECT_TRUE(f->FRDICode->isHidden());
    EXPECT_TRUE(f->ModifyGrid->isHidden());
    EXPECT_TRUE(f->FModIcode->isHidden());
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_EQ(tst::itemsOf(f->FSex), (QStringList{"M", "F"}));
    EXPECT_EQ(f->FSex->currentIndex(), -1);
    // NextResultRow is the row where the next placed test goes. It starts at 1 because row 0 holds
    // the headings.
    EXPECT_EQ(f->NextResultRow, 1);
    EXPECT_EQ(f->Fgrid->cols(), 11);
    // One heading row and nine empty rows.
    EXPECT_EQ(f->Fgrid->rows(), 10);
    // "Name" heads both column 2 and column 7, and a placed test shows its name in both. Typing is
    // refused in columns 0 to 2, so the first column open for entry is Result, column 3.
    EXPECT_EQ(rowText(f->Fgrid, 0),
              QStringLiteral("SL|Test|Name|Result|Observation|Lab Type|Type|Name|Normal Value|Normal Result|Priority"));
    EXPECT_EQ(f->Fgrid->colWidth(0), 495);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(f->Fgrid->colWidth(c), 2505);
}

TEST_F(LabRepEntry, ABillBringsItsPatientAndEachLaboratoryLinesTestsInPriorityOrder)
{
    // The X-ray line is a Service: it must appear in the charge list but bring no rows into the
    // grid. The sex is written out as "Female" to check that the form turns it into its own "F".
    bill(10005, 1001, 7, QStringLiteral("Asha Menon"), 36, QStringLiteral("Female"), QStringLiteral("Dr. Rao"),
         {{QStringLiteral("CBC")}, {QStringLiteral("X-Ray Chest"), QStringLiteral("Service")}, {QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    typeEnter(f->FReceiptNo, QStringLiteral("10005"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->DTestNames), (QStringList{"CBC", "X-Ray Chest", "Lipid Profile"}));
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1001"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("7"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("36"));
    EXPECT_EQ(f->FRefDoctor->text(), QStringLiteral("Dr. Rao"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    // The bill has supplied the patient, so the focus skips the patient's boxes and goes to the
    // lab number.
    EXPECT_EQ(QApplication::focusWidget(), f->FLabNo);
    EXPECT_EQ(tests(f), (QStringList{"1 CBC Haemoglobin", "2 CBC WBC", "3 Lipid Profile Cholesterol",
                                     "4 Lipid Profile Triglycerides"}));
    // The SL is 2 but the priority is 3, because the blank component between the two CBC tests was
    // dropped without closing the gap in the priorities.
    EXPECT_EQ(rowText(f->Fgrid, 2), QStringLiteral("2|CBC|WBC|||1.Haematology|Test|WBC|4000-11000|normal|3"));
    EXPECT_EQ(rowText(f->Fgrid, 3),
              QStringLiteral("3|Lipid Profile|Cholesterol|||2.BioChemistry|Group|Cholesterol|<200|normal|1"));
    EXPECT_EQ(rowText(f->Fgrid, 5), QStringLiteral("||||||||||"));
    // Four tests fill rows 1 to 4, so the next one would go to row 5.
    EXPECT_EQ(f->NextResultRow, 5);
    // Each laboratory's name is shown whole in the "Lab Type" column.
    const QStringList labTypeCut = ui::captionFaults(f).filter(QRegularExpression(QStringLiteral("Fgrid cell \\(\\d+, 5\\)")));
    EXPECT_TRUE(labTypeCut.isEmpty()) << labTypeCut.join(QLatin1Char('\n')).toStdString();
    // ... and inside the grid's visible width: the columns before it give way.
    QApplication::processEvents();
    // The column's left edge plus its width is its right edge, and that must not pass the visible
    // area. Pending events are run first so that the widths measured are the settled ones.
    EXPECT_LE(f->Fgrid->columnViewportPosition(5) + f->Fgrid->columnWidth(5), f->Fgrid->viewport()->width());
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("Fgrid heading")).isEmpty());

    // The lab number's Enter goes to the results of a bill's report.
    typeEnter(f->FLabNo, QStringLiteral("L-77"));
    // The bill's tests are already in the grid, so no charge has to be picked. For a walk-in
    // patient the same key leads to the charge list instead.
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    EXPECT_EQ(f->Fgrid->col(), 3);
}

TEST_F(LabRepEntry, TwelveTestsGrowTheGridAndASecondBillOfThePatientAppendsBelow)
{
    // Twelve tests are more than the nine empty rows the grid opens with, so placing them has to
    // add rows.
    std::vector<Component> many;
    for (int i = 1; i <= 12; ++i)
        many.push_back({QStringLiteral("Part %1").arg(i), QString()});
    labRate(QStringLiteral("Master Panel"));
    composition(QStringLiteral("Master Panel"), many);
    bill(10006, 1002, 8, QStringLiteral("Ravi Kumar"), 26, QStringLiteral("M"), QStringLiteral("Dr. Sen"),
         {{QStringLiteral("Master Panel")}});
    bill(10007, 1002, 8, QStringLiteral("Ravi Kumar"), 26, QStringLiteral("M"), QStringLiteral("Dr. Sen"),
         {{QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    typeEnter(f->FReceiptNo, QStringLiteral("10006"));
    // The heading and twelve tests, with no spare row left at the end.
    EXPECT_EQ(f->Fgrid->rows(), 13);
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(f->Fgrid->textMatrix(r, 0), QString::number(r));
        EXPECT_EQ(f->Fgrid->textMatrix(r, 2), QStringLiteral("Part %1").arg(r));
    }
    // A result in the middle of the first bill's tests, to show later that the second bill leaves
    // it in place.
    f->Fgrid->setRow(4);
    f->Fgrid->setCol(3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("13.5"));
    // Both bills belong to patient 1002, so the report goes on: the two new tests follow row 12
    // and the grid grows from 13 rows to 15. The charge list, in contrast, is replaced by the
    // second bill's lines.
    typeEnter(f->FReceiptNo, QStringLiteral("10007"));
    EXPECT_EQ(tst::itemsOf(f->DTestNames), QStringList{"Lipid Profile"});
    EXPECT_EQ(f->Fgrid->rows(), 15);
    EXPECT_EQ(f->Fgrid->textMatrix(4, 3), QStringLiteral("13.5"));
    EXPECT_EQ(rowText(f->Fgrid, 13),
              QStringLiteral("13|Lipid Profile|Cholesterol|||2.BioChemistry|Group|Cholesterol|<200|normal|1"));
    EXPECT_EQ(rowText(f->Fgrid, 14),
              QStringLiteral("14|Lipid Profile|Triglycerides|||2.BioChemistry|Test|Triglycerides|<150|normal|2"));
    // One past the last test. It equals rows() here because the grid is exactly full, so the next
    // test placed would need a new row.
    EXPECT_EQ(f->NextResultRow, 15);
}

TEST_F(LabRepEntry, ABillOfAnotherPatientStartsANewReport)
{
    bill(10005, 1001, 7, QStringLiteral("Asha Menon"), 36, QStringLiteral("F"), QStringLiteral("Dr. Rao"), {{QStringLiteral("CBC")}});
    // This bill has no doctor, so the 0 and the empty name must replace the 7 and "Dr. Rao" left
    // by the first bill.
    bill(10008, 1002, 0, QStringLiteral("Ravi Kumar"), 26, QStringLiteral("M"), QString(), {{QStringLiteral("Lipid Profile")}});
    auto* f = openForm();
    typeEnter(f->FReceiptNo, QStringLiteral("10005"));
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("11.2"));
    // The patient changes from 1001 to 1002, so the rows are emptied and filling starts again at
    // row 1, instead of appending as for a second bill of the same patient.
    typeEnter(f->FReceiptNo, QStringLiteral("10008"));
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("10008"));
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FRefDoctor->text(), QString());
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("M"));
    EXPECT_EQ(tests(f), (QStringList{"1 Lipid Profile Cholesterol", "2 Lipid Profile Triglycerides"}));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QString());  // Asha's result is not left beside Ravi's test
    EXPECT_EQ(f->NextResultRow, 3);
}

TEST_F(LabRepEntry, AReceiptWithNoBillIsReportedAndTheFormCleared)
{
    bill(10005, 1001, 7, QStringLiteral("Asha Menon"), 36, QStringLiteral("F"), QStringLiteral("Dr. Rao"), {{QStringLiteral("CBC")}});
    auto* f = openForm();
    typeEnter(f->FReceiptNo, QStringLiteral("10005"));
    typeEnter(f->FLabNo, QStringLiteral("L9"));
    // Set by hand to something other than the opening value, so that the 0 found below can only
    // come from the clearing.
    f->FModIcode->setText(QStringLiteral("12"));
    typeEnter(f->FReceiptNo, QStringLiteral("99999"));
    // The comparison is with the whole list, so the message must have appeared exactly once and
    // nothing else with it.
    EXPECT_EQ(ui::script::shown(), QStringList{"Receipt Not Found"});
    for (QLineEdit* box : {f->FReceiptNo, f->FRFCode, f->FRDICode, f->FName, f->FAge, f->FRefDoctor})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(f->FSex->currentIndex(), -1);
    // The lab number is the one typed box that the clearing leaves as it was.
    EXPECT_EQ(f->FLabNo->text(), QStringLiteral("L9"));
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_TRUE(tests(f).isEmpty());
    EXPECT_EQ(f->NextResultRow, 1);
    EXPECT_EQ(QApplication::focusWidget(), f->FLabNo);
}

// Exit pressed through accessibility while "Receipt Not Found" waits, the
// box shown for real: the program goes on, the handler clears the form that
// is still there, and the form is gone once the handler has ended.
TEST_F(LabRepEntry, ExitWhileReceiptNotFoundWaitsClosesTheFormAfterTheBox)
{
    // Boxes are shown for real while this object lives, so the key press below does not return
    // until the box has been answered.
    const tst::RealBoxes realBoxes;
    // A QPointer becomes null when the form is deleted, which lets the test ask whether the form
    // still exists.
    QPointer<lab::LabRep> f = openForm();
    type(f->FReceiptNo, QStringLiteral("99999"));
    tst::CloseUnderBox under;
    // This must be armed before Return is pressed, because the key press is held up by the box.
    // That is also why the receipt number was entered with type() and not with typeEnter().
    under.arm(f, [f] { tst::pressByAccessibility(f->BExit); }, {QStringLiteral("OK")});
    QTest::keyClick(f->FReceiptNo, Qt::Key_Return);
    EXPECT_EQ(under.said, QStringLiteral("Receipt Not Found"));
    EXPECT_TRUE(under.closed);
    // The form has been closed but must still exist: the handler that showed the box goes on to
    // clear its fields afterwards.
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->FReceiptNo->text().isEmpty());  // the handler's Clear ran on the form
    // The handler has returned, so the pending events can now take the form away.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
    // The next opening is a fresh form.
    EXPECT_TRUE(openForm()->FReceiptNo->text().isEmpty());
}

TEST_F(LabRepEntry, AnyKeyInTheReceiptBoxEmptiesTheChargeListAndAnEmptyReceiptGoesToThePatient)
{
    auto* f = openForm();
    // The walk-in fills the list with three charges, so there is something to empty.
    walkIn(f, QStringLiteral("1001"));
    EXPECT_EQ(f->DTestNames->count(), 3);
    f->FReceiptNo->setFocus();
    QTest::keyClick(f->FReceiptNo, Qt::Key_5);
    // A single key is enough; the list is emptied before Return looks up any receipt.
    EXPECT_EQ(f->DTestNames->count(), 0);
    type(f->FReceiptNo, QString());
    QTest::keyClick(f->FReceiptNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);
}

TEST_F(LabRepEntry, AWalkInPatientPicksChargesFromEveryLaboratoryTest)
{
    auto* f = openForm();
    walkIn(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("27"));  // 26.55 years, rounded
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("M"));
    // Lipid Profile has two rates but one entry, and Urine Routine is listed although it has no
    // named test to place.
    EXPECT_EQ(tst::itemsOf(f->DTestNames), (QStringList{"CBC", "Lipid Profile", "Urine Routine"}));
    EXPECT_EQ(QApplication::focusWidget(), f->DTestNames);

    pickCharge(f, QStringLiteral("CBC"));  // Enter: tests placed, focus to the results
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    EXPECT_EQ(f->Fgrid->col(), 3);
    pickCharge(f, QStringLiteral("Urine Routine"), Qt::Key_Space);  // only placeholders: no row
    // Space leaves the focus on the list, so several charges can be picked in a row.
    EXPECT_EQ(QApplication::focusWidget(), f->DTestNames);
    const auto lipid = f->DTestNames->findItems(QStringLiteral("Lipid Profile"), Qt::MatchExactly).first();
    f->DTestNames->setCurrentItem(lipid);
    const QPoint at = f->DTestNames->visualItemRect(lipid).center();
    QTest::mouseClick(f->DTestNames->viewport(), Qt::LeftButton, {}, at);  // a double-click starts as a click
    // The click and the double-click together must place the charge once; a second placement would
    // show as extra rows in the list below.
    QTest::mouseDClick(f->DTestNames->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(QApplication::focusWidget(), f->DTestNames);
    pickCharge(f, QStringLiteral("CBC"), Qt::Key_Space);  // nothing stops a charge added twice
    // CBC takes rows 1 and 2, Urine Routine none, Lipid Profile rows 3 and 4, and the second CBC
    // rows 5 and 6. The next free row is therefore 7.
    EXPECT_EQ(tests(f), (QStringList{"1 CBC Haemoglobin", "2 CBC WBC", "3 Lipid Profile Cholesterol",
                                     "4 Lipid Profile Triglycerides", "5 CBC Haemoglobin", "6 CBC WBC"}));
    EXPECT_EQ(f->NextResultRow, 7);
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(LabRepEntry, WalkInAgeIsTheDaysLivedOver365Rounded)
{
    // The two June dates lie on either side of the rounding limit of 182.5 days, and their results
    // hold only when today is 14 December 2026. Born on 14 June, the patient has lived 183 days,
    // 0.501 years, shown as 1; born on 15 June, 182 days, 0.499 years, shown as 0. A fixed clock
    // is therefore needed for these ages.
    const struct {
        QDate dob;
        const char* age;
    } cases[] = {
        {QDate(2000, 12, 14), "26"}, {QDate(2000, 6, 1), "27"}, {QDate(2026, 6, 14), "1"},
        {QDate(2026, 6, 15), "0"},   {QDate(), ""},
    };
    int icode = 2000;
    auto* f = openForm();
    for (const auto& c : cases) {
        ++icode;
        patient(icode, QStringLiteral("P%1").arg(icode), c.dob, QStringLiteral("M"));
        // Each case starts from an empty form, so the patient of the case before has no part in
        // the result.
        f->clear();
        // Text that must be replaced in each case. For the missing birth date it shows that the
        // age is emptied, not merely left alone.
        f->FAge->setText(QStringLiteral("old"));
        typeEnter(f->FRFCode, QString::number(icode));
        EXPECT_EQ(f->FAge->text(), QString::fromLatin1(c.age)) << c.dob.toString().toStdString();
    }
}

TEST_F(LabRepEntry, AnotherWalkInPatientStartsANewReportTheSamePatientOverwritesFromRowOne)
{
    auto* f = openForm();
    walkIn(f, QStringLiteral("1001"));
    pickCharge(f, QStringLiteral("Lipid Profile"));
    pickCharge(f, QStringLiteral("CBC"));
    f->Fgrid->setRow(1);
    QTest::keyClicks(f->Fgrid, QStringLiteral("180"));
    // The same patient again: asked first, as the typed result would go;
    // then the next charge overwrites from row 1, the rows below keep theirs.
    typeEnter(f->FRFCode, QStringLiteral("1001"));
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral("The results typed are not saved. Discard them and start a new report?")});
    ui::script::clearShown();
    // Only the position goes back to 1; the rows already placed stay in the grid until new tests
    // overwrite them.
    EXPECT_EQ(f->NextResultRow, 1);
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Menon"));
    typeEnter(f->FLabNo, QStringLiteral("L1"));
    pickCharge(f, QStringLiteral("CBC"));
    // Before this the grid held Lipid Profile in rows 1 and 2 and CBC in rows 3 and 4. The new CBC
    // tests replace the first two rows, so CBC now stands there twice.
    EXPECT_EQ(tests(f), (QStringList{"1 CBC Haemoglobin", "2 CBC WBC", "3 CBC Haemoglobin", "4 CBC WBC"}));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QString());  // a placed test starts with no result

    // Another patient: asked first, the report starts anew, keeping the typed number.
    f->FRefDoctor->setText(QStringLiteral("Dr. Rao"));
    // The doctor's name was filled in just before, so that its absence afterwards shows that the
    // whole report was started anew.
    typeEnter(f->FRFCode, QStringLiteral("1002"));
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral("The results typed are not saved. Discard them and start a new report?")});
    // Emptied here so that the check at the end speaks only of the unknown number.
    ui::script::clearShown();
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FRefDoctor->text(), QString());
    EXPECT_TRUE(tests(f).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FLabNo);

    // A number that finds no patient shows nothing and leaves the typed details alone.
    typeEnter(f->FRFCode, QStringLiteral("4040"));
    // The first 4040 differs from 1002, so a new report starts and the name is emptied. The second
    // is the same number again, so the name typed in between stays.
    EXPECT_TRUE(f->FName->text().isEmpty());
    f->FName->setText(QStringLiteral("typed"));
    typeEnter(f->FRFCode, QStringLiteral("4040"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("typed"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(LabRepEntry, TheResultEditorTakesKeysInTheResultColumnsOnly)
{
    // Exactly as long as a cell may get, so one more key must change nothing.
    const QString forty(40, QLatin1Char('x'));
    // Each case gives the column, the text put there first, the keys sent and the text expected.
    // Columns 3, 4, 8 and 10 accept keys, while 0, 1 and 2 keep their text whether a character,
    // Backspace or Esc is pressed.
    const struct {
        const char* what;
        int col;
        QString before;
        std::function<void(QWidget*)> keys;
        QString after;
    } cases[] = {
        {"characters appended", 3, "12", [](QWidget* g) { QTest::keyClicks(g, QStringLiteral(".5 g")); }, "12.5 g"},
        {"a 41st character ignored", 4, forty, [](QWidget* g) { QTest::keyClick(g, Qt::Key_A); }, forty},
        {"Backspace drops the last character", 3, "123", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Backspace); }, "12"},
        {"Backspace on an empty cell", 3, "", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Backspace); }, ""},
        {"Esc empties the cell", 8, "<200", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Escape); }, ""},
        {"a character above 128 ignored", 3, "5", [](QWidget* g) {
             // The event is built by hand so that it carries the character itself as its text. Its
             // code is 233, above the limit of 128.
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
             QApplication::sendEvent(g, &e);
         }, "5"},
        {"keys in SL ignored", 0, "1", [](QWidget* g) { QTest::keyClicks(g, QStringLiteral("9")); }, "1"},
        {"keys in Test ignored", 1, "CBC", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Backspace); }, "CBC"},
        {"keys in Name ignored", 2, "WBC", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Escape); }, "WBC"},
        {"priority column typed", 10, "3", [](QWidget* g) { QTest::keyClicks(g, QStringLiteral("0")); }, "30"},
    };
    auto* f = openForm();
    walkIn(f, QStringLiteral("1001"));
    pickCharge(f, QStringLiteral("CBC"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell is chosen and filled afresh for each case, so no case depends on what an
        // earlier one left. Row 2 holds the WBC test.
        f->Fgrid->setRow(2);
        f->Fgrid->setCol(c.col);
        f->Fgrid->setText(c.before);
        f->Fgrid->setFocus();
        c.keys(f->Fgrid);
        EXPECT_EQ(f->Fgrid->textMatrix(2, c.col), c.after);
    }
}

TEST_F(LabRepEntry, EnterMovesDownTheTestRowsAndFromTheLastToSave)
{
    auto* f = openForm();
    walkIn(f, QStringLiteral("1001"));
    pickCharge(f, QStringLiteral("CBC"));
    // Only the row is set: picking the charge with Return has already put the focus in the grid at
    // the Result column.
    f->Fgrid->setRow(1);
    QTest::keyClicks(f->Fgrid, QStringLiteral("13"));
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->row(), 2);
    // Enter goes down to the next test and stays in the Result column, so results can be typed one
    // after another.
    EXPECT_EQ(f->Fgrid->col(), 3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("7000"));
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    // Row 3 exists but holds no test, so the cell stays where it is and the focus goes to Save
    // instead.
    EXPECT_EQ(f->Fgrid->row(), 2);
    EXPECT_EQ(QApplication::focusWidget(), f->BSave);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("13"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("7000"));
}

TEST_F(LabRepEntry, RemoveRowMovesTheRowsBelowUpAndRenumbers)
{
    auto* f = openForm();
    walkIn(f, QStringLiteral("1001"));
    pickCharge(f, QStringLiteral("CBC"));
    pickCharge(f, QStringLiteral("Lipid Profile"));
    // The grid now has CBC in rows 1 and 2, Lipid Profile in rows 3 and 4, and CBC again in rows 5
    // and 6.
    pickCharge(f, QStringLiteral("CBC"), Qt::Key_Space);
    ASSERT_EQ(f->NextResultRow, 7);
    // Remove the sixth, then the first: five, then four tests.
    f->Fgrid->setRow(6);
    f->BRemoveRow->click();
    // The last test has no test below it to move up, but the next free row must still go back from
    // 7 to 6.
    ASSERT_EQ(f->NextResultRow, 6);
    f->Fgrid->setRow(2);
    f->Fgrid->setCol(3);
    // A result typed beside WBC, to show that a row moves up with its result and not only with its
    // test's name.
    QTest::keyClicks(f->Fgrid, QStringLiteral("9000"));
    f->Fgrid->setRow(1);
    f->BRemoveRow->click();
    EXPECT_EQ(f->NextResultRow, 5);
    // WBC has moved from row 2 to row 1 with its 9000. The SL is numbered again, while the
    // priority stays 3 because it belongs to the test and not to the row.
    EXPECT_EQ(rowText(f->Fgrid, 1), QStringLiteral("1|CBC|WBC|9000||1.Haematology|Test|WBC|4000-11000|normal|3"));
    EXPECT_EQ(rowText(f->Fgrid, 2),
              QStringLiteral("2|Lipid Profile|Cholesterol|||2.BioChemistry|Group|Cholesterol|<200|normal|1"));
    EXPECT_EQ(rowText(f->Fgrid, 3),
              QStringLiteral("3|Lipid Profile|Triglycerides|||2.BioChemistry|Test|Triglycerides|<150|normal|2"));
    EXPECT_EQ(rowText(f->Fgrid, 4), QStringLiteral("4|CBC|Haemoglobin|||1.Haematology|Test|Haemoglobin|12-16 g/dl|normal|1"));
    // The row freed by the move is emptied; otherwise the last test would stand there a second
    // time.
    EXPECT_EQ(rowText(f->Fgrid, 5), QStringLiteral("||||||||||"));

    // An empty row below the tests: nothing changes.
    f->Fgrid->setRow(7);
    f->BRemoveRow->click();
    EXPECT_EQ(f->NextResultRow, 5);
    EXPECT_EQ(tests(f).size(), 4);

    // The grid's last row is emptied.
    f->Fgrid->setRow(9);
    f->Fgrid->setCol(3);
    // Text in a row without a test, in the last row of the grid, where there is no row below to
    // copy from.
    QTest::keyClicks(f->Fgrid, QStringLiteral("stray"));
    f->BRemoveRow->click();
    EXPECT_EQ(rowText(f->Fgrid, 9), QStringLiteral("||||||||||"));
    // Removing rows empties them but does not shorten the grid.
    EXPECT_EQ(f->Fgrid->rows(), 10);
}

TEST_F(LabRepEntry, ClearEmptiesTheReportButKeepsTheLabNumberAndTheChargeList)
{
    auto* f = openForm();
    walkIn(f, QStringLiteral("1001"), QStringLiteral("L42"));
    pickCharge(f, QStringLiteral("Lipid Profile"));
    // This and the next value are set by hand, since a walk-in with an unsaved report would not
    // show that Clear resets them.
    f->FRDICode->setText(QStringLiteral("5"));
    f->FModIcode->setText(QStringLiteral("33"));
    f->BClear->click();
    for (QLineEdit* box : {f->FReceiptNo, f->FRFCode, f->FRDICode, f->FName, f->FAge, f->FRefDoctor})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(f->FSex->currentIndex(), -1);
    EXPECT_EQ(f->FLabNo->text(), QStringLiteral("L42"));
    // Clear leaves the charges listed, whereas a key in the receipt box empties them.
    EXPECT_EQ(f->DTestNames->count(), 3);
    EXPECT_EQ(f->FModIcode->text(), QStringLiteral("0"));
    EXPECT_EQ(f->NextResultRow, 1);
    // Only the rows below the headings are emptied; row 0 must survive.
    EXPECT_EQ(f->Fgrid->textMatrix(0, 3), QStringLiteral("Result"));
    EXPECT_TRUE(tests(f).isEmpty());
}

TEST_F(LabRepEntry, TheCompositionFormOpensOnlyForAUserWhoHoldsLabReport)
{
    auto* f = openForm();
    f->BAddNew->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("LabGroup")), nullptr);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    ui::forms().find(QStringLiteral("LabGroup"))->close();
    // Lets the closed form leave the list of open forms. If it were still there, the search for
    // LabGroup after the refusal would find it and fail.
    QApplication::processEvents();

    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("OP Registration")});
    // The form was opened under the first user, so this refusal shows that the right is checked
    // when the button is pressed, not when the form opens.
    f->BAddNew->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"You have no right to open the Lab Group Definition."});
    EXPECT_EQ(ui::forms().find(QStringLiteral("LabGroup")), nullptr);
}

TEST_F(LabRepEntry, PatientSearchIsOpenedForThisFormAndWritesIntoTheRegistrationBox)
{
    // A bare form under this name is enough, because the test looks only at how it is opened and
    // plays the search's part itself.
    ui::forms().add(QStringLiteral("PSearch"), [] { return new ui::Form(QStringLiteral("PSearch")); });
    auto* f = openForm();
    f->BSearch->click();
    ui::Form* search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_NE(search, nullptr);
    // This property tells the search which form asked for it, and so where the chosen number is to
    // be written.
    EXPECT_EQ(search->property("CallingProgram").toString(), QStringLiteral("LabRep"));
    // The search finds the caller's box by its name.
    auto* box = ui::forms().find(QStringLiteral("LabRep"))->find<QLineEdit>(QStringLiteral("FRFCode"));
    ASSERT_EQ(box, f->FRFCode);
    // Setting the text does not fetch the patient; that happens with the Enter sent below.
    box->setText(QStringLiteral("1002"));
    search->close();
    // The search window was opened on top, so the form is made active again before it is sent the
    // key.
    QApplication::setActiveWindow(f);
    enter(f->FRFCode);
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
}

}  // namespace

namespace {

TEST(LabForms, BothFormsAreOpenedByName)
{
    // A form can be opened by name only after it is registered. This test does not use the
    // fixture, so it registers them itself.
    registerForms();
    EXPECT_TRUE(ui::forms().has(QStringLiteral("LabRep")));
    EXPECT_TRUE(ui::forms().has(QStringLiteral("LabGroup")));
}

}  // namespace
