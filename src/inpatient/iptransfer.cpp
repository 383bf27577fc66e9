/*
 * Drives the screen that moves an admitted patient to another bed. A lookup loads the open
 * admission, keeps its numbers in patient_, episode_ and stay_, and fills the ward list. Choosing
 * a ward opens a frame of bed buttons, and a click there fixes the destination. The transfer then
 * builds one request from those numbers and the boxes and hands it to transferPatient. FBedno and
 * bedWard_ change together as the bed and its ward, while filling_ keeps the form's own changes to
 * FWard from opening the frame.
 */
#include "inpatient/iptransfer.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/admitted.h"
#include "inpatient/bedcharges.h"
#include "inpatient/iptransfer_data.h"
#include "masters/lookups.h"
#include "registration/admission.h"
#include "registration/patient.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace inpatient {

// Height in twips of the bed frame for a number of beds. The division is in floating point, so
// each bed adds 75 twips rather than each full row adding 450: 0 beds give 950, 6 give 1450 and 7
// give 1475.
int bedFrameHeight(int beds)
{
    return int(std::lround((beds / 6.0 + 1) * 450 + 500));
}

IPTransfer::IPTransfer() : StayForm(QStringLiteral("IPTransfer"))
{
    setWindowTitle(QStringLiteral("Patient Transfer"));
    setTwipsSize(8400, 7200);
    auto box = [&](const QString& name, int left, int top, int width) {
        return placed<QLineEdit>(left, top, width, 315, name);
    };
    label(QStringLiteral("Label4"), QStringLiteral("IP Ref.."), 3300, 300, 900);
    FRDICode = box(QStringLiteral("FRDICode"), 4260, 240, 1200);
    label(QStringLiteral("Label2"), QStringLiteral("Name"), 240, 720, 1200);
    FName = box(QStringLiteral("FName"), 1560, 660, 4200);
    label(QStringLiteral("Label3"), QStringLiteral("Category"), 240, 1140, 1200);
    FCompany = box(QStringLiteral("FCompany"), 1560, 1080, 3000);
    label(QStringLiteral("Label5"), QStringLiteral("Mothers Code"), 4680, 1140, 1200);
    FBaby = box(QStringLiteral("FBaby"), 5940, 1080, 1200);
    label(QStringLiteral("Label6"), QStringLiteral("Admitted"), 240, 1560, 1200);
    FDAdmitted = box(QStringLiteral("FDAdmitted"), 1560, 1500, 1500);
    FTAdmitted = box(QStringLiteral("FTAdmitted"), 3120, 1500, 1000);
    label(QStringLiteral("Label7"), QStringLiteral("From Ward and Bed"), 240, 1980, 3000);
    FromWard = box(QStringLiteral("FromWard"), 240, 2280, 3000);
    FromBed = box(QStringLiteral("FromBed"), 3300, 2280, 900);
    FromWard->setEnabled(false);
    FromBed->setEnabled(false);
    label(QStringLiteral("Label8"), QStringLiteral("To Ward and Bed "), 4440, 1980, 3000);
    FWard = placed<QComboBox>(4440, 2280, 2700, 315, QStringLiteral("FWard"));
    // Editable, because the lookup shows the patient's ward with setEditText, which needs an edit
    // line. NoInsert keeps typed text out of the list.
    FWard->setEditable(true);
    FWard->setInsertPolicy(QComboBox::NoInsert);
    FBedno = box(QStringLiteral("FBedno"), 7200, 2280, 900);
    // Never typed into: the lookup puts the present bed here and takeBed() the chosen one.
    FBedno->setEnabled(false);
    label(QStringLiteral("Label9"), QStringLiteral("Date of Transfer"), 240, 2760, 1500);
    placeMoment(1800, 3180, 2700);
    BTransfer = placed<QPushButton>(2400, 6240, 1500, 480, QStringLiteral("BTransfer"), QStringLiteral("Transfer"));
    BExit = placed<QPushButton>(4200, 6240, 1500, 480, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FICode}, {"Label4", FRDICode}, {"Label2", FName}, {"Label3", FCompany}, {"Label5", FBaby},
                  {"Label6", FDAdmitted}, {"Label7", FromWard}, {"Label8", FWard}, {"Label9", FDOD}});
    BTransfer->setEnabled(false);

    BedFrame = placed<QFrame>(120, 3000, 5400, bedFrameHeight(0), QStringLiteral("BedFrame"));
    BedFrame->setFrameShape(QFrame::Box);
    auto* caption = controlIn<QLabel>(BedFrame, QStringLiteral("BedFrameCaption"), QStringLiteral("Beds"));
    ui::setTwipsGeometry(caption, 120, 40, 1000, 255);
    // The buttons are created once, hidden, and reused for whichever ward is shown. They stand six
    // to a row: k = 8 falls in column 2, row 1, at left 2040 and top 840.
    for (int k = 0; k < BedButtons; ++k) {
        BA[k] = controlIn<QPushButton>(BedFrame, arrayName(QStringLiteral("BA"), k));
        ui::setTwipsGeometry(BA[k], 360 + 840 * (k % 6), 360 + 480 * (k / 6), 735, 375);
        BA[k]->hide();
        connect(BA[k], &QPushButton::clicked, this, [this, k] { takeBed(k); });
    }
    BedClose = controlIn<QPushButton>(BedFrame, QStringLiteral("BedClose"), QStringLiteral("C&lose"));
    ui::setTwipsGeometry(BedClose, 2160, bedFrameHeight(0) - 350, 1000, 315);
    BedFrame->hide();

    ui::chainTabOrder({FICode, FRDICode, FName, FCompany, FBaby, FDAdmitted, FTAdmitted, FWard, FDOD, FTOD, BTransfer,
                       BExit});
    // activated comes from the user's choice, not from an index set by code.
    connect(FWard, &QComboBox::activated, this, [this] { showBeds(); });
    connect(BedClose, &QPushButton::clicked, this, [this] { closeBeds(); });
    connect(BTransfer, &QPushButton::clicked, this, [this] { transfer(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void IPTransfer::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({[&] {
        ui::showPlainPictures(this, {BTransfer, BExit, BedClose});
        for (QPushButton* b : BA)
            b->setIcon(ui::picture(QStringLiteral("button.jpg")));
    }});
    // A completed transfer leaves FWard disabled; loading the form enables it again.
    FWard->setEnabled(true);
    setMomentNow();
    FBedno->setEnabled(false);
    FICode->setFocus();
}

IPTransfer* IPTransfer::openForPatient(int patient)
{
    return openFor<IPTransfer>(QStringLiteral("IPTransfer"), patient);
}

// Zero in patient_ means that nobody is loaded, which takeBed() and closeBeds() test before they
// enable BTransfer. The boxes keep their text.
void IPTransfer::forget()
{
    patient_ = 0;
    episode_ = 0;
    stay_ = 0;
    BTransfer->setEnabled(false);
}

void IPTransfer::lookup()
{
    const int patient = typedPatient();
    if (!patient)
        return;
    // Done before the read, so that a failed read or an unknown patient cannot leave the former
    // patient's numbers ready for a transfer. An empty entry has already returned above and leaves
    // the loaded patient alone.
    forget();
    std::optional<registration::OpenAdmission> stay;
    QStringList wards;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        stay = registration::openAdmission(r, patient);
        // The wards follow the category of the stay found; without a stay, the category still
        // shown in FCompany.
        wards = masters::inpatientWards(r, stay ? stay->company : FCompany->text(), db::Listed::AsReturned);
    });
    if (!ran)
        return;
    QString wardToShow;
    if (!stay) {
        ui::msgBox(notFoundText());
        FICode->clear();
    } else {
        FName->setText(stay->name);
        FCompany->setText(stay->company);
        FromWard->setText(stay->ward);
        wardToShow = stay->ward;
        FBedno->setText(stay->bedNo);
        // Until another bed is taken, the destination pair is the bed the patient lies in, and
        // closeBeds() returns to it.
        bedWard_ = stay->ward;
        FromBed->setText(stay->bedNo);
        FRDICode->setText(QString::number(stay->episode));
        // Always rewritten: another patient's mother must never carry over.
        FBaby->setText(stay->motherICode > 0 ? QString::number(stay->motherICode) : QString());
        FDAdmitted->setText(stay->doa.isValid() ? rt::dateText(stay->doa) : QString());
        FTAdmitted->setText(stay->toa);
        for (QLineEdit* b : {FDAdmitted, FTAdmitted, FName, FCompany})
            b->setEnabled(false);
        patient_ = patient;
        episode_ = stay->episode;
        stay_ = stay->stay;
        BTransfer->setEnabled(true);
    }
    filling_ = true;
    FWard->clear();
    FWard->addItems(wards);
    // Adding items to an empty combo box selects the first one, so the selection is removed before
    // the patient's own ward is written as text.
    FWard->setCurrentIndex(-1);
    FWard->setEditText(wardToShow);
    filling_ = false;
}

