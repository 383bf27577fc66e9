// The appointment book driven as a receptionist would: choosing a doctor,
// putting patients on, typing, adding and removing rows, and saving.
#include "doctor_fixture.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "doctor/doctorappointment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::rowsOf;
using tst::scalar;

namespace {

// Adds one doctor to DoctorM, where only the active flag, the name and the date are bound and the
// rest is filler. The insert names no columns, so its values must keep the table's column order
// and count.
void doctorRow(const QString& active, const QString& name)
{
    tst::exec(QStringLiteral("insert into DoctorM values (?, 'D', 1, ?, '', '', '', '', '', '', '', '', '', '', '', "
                             "'Consultant', 'Medicine', 'MD', ?)"),
              {active, name, QDate(2026, 1, 1)});
}

// Stores one line of a doctor's appointment list. The time, ailment and type are the same for each
// line, so the tests tell lines apart by name, number and day. The last bound date is the day of
// entry, not of the consultation.
void appointment(const QString& active, const QString& doctor, int slno, int patient, const QString& name,
                 const QDate& day)
{
    tst::exec(QStringLiteral("insert into AppointM values (?, 'INS', 1, ?, ?, ?, ?, '09:00:00', 'Fever', 'OP', ?, 'su', ?, "
                             "'09:00:00')"),
              {active, doctor, slno, patient, name, day, QDate(2026, 12, 1)});
}

// Gives each test a schema with two active doctors and one retired, and a user who may open the
// book. The helpers work on the real form and its grids, so a test reads back what the
// receptionist would see.
class AppointmentBook : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the doctor rows below need its database.
        tst::SchemaTest::SetUp();
        ui::forms().add<doctor::DoctorAppointment>(QStringLiteral("DoctorAppointment"));
        // This user name comes back in the stored rows, where the save test expects "desk".
        tst::logIn(QStringLiteral("desk"), {QStringLiteral("Login"), QStringLiteral("New Appointment")});
        doctorRow(QStringLiteral("T"), QStringLiteral("Dr. Rao"));
        doctorRow(QStringLiteral("T"), QStringLiteral("Dr. Anand"));
        // A retired doctor, there to show that the list of doctors leaves him out.
        doctorRow(QStringLiteral("F"), QStringLiteral("Dr. Gone"));
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Shows the book through the registry and makes it the active window, so that the keyboard
    // focus the tests set takes effect. A form of another type would come back as null from the
    // cast.
    doctor::DoctorAppointment* open()
    {
        auto* f = dynamic_cast<doctor::DoctorAppointment*>(ui::forms().show(QStringLiteral("DoctorAppointment")));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Selects the doctor and then loads his lists by hand, since setting the index from code does
    // not emit the signal that a user's choice does. A name that is not in the list gives index
    // -1, which is no selection.
    static void choose(doctor::DoctorAppointment* f, const QString& doctor)
    {
        f->FDoctor->setCurrentIndex(f->FDoctor->findText(doctor));
        f->loadDoctor();  // what a click on the list runs
    }
    static QStringList row(const ui::FlexGrid* g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        return cells;
    }
    // Makes the cell current and sends the keys to the grid. Typing adds to what the cell holds:
    // "7" typed into a cell showing "1" leaves "17".
    static void type(ui::FlexGrid* g, int r, int c, const QString& keys)
    {
        g->setRow(r);
        g->setCol(c);
        g->setFocus();
        QTest::keyClicks(g, keys);
    }
};

TEST_F(AppointmentBook, OpensWithSortedDoctorsTodayAndOneEmptyRowEach)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Doctor New  Appointment"));
    EXPECT_EQ(f->LHeading->text(), QStringLiteral("Appointment Schedule"));
    // The doctors were stored as Rao, Anand, Gone; the list is sorted, begins with a blank entry
    // and lacks the retired one.
    EXPECT_EQ(tst::itemsOf(f->FDoctor), (QStringList{" ", "Dr. Anand", "Dr. Rao"}));
    EXPECT_EQ(f->FDoctor->currentIndex(), -1);
    EXPECT_EQ(f->FDate->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(f->FDate->inputMask(), QStringLiteral("99/99/9999;_"));
    // The heading counts as a row, so 2 means the heading and one empty row.
    EXPECT_EQ(f->FDocGrid->rows(), 2);
    EXPECT_EQ(f->Fgrid->rows(), 2);
    EXPECT_EQ(row(f->FDocGrid, 0), (QStringList{"Sl", "ID.", "Patient Name", "Time", "Ailment", "Type", "Date"}));
    EXPECT_EQ(row(f->Fgrid, 0), (QStringList{"Sl", "ID.", "Patient Name", "Admitted on", "Ailment", "Type"}));
    EXPECT_NEAR(f->FDocGrid->colWidth(4), 3500, 15);  // whole pixels
    EXPECT_NEAR(f->Fgrid->colWidth(3), 2000, 15);
}

TEST_F(AppointmentBook, ChoosingADoctorShowsTheStoredListNewestDateFirstAndThePatients)
{
    // John is stored before Mary but with the higher number, so the order expected below can come
    // only from sorting.
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 2, 10002, QStringLiteral("John"), QDate(2026, 12, 10));
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 1, 10001, QStringLiteral("Mary"), QDate(2026, 12, 10));
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 1, 10003, QStringLiteral("Later"), QDate(2026, 12, 12));
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 3, 0, QString(), QDate(2026, 12, 12));  // placeholder
    appointment(QStringLiteral("F"), QStringLiteral("Dr. Rao"), 1, 10009, QStringLiteral("Retired"), QDate(2026, 12, 12));
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Anand"), 1, 10008, QStringLiteral("Not his"), QDate(2026, 12, 12));
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 12, 1), QTime(10, 5)), QStringLiteral("Dr. Rao"),
                  QStringLiteral("OP"), QStringLiteral("T"));
    seed::episode(2, 10004, QStringLiteral("Admitted"), QDateTime(QDate(2026, 11, 1), QTime(8, 0)),
                  QStringLiteral("Dr. Rao"), QStringLiteral("IP"), QStringLiteral("A"), QStringLiteral("Fracture"));
    // Of the three episodes of Dr. Rao this one, with status D, must stay out of the patient grid.
    seed::episode(3, 10005, QStringLiteral("Discharged"), QDateTime(QDate(2026, 10, 1), QTime(8, 0)),
                  QStringLiteral("Dr. Rao"), QStringLiteral("IP Discharged"), QStringLiteral("D"));
    seed::episode(4, 10006, QStringLiteral("Other doctor"), QDateTime(QDate(2026, 10, 1), QTime(8, 0)),
                  QStringLiteral("Dr. Anand"), QStringLiteral("OP"), QStringLiteral("T"));
    auto* f = open();
    choose(f, QStringLiteral("Dr. Rao"));
    // Five rows are the heading, three stored lines and the empty row at the end. The placeholder,
    // the retired line and the other doctor's line are left out.
    ASSERT_EQ(f->FDocGrid->rows(), 5);
    EXPECT_EQ(row(f->FDocGrid, 1), (QStringList{"1", "10003", "Later", "09:00:00", "Fever", "OP", "12/12/2026"}));
    EXPECT_EQ(row(f->FDocGrid, 2).mid(0, 3), (QStringList{"2", "10001", "Mary"}));
    // Sl is counted anew over the whole list: John was stored as number 2 of his day and is shown
    // as 3.
    EXPECT_EQ(row(f->FDocGrid, 3).mid(0, 3), (QStringList{"3", "10002", "John"}));
    EXPECT_EQ(row(f->FDocGrid, 4), (QStringList{"4", "", "", "", "", "", ""}));
    // Out-patient visits and open admissions (the day of the episode); the discharged admission is gone.
    EXPECT_EQ(row(f->Fgrid, 1), (QStringList{"1", "10004", "Admitted", "01/11/2026 00:00", "Fracture", "IP"}));
    // The episode was stored at 10:05 and is shown at 00:00, as only its day is kept here.
    EXPECT_EQ(row(f->Fgrid, 2), (QStringList{"2", "10001", "Mary", "01/12/2026 00:00", "Fever", "OP"}));
    EXPECT_EQ(f->Fgrid->rows(), 4);
    EXPECT_EQ(row(f->Fgrid, 3).join(QString()), QString());

    // A patient put on lands below the empty row, with the time and the consultation date.
    f->FDate->setText(QStringLiteral("15/12/2026"));
    f->Fgrid->setRow(2);
    f->Fgrid->setFocus();
    // Space on a patient's row puts that patient on the doctor's list; row 2 is Mary.
    QTest::keyClick(f->Fgrid, Qt::Key_Space);
    ASSERT_EQ(f->FDocGrid->rows(), 6);
    // The time is the fixture's fixed clock, not the episode's 10:05, and the date is the one just
    // set in the date box. The empty row 4 stays where it was.
    EXPECT_EQ(row(f->FDocGrid, 5), (QStringList{"5", "10001", "Mary", "09:15:30", "Fever", "OP", "15/12/2026"}));
    EXPECT_EQ(f->FDocGrid->row(), 5);
}

