/*
 * Builds the department form, walks the keyboard through it with Enter, and loads, checks and
 * saves one department at a time. Enter in the department list reads the record and keeps it in
 * loaded_, the snapshot that save() passes on for comparison when the name still matches. A new
 * name is typed in TDept, becomes an entry of CDept, and then goes through the same lookup as a
 * stored one. A successful save runs the load steps again, which empties the fields and the
 * snapshot and reads the names afresh.
 */
#include "masters/departmentm.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/scaling.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/departmentm_data.h"
#include "masters/numbers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace masters {

const QStringList& DepartmentM::departmentTypes()
{
    // chooseDepartment finds a record's type by its text in this list, so after a spelling changes
    // here, a record holding the former text shows no type.
    static const QStringList types{QStringLiteral("Doctor"),  QStringLiteral("Administator"), QStringLiteral("Department"),
                                   QStringLiteral("Ailment"), QStringLiteral("User"),         QStringLiteral("Others")};
    return types;
}

DepartmentM::DepartmentM() : ui::Form(QStringLiteral("DepartmentM"))
{
    setWindowTitle(QStringLiteral("Department Master"));
    setTwipsSize(7440, 4320);

    LModify = label(QStringLiteral("Label6"), QStringLiteral("(MODIFY)"), 120, 120, 1200);
    label(QStringLiteral("Label1"), QStringLiteral("Department"), 360, 660, 2000);
    label(QStringLiteral("Label2"), QStringLiteral("Code"), 360, 1080, 2000);
    label(QStringLiteral("Label3"), QStringLiteral("H O D Name"), 360, 1500, 2000);
    label(QStringLiteral("Label4"), QStringLiteral("Ward Advance to be collected"), 360, 1920, 2600);
    label(QStringLiteral("Label5"), QStringLiteral("( Tip : use  -1 if you don't want Advance)"), 3000, 2220, 4200);
    label(QStringLiteral("Label7"), QStringLiteral("Dept. Type"), 360, 2640, 2000);
    label(QStringLiteral("Label8"), QStringLiteral("( Admin, Doctor are Important )"), 3000, 2940, 3600);

    CDept = placed<QComboBox>(3000, 600, 3000, 315, QStringLiteral("CDept"));
    // The new-name box lies exactly over the list and is shown only while a name is typed.
    TDept = control<QLineEdit>(QStringLiteral("TDept"));
    // Copied from CDept, so CDept has to be placed before this.
    TDept->setGeometry(ui::designRect(CDept));
    TDept->setMaxLength(39);
    TCode = placed<QLineEdit>(3000, 1020, 1200, 315, QStringLiteral("TCode"));
    TCode->setMaxLength(5);
    THOD = placed<QLineEdit>(3000, 1440, 3000, 315, QStringLiteral("THOD"));
    THOD->setMaxLength(39);
    TAdvance = placed<QLineEdit>(3000, 1860, 1200, 315, QStringLiteral("TAdvance"));
    TAdvance->setMaxLength(8);
    FType = placed<QComboBox>(3000, 2580, 2000, 315, QStringLiteral("FType"));

    Badd = placed<QPushButton>(900, 3480, 1200, 420, QStringLiteral("Badd"), QStringLiteral("&Add"));
    BSave = placed<QPushButton>(3000, 3480, 1200, 420, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(5100, 3480, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", CDept}, {"Label2", TCode}, {"Label3", THOD}, {"Label4", TAdvance}, {"Label7", FType}});

    // Each call puts its second widget right after its first, so the pairs must run in sequence,
    // each starting where the one before ended.
    setTabOrder(CDept, TDept);
    setTabOrder(TDept, TCode);
    setTabOrder(TCode, THOD);
    setTabOrder(THOD, TAdvance);
    setTabOrder(TAdvance, FType);
    setTabOrder(FType, BSave);

    // Without the filter, Enter and the loss of focus in these fields would never reach
    // eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{CDept, TDept, TCode, THOD, TAdvance, FType})
        w->installEventFilter(this);

    connect(Badd, &QPushButton::clicked, this, [this] { addDepartment(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

bool DepartmentM::eventFilter(QObject* o, QEvent* e)
{
    if (ui::isPlainEnter(e)) {
        if (o == CDept)
            chooseDepartment();
        else if (o == TDept)
            takeNewName();
        else if (o == TCode)
            testCode();
        else if (o == THOD)
            TAdvance->setFocus();
        else if (o == TAdvance)
            normaliseAdvance();
        else if (o == FType)
            BSave->setFocus();
        else
            return ui::Form::eventFilter(o, e);
        // The key is used up here, so the field does not also act on Enter after the focus has
        // moved.
        return true;
    }
    // Switching to another window is no decision about the name.
    if (o == TDept && ui::leavesBox(o, e))
        takeNewName();
    return ui::Form::eventFilter(o, e);
}

void DepartmentM::onLoad()
{
    centreOnScreen();
    loadSteps();
}

void DepartmentM::loadSteps()
{
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BSave, Badd, BExit});
        },
        [&] {
            // Dropped with the fields, so a later save is not compared with a department that is
            // no longer on screen.
            loaded_.reset();
            TDept->hide();
            CDept->show();
            CDept->clear();
            TDept->clear();
            THOD->clear();
            TCode->clear();
            TAdvance->setText(QStringLiteral("0"));
        },
        ui::onR([&](db::Connection& r) {
            CDept->addItems(storedDepartmentNames(r));
            // Filling an empty combo box selects its first entry; -1 undoes that, so no department
            // looks chosen before the user picks one.
            CDept->setCurrentIndex(-1);
        }),
        [&] {
            FType->clear();
            FType->addItems(departmentTypes());
            FType->setCurrentIndex(-1);
        },
    });
}

void DepartmentM::chooseDepartment()
{
    // Cleared before the read: if the lookup fails, no snapshot of the department shown earlier is
    // left behind.
    loaded_.reset();
    ui::runHandler([&] {
        THOD->clear();
        // Stands for "no advance", as the tip on the form says, and remains when the name has no
        // record or its record has no advance.
        TAdvance->setText(QStringLiteral("-1"));
        TCode->clear();
        FType->setCurrentIndex(-1);
        {
            db::OpenScope r(db::D().R());
            const std::optional<DepartmentRecord> d = departmentByName(*r, CDept->currentText());
            // Kept even when no record was found, so that save() can pass on that the name was not
            // stored at this moment.
            loaded_ = ShownDepartment{CDept->currentText(), d};
            if (d) {
                TCode->setText(d->code);
                THOD->setText(d->hod);
                if (d->advance)
                    TAdvance->setText(rt::plainNumber(*d->advance));
                FType->setCurrentIndex(FType->findText(d->type));
            }
        }
        TCode->setFocus();
        // addDepartment does not clear the box, so typing a new name starts from the one loaded
        // last.
        TDept->setText(CDept->currentText());
    });
}

void DepartmentM::addDepartment()
{
    TDept->show();
    // Both widgets fill the same rectangle, so the box has to be on top to be seen. Code, head and
    // type keep their contents until Enter in the list runs chooseDepartment.
    TDept->raise();
    TAdvance->setText(QStringLiteral("-1"));
    TDept->setFocus();
}

void DepartmentM::takeNewName()
{
    // Hiding the box takes its focus away; that is not a second new name.
    if (takingName_ || TDept->isHidden())
        return;
    takingName_ = true;
    const QString name = TDept->text();
    CDept->addItem(name);
    TDept->hide();
    // Chosen by position, since addItem appends: with 5 names before, the new one is index 5 and
    // the count is 6. An equal name earlier in the list cannot be picked instead.
    CDept->setCurrentIndex(CDept->count() - 1);
    // The next Enter then runs chooseDepartment for the new name, which blanks the other fields
    // and takes the snapshot.
    CDept->setFocus();
    takingName_ = false;
}

bool DepartmentM::testCode()
{
    QString usedBy;
    bool found = false;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        // The current department's name is passed along so that its own code does not count as a
        // duplicate. The result is carried out of the callback, and the message opens only after
        // the read; found is separate because the other department's name could be empty.
        if (const std::optional<QString> other =
                departmentCodeUsedBy(r, TCode->text(), rt::trimBlanks(CDept->currentText()))) {
            found = true;
            usedBy = *other;
        }
    });
    // After a failed read the code is neither accepted nor called a duplicate, and the focus stays
    // put.
    if (!ran)
        return false;
    if (found) {
        ui::msgBox(QStringLiteral("Duplicate Code. Already Used By ") + usedBy);
        TCode->setFocus();
        return false;
    }
    THOD->setFocus();
    return true;
}

