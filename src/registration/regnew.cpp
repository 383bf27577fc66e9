/*
 * Runs the patient registration form: it builds the controls, fills the lists, steers the cursor
 * from field to field on Enter, and hands the typed details to saveRegistration(). Widget signals
 * and the event filter lead into the handlers. Loading ends in clear(), which brings the form back
 * to an empty registration and is run again after a successful save. The loaded patient's number
 * and rows form one shared state: they are dropped together, and values() passes the rows on only
 * while the number is not 0. The age and date of birth boxes feed each other, through ageEntered()
 * one way and showAgeFromDob() the other.
 */
#include "registration/regnew.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/controls.h"
#include "common/ui/formsetup.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/lookups.h"
#include "registration/patient.h"
#include "registration/regnew_data.h"
#include "registration/searchcallers.h"
#include "reports/window/systemreport.h"
#include "schema/config.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace registration {

namespace {

// Takes the time from Clock, the same source as the dates on this form. The pattern has no AM/PM
// part, so five past three in the afternoon gives 15:05.
QString nowText()
{
    return Clock::time().toString(QStringLiteral("hh:mm"));
}

}  // namespace

RegNew::RegNew() : ui::Form(QStringLiteral("RegNew"))
{
    setWindowTitle(QStringLiteral("Patient Registration"));
    setTwipsSize(10920, 6960);
    // The controls must exist before the connections below, because placeControls() is what
    // assigns the member pointers they use.
    placeControls();

    // The handler may itself call setText() on the box, which sends textChanged again; the second
    // pass finds the text already in its plain form and stops.
    connect(TAge, &QLineEdit::textChanged, this, [this] { keepAgeANumber(); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(BBaby, &QPushButton::clicked, this, [this] { registerBaby(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BOpReg, &QPushButton::clicked, this, [this] { openOutPatientVisit(); });
    connect(BIpReg, &QPushButton::clicked, this, [this] { openAdmission(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(Label10, &ui::ClickLabel::clicked, this, [this] { setupAid(); });
}

// Creates the controls at fixed positions in twips, 1,440 to the inch, and assigns them to the
// public members. The captions of the left column sit about 30 twips below the top of their box,
// which lines the texts up.
void RegNew::placeControls()
{
    // Text boxes get this form as their event filter here; without it Enter, F2 in the number box
    // and the selecting of the age would not reach eventFilter().
    const auto box = [this](int left, int top, int width, const char* name, int length) {
        auto* e = placed<QLineEdit>(left, top, width, 315, QString::fromLatin1(name));
        e->setMaxLength(length);
        e->installEventFilter(this);
        return e;
    };
    // The mask holds the two slashes in place and shows an underscore for a digit not yet typed.
    // Read such a box with displayText(): text() drops the blanks, so an empty date would come
    // back as "//" instead of "__/__/____".
    const auto dateBox = [&](int left, int top, const char* name) {
        QLineEdit* e = box(left, top, 1215, name, 10);
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        return e;
    };
    const auto list = [this](int left, int top, int width, const char* name) {
        auto* c = placed<QComboBox>(left, top, width, 315, QString::fromLatin1(name));
        c->installEventFilter(this);
        return c;
    };

    // Left column.
    label(QStringLiteral("Label1"), QStringLiteral("Reg No"), 240, 270, 1215);
    TICode = box(1560, 240, 1695, "TICode", 20);
    BSearch = placed<QPushButton>(3300, 225, 495, 345, QStringLiteral("BSearch"), QStringLiteral("<P"));
    BBaby = placed<QPushButton>(3900, 225, 1155, 345, QStringLiteral("BBaby"), QStringLiteral("Reg. Baby"));
    BBaby->setToolTip(QStringLiteral("Click to Register Baby for Mother"));
    label(QStringLiteral("Label24"), QStringLiteral("(Press Enter to Autogenerate Regnos)"), 240, 585, 3615);
    label(QStringLiteral("Label2"), QStringLiteral("Name"), 240, 930, 1215);
    TName = box(1560, 900, 3495, "TName", 40);
    label(QStringLiteral("Label16"), QStringLiteral("Sex"), 240, 1330, 1215);
    TSex = list(1560, 1300, 735, "TSex");
    label(QStringLiteral("Label17"), QStringLiteral("Age"), 2460, 1330, 495);
    TAge = box(3000, 1300, 855, "TAge", 10);
    label(QStringLiteral("Label18"), QStringLiteral("DOB"), 240, 1730, 1215);
    TDOB = dateBox(1560, 1700, "TDOB");
    TTOB = box(2880, 1700, 975, "TTOB", 10);
    label(QStringLiteral("Label4"), QStringLiteral("Address"), 240, 2130, 1215);
    Tadd1 = box(1560, 2100, 3495, "Tadd1", 40);
    Tadd2 = box(1560, 2460, 3495, "Tadd2", 40);
    label(QStringLiteral("Label5"), QStringLiteral("City"), 240, 2850, 1215);
    TCity = box(1560, 2820, 1815, "TCity", 20);
    label(QStringLiteral("Label6"), QStringLiteral("Pin"), 3450, 2850, 435);
    TPin = box(3900, 2820, 1155, "TPin", 10);
    label(QStringLiteral("Label7"), QStringLiteral("Phone"), 240, 3250, 1215);
    TPhone = box(1560, 3220, 3495, "TPhone", 40);
    label(QStringLiteral("Label8"), QStringLiteral("Ailment"), 240, 3650, 1215);
    TAilgment = box(1560, 3620, 3495, "TAilgment", 40);
    label(QStringLiteral("Label9"), QStringLiteral("Blood "), 240, 4050, 1215);
    TBloodGrp = list(1560, 4020, 1215, "TBloodGrp");
    label(QStringLiteral("Label19"), QStringLiteral("Category"), 240, 4450, 1215);
    TCompany = list(1560, 4420, 3495, "TCompany");
    label(QStringLiteral("Label15"), QStringLiteral("Admission Date"), 120, 4850, 1440);
    TDOA = dateBox(1560, 4820, "TDOA");
    TTOA = box(2880, 4820, 975, "TTOA", 10);
    LMother = label(QStringLiteral("LMother"), QStringLiteral("Mother's ID"), 240, 5250, 1215);
    TMotherID = box(1560, 5220, 1695, "TMotherID", 20);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Admitted"), 3420, 5250, 855);
    BAdmitted = box(4320, 5220, 375, "BAdmitted", 1);
    // The casts give the braced list a single element type; with labels and line edits mixed, the
    // loop would not compile.
    for (QWidget* w : {static_cast<QWidget*>(LMother), static_cast<QWidget*>(TMotherID),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(BAdmitted)})
        w->hide();

    // Right column.
    Label10 = placed<ui::ClickLabel>(10560, 120, 255, 255, QStringLiteral("Label10"), QStringLiteral("*"));
    label(QStringLiteral("Label25"), QStringLiteral("General Information"), 5400, 240, 3015);
    label(QStringLiteral("Label20"), QStringLiteral("Religion"), 5400, 630, 1335);
    TReligion = box(6840, 600, 1335, "TReligion", 10);
    label(QStringLiteral("Label21"), QStringLiteral("Nationality"), 5400, 1030, 1335);
    TNation = box(6840, 1000, 1335, "TNation", 10);
    label(QStringLiteral("Label22"), QStringLiteral("Income"), 5400, 1430, 1335);
    TIncome = box(6840, 1400, 1335, "TIncome", 10);
    label(QStringLiteral("Label23"), QStringLiteral("Occupation"), 5400, 1830, 1335);
    TOccupation = box(6840, 1800, 3495, "TOccupation", 40);
    label(QStringLiteral("Label12"), QStringLiteral("Address of Relatives / Attenders "), 5400, 2250, 4215);
    label(QStringLiteral("Label11"), QStringLiteral("Name"), 5400, 2630, 1335);
    TKinName = box(6840, 2600, 3495, "TKinName", 40);
    label(QStringLiteral("Label13"), QStringLiteral("Address"), 5400, 3030, 1335);
    TKinAdd1 = box(6840, 3000, 3495, "TKinAdd1", 40);
    label(QStringLiteral("Label14"), QStringLiteral("Phone"), 5400, 3430, 1335);
    TkinAdd2 = box(6840, 3400, 3495, "TkinAdd2", 40);
    LSpecial = label(QStringLiteral("LSpecial"), QStringLiteral("Special Information"), 5400, 3850, 3015);
    LSpecial->hide();
    // The four rows stand 400 twips apart, at 4220, 4620, 5020 and 5420. They start hidden, and
    // clear() shows those that have a configured caption.
    for (int n = 0; n < 4; ++n) {
        const int top = 4220 + 400 * n;
        LSpecialN[size_t(n)] = label(QStringLiteral("LSpecial%1").arg(n + 1), QString(), 5400, top + 30, 1335);
        FSpecial[size_t(n)] = box(6840, top, 3495, "", 255);
        // The numbered name is set after creation, since box() takes a fixed literal. setupAid()
        // writes the same names into the fields.
        FSpecial[size_t(n)]->setObjectName(QStringLiteral("FSpecial%1").arg(n + 1));
        LSpecialN[size_t(n)]->hide();
        FSpecial[size_t(n)]->hide();
    }

    // Button row.
    const auto button = [this](int left, const char* name, const char* caption) {
        return placed<QPushButton>(left, 6000, 1455, 495, QString::fromLatin1(name), QString::fromLatin1(caption));
    };
    BClear = button(1560, "BClear", "C&lear");
    BOpReg = button(3120, "BOpReg", "&OP Reg");
    BIpReg = button(4680, "BIpReg", "&IP Reg");
    BSave = button(6240, "BSave", "&Save");
    BExit = button(7800, "BExit", "E&xit");
    BSave->setEnabled(false);
    // The names here have to match those given to label() above, so renaming a caption means
    // changing both places.
    pairCaptions({{"Label1", TICode}, {"Label2", TName}, {"Label16", TSex}, {"Label17", TAge}, {"Label18", TDOB},
                  {"Label4", Tadd1}, {"Label5", TCity}, {"Label6", TPin}, {"Label7", TPhone}, {"Label8", TAilgment},
                  {"Label9", TBloodGrp}, {"Label19", TCompany}, {"Label15", TDOA}, {"LMother", TMotherID},
                  {"Label3", BAdmitted}, {"Label20", TReligion}, {"Label21", TNation}, {"Label22", TIncome},
                  {"Label23", TOccupation}, {"Label11", TKinName}, {"Label13", TKinAdd1}, {"Label14", TkinAdd2},
                  {"LSpecial1", FSpecial[0]}, {"LSpecial2", FSpecial[1]}, {"LSpecial3", FSpecial[2]},
                  {"LSpecial4", FSpecial[3]}});

    // Hidden boxes may stay in the chain: Qt passes over them when tabbing, and they take their
    // place once they are shown.
    ui::chainTabOrder({TICode, BSearch, BBaby, TName, TSex, TAge, TDOB, TTOB, Tadd1, Tadd2, TCity, TPin,
                       TPhone, TAilgment, TBloodGrp, TCompany, TDOA, TTOA, TMotherID, BAdmitted, TReligion,
                       TNation, TIncome, TOccupation, TKinName, TKinAdd1, TkinAdd2, FSpecial[0], FSpecial[1],
                       FSpecial[2], FSpecial[3], BClear, BOpReg, BIpReg, BSave, BExit});
}

// Runs the loading as a list of steps whose order matters: the lists are emptied, then filled, and
// clear() comes last to set the starting state over whatever the earlier steps left.
void RegNew::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BOpReg, BClear, BIpReg, BSave, BExit, BBaby});
            BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
        [&] {
            BSave->setEnabled(false);
            LMother->hide();
            TMotherID->hide();
        },
        [&] {
            TDOA->setText(rt::dateText(Clock::today()));
            TDOB->setText(rt::dateText(Clock::today()));
            TTOA->setText(nowText());
            TTOB->setText(nowText());
        },
        [&] {
            TSex->clear();
            TSex->addItems({QStringLiteral("F"), QStringLiteral("M")});
            // Adding items to an empty combo box makes Qt select the first one, so the selection
            // is taken away after the filling. Otherwise a sex nobody chose would be saved.
            TSex->setCurrentIndex(-1);
            TBloodGrp->clear();
            QStringList groups{"O+ve", "O-ve", "A+ve", "A-ve", "B+ve", "B-ve", "AB+ve", "AB-ve"};
            // Sorting goes by character code, where "+" comes before "-" and both before letters:
            // A+ve, A-ve, AB+ve, AB-ve, B+ve, B-ve, O+ve, O-ve.
            std::sort(groups.begin(), groups.end());
            TBloodGrp->addItems(groups);
            TBloodGrp->setCurrentIndex(-1);
        },
        [&] { TCompany->clear(); },
        ui::onR([&](db::Connection& r) {
            // addItems() appends, so the step before must have emptied the list, or a second load
            // would show the categories twice.
            TCompany->addItems(masters::categories(r, db::Listed::Sorted));
            TCompany->setCurrentIndex(-1);
        }),
        [&] { BAdmitted->setText(QStringLiteral("T")); },
        [&] { clear(); },
    });
}

// Brings the form back to a new registration: today's date and the present time in the date and
// time boxes, no choice in the lists, Save disabled and no loaded patient. save() calls it after
// storing, so anything still needed from the form has to be kept beforehand.
void RegNew::clear()
{
    BSave->setEnabled(false);
    // Everything special is hidden first, then shown again per caption. With a caption for
    // REGSPECIAL2 alone, the heading and the second row appear, that row at its own place at 4620
    // with the gap above it left open.
    for (int n = 0; n < 4; ++n) {
        FSpecial[size_t(n)]->clear();
        FSpecial[size_t(n)]->hide();
        LSpecialN[size_t(n)]->hide();
    }
    LSpecial->hide();
    // The captions are read again at every Clear, so a changed configuration shows now.
    for (int n = 0; n < 4; ++n) {
        QString caption;
        // The try stands inside the loop, so a failure on one caption still lets the others be
        // read.
        try {
            caption = schema::RSystemString(QStringLiteral("REGSPECIAL%1").arg(n + 1));
        } catch (const std::exception&) {
            // An unreachable configuration leaves the field hidden.
        }
        configuredCaptions_[size_t(n)] = caption;
        LSpecialN[size_t(n)]->setText(caption);
        if (!caption.isEmpty()) {
            FSpecial[size_t(n)]->clear();
            LSpecialN[size_t(n)]->show();
            FSpecial[size_t(n)]->show();
            LSpecial->show();
        }
    }
    TICode->setEnabled(true);
    BOpReg->setEnabled(true);
    BIpReg->setEnabled(true);

    TName->clear();
    TDOB->setText(rt::dateText(Clock::today()));
    TDOA->setText(rt::dateText(Clock::today()));
    TTOB->setText(nowText());
    TTOA->setText(nowText());
    TSex->setCurrentIndex(-1);
    TAge->clear();
    // Called directly because clear() on a box that is already empty sends no textChanged, as on
    // the first load; the box would then stay blank instead of showing 0.
    keepAgeANumber();
    for (QLineEdit* e : {Tadd1, Tadd2, TCity, TPin, TPhone, TReligion, TNation})
        e->clear();
    TCompany->setCurrentIndex(-1);
    for (QLineEdit* e : {TIncome, TOccupation, TAilgment, TKinName, TKinAdd1, TkinAdd2})
        e->clear();
    TBloodGrp->setCurrentIndex(-1);
    TMotherID->clear();
    BAdmitted->setText(QStringLiteral("T"));
    TICode->clear();
    // The number and both rows go together. A row left behind would belong to a patient who is no
    // longer on the form.
    loadedPatient_ = 0;
    loadedRow_.reset();
    loadedSpecial_.reset();
    TICode->setFocus();
}

// Sees the events of the boxes and lists before they do. Returning true consumes the key, so
// neither the field nor the form acts on it a second time; other events go on to the base class.
bool RegNew::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && o == TAge) {
        // The whole age is selected, so typing replaces it (also after a mouse click).
        TAge->selectAll();
        // A mouse press is handled after the focus arrives and would undo the selection, so it is
        // made again once the pending events are through. With TAge as the timer's context, the
        // call is dropped if the box is destroyed first.
        QTimer::singleShot(0, TAge, [this] { TAge->selectAll(); });
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == TICode && k->key() == Qt::Key_F2) {
            // A look-up only: the search is shown without this form's key.
            ui::forms().show(QStringLiteral("PSearch"));
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // The cast holds because the filter is installed here on line edits and combo boxes,
            // which are widgets.
            enter(static_cast<QWidget*>(o));
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

// Decides what Enter does in a field: load a record, work out age or date of birth, or move the
// cursor on.
void RegNew::enter(QWidget* field)
{
    if (field == TICode)
        loadPatient();
    else if (field == TName) {
        // A name has to be present for Enter here to enable Save; with an empty name the cursor
        // still moves on.
        if (!TName->text().isEmpty())
            BSave->setEnabled(true);
        TSex->setFocus();
    } else if (field == TSex)
        (patientNumberOf(TICode->text()) ? static_cast<QWidget*>(TDOB) : TAge)->setFocus();
    else if (field == TAge)
        ageEntered();
    else if (field == TDOB)
        dobEntered();
    else if (field == TMotherID)
        loadMother();
    else {
        // The plain chain of the left column; the other fields do nothing on Enter.
        const QList<QWidget*> chain{Tadd1, Tadd2, TCity, TPin, TPhone, TAilgment, TBloodGrp, TCompany, BSave};
        // A field outside the chain gives -1 and nothing happens. The last step goes from TCompany
        // to BSave, which takes the focus only when it is enabled.
        const int i = int(chain.indexOf(field));
        if (i >= 0 && i + 1 < chain.size())
            chain[i + 1]->setFocus();
    }
}

// Runs on every change of the box and rewrites the text only if it differs from the plain form of
// its number. That comparison is what ends the chain of signals setText() starts. A value that is
// not finite becomes 0.
void RegNew::keepAgeANumber()
{
    // The age box always holds a plain number: letters go at once, empty shows 0.
    const QString t = TAge->text();
    const double v = rt::val(t);
    const QString n = std::isfinite(v) ? rt::plainNumber(v) : QStringLiteral("0");
    if (n != t)
        TAge->setText(n);
}

// Fills the date of birth from the age, then moves there. An age of 0, which is what an empty box
// shows, leaves the date alone, and so does an age that yields no valid date.
void RegNew::ageEntered()
{
    const double age = rt::val(TAge->text());
    if (age > 0) {
        const QDate dob = dateOfBirthForAge(age, Clock::today());
        if (dob.isValid())
            TDOB->setText(rt::dateText(dob));
    }
    TDOB->setFocus();
}

// Works out the age in whole years as of today and writes it to the age box.
void RegNew::showAgeFromDob()
{
    // An unfinished or impossible date leaves the age as it is.
    const QDate dob = rt::parseDate(TDOB->displayText());
    if (dob.isValid())
        TAge->setText(QString::number(ageInYears(dob, Clock::today())));
}

// Enter in the date box brings the age into line with the date, so a date typed by hand wins over
// an age typed earlier.
void RegNew::dobEntered()
{
    showAgeFromDob();
    Tadd1->setFocus();
}

// Names this form as the caller of the search, which the F2 look-up does not do.
void RegNew::searchPatient()
{
    TICode->setFocus();
    openPatientSearch(QStringLiteral("RegNew"));
}

// Starts a baby's registration: it shows the mother's number box and drops the number and rows of
// any loaded patient, so that values() no longer describes a registered one. Name, address and the
// other details stay as they are. Enter in the mother's box then goes to loadMother().
void RegNew::registerBaby()
{
    LMother->show();
    TMotherID->show();
    TICode->clear();
    loadedPatient_ = 0;
    loadedRow_.reset();
    loadedSpecial_.reset();
    // The baby's own special fields start empty, never another patient's.
    for (QLineEdit* f : FSpecial)
        f->clear();
    TMotherID->setFocus();
}

// Checks the user's right by its name before the form is shown; without it a message appears and
// nothing opens.
void RegNew::openOutPatientVisit()
{
    if (!ui::hasRight(QStringLiteral("OP Registration"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Out Patient Registration."));
        return;
    }
    ui::forms().show(QStringLiteral("OPReg"));
}

// The same check as for out-patients, under its own right.
void RegNew::openAdmission()
{
    if (!ui::hasRight(QStringLiteral("IP Registration"))) {
        ui::msgBox(QStringLiteral("You have no right to open the IP Registration."));
        return;
    }
    ui::forms().show(QStringLiteral("IPReg"));
}

// After OK, shows the special and mother's fields and labels controls with their own names, such
// as the tooltip "TICode.Text". The special fields' contents are overwritten by names such as
// FSpecial1; clear() empties them again but leaves the tooltips.
void RegNew::setupAid()
{
    if (ui::msgBox(QStringLiteral("Security Breach"), ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    LSpecial->show();
    for (int n = 0; n < 4; ++n) {
        FSpecial[size_t(n)]->show();
        LSpecialN[size_t(n)]->show();
        FSpecial[size_t(n)]->setText(QStringLiteral("FSpecial%1").arg(n + 1));
    }
    for (QWidget* w : {static_cast<QWidget*>(TMotherID), static_cast<QWidget*>(BAdmitted),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(LMother)})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{
             TICode, TAge, TTOB, Tadd1, Tadd2, TCity, TPin, TPhone, TAilgment, TBloodGrp, TCompany, TReligion,
             TNation, TIncome, TOccupation, TKinName, TKinAdd1, TkinAdd2, TMotherID, BAdmitted, TDOA, TTOA, TName,
             TDOB, TSex})
        w->setToolTip(w->objectName() + QStringLiteral(".Text"));
}

// Collects the form as it stands, without checking or converting anything; the texts go to
// saveRegistration() as typed.
RegistrationValues RegNew::values() const
{
    RegistrationValues v;
    v.number = TICode->text();
    v.loadedPatient = loadedPatient_;
    // The rows go along only with a loaded patient, for the save to compare with what is stored by
    // then.
    if (loadedPatient_) {
        v.loadedRow = loadedRow_;
        v.loadedSpecial = loadedSpecial_;
    }
    v.name = TName->text();
    v.dob = TDOB->displayText();
    v.tob = TTOB->text();
    // Index -1 means nothing was chosen and is passed on as an empty text.
    v.sex = TSex->currentIndex() >= 0 ? TSex->currentText() : QString();
    v.add1 = Tadd1->text();
    v.add2 = Tadd2->text();
    v.city = TCity->text();
    v.pin = TPin->text();
    v.phone = TPhone->text();
    v.religion = TReligion->text();
    v.nation = TNation->text();
    v.company = TCompany->currentIndex() >= 0 ? TCompany->currentText() : QString();
    v.income = TIncome->text();
    v.occupation = TOccupation->text();
    v.ailgment = TAilgment->text();
    v.doa = TDOA->displayText();
    v.toa = TTOA->text();
    v.kinName = TKinName->text();
    v.kinAdd1 = TKinAdd1->text();
    v.kinAdd2 = TkinAdd2->text();
    v.bloodGrp = TBloodGrp->currentIndex() >= 0 ? TBloodGrp->currentText() : QString();
    v.status = BAdmitted->text();
    v.motherId = TMotherID->text();
    // isHidden() tells whether the heading itself was hidden, whereas isVisible() would also be
    // false whenever the form is off the screen.
    v.specialShown = !LSpecial->isHidden();
    for (size_t n = 0; n < 4; ++n) {
        v.specialCaptions[n] = LSpecialN[n]->text();
        v.specialValues[n] = FSpecial[n]->text();
    }
    return v;
}

// Stores the registration, tells the clerk the number, clears the form and prints the configured
// document. On failure it returns false before clear(), so the entries stay for correction.
bool RegNew::save()
{
    int number = 0;
    try {
        number = saveRegistration(db::D().R(), values());
    } catch (const RegistrationRefused& e) {
        // A refusal shows its own message, whereas other failures get their text from
        // ui::failureText().
        ui::msgBox(e.message());
        return false;
    } catch (const std::exception& e) {
        // Rolled back: the form keeps what the clerk typed and nothing is printed.
        ui::msgBox(ui::failureText(e));
        return false;
    }
    // The number is put in the box before the message, which reads it from there. clear() then
    // empties the box, so the printing below uses the local number.
    TICode->setText(QString::number(number));
    ui::msgBox(QStringLiteral("Reg No is : ") + TICode->text());
    clear();
    QString report;
    ui::runHandler([&] { report = schema::RSystemString(QStringLiteral("REGPRN")); });
    // Without a configured report nothing is printed. The patient is already stored at this point,
    // so the result is still true.
    if (!report.isEmpty())
        reports::printDocument(report, rt::reportKeyText(number));
    return true;
}

}  // namespace registration
