/*
 * Runs the out-patient registration screen: a patient is loaded by number, the visit is priced,
 * and the save posts it and prints a receipt. Most changes of category, ward, doctor, visit or
 * department end in calcOPFees, which refills the fee boxes and decides whether Save is enabled.
 * busy_ is set during database work, so signals fired by filling the controls do not start a
 * second calculation. loadedPatient_ names the patient that may be saved and falls back to 0 as
 * soon as the number is edited.
 */
#include "registration/opreg.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/typednumber.h"
#include "common/ui/controls.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/lookups.h"
#include "registration/opfees.h"
#include "registration/opreg_data.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"
#include "reports/window/systemreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace registration {

namespace {

using ui::isEnter;

// A key that types something (a character, Backspace or Enter), as against
// the arrow and function keys.
bool isTypedKey(const QKeyEvent* k)
{
    if (isEnter(k) || k->key() == Qt::Key_Backspace)
        return true;
    const QString t = k->text();
    // Tab and Escape do carry a text, but a control character, so the test for a printable one
    // leaves them out.
    return !t.isEmpty() && t[0].isPrint();
}

// Selects the last entry equal to `text`; with none the selection stays.
void selectLast(QComboBox* list, const QString& text)
{
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->itemText(i) == text) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

QString shown(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? list->currentText() : QString();
}

}  // namespace

