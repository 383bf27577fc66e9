/*
 * Admits a registered patient to a ward bed: it loads him by number, offers wards, beds and
 * doctors, passes the choices to saveAdmission and prints a receipt for the new stay. The pickers
 * form a chain: the company decides the wards, the ward decides the beds, and the three together
 * decide the charges, so each refresh works from what the earlier pickers show. Enter in a picker,
 * or leaving it, runs its refresh, and SkipFocusMove tells that refresh to leave the focus alone.
 * A save needs an earlier lookup, whose row is kept in loaded_.
 */
#include "inpatient/ipreg.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/admitted.h"
#include "inpatient/ipreg_data.h"
#include "masters/lookups.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"
#include "reports/window/systemreport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace inpatient {

namespace {

// An index of -1 means nothing is chosen, as in an emptied list, and gives an empty text. The
// queries and the save read the pickers through this function.
QString shown(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? list->currentText() : QString();
}

// Selecting the first entry gives a filled picker a choice at once. With no entries the index
// stays at -1 and shown() answers with an empty text.
void refill(QComboBox* list, const QStringList& entries)
{
    list->clear();
    list->addItems(entries);
    if (list->count())
        list->setCurrentIndex(0);
}

}  // namespace

IPReg::IPReg() : ui::Form(QStringLiteral("IPReg"))
{
    setWindowTitle(QStringLiteral("IP Registration"));
    // Positions and sizes are in twips, 1440 to the inch: 8880 by 5535 comes to 592 by 369 pixels
    // at 96 dpi.
    setTwipsSize(8880, 5535);
    setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true));
    // Qt style sheets write the :: of a namespace as --, so ui--Form means ui::Form. The labels
    // are transparent so that the form's background shows behind their text.
    setStyleSheet(QStringLiteral("ui--Form#IPReg { background-color: #008080; } QLabel { background: transparent; }"));
    // Enter is handled in eventFilter instead: it runs the refresh of the box it was pressed in,
    // and that refresh chooses where the focus goes next.
    setEnterMovesFocus(false);

    auto box = [&](const QString& name, int left, int top, int width, int height, int maxLength) {
        QLineEdit* b = placed<QLineEdit>(left, top, width, height, name);
        b->setMaxLength(maxLength);
        return b;
    };
    auto list = [&](const QString& name, int left, int top, int width) {
        return placed<QComboBox>(left, top, width, 375, name);
    };
    const QFont small = ui::makeFont(QStringLiteral("Times New Roman"), 8.25, false, true);

    label(QStringLiteral("Label3"), QStringLiteral("Admission Date"), 3600, 240, 1815);
    FToday = placed<QLineEdit>(5280, 120, 1695, 375, QStringLiteral("FToday"));
    // Each 9 asks for a digit and the underscore marks a place not yet filled, so the box can hold
    // an unfinished date. The save passes the text on as it stands.
    FToday->setInputMask(QStringLiteral("99/99/9999;_"));
    FTime = box(QStringLiteral("FTime"), 6960, 120, 975, 375, 10);
    label(QStringLiteral("Label4"), QStringLiteral("Reg No"), 120, 900, 855);
    FRegno = box(QStringLiteral("FRegno"), 1200, 840, 1500, 375, 20);
    BSearch = placed<QPushButton>(2760, 840, 375, 375, QStringLiteral("BSearch"), QStringLiteral("<P"));
    BSearch->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));
    label(QStringLiteral("Label14"), QStringLiteral("Age"), 4440, 900, 615);
    FAge = box(QStringLiteral("FAge"), 4920, 840, 615, 375, 10);
    label(QStringLiteral("Label5"), QStringLiteral("Name"), 120, 1380, 975);
    FName = box(QStringLiteral("FName"), 1200, 1320, 4335, 375, 40);
    label(QStringLiteral("Label6"), QStringLiteral("Address"), 120, 1860, 855);
    Fadd1 = box(QStringLiteral("Fadd1"), 1200, 1800, 4335, 375, 40);
    Fadd2 = box(QStringLiteral("Fadd2"), 1200, 2280, 4335, 375, 40);
    label(QStringLiteral("Label7"), QStringLiteral("City"), 120, 2880, 975);
    FCity = box(QStringLiteral("FCity"), 1200, 2760, 1695, 375, 40);
    label(QStringLiteral("Label8"), QStringLiteral("Pin"), 3240, 2880, 495);
    FPin = box(QStringLiteral("FPin"), 3960, 2760, 1575, 375, 40);
    label(QStringLiteral("Label1"), QStringLiteral("Company"), 120, 3300, 1095);
    FCompany = list(QStringLiteral("FCompany"), 1200, 3240, 4335);
    label(QStringLiteral("Label2"), QStringLiteral("Ward"), 120, 3780, 1095);
    FWard = list(QStringLiteral("FWard"), 1200, 3720, 2655);
    FBedno = list(QStringLiteral("FBedno"), 4080, 3720, 1455);
    // No caption of its own: it stands in the ward's row, after the ward.
    FBedno->setAccessibleName(QStringLiteral("Bed"));
    label(QStringLiteral("Label9"), QStringLiteral("Doctor"), 120, 4200, 1455, 375);
    FDoctor = list(QStringLiteral("FDoctor"), 1200, 4200, 4335);
    label(QStringLiteral("Label13"), QStringLiteral("Additional Specialist if any"), 5640, 600, 2295)
        ->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 8.25, false, true));
    FAddlDoc = placed<QListWidget>(5640, 840, 3135, 2310, QStringLiteral("FAddlDoc"));
    FAddlDoc->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 8.25, true));
    // The three charge boxes stand one under the other without touching
    // (the design laid each over the one above it). Their captions start a
    // little left of the list above and end at the boxes: "Nursing Charges"
    // is wider in the desktop's serif than the 1080 twips the design left
    // it before its box, and would otherwise be drawn in smaller type.
    constexpr int ChargeCaptionLeft = 5565;
    constexpr int ChargeBoxLeft = 6720;
    label(QStringLiteral("Label10"), QStringLiteral("Bed Charges"), ChargeCaptionLeft, 3720,
          ChargeBoxLeft - ChargeCaptionLeft)
        ->setFont(small);
    Charges = box(QStringLiteral("Charges"), ChargeBoxLeft, 3660, 735, 315, 20);
    label(QStringLiteral("Label11"), QStringLiteral("Nursing Charges"), ChargeCaptionLeft, 4050,
          ChargeBoxLeft - ChargeCaptionLeft)
        ->setFont(small);
    // The box above ends at 3660 + 315 = 3975, which leaves 15 twips before this one. The next box
    // keeps the same gap, 3990 + 315 = 4305 against 4320.
    nCharges = box(QStringLiteral("nCharges"), ChargeBoxLeft, 3990, 735, 315, 20);
    label(QStringLiteral("Label12"), QStringLiteral("Other Charges"), ChargeCaptionLeft, 4380,
          ChargeBoxLeft - ChargeCaptionLeft)
        ->setFont(small);
    Others = box(QStringLiteral("Others"), ChargeBoxLeft, 4320, 735, 315, 20);
    for (QLineEdit* b : {Charges, nCharges, Others})
        b->setFont(small);
    BClear = placed<QPushButton>(1200, 4920, 1500, 375, QStringLiteral("BClear"), QStringLiteral("Clear"));
    BSave = placed<QPushButton>(2760, 4920, 1500, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BAdvance = placed<QPushButton>(4320, 4920, 1500, 375, QStringLiteral("BAdvance"), QStringLiteral("Advance"));
    BExit = placed<QPushButton>(5880, 4920, 1500, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label3", FToday}, {"Label4", FRegno}, {"Label14", FAge}, {"Label5", FName}, {"Label6", Fadd1},
                  {"Label7", FCity}, {"Label8", FPin}, {"Label1", FCompany}, {"Label2", FWard}, {"Label9", FDoctor},
                  {"Label13", FAddlDoc}, {"Label10", Charges}, {"Label11", nCharges}, {"Label12", Others}});

    // These hidden boxes carry values from the lookup and the doctor refresh to the save, so their
    // place on the form does not matter. wardRefresh also reads FMotherID when it asks for beds.
    FICode = box(QStringLiteral("FICode"), 0, 0, 100, 100, 40);
    FAilgment = box(QStringLiteral("FAilgment"), 0, 0, 100, 100, 40);
    FMotherID = box(QStringLiteral("FMotherID"), 0, 0, 100, 100, 40);
    FDepartment = box(QStringLiteral("FDepartment"), 0, 0, 100, 100, 40);
    for (QLineEdit* b : {FICode, FAilgment, FMotherID, FDepartment})
        b->hide();
    // The age and the charges start empty: a box shows a value, never the
    // name of the value it will hold.
    BAdvance->setEnabled(false);
    BSave->setEnabled(false);

    ui::chainTabOrder({FRegno, FCompany, FWard, FTime, FName, Fadd1, Fadd2, FCity, FPin, FBedno, FDoctor,
                       BSave, FToday, BAdvance, BExit, FAge, BClear, Charges, nCharges, Others, FAddlDoc,
                       BSearch});
    // eventFilter sees the keys and focus changes of these widgets. A further picker would need an
    // entry here, one in refreshOf and one in moveFocusAfter.
    for (QWidget* w : {static_cast<QWidget*>(FRegno), static_cast<QWidget*>(FCompany), static_cast<QWidget*>(FWard),
                       static_cast<QWidget*>(FBedno), static_cast<QWidget*>(FDoctor)})
        w->installEventFilter(this);

    connect(BSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void IPReg::onLoad()
{
    centreOnScreen();
    // The order of the steps matters. The companies come before the wards, because fillWards asks
    // for the wards of the company shown, and the wards and doctors come before the two refreshes
    // at the end, which read the entries selected in those lists.
    ui::runLoadSteps({
        [&] {
            ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
            BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
            for (QPushButton* b : {BClear, BSave, BAdvance, BExit})
                b->setIcon(ui::picture(QStringLiteral("button.jpg")));
        },
        [&] {
            BAdvance->setEnabled(false);
            BSave->setEnabled(false);
            SkipFocusMove = false;
        },
        [&] { FCompany->clear(); },
        ui::onR([&](db::Connection& r) { refill(FCompany, masters::categories(r, db::Listed::Sorted)); }),
        [&] { FWard->clear(); },
        ui::onR([&](db::Connection& r) { fillWards(r); }),
        [&] {
            FDoctor->clear();
            FAddlDoc->clear();
        },
        ui::onR([&](db::Connection& r) {
            // The additional doctors stand in the order read, by name; the
            // consultant's list is kept sorted.
            const QStringList doctors = masters::doctorNames(r, db::Listed::AsReturned);
            for (const QString& d : doctors) {
                auto* item = new QListWidgetItem(d, FAddlDoc);
                // The save collects the ticked items, not the selected ones, so each doctor starts
                // with an empty check box.
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            refill(FDoctor, db::sortedIgnoringCase(doctors));
        }),
        [&] {
            FToday->setText(rt::dateText(Clock::today()));
            FTime->setText(Clock::time().toString(QStringLiteral("HH:mm")));
        },
        [&] {
            // moveFocusAfter uses the flag up, so it is raised anew before each refresh. Without
            // it, filling the beds during loading would send the focus to the bed list.
            SkipFocusMove = true;
            wardRefresh();
        },
        [&] {
            SkipFocusMove = true;
            doctorRefresh();
        },
    });
    // The flag must be down before the user starts, or the first Enter in a picker would refresh
    // it without moving on.
    SkipFocusMove = false;
    FRegno->setFocus();
}

// Handles two events of the watched boxes. Leaving a picker refreshes what depends on it and lets
// the event go on; Enter does the same work but also moves the focus, and is then used up.
bool IPReg::eventFilter(QObject* o, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(o);
    // The number box is left out because a lookup belongs to Enter alone: on leaving the box it
    // would act on a half-typed number, and could answer with a message and clear it.
    if (e->type() == QEvent::FocusOut && w != FRegno) {
        if (ui::leavesBox(o, e)) {
            // The user has already chosen where the focus goes, so the refresh must not pull it to
            // the next picker. This also covers the jump made by moveFocusAfter itself, which
            // takes the focus from a picker and so can bring control back here.
            SkipFocusMove = true;
            refreshOf(w);
            SkipFocusMove = false;
        }
        return ui::Form::eventFilter(o, e);
    }
    if (!ui::isEnterPress(e))
        return ui::Form::eventFilter(o, e);
    if (o == FRegno)
        lookupPatient();
    else
        refreshOf(w);
    return true;
}

void IPReg::refreshOf(QWidget* picker)
{
    if (picker == FCompany)
        companyRefresh();
    else if (picker == FWard)
        wardRefresh();
    else if (picker == FBedno)
        bedRefresh();
    else if (picker == FDoctor)
        doctorRefresh();
}

// Steps from company to ward to bed to doctor, and on to Save once a lookup has enabled it. A
// raised SkipFocusMove cancels one move and is lowered here, so a caller that runs two refreshes
// has to raise it twice.
void IPReg::moveFocusAfter(QWidget* picker)
{
    if (SkipFocusMove) {
        SkipFocusMove = false;
        return;
    }
    if (picker == FCompany)
        FWard->setFocus();
    else if (picker == FWard)
        FBedno->setFocus();
    else if (picker == FBedno)
        FDoctor->setFocus();
    else if (picker == FDoctor && BSave->isEnabled())
        BSave->setFocus();
}

// Loads the patient whose number was typed and enables Save. An unreadable number, an unknown one
// and a patient already admitted all get the same message and an emptied box; if the read itself
// fails, the method returns with the form as it was.
void IPReg::lookupPatient()
{
    const std::optional<int> number = registration::patientNumberOf(FRegno->text());
    std::optional<registration::PatientRow> p;
    // Not a patient number: refused without a query.
    if (number && !ui::runOnR([&](db::Connection& r) { p = registration::currentPatient(r, *number); }))
        return;
    if (!p || p->admitted()) {
        ui::msgBox(QStringLiteral("Wrong Registration Number/ Patient Already Admitted"));
        FRegno->clear();
        return;
    }
    FName->setText(p->name);
    Fadd1->setText(p->add1);
    Fadd2->setText(p->add2);
    FCity->setText(p->city);
    FPin->setText(p->pin);
    // A company missing from the list leaves the current choice standing. The match is exact and
    // minds upper and lower case.
    if (const int i = FCompany->findText(p->company, Qt::MatchExactly | Qt::MatchCaseSensitive); i >= 0)
        FCompany->setCurrentIndex(i);
    FAilgment->setText(p->ailgment);
    FMotherID->setText(QString::number(p->motherId));
    FICode->setText(QString::number(*number));
    // The row as read is kept whole: save compares its number with the boxes and sends it along as
    // shownPatient, and wardRefresh takes the patient from it, so it has to be set before the beds
    // are refilled below.
    loaded_ = *p;
    // Without a valid date of birth the age shows as 0.
    FAge->setText(QString::number(p->dob.isValid() ? registration::ageInYears(p->dob, Clock::today()) : 0));
    for (QLineEdit* b : {FName, Fadd1, Fadd2, FCity, FPin, FAge})
        b->setEnabled(false);
    BSave->setEnabled(true);
    // The beds offered are this patient's: his mother's or his baby's join
    // the free ones. The bed chosen stays chosen while it is offered.
    if (FWard->currentIndex() >= 0) {
        // The choice is noted first because wardRefresh empties the list and selects its first
        // entry.
        const QString bed = shown(FBedno);
        SkipFocusMove = true;
        wardRefresh();
        if (const int i = FBedno->findText(bed, Qt::MatchExactly | Qt::MatchCaseSensitive); i >= 0)
            FBedno->setCurrentIndex(i);
        // The charges are read again only if the bed has changed. If bed 7 was chosen and is still
        // offered, its charges stay; if the list now starts with bed 3 and lacks 7, the boxes must
        // show those of bed 3.
        if (shown(FBedno) != bed) {
            SkipFocusMove = true;
            bedRefresh();
        }
    }
    FCompany->setFocus();
}

void IPReg::fillWards(db::Connection& r)
{
    refill(FWard, masters::inpatientWards(r, shown(FCompany), db::Listed::Sorted));
}

// The wards are cleared before the read, so a failed read leaves an empty list and not the wards
// of another company. The beds follow when the ward picker is refreshed in its turn.
void IPReg::companyRefresh()
{
    FWard->clear();
    ui::runOnR([&](db::Connection& r) { fillWards(r); });
    moveFocusAfter(FCompany);
}

// Refills the beds for the ward shown and selects the first. It does not read that bed's charges,
// so a caller that needs them runs bedRefresh afterwards.
void IPReg::wardRefresh()
{
    FBedno->clear();
    // The loaded patient may also take the bed his mother or his baby lies in.
    const int patient = loaded_ ? loaded_->icode : 0;
    const int mother = loaded_ ? registration::patientNumberOf(FMotherID->text()).value_or(0) : 0;
    ui::runOnR([&](db::Connection& r) { refill(FBedno, freeBeds(r, shown(FWard), patient, mother)); });
    moveFocusAfter(FWard);
}

// Shows the charges for the company, ward and bed now picked, and records in ratesShown_ what was
// shown for which bed, so that save can pass it on.
void IPReg::bedRefresh()
{
    for (QLineEdit* b : {Charges, nCharges, Others})
        b->setText(QStringLiteral("0"));
    // Reset before the read and set as its last step, so a failed read leaves no record. A bed
    // without rates does leave one, with empty rates, which keeps "none found" apart from "not
    // read".
    ratesShown_.reset();
    ui::runOnR([&](db::Connection& r) {
        const std::optional<BedRates> rates = bedRates(r, shown(FCompany), shown(FWard), shown(FBedno));
        if (rates) {
            Charges->setText(rt::plainNumber(rates->charges));
            nCharges->setText(rt::plainNumber(rates->nCharges));
            Others->setText(rt::plainNumber(rates->others));
        }
        ratesShown_ = RatesShown{shown(FCompany), shown(FWard), shown(FBedno), rates};
    });
    moveFocusAfter(FBedno);
}

// Used after a save was turned down because of the bed: it reads the beds anew, selects the first
// and shows its charges. The focus stays where it is, which takes the flag twice, once for each
// refresh.
void IPReg::pickBedAgain()
{
    SkipFocusMove = true;
    wardRefresh();
    SkipFocusMove = true;
    bedRefresh();
}

// Looks up the consultant's speciality and keeps it in the hidden FDepartment, from which the save
// takes the department.
void IPReg::doctorRefresh()
{
    ui::runOnR([&](db::Connection& r) {
        if (const std::optional<masters::DoctorInfo> doctor = masters::doctorByName(r, shown(FDoctor)))
            FDepartment->setText(doctor->specialist);
    });
    moveFocusAfter(FDoctor);
}

void IPReg::search()
{
    FRegno->setFocus();
    registration::openPatientSearch(QStringLiteral("IPReg"));
}

void IPReg::clear()
{
    for (QLineEdit* b : {FRegno, FName, Fadd1, Fadd2, FCity})
        b->clear();
    if (FCompany->count())
        FCompany->setCurrentIndex(0);
    if (FWard->count())
        FWard->setCurrentIndex(0);
    if (FBedno->count()) {
        // Setting the index does not read any charges by itself, so the refresh is called to bring
        // the boxes in line with the first bed.
        FBedno->setCurrentIndex(0);
        bedRefresh();
    }
    if (FDoctor->count())
        FDoctor->setCurrentIndex(0);
    BSave->setEnabled(false);
}

// Checks the right and the loaded patient, gathers the form into an Admission, saves it and, on
// success, clears the form and prints. It returns true only after a completed save; every earlier
// return leaves the patient's details in place for another try.
bool IPReg::save()
{
    // The right is checked again at the save: a later login may lack it.
    if (!ui::rightAssigned(QStringLiteral("IP Registration")))
        return false;
    // The patient whose lookup filled the form, and only while the number box
    // still holds his number: a number typed over it without Enter, or a box
    // a refused lookup emptied, names nobody yet.
    const std::optional<int> typed = registration::patientNumberOf(FRegno->text());
    // If 1204 was looked up and 1205 typed over it, the typed number no longer equals
    // loaded_->icode and the save stops here. A number box or FICode that holds no number fails
    // the test as well.
    if (!loaded_ || !typed || *typed != loaded_->icode ||
        registration::patientNumberOf(FICode->text()) != loaded_->icode) {
        ui::msgBox(QStringLiteral("Press Enter in the patient number to load the patient"));
        FRegno->setFocus();
        return false;
    }
    Admission a;
    a.patient = loaded_->icode;
    a.name = FName->text();
    a.dateText = FToday->text();
    a.timeText = FTime->text();
    a.company = shown(FCompany);
    a.ward = shown(FWard);
    a.bedNo = shown(FBedno);
    a.ailment = FAilgment->text();
    a.motherIdText = FMotherID->text();
    a.ageText = FAge->text();
    a.doctor = shown(FDoctor);
    a.department = FDepartment->text();
    for (int i = 0; i < FAddlDoc->count(); ++i)
        if (FAddlDoc->item(i)->checkState() == Qt::Checked)
            a.extraDoctors << FAddlDoc->item(i)->text();
    if (loaded_ && loaded_->icode == a.patient)
        a.shownPatient = loaded_;
    // The rates compared are those the boxes show for the bed picked; boxes
    // left from another bed showed nothing of this one.
    if (ratesShown_ && ratesShown_->company == a.company && ratesShown_->ward == a.ward &&
        ratesShown_->bedNo == a.bedNo) {
        // This is set even when the bed had no rates, so saveAdmission can tell boxes that showed
        // "no rates" from boxes that showed nothing for this bed.
        a.ratesShown = true;
        a.shownRates = ratesShown_->rates;
    }

    AdmissionSaved saved;
    std::optional<AdmissionRefused> refusal;
    QString changed;
    bool bedChanged = false;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        // Refusals are caught inside the callback and kept in locals, so the message box opens
        // only after runOnR has returned. They count as an answer, not as a failed run, and are
        // told apart from one by refusal and changed.
        try {
            saved = saveAdmission(r, a, Clock::now());
        } catch (const AdmissionRefused& e) {
            refusal = e;
        } catch (const BedChanged& e) {
            changed = e.message();
            bedChanged = true;
        } catch (const db::ChangedElsewhere& e) {
            changed = e.message();
        }
    });
    if (!ok)
        return false;  // rolled back; the form stays filled and nothing prints
    if (refusal || !changed.isEmpty()) {
        ui::msgBox(refusal ? refusal->message() : changed);
        // Only a problem with the bed makes the form read the beds again. After any other refusal
        // the bed chosen stays selected.
        if (bedChanged || (refusal && refusal->kind() == AdmissionRefused::Kind::BedOccupied))
            pickBedAgain();
        return false;
    }
    if (saved.hasRates) {
        Charges->setText(rt::plainNumber(saved.charges));
        nCharges->setText(rt::plainNumber(saved.nCharges));
        Others->setText(rt::plainNumber(saved.others));
    }
    BSave->setEnabled(false);
    // The bed just taken leaves the list before Clear picks the first bed.
    SkipFocusMove = true;
    wardRefresh();
    clear();
    // The receipt is asked for by the number of the new stay, held in a local, so clearing the
    // form first does not affect it.
    reports::printDocument(QStringLiteral("IP Receipt"), rt::reportKeyText(saved.stay));
    return true;
}

}  // namespace inpatient
