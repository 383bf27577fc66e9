// The doctor's desk driven as a doctor would: loading a patient, the
// history views, the heading sort and the buttons that open other screens.
#include "doctor_fixture.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "common/ui/twips.h"
#include "doctor/docmod.h"
#include "doctor/doctorappointment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The day the fixture's clock shows. Birth dates are counted back from it, so the expected ages do
// not change with the real date.
const QDate Today(2026, 12, 14);

// Stands in for the patient search: it remembers who asked.
class SearchStub : public ui::Form {
public:
    // Registered under the name the desk asks for, so the search button and F2 open this empty
    // form.
    SearchStub() : ui::Form(QStringLiteral("PSearch")) {}
};

// Opens the desk on a test schema with a stub for the patient search. The helpers load a patient
// by keyboard, read the grid by row or column and click a cell with the mouse, so the tests go
// through the form's own handlers.
class DoctorsModule : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<doctor::DocMod>(QStringLiteral("DocMod"));
        ui::forms().add<doctor::DoctorAppointment>(QStringLiteral("DoctorAppointment"));
        ui::forms().add<SearchStub>(QStringLiteral("PSearch"));
        // The right to Patient Registration is left out on purpose: the test of the buttons that
        // open screens expects a refusal for it.
        tst::logIn(QStringLiteral("drasha"), {QStringLiteral("Login"), QStringLiteral("Doctors Module"),
                                                  QStringLiteral("New Appointment")});
    }
    void TearDown() override
    {
        // The session ends before the base class takes down what SetUp built on.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    doctor::DocMod* open()
    {
        auto* f = dynamic_cast<doctor::DocMod*>(ui::forms().show(QStringLiteral("DocMod")));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Return is what loads the patient. A number that is only set in the box leaves the patient
    // loaded before it in place.
    static void enter(doctor::DocMod* f, const QString& number)
    {
        f->FRegno->setText(number);
        QTest::keyClick(f->FRegno, Qt::Key_Return);
    }
    static QStringList row(const ui::FlexGrid* g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        return cells;
    }
    // Reads a column from row 1 down, without the heading but with the empty rows at the end,
    // which therefore appear in the expected lists.
    static QStringList column(const ui::FlexGrid* g, int c)
    {
        QStringList cells;
        for (int r = 1; r < g->rows(); ++r)
            cells << g->textMatrix(r, c);
        return cells;
    }
    // The cell's rectangle is in the coordinates of the viewport, so the click is sent there and
    // not to the grid itself. The cell must be scrolled into view for the click to reach it.
    static void clickCell(ui::FlexGrid* g, int r, int c)
    {
        const QRect rect = g->visualItemRect(g->item(r, c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(DoctorsModule, OpensWithItsControlsWhereTheyBelong)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Doctors Module"));
    // Maximised, it fills the desktop's free area (below the main window's
    // menu rows, when shown) and its controls grow with it.
    EXPECT_EQ(f->frameGeometry(), ui::freeArea(f->screen()));
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old"));
    EXPECT_EQ(f->FDate->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FTime->text(), QStringLiteral("09:15:30"));
    EXPECT_EQ(tst::itemsOf(f->FSex), (QStringList{"M", "F"}));
    EXPECT_EQ(f->FSex->currentIndex(), -1);
    // The heading and 22 empty rows. Later tests use this count, together with the text "Old", as
    // the sign that no view has been shown yet.
    EXPECT_EQ(f->Fgrid->rows(), 23);
    EXPECT_EQ(f->Fgrid->cols(), 10);
    EXPECT_FALSE(f->FPrescrip->isVisible());
    EXPECT_TRUE(f->BSavePrescrip->isVisible());
    EXPECT_FALSE(f->headingSortDescending());
    // Distances from the top in twips, in the order the buttons stand on the form.
    const std::pair<QPushButton*, int> tops[] = {
        {f->BNewRegistration, 1560}, {f->BAilments, 2400}, {f->BPersonal, 2760}, {f->BOldPrescriptions, 3120},
        {f->BPharmacy, 3480},        {f->BLab, 3840},      {f->BLabValues, 4200}, {f->BServices, 4560},
        {f->BNewPrescription, 5040}, {f->BSavePrescrip, 5400}, {f->BPresClose, 5760}, {f->BAppointment, 6120},
        {f->BReport, 6600},          {f->BReportAll, 6960}, {f->BExit, 7680}};
    for (const auto& [b, top] : tops) {
        // The design rectangle is compared because the maximised form has enlarged the real ones,
        // which depend on the screen.
        EXPECT_EQ(ui::twips(ui::designRect(b).y()), top) << b->objectName().toStdString();
        EXPECT_EQ(ui::twips(ui::designRect(b).x()), 120);
    }
    EXPECT_EQ(f->BOldPrescriptions->text(), QStringLiteral("&Old Prescriptions"));
    EXPECT_EQ(ui::twips(ui::designRect(f->Fgrid).x()), 2160);
    EXPECT_EQ(ui::twips(ui::designRect(f->FRegno).y()), 600);
}

TEST_F(DoctorsModule, EnterInAnEmptyNumberBoxRefusesAndLeavesTheGrid)
{
    auto* f = open();
    // A mark in the grid: if the refused number cleared or rebuilt it, this text would be gone.
    f->Fgrid->setTextMatrix(3, 2, QStringLiteral("kept"));
    enter(f, QString());
    // Both messages appear, in this order, for one press of Return.
    EXPECT_EQ(ui::script::shown(), (QStringList{"Patient Not Found", "Enter the Reg No"}));
    EXPECT_EQ(f->Fgrid->textMatrix(3, 2), QStringLiteral("kept"));
    EXPECT_EQ(f->Fgrid->rows(), 23);
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old"));
}

TEST_F(DoctorsModule, PatientWithoutPrescriptionsShowsNameAgeSexOverEmptyPrescriptionRows)
{
    // 40 * 365 + 10 is 14610 days, the ten days being the leap days of those years. Divided by 365
    // that is 40.03, shown as 40.
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary Joseph"), Today.addDays(-(40 * 365 + 10)),
                  QStringLiteral("F"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Mary Joseph"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("40"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old Prescriptions"));
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Date", "Time", "Doctor", "Prescription", "Doc File", "Particulars",
                                             "User ID", "Index"}));
    // Loading a patient goes straight to the prescriptions view, which with nothing to list has
    // the heading and 14 empty rows.
    EXPECT_EQ(f->Fgrid->rows(), 15);
    EXPECT_EQ(f->Fgrid->colWidth(7), 0);  // too narrow to be seen
    for (int r = 1; r < 15; ++r)
        EXPECT_EQ(row(f->Fgrid, r).join(QString()), QString());
}

