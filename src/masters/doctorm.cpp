/*
 * Runs the form that edits one doctor at a time. loadDoctor reads the doctor named in the name
 * box, fills the boxes and keeps what it read in loaded_; save checks the texts, then passes them
 * to saveDoctor together with loaded_ if the name is still the same. A successful save ends in
 * clear, which forgets loaded_ and reads the name list again. The handlers that use the database
 * set busy_ while they run, and those that could be entered meanwhile return at once. Enter walks
 * through the fields in the order of order_.
 */
#include "masters/doctorm.h"

#include "common/characters.h"
#include "common/db/dataenv.h"
#include "common/db/namedrow.h"
#include "common/runtime.h"
#include "common/ui/controls.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/doctorm_data.h"
#include "masters/lookups.h"
#include "schema/tables.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace masters {

namespace {

// The client area the form opens with, and the two outer widths that
// "OTHER   DETAI LS" switches between (the frame adds FrameTwips to the client).
constexpr int OpeningWidth = 6600;
constexpr int OpeningHeight = 4800;
// These widths depend on each other: 6600 of client plus 240 of frame is the narrow outer width of
// 6840, so the form opens in the narrow state.
constexpr int FrameTwips = 240;
constexpr int NarrowOuterWidth = 6840;
// Leaves a client of 10905 - 240 = 10665 twips, enough for the alternate address, whose boxes end
// at 6960 + 3480 = 10440.
constexpr int WideOuterWidth = 10905;

// A list of the masters (masters/lookups.h) read on a connection of its own;
// the form keeps each of its lists in alphabetical order.
QStringList read(Form2_DoctorM::ListRead list)
{
    db::OpenScope r(db::D().R());
    return list(*r, Listed::Sorted);
}

// The trimmed entry of a choice list, or an empty text when nothing is chosen (index -1).
QString chosen(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? rt::trimBlanks(list->currentText()) : QString();
}

}  // namespace

