// The doctor's desk reads and writes the same on both engines: every view
// of one patient, and an appointment list saved and loaded again.
#include "doctor_fixture.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "doctor/doctorappointment.h"
#include "doctor/historyviews.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs the doctor's desk against a real schema on each engine: seeded rows go in, the views or the
// appointment form read them, and the grids' text is compared. The first test sends one grid
// through the tabular views and then the personal details. The other two drive the appointment
// form in the order a user would: choose a doctor, load his visits, put a patient on the list,
// save, then load again. They need a login, which sets shared session state and is ended at the
// close of each test.
class DoctorsDeskOnEngines : public tst::SchemaDbTest {};

TEST_P(DoctorsDeskOnEngines, EveryViewReadsItsRowsTrimmed)
{
    seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    // Same number as the row above but active "F", so that the personal details have an older row
    // to show beside the current one.
    seed::patient(QStringLiteral("F"), 10001, QStringLiteral("Mary Old"), QDate(1980, 1, 1), QStringLiteral("F"));
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 3, 2), QTime(9, 0, 5)),
                  QStringLiteral("Dr. Rao"), QStringLiteral("OP"), QStringLiteral("T"), QStringLiteral("Cough"), 150.5);
    // The quantity is negative and must come back as "-2", with neither the sign lost nor decimals
    // added.
    seed::pharmacyLine(7, 10001, 1, QStringLiteral("Paracetamol"), -2, QDate(2026, 12, 2), QStringLiteral("09:00:00"));
    // One bill feeds two views. CBC keeps the default kind and is expected among the laboratory
    // tests, while Dressing is marked "Service" and is expected among the services.
    seed::labBill(1001, 10001, QStringLiteral("Dr. Ref"), QDate(2026, 12, 1),
                  {{QStringLiteral("CBC")}, {QStringLiteral("Dressing"), QStringLiteral("Service")}});
    seed::labResult(55, 10001, QStringLiteral("Hb"), QDate(2026, 12, 3));
    tst::exec(QStringLiteral("insert into PrescripM values ('T', 'ZEM', 4, 10001, 'drasha', 'Mary', 1, 'Rest', "
                             "'c:\\tarnix', 'Particulars', 'drasha', ?, '09:00:00')"),
              {QDate(2026, 12, 4)});
    // Each expected row is complete, in column order. Dates read day first, so 2 December 2026 is
    // "02/12/2026", and numbers carry no trailing zeros, as in "150.5" and "100".
    const struct {
        doctor::View view;
        QStringList first;
    } cases[] = {
        {doctor::View::PastAilments, {"02/03/2026", "09:00:05", "Dr. Rao", "Cough", "General", "Ward A", "150.5", "100"}},
        {doctor::View::PharmacyIssues, {"02/12/2026", "Paracetamol", "-2", "B1", "30/06/2027", "09:00:00"}},
        {doctor::View::LabTests, {"01/12/2026", "CBC", "Dr. Ref", "1", "Dr. Line", "CBC P", "1001"}},
        {doctor::View::Services, {"01/12/2026", "Dressing", "Dr. Ref", "1", "Dr. Line", "Dressing P", "1001"}},
        {doctor::View::LabValues,
         {"03/12/2026", "11:00:00", "CBC", "Hb", "12", "ok", "10-14", "lab", "1.Haematology", "55"}},
        {doctor::View::OldPrescriptions,
         {"04/12/2026", "09:00:00", "drasha", "Rest", "c:\\tarnix", "Particulars", "drasha", "4"}},
    };
    // The same grid serves every view, so cells left over from a wider or longer view would show
    // up in the next comparison.
    ui::FlexGrid grid;
    for (const auto& c : cases) {
        doctor::showTabular(grid, doctor::tabularView(c.view), 10001);
        // The row is gathered over all the grid's columns, so a missing or extra column fails the
        // comparison as surely as a wrong or padded value.
        QStringList row;
        for (int col = 0; col < grid.cols(); ++col)
            row << grid.textMatrix(1, col);
        EXPECT_EQ(row, c.first) << doctor::tabularView(c.view).name.toStdString();
        // Each view has a single matching record, so the second row must be empty. For the bill
        // this also proves that the line of the other kind was left out.
        EXPECT_EQ(grid.textMatrix(2, 1), QString());
    }
    // Here the layout is turned round: fields run down the rows and each stored version of the
    // patient takes a column, the active one in column 1 and the older one in column 2.
    doctor::showPersonalDetails(grid, 10001);
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("Mary"));
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("Mary Old"));
    // The mother number is the one patient value seeded as 0, and it must appear as "0" rather
    // than as a blank.
    EXPECT_EQ(grid.textMatrix(17, 1), QStringLiteral("0"));
}