TEST_F(AppointmentBook, SaveStoresEveryRowPlaceholdersIncludedAndTheNextLoadHidesThem)
{
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 12, 1), QTime(10, 5)), QStringLiteral("Dr. Rao"),
                  QStringLiteral("OP"), QStringLiteral("T"));
    auto* f = open();
    choose(f, QStringLiteral("Dr. Rao"));
    f->Fgrid->setRow(1);
    // A double click does the same as Space. Mary lands in row 2, below the empty row 1, and the
    // button then adds row 3 for the walk-in.
    emit f->Fgrid->gridDblClick();
    f->Badd->click();
    type(f->FDocGrid, 3, 2, QStringLiteral("Walk in"));
    f->FDocGrid->setTextMatrix(3, 6, QStringLiteral("1"));  // one character: the consultation date
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The untouched row 1 is stored too, with patient 0 and empty texts. Empty Date cells, and the
    // one holding a single character, are stored as the consultation date; the user, day and time
    // of entry close each row.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from AppointM order by slno")),
              (QStringList{"T|INS|1|Dr. Rao|1|0|||||14/12/2026|desk|14/12/2026|09:15:30",
                           "T|INS|1|Dr. Rao|2|10001|Mary|09:15:30|Fever|OP|14/12/2026|desk|14/12/2026|09:15:30",
                           "T|INS|1|Dr. Rao|3|0|Walk in||||14/12/2026|desk|14/12/2026|09:15:30"}));
    // Back at the loaded state.
    EXPECT_EQ(f->FDoctor->currentIndex(), -1);
    EXPECT_EQ(f->FDocGrid->rows(), 2);
    choose(f, QStringLiteral("Dr. Rao"));
    // Four rows are the heading, Mary, the walk-in and the empty row. The walk-in also has patient
    // 0, but his name keeps him from being hidden as a placeholder.
    EXPECT_EQ(f->FDocGrid->rows(), 4);
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 2), QStringLiteral("Mary"));
    EXPECT_EQ(f->FDocGrid->textMatrix(2, 2), QStringLiteral("Walk in"));

    // A second save retires the first list.
    f->BSave->click();
    // The reloaded list has Mary, the walk-in and the empty row, so the second save stores three
    // active rows and turns the first three to F instead of deleting them.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppointM where Active = 'F'")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppointM where Active = 'T'")).toInt(), 3);
}

