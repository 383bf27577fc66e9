/*
 * Runs the service and laboratory billing window in its two variants: it builds the header, fills
 * the pick lists, steers the keyboard and finds the patient to be billed. The constructor makes
 * the boxes and wires them, and onLoad fills the lists afterwards. From then on eventFilter turns
 * Enter, the function keys and leaving the ward into calls such as lookup, loadTariffLists and
 * addLine. lookup copies a found patient into the boxes and into the loaded fields, which
 * forgetLoaded resets before each new search and on clear. The quick-add and registration controls
 * exist on the full form alone.
 */
#include "billing/serbill.h"

#include "billing/serbill_data.h"
#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/lookups.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace billing {

namespace {

using ui::isEnter;

// Selects every entry equal to `text` in turn, so the last one stays; with
// none the selection is left as it is.
void selectMatching(QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text)
            list->setCurrentIndex(i);
}

}  // namespace

// The variant fixes the form's object name at once and everything else branches on isFull(). The
// boxes must be built before pairCaptions, the tab order and the event filters, since these work
// on the finished widgets.
SerNlab::SerNlab(Variant v) : ui::Form(v == Variant::Full ? QStringLiteral("SerNlab") : QStringLiteral("SerBill")),
                              variant_(v)
{
    setWindowTitle(isFull() ? QStringLiteral("Services and Laboratory") : QStringLiteral("Service Billing"));
    setTwipsSize(11880, 8490);
    buildHeader();
    buildLines();
    // On the reduced form this is skipped, so the quick-add pointers keep their null defaults and
    // must be tested or guarded by isFull() wherever they are used.
    if (isFull())
        buildQuickAdd();
    pairCaptions({{"Label1", FOUT}, {"Label2", FRFCode}, {"Label3", FName}, {"Label4", FAge}, {"Label5", FWard},
                  {"Label7", FDoctor}, {"Label8", FCompany}, {"Label9", FRDICode}, {"Label21", FCredit},
                  {"Label15", ToDoctor}, {"Label16", FTotal}, {"Label17", FConcess}, {"Label18", FAuthorised},
                  {"Label19", FNetAmt}, {"Label20", FLabTotal}, {"Label22", FServiceTotal}});
    // The twin's hints name its lists ("F5 Services"); the full form's
    // say only their keys, and its lists are read by their own names.
    if (isFull())
        pairCaptions({{"LType", FAddName}, {"Label6", FAddAmount}});
    else
        pairCaptions({{"Label13", LService}, {"Label14", LLab}});

    // These six come first on both forms, so Tab follows the usual course of a bill: number, ward,
    // the two lists, grid, Save. The rest follows in an order of its own for each variant.
    QList<QWidget*> order{FRFCode, FWard, LService, LLab, Fgrid, BSave};
    if (isFull()) {
        order << BExit << BClear << ToDoctor << FCredit << FServiceTotal << FLabTotal << BRemove << FNetAmt
              << FAuthorised << FConcess << FTotal << FDoctor << FName << FAge << FRDICode << FSex << FOUT << FCompany
              << BNewService << BAddLab << FAddName << FAddAmount << BAddSave << BAddClose << BRegisterNew
              << BOPRegistation << BSearch;
    } else {
        order << BClear << FOUT << FName << FAge << FSex << FDoctor << FCompany << FRDICode << FTotal << FConcess
              << FAuthorised << FNetAmt << BExit << BRemove << FLabTotal << FServiceTotal << FCredit << ToDoctor
              << BSearch;
    }
    // Each call links one neighbour to the next, so a list of n widgets needs n - 1 calls; the
    // bound i + 1 keeps the last pair inside the list.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Enter and the function keys reach eventFilter only from widgets that carry this filter; a
    // box missing here keeps its ordinary key handling.
    for (QWidget* w : std::initializer_list<QWidget*>{FRFCode, FName, FAge, FSex, FDoctor, FCompany, FWard, LService,
                                                      LLab, FConcess, ToDoctor})
        w->installEventFilter(this);

    // The toggled signal also fires when code changes the tick, so clear, searchPatient and lookup
    // run outsideToggled through setChecked. It does not fire when the tick already has the value
    // being set.
    connect(FOUT, &QCheckBox::toggled, this, [this] { outsideToggled(); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BRemove, &QPushButton::clicked, this, [this] { removeLine(); });
    // A ward picked from its list loads the lists as Enter does.
    ui::onPick(FWard, [this] { loadTariffLists(); });
    if (isFull()) {
        connect(BRegisterNew, &QPushButton::clicked, this, [this] { openRegistration(); });
        connect(BOPRegistation, &QPushButton::clicked, this, [this] { openOPVisit(); });
    }
}

// Positions and sizes are in twips, as left, top, width, height. The episode box and its caption
// are built but hidden: lookup fills the box while the user never sees it.
void SerNlab::buildHeader()
{
    const bool full = isFull();
    FOUT = placed<QCheckBox>(120, 60, 600, 315, QStringLiteral("FOUT"), QStringLiteral("&P"));
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("outside Patient"), 720, 100, 1500);
    label(QStringLiteral("Label2"), full ? QStringLiteral("Reg No") : QStringLiteral("Patient No"), 120, 480, 1000);
    FRFCode = placed<QLineEdit>(1100, 420, 1500, 375, QStringLiteral("FRFCode"));
    BSearch = placed<QPushButton>(2640, 420, 480, 375, QStringLiteral("BSearch"), QStringLiteral("<P"));
    label(QStringLiteral("Label3"), QStringLiteral("Name"), 3240, 480, 600);
    FName = placed<QLineEdit>(3840, 420, 3600, 375, QStringLiteral("FName"));
    FName->setMaxLength(40);
    label(QStringLiteral("Label4"), QStringLiteral("Age"), 7680, 480, 500);
    FAge = placed<QLineEdit>(8160, 420, 700, 375, QStringLiteral("FAge"));
    FSex = placed<QComboBox>(8940, 420, 700, 375, QStringLiteral("FSex"));
    // The second header row: ward, doctor and category side by side, their
    // captions 60 twips below the boxes' top as on the first row. It stands
    // where the ward list does (840 on the full form, 960 on the twin), and
    // its first caption in the column of captions at the left.
    const int row2 = full ? 840 : 960;
    label(QStringLiteral("Label5"), QStringLiteral("Ward"), 120, row2 + 60, 700);
    // Left plus width gives the right edge that the ward's mark must clear: 840 + 3135 = 3975 on
    // the full form, with the mark at 4000, and 1440 + 2895 = 4335 on the twin, with the mark at
    // 4335. Widening the list means moving the mark.
    FWard = full ? placed<QComboBox>(840, row2, 3135, 375, QStringLiteral("FWard"))
                 : placed<QComboBox>(1440, row2, 2895, 375, QStringLiteral("FWard"));
    // Clear of the ward's mark, which ends the twin's ward list at 4335.
    label(QStringLiteral("Label7"), QStringLiteral("Doctor"), 4560, row2 + 60, 580);
    FDoctor = placed<QComboBox>(5160, row2, 2400, 375, QStringLiteral("FDoctor"));
    label(QStringLiteral("Label8"), QStringLiteral("Category"), 7680, row2 + 60, 900);
    FCompany = placed<QComboBox>(8580, row2, 2400, 375, QStringLiteral("FCompany"));
    FRDICode = placed<QLineEdit>(11000, row2, 600, 375, QStringLiteral("FRDICode"));
    FRDICode->hide();
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("Episode"), 11000, 480, 600);
    Label9->hide();
    const QString red = QStringLiteral("color: #800000;");
    label(QStringLiteral("Label10"), QStringLiteral("*"), 7460, 420, 200)->setStyleSheet(red);
    // The marks stand right after their boxes, clear of the next caption and of the lists below.
    label(QStringLiteral("Label11"), QStringLiteral("*"), full ? 4000 : 4335, row2, 200)->setStyleSheet(red);
    // The category list ends at 8580 + 2400 = 10980, so its mark at 11000 falls on the spot of the
    // episode box. That works because the box is hidden.
    label(QStringLiteral("Label12"), QStringLiteral("*"), 11000, row2 + 60, 200)->setStyleSheet(red);
    for (QWidget* w : std::initializer_list<QWidget*>{FRFCode, FName, FAge, FSex, FDoctor, FCompany, FWard})
        w->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));

    FCredit = placed<QCheckBox>(6840, 7800, 300, 315, QStringLiteral("FCredit"));
    Label21 = label(QStringLiteral("Label21"), QStringLiteral("Credit"), 7140, 7840, 700);
    BSave = placed<QPushButton>(7920, 7740, 1100, 420, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BClear = placed<QPushButton>(9120, 7740, 1100, 420, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BExit = placed<QPushButton>(10320, 7740, 1100, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    if (full) {
        // A little higher than designed: at 7200 twips their lower edges ran
        // into the By and Lab boxes below.
        BRegisterNew = placed<QPushButton>(2960, 7125, 1500, 420, QStringLiteral("BRegisterNew"),
                                           QStringLiteral("Register New"));
        BOPRegistation = placed<QPushButton>(4560, 7125, 1500, 420, QStringLiteral("BOPRegistation"),
                                             QStringLiteral("OP Registration"));
    }
}

// Fills the lists from the database, then sets the selections, the button states and the service
// grid to their starting state. The grid is reset after filling_ is down again.
void SerNlab::onLoad()
{
    if (isFull()) {
        showMaximized();
    } else {
        centreOnScreen();
    }
    // Stays up while the lists are filled and their selections put back, as those changes are the
    // form's own and not the user's picks.
    filling_ = true;
    ui::runLoadSteps({
        [&] {
            ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
            BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
            QList<QPushButton*> plain{BRemove, BClear, BSave, BExit};
            if (isFull()) {
                BNewService->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
                BAddLab->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
                plain << BOPRegistation << BRegisterNew << BAddClose << BAddSave;
            }
            for (QPushButton* b : plain)
                b->setIcon(ui::picture(QStringLiteral("button.jpg")));
        },
        [&] {
            // Emptying a list is a step apart from the read that fills it, so when the read brings
            // nothing the list is empty instead of showing old entries.
            FDoctor->clear();
            ToDoctor->clear();
        },
        ui::onR([&](db::Connection& r) {
            const QStringList doctors = masters::doctorNames(r, db::Listed::Sorted);
            FDoctor->addItems(doctors);
            ToDoctor->addItems(doctors);
        }),
        [&] { FCompany->clear(); },
        ui::onR([&](db::Connection& r) {
            FCompany->addItems(masters::categories(r, db::Listed::Sorted));
            // The category starts on its first entry, unlike doctor and ward, which start on none.
            // With no categories there is no entry 0 to select.
            if (FCompany->count())
                FCompany->setCurrentIndex(0);
        }),
        [&] { FWard->clear(); },
        ui::onR([&](db::Connection& r) { FWard->addItems(masters::wardNames(r, db::Listed::Sorted)); }),
    });
    // Filling an empty combo box makes its first entry current, so the selection has to be taken
    // off after the fill, or the first doctor and ward would look chosen.
    FDoctor->setCurrentIndex(-1);
    FWard->setCurrentIndex(-1);
    ToDoctor->setCurrentIndex(-1);
    FSex->clear();
    FSex->addItems({QStringLiteral("F"), QStringLiteral("M")});  // sorted
    FSex->setCurrentIndex(-1);
    if (isFull()) {
        // Both buttons start disabled and are enabled one at a time as the session's rights name
        // them; a user with neither right keeps both grey.
        BRegisterNew->setEnabled(false);
        BOPRegistation->setEnabled(false);
        for (const QString& right : Session::rights()) {
            if (right == QLatin1String("Patient Registration"))
                BRegisterNew->setEnabled(true);
            else if (right == QLatin1String("OP Registration"))
                BOPRegistation->setEnabled(true);
        }
    }
    filling_ = false;
    resetServiceGrid();
    FRFCode->setFocus();
}

// The order of the tests matters: focus events are dealt with first, then keys with a meaning in
// certain boxes, and last plain Enter in the header. Returning true swallows the key; the other
// paths hand the event to the base form.
bool SerNlab::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && o == FWard && isFull()) {
        // The visibility test keeps the blank-ward message and the load from running when the
        // focus goes because the form is being hidden.
        if (ui::leavesBox(o, e) && isVisible()) {
            if (FWard->currentText().isEmpty())
                ui::msgBox(QStringLiteral("Cannot be Blank select to ensure Items"));
            else
                loadTariffLists();
        }
        return ui::Form::eventFilter(o, e);
    }
    // FAddAmount is null on the reduced form. Selecting the whole text lets the first key typed
    // replace the old amount.
    if (e->type() == QEvent::FocusIn && FAddAmount && o == FAddAmount) {
        FAddAmount->selectAll();
        return ui::Form::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    // F5 goes to the services and F6 to the laboratory list, from the ward or from either list, so
    // the user can switch between them without the mouse.
    if ((o == FWard || o == LService || o == LLab) && (k->key() == Qt::Key_F5 || k->key() == Qt::Key_F6)) {
        (k->key() == Qt::Key_F5 ? LService : LLab)->setFocus();
        return true;
    }
    if (o == LService || o == LLab) {
        // Keys such as the arrows carry no text, so the emptiness test must come before t[0] is
        // read. Enter, Backspace and printable characters enable Save; moving through the list
        // does not.
        const QString t = k->text();
        if (isEnter(k) || k->key() == Qt::Key_Backspace || (!t.isEmpty() && t[0].isPrint()))
            BSave->setEnabled(true);
        // Space adds a line only from the service list of the full form. Elsewhere it goes on to
        // the base form as an ordinary key.
        if (isEnter(k) || (k->key() == Qt::Key_Space && isFull() && o == LService)) {
            addLine(static_cast<QListWidget*>(o));
            return true;
        }
        return ui::Form::eventFilter(o, e);
    }
    if (o == FAddName && isEnter(k)) {
        FAddAmount->setFocus();
        FAddAmount->selectAll();
        return true;
    }
    if (o == FAddAmount && isEnter(k)) {
        BAddSave->setFocus();
        return true;
    }
    if (o == ToDoctor && isEnter(k)) {
        doctorChosen(true);
        return true;
    }
    // From here on the key is known to be Enter.
    if (!isEnter(k))
        return ui::Form::eventFilter(o, e);
    if (o == FRFCode) {
        lookup();
    } else if (o == FWard) {
        // On the full form Enter in the sex box jumps over doctor and category to the ward; on the
        // twin it falls to the next branch and moves to the next box in the tab order.
        loadTariffLists();
    } else if (o == FSex && isFull()) {
        FWard->setFocus();
    } else if (o == FName || o == FAge || o == FSex || o == FDoctor || o == FCompany) {
        focusNextChild();
    } else {
        return ui::Form::eventFilter(o, e);
    }
    return true;
}

// Wipes the previous patient from the boxes and the loaded fields before searching, so a search
// that finds nobody cannot leave the old one to be billed. The query fills the boxes, and the
// loaded fields are set afterwards from what it found.
void SerNlab::lookup()
{
    FName->clear();
    FAge->clear();
    FRDICode->clear();
    FSex->setCurrentIndex(-1);
    FDoctor->setCurrentIndex(-1);
    FWard->setCurrentIndex(-1);
    // The full form keeps the category already chosen unless the patient's own is in the list; the
    // twin starts from none.
    if (!isFull())
        FCompany->setCurrentIndex(-1);
    forgetLoaded();
    const QString typed = FRFCode->text();
    const std::optional<int> number = registration::patientNumberOf(typed);
    // Two flags, because "no such patient" and "the read did not finish" differ: read is set once
    // the query has returned, and the offer of an outside patient below needs it. Text that gives
    // no number counts as read but not found.
    bool found = false, read = false;
    QString name;
    int episode = 0, stay = 0;
    ui::runLoadSteps({ui::onR([&](db::Connection& r) {
        const std::optional<registration::PatientRow> p =
            number ? registration::currentPatient(r, *number) : std::nullopt;
        read = true;
        if (!p)
            return;
        found = true;
        name = p->name;
        FName->setText(p->name);
        // Without a valid date of birth the age stays blank for the user to type.
        if (p->dob.isValid())
            FAge->setText(QString::number(registration::ageInYears(p->dob, Clock::today())));
        selectMatching(FSex, p->sex);
        selectMatching(FCompany, p->company);
        // For an admitted patient the open stay is applied after the patient's own row, so its
        // category replaces the one just selected. If the list lacks it, the earlier selection
        // stands.
        if (p->admitted()) {
            const OpenStay s = openStay(r, *number);
            if (s.hasEpisodeRow)
                selectMatching(FDoctor, s.doctor);
            if (s.hasEpisodeRow || s.episode) {
                selectMatching(FCompany, s.company);
                selectMatching(FWard, s.ward);
            }
            // Stay and episode are taken together or not at all; otherwise both remain 0, which
            // stands for no admission.
            if (s.episode) {
                FRDICode->setText(QString::number(*s.episode));
                episode = *s.episode;
                stay = s.stay;
            }
        }
    })});
    // The name and number text are kept apart from their boxes, as the user can still edit those
    // after the lookup.
    if (found) {
        loadedPatient_ = *number;
        loadedText_ = typed;
        loadedName_ = name;
        loadedEpisode_ = episode;
        loadedStay_ = stay;
    } else if (read && isFull()) {
        const bool outside = ui::msgBox(QStringLiteral("Patient Not Found Register as OutSide Patient"),
                                        ui::Buttons::YesNo) == ui::Answer::Yes;
        // The number is cleared before the tick is set, because ticking disables the number box.
        FRFCode->clear();
        if (outside)
            FOUT->setChecked(true);
    }
    // On the full form an empty number means the patient was not found, and the focus must stay
    // off the ward: leaving a blank ward raises a message. The twin goes to the ward in either
    // case.
    if (!isFull() || !FRFCode->text().isEmpty())
        FWard->setFocus();
}

void SerNlab::outsideToggled()
{
    if (FOUT->isChecked()) {
        // The name box takes the focus first: disabling the focused number
        // box would hand it to the ward list, whose leaving loads the lists.
        FName->setFocus();
        FRFCode->setEnabled(false);
    } else {
        FRFCode->setEnabled(true);
        FRFCode->setFocus();
    }
}

void SerNlab::searchPatient()
{
    // The number box is disabled for an outside patient: the search brings
    // back a number, so the bill goes back to a patient by number first.
    if (FOUT->isChecked())
        FOUT->setChecked(false);
    FRFCode->setFocus();
    // The search is told which of the two forms asked for it. The full form's key is "SerNLab",
    // which differs in one capital from its object name.
    registration::openPatientSearch(isFull() ? QStringLiteral("SerNLab") : QStringLiteral("SerBill"));
}

// Returns the form to an empty bill. Unticking the outside box comes first, since it enables the
// number box again and gives it the focus.
void SerNlab::clear()
{
    FOUT->setChecked(false);
    for (QLineEdit* b : {FRFCode, FRDICode, FName, FAge})
        b->clear();
    FSex->setCurrentIndex(-1);
    LService->clear();
    LLab->clear();
    {
        // Cleared, the totals group shows no figure at all.
        const QScopedValueRollback quiet(figuring_, true);
        for (QLineEdit* b : {FTotal, FConcess, FAuthorised, FNetAmt})
            b->clear();
        FLabTotal->clear();
        FServiceTotal->clear();
    }
    FCredit->setChecked(false);
    FDoctor->setCurrentIndex(-1);
    FWard->setCurrentIndex(-1);
    // Back to the first category, the same start as onLoad gives; with an empty list the index
    // must be -1.
    FCompany->setCurrentIndex(FCompany->count() ? 0 : -1);
    forgetLoaded();
    resetServiceGrid();
}

// The five values describe one patient and are reset together; a patient number of 0 means nobody
// is loaded.
void SerNlab::forgetLoaded()
{
    loadedPatient_ = 0;
    loadedText_.clear();
    loadedName_.clear();
    loadedEpisode_ = 0;
    loadedStay_ = 0;
}

// Opens the bill for a known patient, with the credit tick set and the ways to choose an outside
// or new patient hidden. lookup selects among list entries, so it finds no doctor, category or
// ward unless the lists are filled before it runs.
void SerNlab::openForPatient(int patientNumber)
{
    FOUT->setChecked(false);
    // The two registration buttons are null on the reduced form, hence the test.
    for (QWidget* w : std::initializer_list<QWidget*>{FOUT, Label1, BOPRegistation, BRegisterNew})
        if (w)
            w->hide();
    FCredit->setChecked(true);
    FRFCode->setText(QString::number(patientNumber));
    show();
    raise();
    FRFCode->setFocus();
    lookup();
    // lookup sets a ward only for an admitted patient. Nobody presses Enter in the ward box here,
    // so the tariff lists are loaded by this call.
    if (!FWard->currentText().isEmpty())
        loadTariffLists();
}

QString SerNlab::rightName() const
{
    return isFull() ? QStringLiteral("Service and Lab") : QStringLiteral("Service Lab");
}

void SerNlab::openRegistration()
{
    // The right is checked again although onLoad greys the button, because the method is public
    // and can be called without it.
    if (!ui::hasRight(QStringLiteral("Patient Registration"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Patient Registration."));
        return;
    }
    ui::forms().show(QStringLiteral("RegNew"));
}

void SerNlab::openOPVisit()
{
    if (!ui::hasRight(QStringLiteral("OP Registration"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Out Patient Registration."));
        return;
    }
    ui::forms().show(QStringLiteral("OPReg"));
}

}  // namespace billing