TEST_F(DoctorsModule, AgeIsDaysOverYearRoundedHalfToEvenAndSexOnlyWhenListed)
{
    // The ages are days divided by 365 and rounded: 183 days give 0.501 and so 1, 182 give 0.499
    // and so 0, 912 give 2.499 and so 2, 913 give 2.501 and so 3. As 365 is odd, no whole number
    // of days falls exactly on a half. The sex is trimmed before it is looked up, so " F " finds
    // entry 1, while "X" and an empty text find none.
    const struct {
        int daysOld;
        const char* sex;
        const char* age;
        int sexIndex;
    } cases[] = {{183, "M", "1", 0}, {182, "F", "0", 1}, {365 + 182, "M", "1", 0}, {2 * 365 + 182, " F ", "2", 1}, {2 * 365 + 183, "F", "3", 1},
                 {3 * 365 + 183, "X", "4", -1}, {0, "", "0", -1}};
    int icode = 10001;
    for (const auto& c : cases)
        seed::patient(QStringLiteral("T"), icode++, QStringLiteral("P"), Today.addDays(-c.daysOld),
                      QString::fromLatin1(c.sex));
    auto* f = open();
    // Starts again at the first number, so that each case meets the patient stored for it.
    icode = 10001;
    for (const auto& c : cases) {
        enter(f, QString::number(icode++));
        EXPECT_EQ(f->FAge->text(), QString::fromLatin1(c.age)) << c.daysOld;
        // The same form is used for each case, so -1 after a patient with "F" also shows that the
        // earlier choice is cleared.
        EXPECT_EQ(f->FSex->currentIndex(), c.sexIndex) << c.daysOld;
    }
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(DoctorsModule, ViewsWithoutAPatientRefuseWithTheirOwnMessage)
{
    auto* f = open();
    // Some of the messages end in a space and some do not. The texts are compared exactly, so the
    // space is part of what is expected.
    const std::pair<QPushButton*, const char*> cases[] = {
        {f->BAilments, "Enter the Reg No"},   {f->BPharmacy, "Enter the Reg No"},
        {f->BOldPrescriptions, "Enter the Reg No"}, {f->BPersonal, "Enter the Reg No "},
        {f->BLab, "Enter the Reg No "},       {f->BLabValues, "Enter the Reg No "},
        {f->BServices, "Enter the Reg No "}};
    for (const auto& [b, message] : cases) {
        ui::script::clearShown();
        b->click();
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(message)}) << b->objectName().toStdString();
        // A refused view must leave the heading text and the grid as they were at opening.
        EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old"));
        EXPECT_EQ(f->Fgrid->rows(), 23);
    }
}