TEST_F(AppointmentBook, TypedSlIsStoredUnlessSomethingRenumbersFirst)
{
    auto* f = open();
    choose(f, QStringLiteral("Dr. Anand"));
    type(f->FDocGrid, 1, 0, QStringLiteral("7"));
    type(f->FDocGrid, 1, 2, QStringLiteral("Asha"));
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 0), QStringLiteral("17"));
    // Works on the cell typed into last, so "Asha" becomes "Ash" and the Sl is untouched.
    QTest::keyClick(f->FDocGrid, Qt::Key_Backspace);
    QTest::keyClick(f->FDocGrid, Qt::Key_Return);  // changes nothing
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 2), QStringLiteral("Ash"));
    f->BSave->click();
    // Saving takes the Sl as it stands in the cell and does not renumber.
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, PName from AppointM")), QStringList{"17|Ash"});

    choose(f, QStringLiteral("Dr. Anand"));
    // Loading numbered the row 1 again, so the cell now reads "19" until the key below resets it.
    type(f->FDocGrid, 1, 0, QStringLiteral("9"));
    f->Fgrid->setFocus();
    QTest::keyClick(f->Fgrid, Qt::Key_A);  // any other key renumbers
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 0), QStringLiteral("1"));
    // The heading, Ash and the empty row: the key renumbered but put no patient on.
    EXPECT_EQ(f->FDocGrid->rows(), 3);
}