// Places the controls first and connects their signals last, so that setting them up triggers no
// handler.
OPReg::OPReg() : ui::Form(QStringLiteral("OPReg"))
{
    setWindowTitle(QStringLiteral("Out Patient Registration"));
    setTwipsSize(9360, 6840);

    auto list = [&](const QString& name, int left, int top, int width) {
        return placed<QComboBox>(left, top, width, 315, name);
    };
    auto box = [&](const QString& name, int left, int top, int width, int maxLength) {
        QLineEdit* b = placed<QLineEdit>(left, top, width, 315, name);
        b->setMaxLength(maxLength);
        return b;
    };

    label(QStringLiteral("Label1"), QStringLiteral("Category"), 240, 300, 1100);
    FCompany = list(QStringLiteral("FCompany"), 1440, 240, 3000);
    label(QStringLiteral("Label2"), QStringLiteral("Ward"), 4680, 300, 700);
    FWard = list(QStringLiteral("FWard"), 5400, 240, 2760);
    // This hidden box holds the type of the chosen doctor: doctorLookup and calcOPFees write it,
    // and feeInputs hands it to the pricing.
    FDoctorType = box(QStringLiteral("FDoctorType"), 8280, 240, 600, 40);
    FDoctorType->hide();
    Label14 = placed<ui::ClickLabel>(8760, 60, 480, 480, QStringLiteral("Label14"), QStringLiteral("*"));
    Label14->setFont(ui::makeFont(QStringLiteral("MS Sans Serif"), 18, true));

    label(QStringLiteral("Label3"), QStringLiteral("Reg No"), 240, 780, 1100);
    FICode = box(QStringLiteral("FICode"), 1440, 720, 1500, 20);
    BSearch = placed<QPushButton>(3000, 720, 480, 315, QStringLiteral("BSearch"), QStringLiteral("<P"));
    label(QStringLiteral("Label4"), QStringLiteral("Name"), 240, 1200, 1100);
    FName = box(QStringLiteral("FName"), 1440, 1140, 4200, 40);
    label(QStringLiteral("Label5"), QStringLiteral("Age"), 5880, 1200, 500);
    FAge = box(QStringLiteral("FAge"), 6480, 1140, 700, 10);
    FSex = list(QStringLiteral("FSex"), 7320, 1140, 840);
    FSex->setEditable(true);
    // A typed entry is accepted as the current text but is not added to the list.
    FSex->setInsertPolicy(QComboBox::NoInsert);
    label(QStringLiteral("Label6"), QStringLiteral("DOB"), 240, 1620, 1100);
    FDOB = placed<QLineEdit>(1440, 1560, 1500, 315, QStringLiteral("FDOB"));
    FDOB->setInputMask(QStringLiteral("99/99/9999;_"));
    FTOB = box(QStringLiteral("FTOB"), 3000, 1560, 1000, 10);
    label(QStringLiteral("Label7"), QStringLiteral("Doctor"), 240, 2040, 1100);
    FDoctor = list(QStringLiteral("FDoctor"), 1440, 1980, 3000);
    label(QStringLiteral("Label8"), QStringLiteral("Depart."), 4680, 2040, 700);
    FDepartment = list(QStringLiteral("FDepartment"), 5400, 1980, 2760);
    label(QStringLiteral("Label9"), QStringLiteral("Ail. Desc"), 240, 2460, 1100);
    FAilment = box(QStringLiteral("FAilment"), 1440, 2400, 4200, 40);
    label(QStringLiteral("Label10"), QStringLiteral("Visit"), 5880, 2460, 500);
    FVisit = list(QStringLiteral("FVisit"), 6480, 2400, 1680);
    FDisplay = placed<QListWidget>(240, 2880, 7920, 1500, QStringLiteral("FDisplay"));

    label(QStringLiteral("Label11"), QStringLiteral("Reg Fee"), 240, 4620, 1100);
    FRegFee = box(QStringLiteral("FRegFee"), 1440, 4560, 1200, 10);
    label(QStringLiteral("Label12"), QStringLiteral("Consultation"), 2880, 4620, 1100);
    FConsult = box(QStringLiteral("FConsult"), 4020, 4560, 1200, 10);
    label(QStringLiteral("Label13"), QStringLiteral("Total"), 5460, 4620, 600);
    FTotal = box(QStringLiteral("FTotal"), 6120, 4560, 1200, 10);
    for (QLineEdit* b : {FRegFee, FConsult, FTotal})
        b->setAlignment(Qt::AlignRight);
    // The total is derived by updateTotal from the two fee boxes, so it takes no typing.
    FTotal->setEnabled(false);
    FCredit = placed<QCheckBox>(1440, 5040, 1500, 315, QStringLiteral("FCredit"), QStringLiteral("&Credit"));
    pairCaptions({{"Label1", FCompany}, {"Label2", FWard}, {"Label3", FICode}, {"Label4", FName}, {"Label5", FAge},
                  {"Label6", FDOB}, {"Label7", FDoctor}, {"Label8", FDepartment}, {"Label9", FAilment},
                  {"Label10", FVisit}, {"Label11", FRegFee}, {"Label12", FConsult}, {"Label13", FTotal}});

    BClear = placed<QPushButton>(1440, 5700, 1500, 480, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BSave = placed<QPushButton>(3600, 5700, 1500, 480, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(5760, 5700, 1500, 480, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    // Save stays off until calcOPFees has priced a visit successfully.
    BSave->setEnabled(false);

    ui::chainTabOrder({FCompany, FWard, FICode, BSearch, FName, FAge, FSex, FDOB, FTOB, FDoctor,
                       FDepartment, FAilment, FVisit, FDisplay, FRegFee, FConsult, FCredit,
                       BClear, BSave, BExit});
    // These are the boxes where eventFilter acts on Enter, on typed keys or on leaving the box; a
    // control missing here gets none of that handling.
    for (QWidget* w : std::initializer_list<QWidget*>{FICode, FCompany, FWard, FName, FDOB, FAge, FDoctor, FVisit,
                                                      FDepartment, FAilment})
        w->installEventFilter(this);

    connect(FCompany, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Emptying the list reports index -1, which is no choice of a category and must not start
        // a calculation.
        if (i >= 0)
            calcOPFees();
    });
    connect(FWard, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            wardClicked();
    });
    // The total follows every change of a fee, whether typed or set by calcOPFees.
    connect(FRegFee, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(FConsult, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    // A number changed without Enter no longer names the loaded patient.
    connect(FICode, &QLineEdit::textChanged, this, [this] { loadedPatient_ = 0; });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(Label14, &ui::ClickLabel::clicked, this, [this] { showPlaceholders(); });
}

void OPReg::onLoad()
{
    busy_ = false;
    // While this is set, wardClicked does not move the focus to the patient number when filling
    // the ward list selects an entry.
    loading_ = true;
    BSave->setEnabled(false);
    centreOnScreen();
    ui::runLoadSteps({[&] {
        ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
        BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        for (QPushButton* b : {BSave, BClear, BExit})
            b->setIcon(ui::picture(QStringLiteral("button.jpg")));
    }});
    if (!busy_) {
        // Filling the lists selects entries, and their handlers call calcOPFees; with busy_ set
        // those calls return at once instead of pricing a half-filled form.
        QScopedValueRollback busy(busy_, true);
        auto fill = [](QComboBox* list, const std::function<QStringList(db::Connection&)>& read) {
            // The list is emptied before the read, so a read that fails leaves no outdated entries
            // to pick.
            list->clear();
            db::OpenScope r(db::D().R());
            list->addItems(read(*r));
        };
        ui::runLoadSteps({
            [&] {
                // Categories come before wards, because fillWards asks for the wards of the
                // category that is selected at that moment.
                fill(FCompany, [](db::Connection& r) { return masters::categories(r, db::Listed::Sorted); });
                if (FCompany->count())
                    FCompany->setCurrentIndex(0);
            },
            [&] { fillWards(); },
            [&] { fill(FDoctor, [](db::Connection& r) { return masters::doctorNames(r, db::Listed::Sorted); }); },
            [&] { fill(FVisit, masters::visitTypes); },
            [&] {
                fill(FDepartment, [](db::Connection& r) { return masters::departmentNames(r, db::Listed::Sorted); });
            },
        });
        // Adding items to an empty list makes Qt select the first one; the user has to choose a
        // doctor, visit and department, so the selection is taken back.
        for (QComboBox* l : {FDoctor, FVisit, FDepartment})
            l->setCurrentIndex(-1);
    }
    FSex->clear();
    FSex->addItems({QStringLiteral("F"), QStringLiteral("M")});  // sorted
    FSex->setCurrentIndex(-1);
    loading_ = false;
    FTotal->setEnabled(false);
}

void OPReg::fillWards()
{
    FWard->clear();
    db::OpenScope r(db::D().R());
    FWard->addItems(masters::outpatientWards(*r, shown(FCompany), db::Listed::Sorted));
    // Selecting the first ward fires wardClicked. Both callers hold busy_ here, so that starts no
    // fee calculation.
    if (FWard->count())
        FWard->setCurrentIndex(0);
}

bool OPReg::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        // The lookup gets false because the focus is already on its way to another control and
        // must not be pulled to the ailment. The event is passed on in either case.
        if (ui::leavesBox(o, e)) {
            if (o == FDoctor || o == FVisit)
                doctorLookup(false);
            else if (o == FDepartment)
                calcOPFees();
        }
        return ui::Form::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (o == FCompany && isTypedKey(k)) {
        companyKey();
        return isEnter(k);  // a character still picks a category by its letter
    }
    if (o == FWard && isTypedKey(k)) {
        calcOPFees();
        if (isEnter(k))
            FICode->setFocus();
        return isEnter(k);
    }
    // From here on Enter alone matters; other keys go to the control as usual.
    if (!isEnter(k))
        return ui::Form::eventFilter(o, e);
    if (o == FICode)
        loadPatient();
    else if (o == FName)
        FDOB->setFocus();
    else if (o == FDOB)
        dobEntered();
    else if (o == FAge)
        ageEntered();
    else if (o == FDoctor || o == FVisit)
        doctorLookup();
    else if (o == FDepartment) {
        calcOPFees();
        FAilment->setFocus();
    } else if (o == FAilment) {
        // While pricing has not succeeded Save is disabled and cannot take the focus, so the
        // cursor stays in the ailment.
        if (BSave->isEnabled())
            BSave->setFocus();
    }
    // Enter has been dealt with, so it does not reach the control as well.
    return true;
}

// Loads the patient whose number is typed and fills the form from the patient row, then from
// earlier visits. The controls are set under busy_, and the fees are worked out once afterwards
// rather than at every selection. The patient becomes the one to save at the very end.
void OPReg::loadPatient()
{
    if (busy_)
        return;
    const std::optional<int> number = patientNumberOf(FICode->text());
    int loaded = 0;
    std::optional<PatientRow> row;
    bool declined = false;
    ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(busy_, true);
        // A text that is no patient number becomes 0 and is reported as not found.
        const int n = number.value_or(0);
        const std::optional<PatientRow> p = number ? currentPatient(r, n) : std::nullopt;
        if (p && p->admitted() &&
            ui::msgBox(QStringLiteral("Patient Already Admitted Wish to register in OP"), ui::Buttons::YesNo) ==
                ui::Answer::No) {
            // Emptying the number also resets loadedPatient_ through its textChanged handler; the
            // other boxes keep what they held.
            FICode->clear();
            declined = true;
            return;
        }
        if (!p) {
            ui::msgBox(QStringLiteral("Patient Not Found"));
        } else {
            // A column that is empty leaves its box as it was.
            if (!p->isNull(QStringLiteral("Name")))
                FName->setText(p->name);
            if (p->dob.isValid())
                FDOB->setText(rt::dateText(p->dob));
            if (!p->isNull(QStringLiteral("TOB")))
                FTOB->setText(p->tob);
            FSex->setCurrentIndex(FSex->findText(p->sex == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("F")));
            selectLast(FCompany, p->company);
            selectLast(FWard, p->ward);
            showAgeFromDob();
            loaded = n;
            row = p;
        }
        const std::vector<OPPastVisit> visits = pastOPVisits(r, n);
        if (!visits.empty()) {
            // The first visit in the list overrides the category and ward just taken from the
            // patient row. A value that is no longer in its list leaves the selection as it was.
            selectLast(FCompany, visits.front().company);
            selectLast(FWard, visits.front().ward);
            selectLast(FDoctor, visits.front().doctor);
            selectLast(FDepartment, visits.front().department);
        }
        // The list is rebuilt even when the patient was not found, so the visits of the patient
        // before do not stay on screen.
        FDisplay->clear();
        for (const OPPastVisit& v : visits)
            FDisplay->addItem(pastVisitLine(v));
    });
    // busy_ was released when the lambda above ended; inside it this call would return without
    // doing anything.
    calcOPFees();
    if (!loaded || declined)
        return;
    // A patient with earlier visits gets the second visit type, a new one the first. With a single
    // type in the list, index 0 serves both.
    if (FVisit->count())
        FVisit->setCurrentIndex(FDisplay->count() > 0 && FVisit->count() > 1 ? 1 : 0);
    // The visit type has to be set before this call, since the fees it calculates depend on it. It
    // leaves the focus on the ward, so the name is focused afterwards.
    companyKey();
    FName->setFocus();
    // Set last, after all changes to the form; save refuses to run while it is 0.
    loadedPatient_ = loaded;
    loadedRow_ = row;
}