Form2_DoctorM::Form2_DoctorM() : ui::Form(QStringLiteral("Form2_DoctorM"))
{
    setWindowTitle(QStringLiteral("Doctor Master"));
    setTwipsSize(OpeningWidth, OpeningHeight);

    // Labels are numbered in the order they are created, and pairCaptions below refers to them by
    // those numbers. A label inserted in the middle shifts the later ones, so the pairs must be
    // renumbered with it.
    int labelNo = 0;
    auto label = [&](const QString& text, int left, int top, int width) {
        return ui::Form::label(QStringLiteral("Label%1").arg(++labelNo), text, left, top, width);
    };
    auto box = [&](const QString& name, int left, int top, int width) {
        QLineEdit* b = control<QLineEdit>(name);
        ui::setTwipsGeometry(b, left, top, width, 315);
        return b;
    };

    // Main fields.
    label(QStringLiteral("Name"), 240, 300, 1200);
    NameC = control<QComboBox>(QStringLiteral("NameC"));
    NameC->setEditable(true);
    NameC->setInsertPolicy(QComboBox::NoInsert);  // the list holds saved doctors only
    ui::setTwipsGeometry(NameC, 1560, 240, 4200, 315);
    label(QStringLiteral("Code"), 240, 660, 1200);
    DCode = box(QStringLiteral("DCode"), 1560, 600, 1500);
    // Limits what can be typed; save still measures the code against the column's own width.
    DCode->setMaxLength(10);
    label(QStringLiteral("Address"), 240, 1020, 1200);
    Add1 = box(QStringLiteral("Add1"), 1560, 960, 4200);
    Add2 = box(QStringLiteral("Add2"), 1560, 1320, 4200);
    label(QStringLiteral("City"), 240, 1740, 1200);
    City = box(QStringLiteral("City"), 1560, 1680, 2100);
    label(QStringLiteral("Pin"), 3840, 1740, 420);
    Pin = box(QStringLiteral("Pin"), 4320, 1680, 1440);
    label(QStringLiteral("Phone"), 240, 2100, 1200);
    Phone = box(QStringLiteral("Phone"), 1560, 2040, 4200);
    label(QStringLiteral("Email"), 240, 2460, 1200);
    email = box(QStringLiteral("email"), 1560, 2400, 4200);
    label(QStringLiteral("Qualification"), 240, 2820, 1200);
    Qual = box(QStringLiteral("Qual"), 1560, 2760, 4200);
    label(QStringLiteral("Department"), 240, 3180, 1200);
    Specialist = placed<QComboBox>(1560, 3120, 3720, 315, QStringLiteral("Specialist"));
    BDeptAdd = placed<QPushButton>(5340, 3120, 420, 315, QStringLiteral("BDeptAdd"), QStringLiteral("<A"));
    label(QStringLiteral("Doctor Type"), 240, 3540, 1200);
    DoctorType = placed<QComboBox>(1560, 3480, 3720, 315, QStringLiteral("DoctorType"));
    BDoctype = placed<QPushButton>(5340, 3480, 420, 315, QStringLiteral("BDoctype"), QStringLiteral("<A"));

    // The tall narrow button along the right edge of the main fields.
    BOtherDetails = placed<ui::WrapButton>(5940, 240, 420, 3555, QStringLiteral("BOtherDetails"), QStringLiteral("OTHER   DETAI LS"));

    // The alternate address, beyond the opening width.
    label(QStringLiteral("Alternate Address"), 6960, 300, 2400);
    AltAdd1 = box(QStringLiteral("AltAdd1"), 6960, 600, 3480);
    AltAdd2 = box(QStringLiteral("AltAdd2"), 6960, 960, 3480);
    label(QStringLiteral("City"), 6960, 1380, 600);
    AltCity = box(QStringLiteral("AltCity"), 7680, 1320, 2760);
    label(QStringLiteral("Pin"), 6960, 1740, 600);
    AltPin = box(QStringLiteral("AltPin"), 7680, 1680, 1440);
    label(QStringLiteral("Phone"), 6960, 2100, 600);
    AltPhone = box(QStringLiteral("AltPhone"), 7680, 2040, 2760);

    BClear = placed<QPushButton>(1560, 4080, 1200, 420, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    Save = placed<QPushButton>(2880, 4080, 1200, 420, QStringLiteral("Save"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(4200, 4080, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", NameC}, {"Label2", DCode}, {"Label3", Add1}, {"Label4", City}, {"Label5", Pin},
                  {"Label6", Phone}, {"Label7", email}, {"Label8", Qual}, {"Label9", Specialist},
                  {"Label10", DoctorType}, {"Label11", AltAdd1}, {"Label12", AltCity}, {"Label13", AltPin},
                  {"Label14", AltPhone}});

    // One list gives both the Tab order and the order Enter follows. A new field has to be entered
    // here, or Enter will not move on from it.
    order_ = {NameC, DCode, Add1, Add2, City, Pin, Phone, email, Qual, Specialist, DoctorType,
              AltAdd1, AltAdd2, AltCity, AltPin, AltPhone, Save};
    // Stops one short of the end: 17 entries give 16 pairs, and the 16 fields before Save get the
    // event filter. Save gets none here, so Enter on it is left to the button.
    for (size_t i = 0; i + 1 < order_.size(); ++i) {
        setTabOrder(order_[i], order_[i + 1]);
        order_[i]->installEventFilter(this);
    }

    // activated comes from a choice by the user and not from setCurrentIndex or addItems, so
    // refilling the list in code loads no doctor.
    connect(NameC, &QComboBox::activated, this, [this] { loadDoctor(); });
    // The focus coming back from a list's own drop-down is no entry: a
    // refill then would drop the entry being picked.
    ui::onFocusEntry(Specialist, [this] { refillDepartments(); });
    ui::onFocusEntry(DoctorType, [this] { refillDoctorTypes(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(Save, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BOtherDetails, &QPushButton::clicked, this, [this] { toggleOtherDetails(); });
    connect(BDeptAdd, &QPushButton::clicked, this, [this] { openDepartments(); });
    connect(BDoctype, &QPushButton::clicked, this, [this] { openDoctorTypes(); });
}

// Enter in the name box loads the doctor, which itself moves the focus to the code; in the other
// fields it moves to the next one. The key is consumed in both cases, so nothing else acts on it.
bool Form2_DoctorM::eventFilter(QObject* o, QEvent* e)
{
    if (ui::isPlainEnter(e)) {
        if (o == NameC)
            loadDoctor();
        else
            focusAfter(static_cast<QWidget*>(o));
        return true;
    }
    return ui::Form::eventFilter(o, e);
}

// Does nothing for a widget that is not in order_ and for the last entry, which has no successor.
void Form2_DoctorM::focusAfter(QWidget* field)
{
    const auto it = std::find(order_.begin(), order_.end(), field);
    if (it != order_.end() && it + 1 != order_.end())
        (*(it + 1))->setFocus();
}

int Form2_DoctorM::outerWidthTwips() const
{
    // Its drawn width, whatever size the window is shown at.
    return ui::twips(designSize().width()) + FrameTwips;
}

void Form2_DoctorM::onLoad()
{
    busy_ = false;
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BClear, Save, BExit});
            for (QPushButton* b : {BDeptAdd, BDoctype})
                b->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
    });
    // The choice lists must be filled before clear, which selects their first entries. If the
    // filling fails, clear is not run.
    if (ui::runHandler([&] { fillChoiceLists(); }))
        clear();
}

void Form2_DoctorM::fillChoiceLists()
{
    // The rollback restores busy_ on every way out, an exception included; a plain reset at the
    // end would leave the form locked after a failed read.
    QScopedValueRollback busy(busy_, true);
    Specialist->clear();
    DoctorType->clear();
    Specialist->addItems(read(doctorDepartmentNames));
    DoctorType->addItems(read(doctorTypeNames));
}

// Works in two parts: the boxes and the two choice lists are reset at once, then the name list is
// read again from the database. When another handler is busy, only the first part runs.
void Form2_DoctorM::clear()
{
    loaded_.reset();
    for (QLineEdit* b : {DCode, Add1, Add2, City, Pin, Phone, email, Qual, AltAdd1, AltAdd2, AltCity, AltPin, AltPhone})
        b->clear();
    // Selects the first entry, or nothing when the list is empty.
    Specialist->setCurrentIndex(Specialist->count() ? 0 : -1);
    DoctorType->setCurrentIndex(DoctorType->count() ? 0 : -1);
    if (busy_)
        return;
    ui::runHandler([&] {
        QScopedValueRollback busy(busy_, true);
        NameC->clear();
        NameC->clearEditText();
        NameC->addItems(read(doctorNames));
        // Adding items to an empty combo box makes Qt select the first one, which would put a
        // doctor's name into the box. The selection and the text are therefore cleared again after
        // the refill.
        NameC->setCurrentIndex(-1);
        NameC->clearEditText();
    });
}

void Form2_DoctorM::loadDoctor()
{
    if (busy_)
        return;
    // Forgotten before the read, so that a failed load cannot leave the previous doctor as the one
    // to compare with.
    loaded_.reset();
    ui::runHandler([&] {
        QScopedValueRollback busy(busy_, true);
        // Looked up by the name a save would store, so that blanks typed around
        // a name never pass its own details over to another doctor.
        const QString name = rt::trimBlanks(NameC->currentText());
        std::optional<DoctorRecord> d;
        {
            db::OpenScope r(db::D().R());
            d = doctorRecord(*r, name);
        }
        // Kept even when no row was found: the save can then tell that another workstation has
        // made a doctor of this name since.
        loaded_ = ShownDoctor{name, d};
        // For a name without a row the boxes keep what they hold and only the focus moves on.
        if (d) {
            NameC->setEditText(d->name);
            const std::pair<QLineEdit*, const QString*> boxes[] = {
                {DCode, &d->code},       {Add1, &d->add1},       {Add2, &d->add2},     {City, &d->city},
                {Pin, &d->pin},          {Phone, &d->phone},     {email, &d->email},   {AltAdd1, &d->altAdd1},
                {AltAdd2, &d->altAdd2},  {AltCity, &d->altCity}, {AltPin, &d->altPin}, {AltPhone, &d->altPhone},
                {Qual, &d->qual}};
            for (const auto& [b, text] : boxes)
                b->setText(*text);
            // findText gives -1 for a value the list does not offer; nothing is chosen then, and
            // chosen reads it as an empty text.
            DoctorType->setCurrentIndex(DoctorType->findText(d->doctorType));
            Specialist->setCurrentIndex(Specialist->findText(d->specialist));
        }
        DCode->setFocus();
    });
}

// Reads a choice list again and restores the selection by its text, since its position may have
// moved: "Cardiology" at index 0 is found at index 1 once "Anaesthesia" has been added before it.
void Form2_DoctorM::refill(QComboBox* list, ListRead listRead)
{
    if (busy_)
        return;
    ui::runHandler([&] {
        QScopedValueRollback busy(busy_, true);
        // The entry shown before is chosen again when the list still offers it,
        // so that passing through the list keeps a loaded doctor's value.
        const QString before = chosen(list);
        // Read before the list is emptied, so that a failed read leaves the old entries and the
        // selection in place.
        const QStringList names = read(listRead);
        list->clear();
        list->addItems(names);
        // An empty text goes straight to -1, so that it is not looked up and matched with a blank
        // entry. An entry that has disappeared from the list also ends at -1.
        list->setCurrentIndex(before.isEmpty() ? -1 : list->findText(before));
    });
}

void Form2_DoctorM::refillDepartments()
{
    refill(Specialist, doctorDepartmentNames);
}

void Form2_DoctorM::refillDoctorTypes()
{
    refill(DoctorType, doctorTypeNames);
}

// The order matters: the right, then busy_, then the text lengths, and only then the database.
// Every failure returns false with the boxes still filled, except that a duplicate code empties
// the code box.
bool Form2_DoctorM::save()
{
    if (!ui::rightAssigned(QStringLiteral("Doctor Master")))
        return false;
    if (busy_)
        return false;
    const db::TableDef& table = schema::table(QStringLiteral("DoctorM"));
    const QString name = rt::trimBlanks(NameC->currentText());
    auto trimmed = [](const QLineEdit* b) { return rt::trimBlanks(b->text()); };

    // A text that its column cannot hold is refused before anything runs,
    // named as the screen names its box.
    const struct {
        const char* column;
        QWidget* widget;
        const char* caption;
    } checked[] = {{"Name", NameC, "Name"},
                   {"Add1", Add1, "Address"},
                   {"Add2", Add2, "Address"},
                   {"City", City, "City"},
                   {"Pin", Pin, "Pin"},
                   {"Phone", Phone, "Phone"},
                   {"email", email, "Email"},
                   {"AltAdd1", AltAdd1, "Alternate Address"},
                   {"AltAdd2", AltAdd2, "Alternate Address"},
                   {"AltCity", AltCity, "Alternate City"},
                   {"AltPin", AltPin, "Alternate Pin"},
                   {"AltPhone", AltPhone, "Alternate Phone"},
                   {"Qual", Qual, "Qualification"},
                   {"Code", DCode, "Code"}};
    for (const auto& [column, widget, caption] : checked) {
        // The name is already trimmed, and the code is measured as typed because it is stored that
        // way: "D1 " counts as 3 characters. NameC is the one entry that is not a line edit, so it
        // must be taken out before the cast.
        const QString text = widget == NameC ? name : widget == DCode ? DCode->text() : trimmed(static_cast<QLineEdit*>(widget));
        const int width = table.column(QString::fromLatin1(column)).width;
        // A text of exactly the column's width passes: with a width of 10, 10 characters are
        // accepted and 11 are refused.
        if (const int given = rt::characterCount(text); given > width) {
            ui::msgBox(db::tooLongText(QString::fromLatin1(caption), width, given) + QStringLiteral(". Nothing was saved."));
            widget->setFocus();
            return false;
        }
    }

    // Filled by position, and every member is a QString, so a swapped pair would compile and be
    // stored in the wrong columns. The order must follow DoctorRecord.
    const DoctorRecord d{name,           DCode->text(),    trimmed(Add1),     trimmed(Add2),    trimmed(City),
                         trimmed(Pin),   trimmed(Phone),   trimmed(email),    trimmed(AltAdd1), trimmed(AltAdd2),
                         trimmed(AltCity), trimmed(AltPin), trimmed(AltPhone), chosen(DoctorType), chosen(Specialist),
                         trimmed(Qual)};
    bool duplicate = false;
    // Two results are needed: ran tells whether the work completed at all, and duplicate, the
    // reverse of saveDoctor's answer, has a meaning only if it did.
    const bool ran = ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(busy_, true);
        // Compared only when the name saved is the one that was loaded.
        duplicate = !saveDoctor(r, d, loaded_ && loaded_->name == name ? &*loaded_ : nullptr);
    });
    if (!ran)
        return false;
    // Only the code is emptied. The other boxes and loaded_ stay, so the user can type another
    // code and save again under the same comparison.
    if (duplicate) {
        ui::msgBox(QStringLiteral("Duplicate Code"));
        DCode->clear();
        DCode->setFocus();
        return false;
    }
    // Also reads the name list again, so a doctor just added is offered there.
    clear();
    return true;
}

