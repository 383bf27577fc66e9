/*
 * Shows one patient's history in a grid and lets a doctor read, write and save prescriptions below
 * it. A number confirmed in FRegno goes through loadPatient into patient_, and the views, the save
 * and the reports all work from that member, not from the box. FWorking is state as well as a
 * caption: startView and newPrescription write it, and openPrescription acts on it. The open
 * prescription is held in FPresCode (its number, 0 for a new one) and openedVersion_, which must
 * be set together before savePrescription reads them.
 */
#include "doctor/docmod.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "doctor/docmod_data.h"
#include "doctor/historyviews.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"
#include "reports/window/systemreport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace doctor {

namespace {

const QColor BoxColour(0xFF, 0xFF, 0xC0);
// Compared with FWorking in openPrescription, so it must equal the name that the old prescriptions
// view passes to startView, or no prescription opens from the grid.
const QString OldPrescriptions = QStringLiteral("Old Prescriptions");
constexpr int GridLeft = 2160, GridTop = 1080, GridWidth = 9135;
// In twips, like the places above. With the editor the grid ends at 1080 + 3700 = 4780, just above
// the editor's top at 4800; in pixels that is 72 + 247 = 319 against 320.
constexpr int GridHeight = 6600, GridHeightWithEditor = 3700;

using ui::isEnter;

}  // namespace