// Reloads the wards for the selected category, prices the visit again and goes on to the ward. The
// refill runs under busy_, which is released before the calculation.
void OPReg::companyKey()
{
    if (!busy_) {
        ui::runHandler([&] {
            QScopedValueRollback busy(busy_, true);
            fillWards();
        });
    }
    calcOPFees();
    // This must come last: refilling the wards fires wardClicked, which sends the focus to the
    // patient number.
    FWard->setFocus();
}

void OPReg::wardClicked()
{
    calcOPFees();
    if (!loading_)
        FICode->setFocus();
}

// Fetches the chosen doctor's department and type, then prices the visit. With no doctor chosen it
// does nothing, and the focus stays where it is.
void OPReg::doctorLookup(bool moveFocus)
{
    const QString doctor = rt::trimBlanks(shown(FDoctor));
    if (doctor.isEmpty())
        return;
    if (!busy_) {
        ui::runOnR([&](db::Connection& r) {
            QScopedValueRollback busy(busy_, true);
            // For a name that is not found typeDoctor_ keeps its old value, so calcOPFees looks
            // again and empties the type.
            if (const std::optional<masters::DoctorInfo> d = masters::doctorByName(r, doctor)) {
                selectLast(FDepartment, d->specialist);
                FDoctorType->setText(d->doctorType);
                // Remembers whose type the hidden box holds, which spares calcOPFees a second
                // lookup for the same doctor.
                typeDoctor_ = doctor;
            }
        });
    }
    calcOPFees();
    if (moveFocus)
        FAilment->setFocus();
}