TEST_F(DoctorsModule, PastAilmentsOldestDateFirstLaterTimeFirstWithinADate)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    // Two episodes share 2 March, at 09:00 and 16:30, to show the order within a date. The one of
    // January is stored between them and must still come first.
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QStringLiteral("Dr. Rao"),
                  QStringLiteral("OP"), QStringLiteral("T"), QStringLiteral("Cough"), 150, 100.5);
    seed::episode(2, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 1, 2), QTime(8, 5, 7)),
                  QStringLiteral("Dr. Iyer"), QStringLiteral("OP"), QStringLiteral("T"));
    seed::episode(3, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 3, 2), QTime(16, 30)),
                  QStringLiteral("Dr. Rao"), QStringLiteral("IP"), QStringLiteral("A"), QStringLiteral("Fracture"));
    // Another patient's episode, dated between hers, so it would show up in the middle if the view
    // did not filter.
    seed::episode(4, 10002, QStringLiteral("Other"), QDateTime(QDate(2026, 2, 2), QTime(8, 0)),
                  QStringLiteral("Dr. Rao"), QStringLiteral("OP"), QStringLiteral("T"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BAilments->click();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Past Ailments"));
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Date", "Time", "Consultant", "Ailment Desc", "Company", "Ward",
                                             "Act. Amt", "Paid Amt"}));
    EXPECT_EQ(row(f->Fgrid, 1), (QStringList{"02/01/2026", "08:05:07", "Dr. Iyer", "Fever", "General", "Ward A", "100",
                                             "100"}));
    // Within 2 March the later time comes first, so 16:30 stands above 09:00 although the dates
    // themselves ascend.
    EXPECT_EQ(row(f->Fgrid, 2).mid(0, 4), (QStringList{"02/03/2026", "16:30:00", "Dr. Rao", "Fracture"}));
    EXPECT_EQ(row(f->Fgrid, 3), (QStringList{"02/03/2026", "09:00:00", "Dr. Rao", "Cough", "General", "Ward A", "150",
                                             "100.5"}));
    EXPECT_EQ(row(f->Fgrid, 4).join(QString()), QString());
    // Three episodes still give ten rows: the heading, the three lines and six empty ones.
    EXPECT_EQ(f->Fgrid->rows(), 10);
    EXPECT_NEAR(f->Fgrid->colWidth(3), 3000, 15);
}