DocMod::DocMod() : ui::Form(QStringLiteral("DocMod"))
{
    setWindowTitle(QStringLiteral("Doctors Module"));
    setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    setPalette(pal);
    setTwipsSize(11600, 8400);

    // Changes a copy of the label's font, so that its family and size stay as they are.
    auto bold = [](QLabel* l) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto box = [&](int left, int top, int width, int height, const QString& name) {
        QLineEdit* b = placed<QLineEdit>(left, top, width, height, name);
        b->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
        return b;
    };
    Label4 = bold(label(QStringLiteral("Label4"), QStringLiteral("Date"), 840, 240, 1215));
    FDate = box(2160, 120, 1695, 375, QStringLiteral("FDate"));
    // The mask keeps the slashes in place and takes digits between them, so a date text set by the
    // code has to have this shape too.
    FDate->setInputMask(QStringLiteral("99/99/9999"));
    FTime = box(3840, 120, 1335, 375, QStringLiteral("FTime"));
    FTime->setText(QStringLiteral("00:00"));
    Label1 = bold(label(QStringLiteral("Label1"), QStringLiteral("Reg No"), 840, 600, 1215));
    FRegno = box(2160, 600, 1500, 375, QStringLiteral("FRegno"));
    BSearch = placed<QPushButton>(3720, 600, 375, 375, QStringLiteral("BSearch"), QStringLiteral("<P"));
    BSearch->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 8.25, true));
    Label2 = bold(label(QStringLiteral("Label2"), QStringLiteral("Name"), 4560, 720, 615));
    FName = box(5160, 600, 3735, 375, QStringLiteral("FName"));
    FAge = box(8880, 600, 855, 375, QStringLiteral("FAge"));
    FSex = placed<QComboBox>(9720, 600, 735, 375, QStringLiteral("FSex"));
    FSex->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    // This first text differs from OldPrescriptions, so a double click or Enter in the grid does
    // nothing until a view has been chosen.
    FWorking = label(QStringLiteral("FWorking"), QStringLiteral("Old"), 240, 960, 1575);
    FWorking->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9, false, true));
    Fgrid = placed<ui::FlexGrid>(GridLeft, GridTop, GridWidth, 6615, QStringLiteral("Fgrid"));
    Fgrid->setStyleSheet(QStringLiteral("QTableWidget { background-color: #FFFFC0 }"));
    Fgrid->setFixedCols(0);
    Fgrid->setRows(23);
    Fgrid->setCols(10);
    FPrescrip = placed<QPlainTextEdit>(2160, 4800, 9135, 3375, QStringLiteral("FPrescrip"));
    FPrescrip->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    // Lines stay as the doctor breaks them; a long one scrolls sideways.
    FPrescrip->setLineWrapMode(QPlainTextEdit::NoWrap);
    FPrescrip->hide();
    // The editor's companions share the spot below the button column.
    FPresCode = box(240, 8040, 1815, 375, QStringLiteral("FPresCode"));
    // Stays hidden even while the editor is open: it carries the prescription's number as text
    // from openPrescription or newPrescription to savePrescription.
    FPresCode->hide();
    FDoctor = box(720, 8040, 1335, 375, QStringLiteral("FDoctor"));
    FPart = box(720, 8400, 1335, 375, QStringLiteral("FPart"));
    FPart->setMaxLength(40);
    FDocFile = box(720, 8760, 1335, 375, QStringLiteral("FDocFile"));
    FDocFile->setMaxLength(40);
    LDoctor = label(QStringLiteral("LDoctor"), QStringLiteral("Doctor"), 0, 8160, 855);
    LRemarks = label(QStringLiteral("LRemarks"), QStringLiteral("Remarks"), 0, 8520, 855);
    LFileName = label(QStringLiteral("LFileName"), QStringLiteral("Filename"), 0, 8880, 855);
    pairCaptions({{"Label4", FDate}, {"Label1", FRegno}, {"Label2", FName}, {"LDoctor", FDoctor}, {"LRemarks", FPart},
                  {"LFileName", FDocFile}});
    for (QLabel* l : {LDoctor, LRemarks, LFileName})
        l->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9));
    for (QWidget* w : {static_cast<QWidget*>(FDoctor), static_cast<QWidget*>(FPart), static_cast<QWidget*>(FDocFile),
                       static_cast<QWidget*>(LDoctor), static_cast<QWidget*>(LRemarks), static_cast<QWidget*>(LFileName)})
        w->hide();

    // The column runs from 120 to 2120 twips, clear of the grid at 2160. Buttons 360 apart are 375
    // high, so neighbours overlap by one pixel: the one at 2400 covers pixel rows 160 to 184, and
    // the next starts at 184.
    auto button = [&](const QString& name, const QString& caption, int top) {
        return placed<QPushButton>(120, top, 2000, 375, name, caption);
    };
    BNewRegistration = button(QStringLiteral("BNewRegistration"), QStringLiteral("&New Registration"), 1560);
    BAilments = button(QStringLiteral("BAilments"), QStringLiteral("Past &Ailments"), 2400);
    BPersonal = button(QStringLiteral("BPersonal"), QStringLiteral("Personal &Details"), 2760);
    BOldPrescriptions = button(QStringLiteral("BOldPrescriptions"), QStringLiteral("&Old Prescriptions"), 3120);
    BPharmacy = button(QStringLiteral("BPharmacy"), QStringLiteral("Pharmacy &Issues"), 3480);
    BLab = button(QStringLiteral("BLab"), QStringLiteral("Lab &Tests"), 3840);
    BLabValues = button(QStringLiteral("BLabValues"), QStringLiteral("Lab &Values"), 4200);
    BServices = button(QStringLiteral("BServices"), QStringLiteral("Services"), 4560);
    BNewPrescription = button(QStringLiteral("BNewPrescription"), QStringLiteral("New &Prescription"), 5040);
    BSavePrescrip = button(QStringLiteral("BSavePrescrip"), QStringLiteral("&Save Prescription"), 5400);
    BPresClose = button(QStringLiteral("BPresClose"), QStringLiteral("C&lose Prescription"), 5760);
    BAppointment = button(QStringLiteral("BAppointment"), QStringLiteral("View Appointment"), 6120);
    BReport = button(QStringLiteral("BReport"), QStringLiteral("Report"), 6600);
    BReportAll = button(QStringLiteral("BReportAll"), QStringLiteral("Report All"), 6960);
    BExit = button(QStringLiteral("BExit"), QStringLiteral("E&xit"), 7680);

    // These three pass their keys to eventFilter before handling them themselves.
    FRegno->installEventFilter(this);
    FPrescrip->installEventFilter(this);
    Fgrid->installEventFilter(this);

    // The outer call fixes which view a button stands for when it is connected; the function it
    // returns asks tabularView for it at each click.
    auto view = [this](View v) { return [this, v] { showView(tabularView(v)); }; };
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(BNewRegistration, &QPushButton::clicked, this, [this] { openRegistration(); });
    connect(BAilments, &QPushButton::clicked, this, view(View::PastAilments));
    connect(BPersonal, &QPushButton::clicked, this, [this] { showPersonal(); });
    connect(BOldPrescriptions, &QPushButton::clicked, this, view(View::OldPrescriptions));
    connect(BPharmacy, &QPushButton::clicked, this, view(View::PharmacyIssues));
    connect(BLab, &QPushButton::clicked, this, view(View::LabTests));
    connect(BLabValues, &QPushButton::clicked, this, view(View::LabValues));
    connect(BServices, &QPushButton::clicked, this, view(View::Services));
    connect(BNewPrescription, &QPushButton::clicked, this, [this] { newPrescription(); });
    connect(BSavePrescrip, &QPushButton::clicked, this, [this] { savePrescription(); });
    connect(BPresClose, &QPushButton::clicked, this, [this] { closePrescription(); });
    connect(BAppointment, &QPushButton::clicked, this, [this] { openAppointments(); });
    connect(BReport, &QPushButton::clicked, this, [this] { printSummary(QStringLiteral("DocModule")); });
    connect(BReportAll, &QPushButton::clicked, this, [this] { printSummary(QStringLiteral("DocModuleAll")); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    // The signal's handler asks the grid for the cell under the mouse, since headingClick needs
    // the place clicked and not the current row.
    connect(Fgrid, &ui::FlexGrid::gridClick, this, [this] { headingClick(Fgrid->mouseRow(), Fgrid->mouseCol()); });
    connect(Fgrid, &ui::FlexGrid::gridDblClick, this, [this] { openPrescription(); });
}

// Each lambda is a step of its own, so a picture or a date that fails does not keep the later
// steps from running. Inside one step a failure skips the rest of it: without a date the time is
// not set either.
void DocMod::onLoad()
{
    ui::runLoadSteps({
        [&] { ui::setBackgroundPicture(this, QStringLiteral("all.jpg")); },
        [&] {
            FDate->setText(rt::dateText(Clock::today()));
            FTime->setText(rt::timeText(Clock::time()));
        },
        [&] { FPrescrip->hide(); },
        [&] {
            FSex->clear();
            FSex->addItems({QStringLiteral("M"), QStringLiteral("F")});
            // Adding items to an empty combo box selects the first one, so without this line the
            // form would open with M chosen for no patient.
            FSex->setCurrentIndex(-1);
        },
        [&] { headingSortDescending_ = false; },
        [&] {
            ui::setBackgroundPicture(BSearch, QStringLiteral("SButton.jpg"));
            // Finds the buttons by type, so one added to the form later gets the picture without
            // being named here. BSearch is left out because a second call would replace its own
            // picture.
            for (QPushButton* b : findChildren<QPushButton*>())
                if (b != BSearch)
                    ui::setBackgroundPicture(b, QStringLiteral("LButton.jpg"));
        },
    });
    showMaximized();
}

// Returning true consumes the key, so the box or grid does not act on it as well. Other keys and
// events go on to the base form.
bool DocMod::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (o == FRegno && isEnter(k)) {
            loadPatient();
            return true;
        }
        if (o == FRegno && k->key() == Qt::Key_F2) {
            lookUpPatient();
            return true;
        }
        if (o == FPrescrip && k->key() == Qt::Key_Escape) {
            closePrescription();
            return true;
        }
        if (o == Fgrid && isEnter(k)) {
            openPrescription();
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

void DocMod::loadPatient()
{
    // The old patient's details are cleared before the read, so that a number that is not found,
    // or a read that fails, cannot leave them beside the new number.
    FDate->setText(rt::dateText(Clock::today()));
    FTime->setText(rt::timeText(Clock::time()));
    FSex->setCurrentIndex(-1);
    FName->clear();
    FAge->clear();
    patient_ = 0;
    patientName_.clear();
    const std::optional<int> typed = registration::patientNumberOf(FRegno->text());
    // Set before the query and kept even if no patient is found; it stays 0 where the box holds no
    // patient number.
    if (typed)
        patient_ = *typed;
    // No patient number: not found, without a query.
    const bool read = !typed || ui::runOnR([&](db::Connection& r) {
        const std::optional<registration::PatientRow> p = registration::currentPatient(r, patient_);
        if (!p)
            return;
        patientName_ = p->name;
        FName->setText(patientName_);
        // Without a valid date of birth the age stays blank.
        if (p->dob.isValid())
            FAge->setText(QString::number(registration::ageInYears(p->dob, Clock::today())));
        // A stored text other than M or F gives index -1, which leaves no sex selected.
        FSex->setCurrentIndex(FSex->findText(p->sex, Qt::MatchExactly));
    });
    // A failed read has already been reported by runOnR, so it is not also called a patient not
    // found.
    if (read && FName->text().isEmpty())
        ui::msgBox(QStringLiteral("Patient Not Found"));
    // Goes through the button so that the view starts just as it does by hand. With patient_ at 0
    // the view's refusal follows the message above.
    BOldPrescriptions->click();
}

void DocMod::searchPatient()
{
    FRegno->setFocus();
    registration::openPatientSearch(QStringLiteral("DocMod"));
}

void DocMod::lookUpPatient()
{
    // Opened from the number box it only looks patients up: nothing is
    // written back. A search that is open already keeps the key it has.
    if (ui::forms().find(QStringLiteral("PSearch")))
        ui::forms().show(QStringLiteral("PSearch"));
    else
        registration::openPatientSearch(QString());
}

// Gate for the views: a refusal changes neither FWorking nor the grid. The name is set before the
// rows are read, so FWorking already tells the chosen view while they load.
bool DocMod::startView(const QString& name, const QString& refusal)
{
    if (patient_ <= 0) {
        ui::msgBox(refusal);
        return false;
    }
    FWorking->setText(name);
    return true;
}

void DocMod::showView(const TabularView& view)
{
    if (!startView(view.name, view.refusal))
        return;
    // The fill is given no connection here, so runHandler is enough; it reports a failure in a
    // message box.
    ui::runHandler([&] { showTabular(*Fgrid, view, patient_); });
}

void DocMod::showPersonal()
{
    if (!startView(PersonalDetailsName, PersonalDetailsRefusal))
        return;
    ui::runHandler([&] { showPersonalDetails(*Fgrid, patient_); });
}

// Row 0 is the heading row; clicks on other rows, or outside the columns, do not sort.
void DocMod::headingClick(int row, int col)
{
    if (row != 0 || col < 0)
        return;
    Fgrid->sortRows(col, headingSortDescending_);
    // One flag serves all columns and outlives a change of view: the first click, on column 2,
    // passes false, and the next passes true even if it is on column 5.
    headingSortDescending_ = !headingSortDescending_;
}

// Shows or hides the editor with its companions and the save button. The grid's height is not
// touched here; newPrescription and closePrescription set it.
void DocMod::showEditor(bool on)
{
    FPrescrip->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(LFileName), static_cast<QWidget*>(LRemarks), static_cast<QWidget*>(FPart),
                       static_cast<QWidget*>(LDoctor), static_cast<QWidget*>(FDoctor)})
        w->setVisible(on);
    BSavePrescrip->setVisible(on);
}