OPFeeInputs OPReg::feeInputs() const
{
    OPFeeInputs v;
    v.department = shown(FDepartment);
    v.ward = shown(FWard);
    v.company = shown(FCompany);
    v.visit = shown(FVisit);
    v.doctor = shown(FDoctor);
    v.doctorType = FDoctorType->text();
    v.icode = FICode->text();
    v.name = FName->text();
    v.age = FAge->text();
    // The current text is read instead of the selected entry, because this list also accepts
    // typing.
    v.sex = FSex->currentText();
    // The displayed text keeps the mask, so an empty date goes in as "__/__/____" and not as bare
    // slashes.
    v.dob = FDOB->displayText();
    v.tob = FTOB->text();
    v.ailment = FAilment->text();
    v.regFee = FRegFee->text();
    v.consult = FConsult->text();
    v.total = FTotal->text();
    v.display = ui::pickedText(FDisplay);
    v.credit = FCredit->isChecked();
    return v;
}

// Prices the visit from what the form shows and writes the fees into their boxes, replacing any
// typed by hand. It is the one place that enables Save, and each failure on the way disables it.
void OPReg::calcOPFees()
{
    if (busy_)
        return;
    OPFeeResult res;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(busy_, true);
        // The type always belongs to the doctor shown: another doctor's
        // type never prices this visit.
        const QString doctor = rt::trimBlanks(shown(FDoctor));
        // The type is looked up again when the doctor has changed since it was stored. No doctor,
        // or an unknown one, leaves an empty type for the tariff search.
        if (doctor != typeDoctor_) {
            const std::optional<masters::DoctorInfo> d = doctor.isEmpty() ? std::nullopt : masters::doctorByName(r, doctor);
            FDoctorType->setText(d ? d->doctorType : QString());
            typeDoctor_ = doctor;
        }
        res = CalcOPFees::run(r, feeInputs());
    });
    // Nothing was calculated, so the boxes still show the fees of earlier inputs; Save goes off to
    // keep those from being posted.
    if (!ran) {
        BSave->setEnabled(false);
        return;
    }
    // The fees are shown before the outcome is tested, so after a failed query the boxes hold what
    // the steps before it gave.
    FConsult->setText(res.consult);
    FRegFee->setText(res.regFee);
    if (!res.ok) {
        BSave->setEnabled(false);
        ui::msgBox(res.error);
        return;
    }
    BSave->setEnabled(true);
}