TEST_F(AppointmentBook, RemovingTheOnlyRowLeavesAnEmptyOne)
{
    auto* f = open();
    choose(f, QStringLiteral("Dr. Anand"));
    type(f->FDocGrid, 1, 2, QStringLiteral("Asha"));
    f->FDocGrid->setRow(1);
    f->BRemove->click();
    // Removing the last remaining row puts an empty one in its place, so there is still a row to
    // type into.
    EXPECT_EQ(f->FDocGrid->rows(), 2);
    EXPECT_EQ(row(f->FDocGrid, 1), (QStringList{"1", "", "", "", "", "", ""}));
    f->Badd->click();
    f->Badd->click();
    f->FDocGrid->setRow(2);
    f->BRemove->click();
    EXPECT_EQ(f->FDocGrid->rows(), 3);
    // Two additions made rows 1 to 3; with row 2 removed, the former row 3 moves up and is
    // numbered 2.
    EXPECT_EQ(f->FDocGrid->textMatrix(2, 0), QStringLiteral("2"));
}

TEST_F(AppointmentBook, EnterInTheDateBoxReloadsAndDropsEdits)
{
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 1, 10001, QStringLiteral("Mary"), QDate(2026, 12, 10));
    auto* f = open();
    choose(f, QStringLiteral("Dr. Rao"));
    // The cell reads "Mary X" until the reload brings back the stored name.
    type(f->FDocGrid, 1, 2, QStringLiteral(" X"));
    f->Badd->click();
    QTest::keyClick(f->FDate, Qt::Key_Return);
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 2), QStringLiteral("Mary"));
    EXPECT_EQ(f->FDocGrid->textMatrix(2, 2), QString());
}

TEST_F(AppointmentBook, RefusedSavesChangeNothingAndKeepTheGrids)
{
    appointment(QStringLiteral("T"), QStringLiteral("Dr. Rao"), 1, 10001, QStringLiteral("Mary"), QDate(2026, 12, 10));
    // Each case spoils one cell of the stored row. The first date has the right form but no such
    // day exists, and "soon" shows that a text longer than one character is read as a date instead
    // of being replaced. The long name has 50 characters against a limit of 40.
    const struct {
        int col;
        const char* cell;
        const char* message;
    } cases[] = {
        {6, "31/02/2026", "Row 1: \"31/02/2026\" is not a date. Nothing was saved."},
        {6, "soon", "Row 1: \"soon\" is not a date. Nothing was saved."},
        {1, "99999999999", "Row 1: \"99999999999\" is too large a number. Nothing was saved."},
        {2, "A patient name that is far too long for its column", "Row 1: Patient Name can hold at most 40 characters (50 given). "
                                                                "Nothing was saved."},
    };
    auto* f = open();
    for (const auto& c : cases) {
        // Loading again puts the stored row back, so the bad cell of the case before cannot cause
        // this refusal.
        choose(f, QStringLiteral("Dr. Rao"));
        f->FDocGrid->setTextMatrix(1, c.col, QString::fromLatin1(c.cell));
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f->FDocGrid->textMatrix(1, c.col), QString::fromLatin1(c.cell));
        EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Dr. Rao"));
        // The old row is still active: a refused save must not have retired the stored list.
        EXPECT_EQ(rowsOf(QStringLiteral("select Active, slno, RFCode, PName from AppointM")),
                  QStringList{"T|1|10001|Mary"});
    }
    // An incomplete consultation date fills an empty "Date" cell and is refused too.
    choose(f, QStringLiteral("Dr. Rao"));
    f->Badd->click();
    f->FDate->setText(QStringLiteral("12/1"));
    // Row 2 has no date of its own and so takes the unfinished one from the date box, while row 1
    // keeps its stored date. That is why the message names row 2.
    f->FDocGrid->setTextMatrix(2, 6, QString());
    ui::script::clearShown();
    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Row 2: ")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppointM")).toInt(), 1);
}

}  // namespace