void DocMod::openPrescription()
{
    // Column 7 is read as a prescription number below, which holds for this view's rows alone.
    if (FWorking->text() != OldPrescriptions)
        return;
    FPrescrip->clear();
    const int row = Fgrid->row();
    // The heading row, a row out of range or a grid of fewer than eight columns gives 0 instead of
    // a cell's value.
    const int number = row >= 1 && row < Fgrid->rows() && Fgrid->cols() > 7
                           ? int(rt::val(Fgrid->textMatrix(row, 7)))
                           : 0;
    const bool read = ui::runOnR([&](db::Connection& r) {
        const StoredPrescription p = readPrescription(r, number);
        // Kept until the save, which hands it back as the version the doctor started from.
        openedVersion_ = p.version;
        if (p.found) {
            FDocFile->setText(p.docFile);
            FPart->setText(p.part);
            FDoctor->setText(p.doctor);
        }
        FPrescrip->setPlainText(p.text);
    });
    if (!read)
        return;
    showEditor(true);
    // savePrescription reads this text back with rt::val, so it must stay a plain number.
    FPresCode->setText(rt::plainNumber(number));
    FPrescrip->setFocus();
}

void DocMod::newPrescription()
{
    // Also stops openPrescription: a double click in the grid, which still shows the last view,
    // cannot replace the text being written.
    FWorking->setText(QStringLiteral("New Prescription"));
    FPrescrip->clear();
    showEditor(true);
    FPresCode->setText(QStringLiteral("0"));
    // Clears what an earlier openPrescription left, so that a new prescription does not carry
    // another one's version.
    openedVersion_.clear();
    Fgrid->setGeometry(ui::twipsRect(GridLeft, GridTop, GridWidth, GridHeightWithEditor));
}

