/*
 * Runs a doctor's appointment screen: it fills two grids for the chosen doctor, lets the schedule
 * be edited in memory, and hands the whole schedule to saveAppointments. Choosing a doctor leads
 * to loadDoctor, which reads the bookings into loaded_ and the upper grid, and the doctor's
 * patients into the lower one. Adding, typing and removing then touch only the upper grid, while
 * loaded_ and loadedDoctor_ stay as read. The save passes on both the grid and loaded_, so that
 * the desk's changes can be told from what it was shown. A successful save runs load again, which
 * empties the screen and leaves no doctor selected.
 */
#include "doctor/doctorappointment.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "doctor/doctorappointment_data.h"
#include "doctor/historyviews.h"
#include "masters/lookups.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace doctor {

namespace {

struct Heading {
    const char* text;
    int width;  // twips; 0 keeps the grid's default
};
// The order is that of the columns bookedRows returns, since loadDoctor copies its cells across by
// index and the save reads them back the same way.
const Heading ScheduleHeadings[] = {{"Sl", 300},       {"ID.", 700},  {"Patient Name", 2500}, {"Time", 1400},
                                    {"Ailment", 3500}, {"Type", 400}, {"Date", 0}};
// ID., name, ailment and type stand in the same columns as in the schedule, and putPatientOn
// relies on this when it copies them. Only column 3 differs in meaning: the admission here, the
// appointment time there.
const Heading PatientHeadings[] = {{"Sl", 300},      {"ID.", 700},      {"Patient Name", 2500},
                                   {"Admitted on", 2000}, {"Ailment", 2500}, {"Type", 400}};

// N is taken from the array itself, so the grid gets as many columns as the table has headings.
template <size_t N>
void head(ui::FlexGrid& g, const Heading (&headings)[N])
{
    g.clearCells();
    g.setCols(int(N));
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (size_t c = 0; c < N; ++c) {
        g.setTextMatrix(0, int(c), QString::fromLatin1(headings[c].text));
        // A width of 0, as for Date, becomes 960 twips, two thirds of an inch.
        g.setColWidth(int(c), headings[c].width ? headings[c].width : 960);
    }
}

// Two rows are the headings in row 0 and one blank row under them; whatever an earlier load put
// further down is cut off.
void keepOneDataRow(ui::FlexGrid& g)
{
    g.setRows(2);
}

}  // namespace