TEST_P(DoctorsDeskOnEngines, AppointmentListSavedAndLoadedAgain)
{
    ui::forms().add<doctor::DoctorAppointment>(QStringLiteral("DoctorAppointment"));
    tst::logIn(QStringLiteral("desk"), {QStringLiteral("Login"), QStringLiteral("New Appointment")});
    tst::exec(QStringLiteral("insert into DoctorM values ('T', 'D', 1, 'Dr. Rao', '', '', '', '', '', '', '', '', '', '', "
                             "'', 'Consultant', 'Medicine', 'MD', ?)"),
              {QDate(2026, 1, 1)});
    // Two visits to the same doctor: Mary's is open with status "T", the other is discharged with
    // status "D". Only the first may be offered for an appointment.
    seed::episode(1, 10001, QStringLiteral("Mary"), QDateTime(QDate(2026, 12, 1), QTime(10, 5)), QStringLiteral("Dr. Rao"),
                  QStringLiteral("OP"), QStringLiteral("T"));
    seed::episode(2, 10004, QStringLiteral("Gone"), QDateTime(QDate(2026, 11, 1), QTime(8, 0)), QStringLiteral("Dr. Rao"),
                  QStringLiteral("IP Discharged"), QStringLiteral("D"));
    auto* f = dynamic_cast<doctor::DoctorAppointment*>(ui::forms().show(QStringLiteral("DoctorAppointment")));
    // findText matches the whole text exactly and gives -1 when the name is absent, so the
    // doctor's row has to be in place before the form is shown.
    f->FDoctor->setCurrentIndex(f->FDoctor->findText(QStringLiteral("Dr. Rao")));
    f->loadDoctor();
    ASSERT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("Mary"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 2), QString());
    // putPatientOn takes no argument; the grid's current row tells it which patient is meant.
    f->Fgrid->setRow(1);
    f->putPatientOn();
    EXPECT_TRUE(f->save());
    // Success also means silence: a message box raised on the way would be recorded here.
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The doctor is chosen and loaded once more so that the checks below look at the list after
    // the save.
    f->FDoctor->setCurrentIndex(f->FDoctor->findText(QStringLiteral("Dr. Rao")));
    f->loadDoctor();
    EXPECT_EQ(f->FDocGrid->rows(), 3);  // the placeholder is not shown
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 1), QStringLiteral("10001"));
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 2), QStringLiteral("Mary"));
    EXPECT_EQ(f->FDocGrid->textMatrix(1, 6), QStringLiteral("14/12/2026"));
    // Two active rows are stored although one patient was put on: the other is the placeholder
    // that the grid leaves out.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from AppointM where Active = 'T'")).toInt(), 2);
    Session::logout();
}

// A doctor whose name was stored as pasted, ending in a white space other
// than a blank, is the doctor of the visits booked under that name: the
// book lists his patients and keeps his appointments.
TEST_P(DoctorsDeskOnEngines, TheBookListsThePatientsOfADoctorWhoseNameEndsInOtherWhiteSpace)
{
    ui::forms().add<doctor::DoctorAppointment>(QStringLiteral("DoctorAppointment"));
    tst::logIn(QStringLiteral("desk"), {QStringLiteral("Login"), QStringLiteral("New Appointment")});
    int episode = 0;
    // One pass per ending, a no-break space and a tab. The counter gives each its own visit and
    // patient: 10001 in the first, 10002 in the second.
    for (const QString& end : {QStringLiteral("\u00a0"), QStringLiteral("\t")}) {
        SCOPED_TRACE(end.toStdString());
        const QString doctor = QStringLiteral("Dr. Rao") + end;
        // Only the doctors are cleared between passes. The visit of 10001 remains under the other
        // ending, so in the second pass row 1 must still be 10002.
        tst::exec(QStringLiteral("delete from DoctorM"));
        tst::exec(QStringLiteral("insert into DoctorM values ('T', 'D', 1, ?, '', '', '', '', '', '', '', '', '', '', "
                                 "'', 'Consultant', 'Medicine', 'MD', ?)"),
                  {doctor, QDate(2026, 1, 1)});
        ++episode;
        seed::episode(episode, 10000 + episode, QStringLiteral("Mary"), QDateTime(QDate(2026, 12, 1), QTime(10, 5)),
                      doctor, QStringLiteral("OP"), QStringLiteral("T"));
        // The form of the previous pass is closed first, so that the next one is opened after the
        // doctor's name has changed.
        ui::forms().unloadAll();
        auto* f = dynamic_cast<doctor::DoctorAppointment*>(ui::forms().show(QStringLiteral("DoctorAppointment")));
        f->FDoctor->setCurrentIndex(f->FDoctor->findText(doctor));
        // An index of -1 would mean the list offers the name without its ending, and loading would
        // then have no doctor to work with.
        ASSERT_GE(f->FDoctor->currentIndex(), 0);
        f->loadDoctor();
        ASSERT_EQ(f->Fgrid->textMatrix(1, 1), QString::number(10000 + episode));
        f->Fgrid->setRow(1);
        f->putPatientOn();
        // Messages from earlier steps are dropped, so the check after the save sees only what the
        // save itself raised.
        ui::script::clearShown();
        EXPECT_TRUE(f->save());
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        f->FDoctor->setCurrentIndex(f->FDoctor->findText(doctor));
        f->loadDoctor();
        EXPECT_EQ(f->FDocGrid->textMatrix(1, 1), QString::number(10000 + episode));
    }
    Session::logout();
}

// Parameterised tests run only once they are instantiated; this supplies the engines for all the
// tests above.
TEST_ON_BOTH_ENGINES(DoctorsDeskOnEngines);

}  // namespace