void OPReg::updateTotal()
{
    // The total the save posts, in cents; none while a fee is no amount as
    // typed ("1,500") or below 0, which the save refuses.
    const std::optional<ledger::Cents> regFee = ledger::Cents::typedOrNothing(FRegFee->text(), rt::Sign::AtLeastZero);
    const std::optional<ledger::Cents> consult = ledger::Cents::typedOrNothing(FConsult->text(), rt::Sign::AtLeastZero);
    // Fees of 100 and 50.50 give 150.50. If either is refused the box goes empty rather than
    // showing the sum of one fee.
    FTotal->setText(regFee && consult ? (*regFee + *consult).text() : QString());
}

void OPReg::showAgeFromDob()
{
    const QDate dob = rt::parseDate(FDOB->text());
    // A date that cannot be read leaves the age as typed.
    if (dob.isValid())
        FAge->setText(QString::number(ageInYears(dob, Clock::today())));
}

void OPReg::dobEntered()
{
    showAgeFromDob();
    FDoctor->setFocus();
}

void OPReg::ageEntered()
{
    const double age = rt::val(FAge->text());
    // From 200 upwards the entry is not taken as an age and the date of birth stays as it was.
    if (age < 200) {
        if (const QDate dob = dateOfBirthForAge(age, Clock::today()); dob.isValid())
            FDOB->setText(rt::dateText(dob));
    }
    // Enter in the date box then works the age out again from the date, through dobEntered.
    FDOB->setFocus();
}