void DepartmentM::normaliseAdvance()
{
    // Only a number as typed is tidied ("1.50" shows 1.5); "1,500" is said
    // to be no number rather than turned into 1, as the save would say.
    QString refusal;
    // Any sign is accepted because -1 is a valid entry here.
    const std::optional<double> advance = typedAmount(AdvanceCaption, TAdvance->text(), Sign::Any, refusal);
    if (!advance) {
        ui::msgBox(refusal);
        TAdvance->setFocus();
        TAdvance->selectAll();
        return;
    }
    TAdvance->setText(rt::plainNumber(*advance));
    FType->setFocus();
}

bool DepartmentM::save()
{
    if (!ui::rightAssigned(QStringLiteral("Department Master")))
        return false;
    // The advance is read as typed whether or not Enter tidied the box.
    const DepartmentInput d{CDept->currentText(), TCode->text(), THOD->text(), TAdvance->text(),
                            FType->currentIndex() >= 0 ? FType->currentText() : QString()};
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        // Compared only when the name saved is the one Enter loaded.
        const ShownDepartment* shown = loaded_ && loaded_->name == d.name ? &*loaded_ : nullptr;
        refusal = saveDepartment(r, d, shown);
    });
    // Tested before saved, because a refusal is an ordinary return from the callback and does not
    // make the run itself fail. The fields keep what was typed, so it can be corrected and saved
    // again.
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;
    }
    if (saved)
        loadSteps();
    return saved;
}

}  // namespace masters