void IPTransfer::showBeds()
{
    if (filling_)
        return;
    // While the frame is open FWard may name the new ward and FBedno still the old bed, so no
    // transfer may start. takeBed() or closeBeds() ends this state.
    BTransfer->setEnabled(false);
    for (QPushButton* b : BA) {
        b->setText(QString());
        b->setToolTip(QString());
        b->hide();
        // The ward shown before may have left this button disabled for an occupied bed.
        b->setEnabled(true);
    }
    std::vector<BedOffer> beds;
    if (!ui::runOnR([&](db::Connection& r) {
            beds = bedsOffered(r, FCompany->text(), FWard->currentText(), patient_);
        }))
        return;
    // Read as the transfer reads the mother's number, so that the beds offered
    // and the stay written agree.
    const bool mother = registration::patientNumberOf(FBaby->text()).has_value();
    for (int k = 0; k < int(beds.size()) && k < BedButtons; ++k) {
        BA[k]->setText(beds[k].bedNo);
        BA[k]->setToolTip(beds[k].toolTip());
        BA[k]->show();
        // An occupied bed can be clicked only if it is marked shared or FBaby holds a patient
        // number. With FBaby empty, a bed with "T" that is not shared is shown but disabled.
        if (!mother && beds[k].occupied == QLatin1String("T") && !beds[k].shared)
            BA[k]->setEnabled(false);
    }
    frameTwips_ = bedFrameHeight(int(beds.size()));
    ui::setTwipsGeometry(BedFrame, 120, 3000, 5400, frameTwips_);
    ui::setTwipsGeometry(BedClose, 2160, frameTwips_ - 350, 1000, 315);
    BedFrame->show();
    BedFrame->raise();
}