// Empties the form for the next patient. Category and ward are left as they are, so the next
// registration starts with the same pair.
void OPReg::clear()
{
    BSave->setEnabled(false);
    // The total comes last on purpose: emptying the fee boxes makes updateTotal write to it.
    for (QLineEdit* b : {FICode, FName, FAge, FDoctorType, FAilment, FRegFee, FConsult, FTotal})
        b->clear();
    for (QComboBox* l : {FDoctor, FSex, FDepartment})
        l->setCurrentIndex(-1);
    // This has to go together with the hidden type box. Otherwise choosing the same doctor again
    // would look up to date to calcOPFees, and the visit would be priced with an empty type.
    typeDoctor_.clear();
    FDOB->setText(rt::dateText(Clock::today()));
    FTOB->setText(Clock::time().toString(QStringLiteral("HH:mm")));
    FVisit->setCurrentIndex(FVisit->count() ? 0 : -1);
    FDisplay->clear();
    FCredit->setChecked(false);
    // An already empty number box sends no change signal, so the patient is dropped here
    // explicitly.
    loadedPatient_ = 0;
    FICode->setFocus();
}

// Checks the right, the loaded patient and both fees before anything is written, then saves,
// clears the form and prints the receipt. Returns true once the visit is stored and its receipt
// has been requested; each refusal leaves the form filled.
bool OPReg::save()
{
    if (busy_)
        return false;
    // The right is checked again at the save: a later login may lack it.
    if (!ui::rightAssigned(QStringLiteral("OP Registration")))
        return false;
    // This is 0 as well when the number was edited after loading, so a visit cannot be posted
    // under a number whose patient is not on screen.
    if (!loadedPatient_) {
        ui::msgBox(QStringLiteral("Press Enter in the patient number to load the patient"));
        FICode->setFocus();
        return false;
    }
    OPVisit v;
    v.patient = loadedPatient_;
    v.name = FName->text();
    v.company = shown(FCompany);
    v.ward = shown(FWard);
    v.doctor = shown(FDoctor);
    v.department = shown(FDepartment);
    v.ailment = FAilment->text();
    v.ageText = FAge->text();
    v.credit = FCredit->isChecked();
    v.userId = Session::userId();
    // clear() and an edited number do not reset loadedRow_, so the number is compared to keep an
    // earlier patient's row out of this visit.
    if (loadedRow_ && loadedRow_->icode == loadedPatient_)
        v.shownPatient = loadedRow_;
    // A fee typed by hand is posted as typed or not at all: "1,500" is no fee
    // of 1, and a visit takes money in, so "-200" is no fee at all.
    const struct {
        QLineEdit* box;
        QString caption;  // as the label beside it reads
        ledger::Cents* fee;
    } fees[] = {{FRegFee, QStringLiteral("Reg Fee"), &v.regFee}, {FConsult, QStringLiteral("Consultation"), &v.consult}};
    // The fees are checked in screen order; the first one refused shows its message and gets the
    // focus, before the database is touched.
    for (const auto& [box, caption, fee] : fees) {
        try {
            *fee = ledger::Cents::typed(caption, box->text(), rt::Sign::AtLeastZero);
        } catch (const rt::TypedNumberRefused& e) {
            ui::msgBox(e.message());
            box->setFocus();
            return false;
        }
    }
    OPSaved saved;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(busy_, true);
        saved = saveOPVisit(r, v, Clock::now());
    });
    if (!ok)
        return false;  // nothing kept; the form stays filled and nothing prints
    BSave->setEnabled(false);
    // Clearing before printing does no harm, as the receipt number is held in `saved` and not read
    // from the form.
    clear();
    reports::printDocument(QStringLiteral("OP Receipt"), rt::reportKeyText(saved.receiptNo));
    return true;
}

void OPReg::searchPatient()
{
    FICode->setFocus();
    openPatientSearch(QStringLiteral("OPReg"));
}

void OPReg::showPlaceholders()
{
    // Any answer but OK leaves the tooltips unset.
    if (ui::msgBox(QStringLiteral("Security Breached"), ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // The order must be that of CalcOPFees::placeholders(), since the loop pairs the two by index.
    // A name added there without a control here would read past the end of this array.
    QWidget* const controls[] = {FDepartment, FWard, FCompany, FVisit, FDoctor, FDoctorType, FICode, FName, FAge,
                                 FSex, FDOB, FTOB, FAilment, FRegFee, FConsult, FTotal, FDisplay, FCredit};
    const QStringList& names = CalcOPFees::placeholders();
    for (int i = 0; i < names.size(); ++i)
        controls[i]->setToolTip(names[i]);
}

}  // namespace registration