TEST_F(DoctorsModule, PharmacyIssuesByDateThenTimeTextDescendingWithReturnsNegative)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    // An issue and a return of the same item on one day, stored with the earlier time first,
    // followed by an older issue. Neither the dates nor the times are in the order the view must
    // show.
    seed::pharmacyLine(7, 10001, 1, QStringLiteral("Paracetamol"), 10, QDate(2026, 12, 2), QStringLiteral("09:00:00"));
    seed::pharmacyLine(8, 10001, 1, QStringLiteral("Paracetamol"), -2, QDate(2026, 12, 2), QStringLiteral("17:45:00"));
    seed::pharmacyLine(5, 10001, 1, QStringLiteral("Amoxycillin"), 1.5, QDate(2026, 11, 20), QStringLiteral("10:00:00"));
    seed::pharmacyLine(9, 10002, 1, QStringLiteral("Not hers"), 1, QDate(2026, 11, 1), QStringLiteral("10:00:00"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BPharmacy->click();
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Date", "Item Name", "Qty", "Batch", "Expiry", "Time"}));
    EXPECT_EQ(row(f->Fgrid, 1), (QStringList{"20/11/2026", "Amoxycillin", "1.5", "B1", "30/06/2027", "10:00:00"}));
    // A return keeps its minus sign, and its later time puts it above the morning's issue.
    EXPECT_EQ(row(f->Fgrid, 2), (QStringList{"02/12/2026", "Paracetamol", "-2", "B1", "30/06/2027", "17:45:00"}));
    EXPECT_EQ(row(f->Fgrid, 3), (QStringList{"02/12/2026", "Paracetamol", "10", "B1", "30/06/2027", "09:00:00"}));
    EXPECT_EQ(row(f->Fgrid, 4).join(QString()), QString());
}

TEST_F(DoctorsModule, LabTestsAndServicesListTheirOwnLinesOfThePatientsBillsOnly)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    // One bill with a test and a service, so that each of the two views has to pick its own line
    // from it.
    seed::labBill(1001, 10001, QStringLiteral("Dr. Ref"), QDate(2026, 12, 1),
                  {{QStringLiteral("CBC")}, {QStringLiteral("Dressing"), QStringLiteral("Service")}});
    seed::labBill(1002, 10001, QStringLiteral("Dr. Ref"), QDate(2026, 12, 5), {{QStringLiteral("Lipid Profile")}});
    // another patient's bill
    seed::labBill(1003, 10002, QStringLiteral("Dr. Other"), QDate(2026, 12, 6),
                  {{QStringLiteral("Sugar")}, {QStringLiteral("Injection"), QStringLiteral("Service")}});
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BLab->click();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Lab Tests"));
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Date", "Item Name", "Ref Doctor", "Qty", "Doctor", "Print Name",
                                             "Receipt No"}));
    // Here the newest bill comes first, unlike the ailments and the pharmacy issues, which begin
    // with the oldest.
    EXPECT_EQ(row(f->Fgrid, 1), (QStringList{"05/12/2026", "Lipid Profile", "Dr. Ref", "1", "Dr. Line",
                                             "Lipid Profile P", "1002"}));
    EXPECT_EQ(row(f->Fgrid, 2).mid(0, 2), (QStringList{"01/12/2026", "CBC"}));
    EXPECT_EQ(row(f->Fgrid, 3).join(QString()), QString());
    f->BServices->click();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Services"));
    EXPECT_EQ(row(f->Fgrid, 1).mid(0, 2), (QStringList{"01/12/2026", "Dressing"}));
    // Only one service is listed; the injection is on the other patient's bill.
    EXPECT_EQ(row(f->Fgrid, 2).join(QString()), QString());
}