// Switches between the two widths and keeps the height. From the opening state 6600 + 240 = 6840
// is not the wide width, so the client becomes 10665; the next click finds 10665 + 240 = 10905 and
// goes back to 6600.
void Form2_DoctorM::toggleOtherDetails()
{
    const int height = ui::twips(designSize().height());
    // The comparison is exact, so a changed width must come back from ui::twips unaltered, or the
    // button would stop narrowing the form.
    if (outerWidthTwips() == WideOuterWidth)
        setTwipsSize(NarrowOuterWidth - FrameTwips, height);
    else
        setTwipsSize(WideOuterWidth - FrameTwips, height);
}

void Form2_DoctorM::openDepartments()
{
    // The right is checked at the click, as for every button that opens a screen.
    if (!ui::hasRight(QStringLiteral("Department Master"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Department Master."));
        return;
    }
    // Nothing is passed back from the opened form. A department saved there appears when the focus
    // next enters the department list and refillDepartments runs.
    ui::forms().show(QStringLiteral("DepartmentM"));
}

void Form2_DoctorM::openDoctorTypes()
{
    if (!ui::hasRight(QStringLiteral("Doctor Type Master"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Doctor Type Master."));
        return;
    }
    ui::forms().show(QStringLiteral("F_DoctorType"));
}

}  // namespace masters