void IPTransfer::takeBed(int k)
{
    FBedno->setText(BA[k]->text());
    bedWard_ = rt::trimBlanks(FWard->currentText());
    BedFrame->hide();
    BTransfer->setEnabled(patient_ > 0);
    BTransfer->setFocus();
}

// Leaves the frame without choosing. If the patient lies in ward A and ward B was opened, FWard
// shows A again; had a bed of B been taken earlier, it would return to B.
void IPTransfer::closeBeds()
{
    BedFrame->hide();
    // FWard goes back to the ward of the bed in FBedno, so the two agree.
    filling_ = true;
    FWard->setEditText(bedWard_);
    filling_ = false;
    BTransfer->setEnabled(patient_ > 0);
}

// Returns true only when the outcome is Done. Any other outcome shows its message and leaves the
// entries in place, so they can be corrected and sent again.
bool IPTransfer::transfer()
{
    if (!ui::rightAssigned(QStringLiteral("IP Transfer")))
        return false;
    if (!loadedStillTyped())
        return false;
    TransferRequest req;
    req.patient = patient_;
    req.episode = episode_;
    // The stay left is the one the lookup loaded, with its ward and bed from boxes the user cannot
    // edit.
    req.from = {stay_, FromWard->text(), FromBed->text()};
    req.name = FName->text();
    req.company = FCompany->text();
    req.toWard = rt::trimBlanks(FWard->currentText());
    req.toBed = rt::trimBlanks(FBedno->text());
    req.date = FDOD->text();
    req.time = FTOD->text();
    req.motherICode = registration::patientNumberOf(FBaby->text()).value_or(0);
    TransferResult res;
    if (!ui::runOnR([&](db::Connection& r) {
            res = transferPatient(r, req, Clock::now());
        }))
        return false;
    if (res.outcome != TransferOutcome::Done) {
        ui::msgBox(res.message());
        return false;
    }
    RunBedCalculate::runAndReport();  // the transfer stands whatever the statements do
    // stay_ still names the stay loaded before the transfer, so the same request must not go out
    // twice. A new lookup enables BTransfer again.
    FWard->setEnabled(false);
    FBedno->setEnabled(false);
    BTransfer->setEnabled(false);
    return true;
}

}  // namespace inpatient