// Hides the editor without saving or asking. Its text stays in FPrescrip until a prescription is
// opened or begun, and FWorking keeps its name.
void DocMod::closePrescription()
{
    showEditor(false);
    Fgrid->setGeometry(ui::twipsRect(GridLeft, GridTop, GridWidth, GridHeight));
}

bool DocMod::savePrescription()
{
    // Returns without a message of its own, unlike the two methods below that open other forms.
    if (!ui::rightAssigned(QStringLiteral("Doctors Module")))
        return false;
    PrescriptionSave s;
    s.number = int(rt::val(FPresCode->text()));
    s.patient = patient_;
    s.name = patientName_;
    // The box may hold a number typed since the patient was loaded, so its text goes along with
    // patient_ and the two can be told apart.
    s.patientBox = FRegno->text();
    s.opened = openedVersion_;
    s.doctor = FDoctor->text();
    s.text = FPrescrip->toPlainText();
    s.user = Session::userId();
    s.at = Clock::now();
    // On a refusal or failure nothing is written and the editor keeps its text.
    std::optional<QString> refusal;
    // A refusal is caught inside the body, so runOnR sees a handler that ran to its end and shows
    // no error text. Its message waits in refusal until R is closed.
    const bool saved = ui::runOnR([&](db::Connection& r) {
        try {
            // The qualifier is needed: inside the class the plain name means this method, which
            // hides the free function.
            doctor::savePrescription(r, s);
        } catch (const PrescriptionRefused& e) {
            refusal = e.message();
        }
    });
    if (!saved)
        return false;
    if (refusal) {
        ui::msgBox(*refusal);
        return false;
    }
    // Reached after a successful save. Closing gives the grid its full height back; the second
    // click reads the list again and sets FWorking, so that the saved prescription can be opened
    // from it.
    FPrescrip->clear();
    BPresClose->click();
    BOldPrescriptions->click();
    return true;
}

void DocMod::printSummary(const QString& reportName)
{
    reports::printDocument(reportName, summaryKey());
}

// Made from the loaded patient: a number typed in FRegno but not confirmed with Enter does not
// change whose report is printed.
QString DocMod::summaryKey() const
{
    return rt::reportKeyText(patient_);
}

void DocMod::openRegistration()
{
    // Checked before the form is shown, so a user without the right gets the reason and this form
    // stays as it is.
    if (!ui::hasRight(QStringLiteral("Patient Registration"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Patient Registration."));
        return;
    }
    ui::forms().show(QStringLiteral("RegNew"));
}

void DocMod::openAppointments()
{
    if (!ui::hasRight(QStringLiteral("New Appointment"))) {
        ui::msgBox(QStringLiteral("You have no right to open the New Appointment."));
        return;
    }
    ui::forms().show(QStringLiteral("DoctorAppointment"));
}

}  // namespace doctor