TEST_F(DoctorsModule, ResultRowsGrowTheGridKeepingTwoEmptyRowsBelow)
{
    // The grid needs the heading, the results and two empty rows, and has at least ten rows. So 7
    // results give 10, 8 give 11 and 20 give 23, while none still gives 10.
    const struct {
        int results;
        int rows;
    } cases[] = {{0, 10}, {7, 10}, {8, 11}, {9, 12}, {20, 23}};
    int patient = 10001;
    for (const auto& c : cases) {
        seed::patient(QStringLiteral("T"), patient, QStringLiteral("P"), QDate(1980, 1, 1), QStringLiteral("M"));
        // Each result is a day later and one number higher than the one before, so its place in
        // the grid can be worked out from i.
        for (int i = 0; i < c.results; ++i)
            seed::labResult(500 + i, patient, QStringLiteral("Test %1").arg(i), QDate(2026, 1, 1).addDays(i));
        ++patient;
    }
    auto* f = open();
    patient = 10001;
    for (const auto& c : cases) {
        enter(f, QString::number(patient++));
        f->BLabValues->click();
        // Stops the test if the count is wrong, as the checks below use it to find the last rows.
        ASSERT_EQ(f->Fgrid->rows(), c.rows) << c.results;
        if (c.results) {
            // With the newest first, the oldest result stands in the row whose number is the count
            // of results.
            EXPECT_EQ(f->Fgrid->textMatrix(c.results, 3), QStringLiteral("Test 0"));  // newest first
            EXPECT_EQ(f->Fgrid->textMatrix(1, 9), QString::number(500 + c.results - 1));
        }
        EXPECT_EQ(row(f->Fgrid, c.rows - 1).join(QString()), QString());
        EXPECT_EQ(row(f->Fgrid, c.rows - 2).join(QString()), QString());
    }
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Date", "Time", "Lab Item", "Test Name", "TestValue", "Observation",
                                             "Normal Value", "UserId", "Lab Type", "Serial"}));
    // The grid still shows the last patient, with 20 results. The newest is Test 19, dated 19 days
    // after 1 January.
    EXPECT_EQ(row(f->Fgrid, 1).mid(0, 9), (QStringList{"20/01/2026", "11:00:00", "CBC", "Test 19", "12", "ok", "10-14",
                                                       "lab", "1.Haematology"}));
}

TEST_F(DoctorsModule, PersonalDetailsSetsVersionsSideBySideCurrentFirst)
{
    seed::patient(QStringLiteral("F"), 10001, QStringLiteral("Old One"), QDate(1980, 1, 1), QStringLiteral("F"),
                  QStringLiteral("Pala"));
    // The current version is stored second of the three, so its place in the first column does not
    // come from the order of storing.
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary Now"), QDate(1980, 1, 1), QStringLiteral("F"));
    seed::patient(QStringLiteral("F"), 10001, QStringLiteral("Old Two"), QDate(1980, 1, 1), QStringLiteral("F"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BPersonal->click();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Personal Details"));
    // The heading and 18 details, one to a row. Each version of the patient takes a column beside
    // the names.
    ASSERT_EQ(f->Fgrid->rows(), 19);
    ASSERT_EQ(f->Fgrid->cols(), 4);
    EXPECT_EQ(f->Fgrid->fixedCols(), 1);
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Names", "Detail", "Old Detail", "Old Detail"}));
    EXPECT_EQ(column(f->Fgrid, 0),
              (QStringList{"Active", "Name", "Date", "Group", "Address", "Add..", "City", "Pincode", "Phone", "Religion",
                           "Nation", "Company", "Ward", "Income", "Occupation", "Relative", "Motherid", "Alive"}));
    EXPECT_EQ(column(f->Fgrid, 1),
              (QStringList{"T", "Mary Now", "05/01/2026", "O+", "1 Lake Rd", "Ward 3", "Kochi", "682001", "0484 1",
                           "Hindu", "Indian", "General", "Ward A", "1000", "Clerk", "Ravi", "0", "T"}));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("F"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("F"));
    EXPECT_NEAR(f->Fgrid->colWidth(0), 1000, 15);  // whole pixels
    EXPECT_NEAR(f->Fgrid->colWidth(3), 2500, 15);

    // A fourth version is stored while the patient is loaded. Pressing the button again is enough
    // to show it, without entering the number anew.
    seed::patient(QStringLiteral("F"), 10001, QStringLiteral("Old Three"), QDate(1980, 1, 1), QStringLiteral("F"));
    f->BPersonal->click();
    ASSERT_EQ(f->Fgrid->cols(), 5);
    // The heading has texts for two old versions; a further column has none but is still filled
    // and given its width.
    EXPECT_EQ(f->Fgrid->textMatrix(0, 4), QString());
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("F"));
    EXPECT_NEAR(f->Fgrid->colWidth(4), 2500, 15);
}

TEST_F(DoctorsModule, HeadingClicksSortAlternatelyAcrossViewsAndDataRowsDoNotSort)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    // Sorted as text these would run 100, 25, 9, so the order 9, 25, 100 expected below proves a
    // comparison by number.
    const double amounts[] = {100, 25, 9};
    for (int i = 0; i < 3; ++i)
        seed::episode(i + 1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 1, 1 + i), QTime(9, 0)),
                      QStringLiteral("Dr. %1").arg(QChar('C' - i)), QStringLiteral("OP"), QStringLiteral("T"),
                      QStringLiteral("Fever"), amounts[i]);
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BAilments->click();
    // Ten rows less the heading and three episodes leave six empty ones. They take part in the
    // sort and stand first when it ascends, last when it descends.
    const QStringList empties(6, QString());

    clickCell(f->Fgrid, 2, 6);  // a data row: nothing moves
    EXPECT_EQ(column(f->Fgrid, 6), QStringList({"100", "25", "9"}) + empties);
    EXPECT_FALSE(f->headingSortDescending());

    clickCell(f->Fgrid, 0, 6);  // numbers as numbers, the spare rows included
    EXPECT_EQ(column(f->Fgrid, 6), empties + QStringList({"9", "25", "100"}));
    // Row 7 is the first after the six empty ones and holds the amount 9.
    EXPECT_EQ(f->Fgrid->textMatrix(7, 2), QStringLiteral("Dr. A"));  // whole rows move
    // The flag holds the direction of the next heading click, and each such click turns it over.
    EXPECT_TRUE(f->headingSortDescending());
    clickCell(f->Fgrid, 0, 6);
    EXPECT_EQ(column(f->Fgrid, 6), QStringList({"100", "25", "9"}) + empties);
    EXPECT_FALSE(f->headingSortDescending());

    clickCell(f->Fgrid, 0, 2);  // ascending by text
    // The flag was back at ascending, so another column starts ascending too. It belongs to the
    // form and not to a column.
    EXPECT_EQ(column(f->Fgrid, 2), empties + QStringList({"Dr. A", "Dr. B", "Dr. C"}));
    // Another view: the direction goes on from the last click.
    f->BAilments->click();
    clickCell(f->Fgrid, 0, 2);
    // The view was filled again, but the flag was still turned over from the click before, so this
    // click sorts descending.
    EXPECT_EQ(column(f->Fgrid, 2), QStringList({"Dr. C", "Dr. B", "Dr. A"}) + empties);
}

