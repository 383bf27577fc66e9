/*
 * Builds the discharge screen and carries out its two actions through the functions of
 * ipdischarge_data. A lookup reads the patient's open episode, fills the boxes and keeps the
 * patient, episode and stay in members; the actions work on these kept values, not on the text
 * shown. Processing the bill stamps the typed moment, runs the bed charges and prints. Discharging
 * does all of that first and then closes the stay in a transaction of its own. Both buttons are
 * off until a lookup succeeds.
 */
#include "inpatient/ipdischarge.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/bedcharges.h"
#include "inpatient/ipdischarge_data.h"
#include "reports/window/systemreport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace inpatient {

namespace {

// The status board checks a right of this same name before it opens the screen, so a change here
// has to be made there too.
const QString Right = QStringLiteral("IP Discharge");

}  // namespace

IPDischarge::IPDischarge() : StayForm(QStringLiteral("IPDischarge"))
{
    setWindowTitle(QStringLiteral("In Patient Discharge"));
    setTwipsSize(7800, 6600);
    // No call below passes true for enabled, so every box made here is for display: lookup() fills
    // it and the user cannot type into it.
    auto box = [&](const QString& name, int left, int top, int width, bool enabled = false) {
        auto* b = placed<QLineEdit>(left, top, width, 315, name);
        b->setEnabled(enabled);
        return b;
    };
    label(QStringLiteral("Label2"), QStringLiteral("Ref. No"), 3300, 300, 900);
    FRDICode = box(QStringLiteral("FRDICode"), 4260, 240, 1200);
    label(QStringLiteral("Label3"), QStringLiteral("Name"), 240, 720, 1200);
    FName = box(QStringLiteral("FName"), 1560, 660, 4200);
    label(QStringLiteral("Label4"), QStringLiteral("Age"), 5880, 720, 500);
    FAge = box(QStringLiteral("FAge"), 6420, 660, 900);
    label(QStringLiteral("Label5"), QStringLiteral("Address"), 240, 1140, 1200);
    Fadd1 = box(QStringLiteral("Fadd1"), 1560, 1080, 4200);
    Fadd2 = box(QStringLiteral("Fadd2"), 1560, 1440, 4200);
    Fadd3 = box(QStringLiteral("Fadd3"), 1560, 1800, 4200);
    label(QStringLiteral("Label6"), QStringLiteral("Category"), 240, 2280, 1200);
    FCompany = box(QStringLiteral("FCompany"), 1560, 2220, 3000);
    label(QStringLiteral("Label7"), QStringLiteral("Ward"), 240, 2700, 1200);
    FWard = box(QStringLiteral("FWard"), 1560, 2640, 3000);
    label(QStringLiteral("Label8"), QStringLiteral("Bed"), 4680, 2700, 500);
    FBedno = box(QStringLiteral("FBedno"), 5220, 2640, 900);
    label(QStringLiteral("Label9"), QStringLiteral("DOD"), 240, 3120, 1200);
    placeMoment(1560, 2940, 3060);
    // The moment starts empty; a key in the patient box fills it through patientKey().
    FDOD->clear();
    FTOD->clear();
    label(QStringLiteral("Label10"), QStringLiteral("Bill Type"), 240, 3540, 1200);
    BType = placed<QComboBox>(1560, 3480, 2400, 315, QStringLiteral("BType"));
    BType->setEditable(true);
    // The user may type a document name that is not in the list; NoInsert keeps such a text from
    // being added as an item.
    BType->setInsertPolicy(QComboBox::NoInsert);
    BBill = placed<QPushButton>(600, 5400, 1800, 480, QStringLiteral("BBill"), QStringLiteral("Process IP Bill"));
    BDischarge = placed<QPushButton>(2700, 5400, 1500, 480, QStringLiteral("BDischarge"), QStringLiteral("Discharge"));
    BExit = placed<QPushButton>(4500, 5400, 1500, 480, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FICode}, {"Label2", FRDICode}, {"Label3", FName}, {"Label4", FAge}, {"Label5", Fadd1},
                  {"Label6", FCompany}, {"Label7", FWard}, {"Label8", FBedno}, {"Label9", FDOD}, {"Label10", BType}});

    ui::chainTabOrder({FICode, FRDICode, FDOD, FTOD, BType, BBill, BDischarge, BExit});
    connect(BBill, &QPushButton::clicked, this, [this] { processBill(); });
    connect(BDischarge, &QPushButton::clicked, this, [this] { discharge(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void IPDischarge::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({[&] {
        ui::showPlainPictures(this, {BDischarge, BExit});
        BBill->setIcon(ui::picture(QStringLiteral("Lbutton.jpg")));
    }});
    BBill->setEnabled(false);
    BDischarge->setEnabled(false);
    BType->clear();
    // Gives "IP BILL1" to "IP BILL11". The item text itself is the document name processBill()
    // prints, so it is more than a caption.
    for (int i = 1; i <= 11; ++i)
        BType->addItem(QStringLiteral("IP BILL%1").arg(i));
    BType->setCurrentIndex(0);
    FICode->setFocus();
}

IPDischarge* IPDischarge::openForPatient(int patient)
{
    return openFor<IPDischarge>(QStringLiteral("IPDischarge"), patient);
}

// Drops the loaded patient but leaves the texts in the boxes. The buttons go off with him, so
// neither action can be clicked with patient and episode 0. Resetting toldNoBedCharges_ means that
// loading the same patient again allows the bed-charge notice once more.
void IPDischarge::forget()
{
    patient_ = 0;
    episode_ = 0;
    stay_ = {};
    toldNoBedCharges_ = 0;
    BBill->setEnabled(false);
    BDischarge->setEnabled(false);
}

void IPDischarge::lookup()
{
    const int patient = typedPatient();
    if (!patient)
        return;
    // Done before the read, so that a failed read or an unknown patient leaves nobody loaded and
    // both buttons off.
    forget();
    std::optional<DischargeView> v;
    if (!ui::runOnR([&](db::Connection& r) {
            v = dischargeView(r, patient);
        }))
        return;
    if (!v) {
        ui::msgBox(notFoundText());
        for (QLineEdit* b : {FICode, FRDICode, FName, Fadd1, Fadd2, Fadd3, FAge, FWard, FCompany, FBedno})
            b->clear();
        return;
    }
    FRDICode->setText(QString::number(v->episode));
    // No register row of an admitted patient: his boxes are emptied, never
    // left with the previous patient's text.
    FName->setText(v->name);
    Fadd1->setText(v->add1);
    Fadd2->setText(v->add2);
    Fadd3->setText(v->add3);
    FCompany->setText(v->company);
    FWard->setText(v->ward);
    FBedno->setText(v->bed);
    FAge->setText(v->age);
    // From here the actions have their keys. stay_ is the stay as the screen saw it; both writes
    // compare it with the current one to notice a transfer made meanwhile.
    patient_ = patient;
    episode_ = v->episode;
    stay_ = v->stay;
    BDischarge->setEnabled(true);
    BBill->setEnabled(true);
    // Comes after the buttons are enabled, because a disabled widget cannot take the focus.
    BDischarge->setFocus();
}

namespace {

// True when done; otherwise the refusal is shown.
bool shownDone(const DischargeResult& res)
{
    switch (res.outcome) {
    case DischargeOutcome::Done:
        return true;
    case DischargeOutcome::NotFound:
        ui::msgBox(StayForm::notFoundText());
        return false;
    case DischargeOutcome::OutOfOrder:
        ui::msgBox(res.refusal);
        return false;
    }
    // Each enumerator returns inside the switch; this line is reached only by a value outside the
    // enumeration.
    return false;
}

}  // namespace

// The stamp is committed before the charges run, so a failure further down leaves the discharge
// date and time in the tables. Processing the bill again simply overwrites them, as the stay and
// the episode are still open.
bool IPDischarge::processBill()
{
    if (!ui::rightAssigned(Right))
        return false;
    if (!loadedStillTyped())
        return false;
    const std::optional<DischargeMoment> at = dischargeMoment(FDOD->text(), FTOD->text());
    if (!at) {
        ui::msgBox(QStringLiteral("Invalid Date or Time"));
        return false;
    }
    // A fresh result already says Done. The return value of runOnR must therefore be tested before
    // shownDone(), or a failed save would pass for a successful one.
    DischargeResult res;
    if (!ui::runOnR([&](db::Connection& r) {
            res = stampDischarge(r, patient_, episode_, *at, Clock::now(), stay_);
        }))
        return false;
    if (!shownDone(res))
        return false;
    if (!RunBedCalculate::runAndReport())
        return false;  // a bill over half-computed charges is not printed
    // Without statements the bill carries no bed or nursing charges. That is
    // said once for the patient's bill, however often it is processed again
    // (Discharge processes it once more before it discharges).
    if (toldNoBedCharges_ != episode_) {
        int statements = 0;
        ui::runOnR([&](db::Connection& r) { statements = RunBedCalculate::storedStatements(r); });
        if (statements == 0) {
            ui::msgBox(RunBedCalculate::notSetUp());
            // For example, with episode 512 the first run shows the notice and stores 512; the run
            // started by Discharge then finds 512 and stays silent.
            toldNoBedCharges_ = episode_;
        }
    }
    // The chosen bill type selects the document, and the episode number is the key it is printed
    // for.
    reports::printDocument(BType->currentText(), rt::reportKeyText(episode_));
    return true;
}

// The bill is processed and printed first, and a refusal or failure there stops the discharge
// before anything is closed.
bool IPDischarge::discharge()
{
    if (!processBill())
        return false;
    const std::optional<DischargeMoment> at = dischargeMoment(FDOD->text(), FTOD->text());
    DischargeResult res;
    if (!ui::runOnR([&](db::Connection& r) {
            // The stay is checked a second time here, because the stamp's transaction has ended
            // and its locks no longer protect what it found.
            res = dischargePatient(r, patient_, episode_, *at, Clock::now(), stay_);
        }))
        return false;
    if (!shownDone(res))
        return false;
    // With the buttons off, a second click cannot discharge the same patient again.
    forget();
    return true;
}

}  // namespace inpatient