DoctorAppointment::DoctorAppointment() : ui::Form(QStringLiteral("DoctorAppointment"))
{
    setWindowTitle(QStringLiteral("Doctor New  Appointment"));
    setTwipsSize(12000, 8400);
    LHeading = label(QStringLiteral("LHeading"), QStringLiteral("Appointment Schedule"), 1560, 120, 6000, 495);
    LHeading->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 18, true));
    label(QStringLiteral("Label1"), QStringLiteral("Doctor Name"), 1560, 780, 1200);
    FDoctor = placed<QComboBox>(2880, 720, 3600, 375, QStringLiteral("FDoctor"));
    FDoctor->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    label(QStringLiteral("Label2"), QStringLiteral("Consult. Date"), 6720, 780, 1200);
    FDate = placed<QLineEdit>(8040, 720, 1500, 375, QStringLiteral("FDate"));
    FDate->setInputMask(QStringLiteral("99/99/9999;_"));
    FDate->setMaxLength(10);
    // The grids' captions stand a little above them: drawn down to the
    // grid's border, a caption reads as part of it.
    label(QStringLiteral("Label3"), QStringLiteral("Schedule"), 1560, 1155, 1200);
    FDocGrid = placed<ui::FlexGrid>(1560, 1440, 10200, 3255, QStringLiteral("FDocGrid"));
    FDocGrid->setFixedCols(0);
    label(QStringLiteral("Label4"), QStringLiteral("Patients"), 1560, 4755, 1200);
    Fgrid = placed<ui::FlexGrid>(1560, 5040, 10200, 3135, QStringLiteral("Fgrid"));
    Fgrid->setFixedCols(0);
    Badd = placed<QPushButton>(120, 1440, 1215, 495, QStringLiteral("Badd"), QStringLiteral("&Add"));
    BRemove = placed<QPushButton>(120, 2040, 1215, 495, QStringLiteral("BRemove"), QStringLiteral("&Remove"));
    BSave = placed<QPushButton>(120, 2640, 1215, 495, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(120, 3240, 1215, 495, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FDoctor}, {"Label2", FDate}, {"Label3", FDocGrid}, {"Label4", Fgrid}});

    FDate->installEventFilter(this);
    // activated comes only from the user's choice, so filling the box and clearing its selection
    // in load does not start a lookup.
    connect(FDoctor, &QComboBox::activated, this, [this] { loadDoctor(); });
    connect(Fgrid, &ui::FlexGrid::gridDblClick, this, [this] { putPatientOn(); });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar ch) { patientsKey(ch); });
    connect(FDocGrid, &ui::FlexGrid::keyPress, this, [this](QChar ch) { scheduleKey(ch); });
    connect(Badd, &QPushButton::clicked, this, [this] { addRow(); });
    connect(BRemove, &QPushButton::clicked, this, [this] { removeRow(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

// Enter is taken from the key press because QLineEdit holds back returnPressed while its input
// mask is incomplete. Returning true ends the key here, so the box does not handle it as well.
bool DoctorAppointment::eventFilter(QObject* o, QEvent* e)
{
    if (o == FDate && e->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loadDoctor();
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

void DoctorAppointment::onLoad()
{
    load();
}

void DoctorAppointment::load()
{
    // What was read is forgotten together with the grids, so that a later save does not compare
    // against rows that have left the screen.
    loadedDoctor_.clear();
    loaded_.clear();
    ui::runLoadSteps({
        [&] { ui::setBackgroundPicture(this, QStringLiteral("all.jpg")); },
        [&] {
            InitPatientsGrid();
            keepOneDataRow(*Fgrid);
        },
        [&] {
            InitScheduleGrid();
            keepOneDataRow(*FDocGrid);
        },
        [&] {
            for (QPushButton* b : {Badd, BRemove, BSave, BExit})
                ui::setBackgroundPicture(b, QStringLiteral("Button.jpg"));
        },
        [&] {
            FDoctor->clear();
            QStringList names;
            {
                db::OpenScope r(db::D().R());
                names = masters::doctorNames(*r, db::Listed::Sorted);
            }
            FDoctor->addItem(QStringLiteral(" "));
            FDoctor->addItems(names);
            FDoctor->setCurrentIndex(-1);
        },
        [&] { FDate->setText(rt::dateText(Clock::today())); },
    });
}

void DoctorAppointment::InitScheduleGrid()
{
    head(*FDocGrid, ScheduleHeadings);
}

void DoctorAppointment::InitPatientsGrid()
{
    head(*Fgrid, PatientHeadings);
    // Row 0 holds the headings, so the next fill starts at row 1.
    patientsRow_ = 1;
}

// The number in Sl is what the save stores as slno, and bookings of one day are read back in that
// order, so a row's place on the screen becomes its place in the list. It is run after each change
// in the number of rows: with row 2 of 3 removed, the old row 3 becomes 2.
void DoctorAppointment::RenumberSchedule()
{
    for (int i = 1; i < FDocGrid->rows(); ++i)
        FDocGrid->setTextMatrix(i, SlCol, QString::number(i));
}

void DoctorAppointment::loadDoctor()
{
    InitPatientsGrid();
    InitScheduleGrid();
    const QString doctorName = FDoctor->currentText();
    loadedDoctor_ = doctorName;
    loaded_.clear();
    ui::runOnR([&](db::Connection& r) {
        loaded_ = bookedRows(r, doctorName);
        // Grid row k shows loaded_[k - 1], because the headings take row 0.
        for (int k = 1; k <= loaded_.size(); ++k) {
            FDocGrid->setRows(FDocGrid->rows() + 1);
            for (int c = 0; c < ScheduleCols; ++c)
                FDocGrid->setTextMatrix(k, c, loaded_[k - 1][c]);
        }
        db::Recordset ep = doctorsPatients(r, doctorName);
        for (; !ep.eof(); ep.next()) {
            const int row = patientsRow_;
            Fgrid->setTextMatrix(row, 0, QString::number(row));
            Fgrid->setTextMatrix(row, 1, cellText(ep, 0, CellKind::Number));
            Fgrid->setTextMatrix(row, 2, ep.textOr(1));
            Fgrid->setTextMatrix(row, 3, ep.isNull(2) ? QString()
                                                      : ep.dateTime(2).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            Fgrid->setTextMatrix(row, 4, ep.textOr(3));
            Fgrid->setTextMatrix(row, 5, ep.textOr(4));
            // Keeps a row ready for the next patient: in a grid of 2 rows, filling row 1 reaches
            // the last one, so a third is added before patientsRow_ moves to 2.
            if (row == Fgrid->rows() - 1)
                Fgrid->setRows(Fgrid->rows() + 1);
            ++patientsRow_;
        }
    });
    // Replaces the stored numbers on the screen by positions: bookings stored as 2 and 5 show 1
    // and 2, while loaded_ keeps 2 and 5.
    RenumberSchedule();
}

// Adds a row at each call, without looking whether the patient is already on the schedule. When no
// patient row is current, the new row gets just the time and date.
void DoctorAppointment::putPatientOn()
{
    const int from = Fgrid->row();
    FDocGrid->setRows(FDocGrid->rows() + 1);
    const int to = FDocGrid->rows() - 1;
    // Makes the new row current, so that typing in the schedule or Remove acts on it.
    FDocGrid->setRow(to);
    if (from >= 1 && from < Fgrid->rows())
        for (int c : {IdCol, NameCol, AilmentCol, TypeCol})
            FDocGrid->setTextMatrix(to, c, Fgrid->textMatrix(from, c));
    // The time is the present one, as a starting value to be typed over, and not the patient's
    // admission time.
    FDocGrid->setTextMatrix(to, TimeCol, rt::timeText(Clock::time()));
    FDocGrid->setTextMatrix(to, DateCol, FDate->text());
    RenumberSchedule();
}

void DoctorAppointment::patientsKey(QChar ch)
{
    if (ch == QChar(13) || ch == QLatin1Char(' '))
        putPatientOn();
    else
        RenumberSchedule();
}

// Edits the current cell at its end only: "10:3" and the key 0 give "10:30", and Backspace (8)
// takes the last character off again. Codes outside 31 to 127 change nothing, which covers Enter
// (13), Esc (27) and letters beyond ASCII. Row 0 is refused so that the headings cannot be typed
// over.
void DoctorAppointment::scheduleKey(QChar ch)
{
    const int r = FDocGrid->row(), c = FDocGrid->col();
    if (r < 1 || c < 0)
        return;
    const QString text = FDocGrid->textMatrix(r, c);
    if (ch == QChar(8)) {
        if (!text.isEmpty())
            FDocGrid->setTextMatrix(r, c, rt::withoutLastCharacter(text));
    } else if (ch.unicode() >= 31 && ch.unicode() <= 127) {
        FDocGrid->setTextMatrix(r, c, text + ch);
    }
}

// The row starts with the date from the box. Until a patient name is typed into it, the save
// counts it as a placeholder and not as a booking.
void DoctorAppointment::addRow()
{
    FDocGrid->setRows(FDocGrid->rows() + 1);
    FDocGrid->setTextMatrix(FDocGrid->rows() - 1, DateCol, FDate->text());
    RenumberSchedule();
}

// Takes the row off the screen only; a stored booking stays in the table until the save.
void DoctorAppointment::removeRow()
{
    const int r = FDocGrid->row();
    if (r >= 1 && r < FDocGrid->rows()) {
        // The grid keeps at least one row under the headings: with 2 rows it first grows to 3, and
        // the removal brings it back to 2, leaving a blank row.
        if (FDocGrid->rows() == 2)
            FDocGrid->setRows(3);
        FDocGrid->removeItem(r);
    }
    RenumberSchedule();
}

// Returns true only after the list was stored. On a missing right, a refusal or a failure the grid
// is left as edited, so the user can correct it and save again.
bool DoctorAppointment::save()
{
    if (!ui::rightAssigned(QStringLiteral("New Appointment")))
        return false;
    AppointmentSave s;
    s.doctor = FDoctor->currentText();
    s.consultDate = FDate->text();
    // Another doctor's rows than the loaded ones were never shown for this one.
    if (s.doctor == loadedDoctor_) {
        s.wasLoaded = true;
        s.loaded = loaded_;
    }
    s.user = Session::userId();
    s.at = Clock::now();
    // Blank rows are sent too. A row whose date cell is empty is given consultDate by
    // saveAppointments, and a date that cannot be read refuses the whole save.
    for (int i = 1; i < FDocGrid->rows(); ++i) {
        QStringList cells;
        for (int c = 0; c < ScheduleCols; ++c)
            cells << FDocGrid->textMatrix(i, c);
        s.rows << cells;
    }
    try {
        db::OpenScope r(db::D().R());
        saveAppointments(*r, s);
    } catch (const AppointmentRefused& e) {
        // This handler has to stand before the general one, so that a refusal is shown in its own
        // words.
        ui::msgBox(e.message());
        return false;
    } catch (const std::exception& e) {
        ui::msgBox(ui::failureText(e));
        return false;
    }
    load();
    return true;
}

}  // namespace doctor