TEST_F(DoctorsModule, ViewsShowTheLoadedPatientNotANumberTypedWithoutEnter)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    seed::patient(QStringLiteral("T"), 10002, QStringLiteral("John"), QDate(1980, 1, 1), QStringLiteral("M"));
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 1, 1), QTime(9, 0)), QStringLiteral("Dr. M"),
                  QStringLiteral("OP"), QStringLiteral("T"));
    seed::episode(2, 10002, QStringLiteral("John"), QDateTime(QDate(2026, 1, 1), QTime(9, 0)), QStringLiteral("Dr. J"),
                  QStringLiteral("OP"), QStringLiteral("T"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    // The number is changed without Return, so no patient is loaded by it.
    f->FRegno->setText(QStringLiteral("10002"));
    f->BAilments->click();
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("Dr. M"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Mary"));
    // The views go by this number and not by the text in the box. Otherwise one patient's history
    // could appear under another's name.
    EXPECT_EQ(f->loadedPatient(), 10001);
}

TEST_F(DoctorsModule, SearchButtonAsksForThisWindowAndF2OnlyLooksUp)
{
    auto* f = open();
    f->BSearch->click();
    ui::Form* search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_NE(search, nullptr);
    // The button leaves this form's name on the search window as a property, which tells the
    // search who asked.
    EXPECT_EQ(search->property("CallingProgram").toString(), QStringLiteral("DocMod"));
    EXPECT_EQ(f->FRegno->objectName(), QStringLiteral("FRegno"));
    // Closed so that F2 opens a new search, one without the property set by the button.
    search->close();
    QTest::keyClick(f->FRegno, Qt::Key_F2);
    search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_NE(search, nullptr);
    // A property that was never set reads as an empty text: F2 names no caller.
    EXPECT_EQ(search->property("CallingProgram").toString(), QString());
    // F2 while the search that "<P" opened is up keeps that search's key.
    search->close();
    f->BSearch->click();
    QTest::keyClick(f->FRegno, Qt::Key_F2);
    EXPECT_EQ(ui::forms().find(QStringLiteral("PSearch"))->property("CallingProgram").toString(),
              QStringLiteral("DocMod"));
}

TEST(GridSort, ComparesNumbersAsNumbersAndEverythingElseAsText)
{
    // "10" and "9" are compared as numbers, but "10a" is none, so that pair goes by text and "1"
    // comes before "9". An empty cell comes first. "1e3" counts as 1000 and so follows 999, and
    // "B" precedes "b" because case matters.
    const struct {
        const char* a;
        const char* b;
        const char* first;  // ascending
    } cases[] = {{"10", "9", "9"},     {"10a", "9", "10a"}, {"", "5", ""},       {"-1", "2.5", "-1"},
                 {" 7 ", "10", " 7 "}, {"b", "B", "B"},     {"1e3", "999", "999"}};
    for (const auto& c : cases) {
        ui::FlexGrid g;
        // The grid has a single column, and it must hold data, not a fixed heading column.
        g.setFixedCols(0);
        g.setRows(3);
        g.setCols(1);
        g.setTextMatrix(0, 0, QStringLiteral("heading"));
        g.setTextMatrix(1, 0, QString::fromLatin1(c.a));
        g.setTextMatrix(2, 0, QString::fromLatin1(c.b));
        g.sortRows(0, false);
        EXPECT_EQ(g.textMatrix(1, 0), QString::fromLatin1(c.first)) << c.a << " / " << c.b;
        EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("heading"));
        g.sortRows(0, true);
        // The two values of a pair are never equal in the sort, so descending has to put the other
        // one first.
        EXPECT_NE(g.textMatrix(1, 0), QString::fromLatin1(c.first)) << c.a << " / " << c.b;
    }
}

TEST_F(DoctorsModule, ButtonsThatOpenScreensCheckTheRightAtTheClick)
{
    auto* f = open();
    f->BNewRegistration->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"You have no right to open the Patient Registration."});
    f->BAppointment->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("DoctorAppointment")), nullptr);
    // Closed here so that finding no such form later shows that the refused click opened none.
    ui::forms().find(QStringLiteral("DoctorAppointment"))->close();

    // Another user logs in while the desk stays open. His rights are the reverse of the first
    // user's, so both results change if the right is looked up at the click and not when the form
    // opened.
    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Patient Registration")});
    ui::script::clearShown();
    f->BAppointment->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"You have no right to open the New Appointment."});
    EXPECT_EQ(ui::forms().find(QStringLiteral("DoctorAppointment")), nullptr);
    ui::script::clearShown();
    f->BNewRegistration->click();  // the registration form opens by name once it is there
    // No refusal is shown to a user who has the right. SetUp registers no registration form, so
    // the test checks only the messages.
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(DoctorsModule, SummariesUseTheLoadedPatientsKey)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    auto* f = open();
    // The key is a space followed by the patient's number, and the number is 0 while no patient is
    // loaded.
    EXPECT_EQ(f->summaryKey(), QStringLiteral(" 0"));
    f->BReport->click();
    f->BReportAll->click();
    // No summary report is defined in the test database: the report writer says so, once for each.
    EXPECT_EQ(ui::script::shown(), (QStringList{"Report Not Defined", "Report Not Defined"}));
    enter(f, QStringLiteral("10001"));
    EXPECT_EQ(f->summaryKey(), QStringLiteral(" 10001"));
}

TEST_F(DoctorsModule, ExitAndReopenStartsAfresh)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    auto* f = open();
    enter(f, QStringLiteral("10001"));
    f->BAilments->click();
    // Turns the sort direction over, so that the check of the flag after reopening means
    // something.
    clickCell(f->Fgrid, 0, 0);
    f->BExit->click();
    // Lets the closed window's pending events run before the screen is opened again. The old
    // pointer is not used after the close; f is set anew below.
    QApplication::processEvents();
    f = open();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old"));
    // The reopened desk has none of the ailments view left, and no patient number.
    EXPECT_EQ(f->Fgrid->rows(), 23);
    EXPECT_FALSE(f->headingSortDescending());
    EXPECT_TRUE(f->FRegno->text().isEmpty());
}

}  // namespace
