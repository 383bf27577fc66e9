/*
 * Runs the ward master form, where the wards, bed counts and advances of one patient category are
 * edited in three parallel lists and then saved together. Choosing a category fills the lists and
 * records in loaded_ and loadedCategory_ what was read. Adding, changing and deleting touch only
 * the lists; save() hands them to the data functions together with that record. Whatever empties
 * the lists also resets loaded_, so that a record never outlives the rows it describes. The
 * combo's signals are blocked wherever the code refills it or sets its index, which keeps such
 * changes from loading a category.
 */
#include "masters/lookups.h"
#include "masters/wardm_data.h"
#include "masters/wardm.h"

#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "masters/parallellists.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace masters {

namespace {

const QString CategoryNotSelected = QStringLiteral("Category Not Selected ");

}  // namespace

WardM::WardM() : ui::Form(QStringLiteral("WardM"))
{
    setWindowTitle(QStringLiteral("Ward Master"));
    setTwipsSize(9480, 6360);


    label(QStringLiteral("Label1"), QStringLiteral("Patient Category"), 240, 300, 1455);
    CCompany = placed<QComboBox>(1800, 240, 3255, 315, QStringLiteral("CCompany"));
    // Has the same place and size as CCompany and is created after it, so it covers the combo
    // while shown. It stays hidden until addCategory() needs it.
    TCategory = placed<QLineEdit>(1800, 240, 3255, 315, QStringLiteral("TCategory"));
    TCategory->setToolTip(QStringLiteral("Enter the Patient category like Routine, Staff, Insurance"));
    TCategory->hide();
    CADD = placed<QPushButton>(5280, 210, 1575, 375, QStringLiteral("CADD"), QStringLiteral("Add Cate&gory"));

    // The lists' captions stand clear above them (at 840 their last 15
    // twips lay on the lists' borders).
    label(QStringLiteral("Label2"), QStringLiteral("Wards"), 240, 810, 1935);
    ListWard = placed<QListWidget>(240, 1080, 1935, 3540, QStringLiteral("ListWard"));
    WAdd = placed<QPushButton>(2280, 2520, 1335, 375, QStringLiteral("WAdd"), QStringLiteral("&Add Ward >>"));

    label(QStringLiteral("Label3"), QStringLiteral("Ward Name"), 3720, 810, 2655);
    label(QStringLiteral("Label4"), QStringLiteral("No of Beds"), 6480, 810, 1215);
    label(QStringLiteral("Label5"), QStringLiteral("Ward Advance"), 7800, 810, 1335);
    LWard = placed<QListWidget>(3720, 1080, 2655, 3150, QStringLiteral("LWard"));
    LNoofBeds = placed<QListWidget>(6480, 1080, 1215, 3150, QStringLiteral("LNoofBeds"));
    LWardAdvance = placed<QListWidget>(7800, 1080, 1335, 3150, QStringLiteral("LWardAdvance"));
    TWard = placed<QLineEdit>(3720, 4305, 2655, 315, QStringLiteral("TWard"));
    TNoofBeds = placed<QLineEdit>(6480, 4305, 1215, 315, QStringLiteral("TNoofBeds"));
    TWardAdvance = placed<QLineEdit>(7800, 4305, 1335, 315, QStringLiteral("TWardAdvance"));

    NewWard = placed<QPushButton>(3720, 4800, 1335, 375, QStringLiteral("NewWard"), QStringLiteral("&New Ward"));
    WDel = placed<QPushButton>(5160, 4800, 1335, 375, QStringLiteral("WDel"), QStringLiteral("&Del Ward"));
    BSave = placed<QPushButton>(6480, 5520, 1215, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(7800, 5520, 1335, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", CCompany}, {"Label2", ListWard}, {"Label3", LWard}, {"Label4", LNoofBeds},
                  {"Label5", LWardAdvance}});

    ui::chainTabOrder({CCompany, TCategory, TWard, TNoofBeds, TWardAdvance, BSave, BExit, WAdd, NewWard, WDel,
                       ListWard, LWard, LNoofBeds, LWardAdvance, CADD});

    // The order of these calls fixes the column numbers: 0 is the name, 1 the beds, 2 the advance.
    // appendRow() is given its texts in this order and save() reads them back by these numbers, so
    // a change here must be made there too.
    rows_ = new ParallelLists(this);
    rows_->addColumn(LWard, TWard);
    rows_->addColumn(LNoofBeds, TNoofBeds);
    rows_->addColumn(LWardAdvance, TWardAdvance);
    connect(rows_, &ParallelLists::rowSelected, this, [this](int row, QListWidget* by) {
        if (row >= 0)
            showRow(row, by);
    });

    for (QLineEdit* e : {TWard, TNoofBeds, TWardAdvance, TCategory})
        e->installEventFilter(this);

    // An index of -1 means that no category is chosen, and must not start a load.
    connect(CCompany, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            chooseCategory();
    });
    connect(CADD, &QPushButton::clicked, this, [this] { addCategory(); });
    connect(NewWard, &QPushButton::clicked, this, [this] { newWard(); });
    connect(WAdd, &QPushButton::clicked, this, [this] { addListedWard(); });
    connect(WDel, &QPushButton::clicked, this, [this] { deleteWard(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void WardM::onLoad()
{
    centreOnScreen();
    loadLists();
}

// Serves both the opening of the form and the refresh after a save. It leaves no category chosen,
// so the ward lists stay empty until the user picks one.
void WardM::loadLists()
{
    ui::runLoadSteps({
        [&] { ui::showPlainPictures(this, {NewWard, WAdd, WDel, CADD, BSave, BExit}); },
        [&] {
            const QSignalBlocker block(CCompany);
            CCompany->clear();
        },
        ui::onR([&](db::Connection& r) {
            // Qt selects the first entry when items are added to an empty combo. Blocking the
            // signal keeps that from loading the first category, and the index is then put back to
            // -1.
            const QSignalBlocker block(CCompany);
            CCompany->addItems(categories(r, Listed::AsReturned));
            CCompany->setCurrentIndex(-1);
        }),
        [&] { ListWard->clear(); },
        ui::onR([&](db::Connection& r) {
            ListWard->addItems(wardNames(r, Listed::AsReturned));
            if (ListWard->count())
                ListWard->setCurrentRow(0);
        }),
    });
}

void WardM::chooseCategory()
{
    rows_->clear();
    for (QLineEdit* e : {TWard, TNoofBeds, TWardAdvance})
        e->clear();
    const QString category = CCompany->currentText();
    // Reset before the read: if the read fails, loaded_ stays empty and save() passes no shown
    // wards instead of an older set.
    loaded_.reset();
    ui::runOnR([&](db::Connection& r) {
        const std::vector<WardEntry> wards = categoryWards(r, category);
        for (const WardEntry& w : wards)
            rows_->appendRow({w.name, w.beds, w.advance});
        loadedCategory_ = category;
        loaded_ = wards;
    });
}

void WardM::showRow(int row, QListWidget* by)
{
    if (row < 0)
        return;
    rows_->loadEditors();
    // A click on a list puts the focus in that list's editor, its text selected.
    const int col = rows_->columnOf(by);
    // A selection made without naming a list, as in stepRow(), gives no column here, so the
    // editors are filled but the focus stays where it is.
    if (col >= 0) {
        QLineEdit* e = rows_->editor(col);
        e->setFocus();
        e->selectAll();
    }
}

// Stores the editor's text in its list, then moves one row down or up within the list's bounds.
// With 3 rows and row 2 current, Down finds 2 < 2 false: the text is stored and the row stays.
// With no current row, Down finds -1 < 2 true and selects row 0.
void WardM::stepRow(QLineEdit* editor, int delta)
{
    const int col = rows_->columnOf(editor);
    const int row = rows_->currentRow();
    const int count = rows_->rowCount();
    // The text must reach the list before the selection moves, because the editor is refilled from
    // the list afterwards and what was typed would be lost.
    if (row >= 0)
        rows_->setText(col, row, editor->text());
    const bool move = delta > 0 ? row < count - 1 : row > 0;
    if (move)
        rows_->select(row + delta);  // the focus stays in this editor
    rows_->loadEditor(col);
}

bool WardM::eventFilter(QObject* o, QEvent* e)
{
    if (o == TCategory) {
        if (ui::leavesBox(o, e))
            categoryBoxLeft();
        return ui::Form::eventFilter(o, e);
    }
    // Acting on the release, and ignoring auto-repeat, gives one step for each key stroke however
    // long the key is held.
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* editor = qobject_cast<QLineEdit*>(o);
        if (editor && !k->isAutoRepeat()) {
            switch (k->key()) {
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                stepRow(editor, +1);
                break;
            case Qt::Key_Up:
                stepRow(editor, -1);
                break;
            default:
                break;
            }
        }
    }
    // Enter pressed is left to the form, which moves on to the next field.
    return ui::Form::eventFilter(o, e);
}

// Starts a new category by emptying the lists and opening the text box over the combo. The typed
// text is taken up by categoryBoxLeft() once the box is left.
void WardM::addCategory()
{
    rows_->clear();
    loaded_.reset();
    // The lists no longer hold the chosen category's wards, so that category
    // is let go too: a Save now must not retire its stored wards.
    {
        const QSignalBlocker block(CCompany);
        CCompany->setCurrentIndex(-1);
    }
    TCategory->clear();
    TCategory->show();
    TCategory->setFocus();
}

void WardM::categoryBoxLeft()
{
    // newWard() below can move the focus, and hiding the box can too, while this method is still
    // running. The flag stops such a nested call from adding the category a second time.
    if (leavingCategoryBox_ || TCategory->isHidden())
        return;
    const QString text = TCategory->text();
    // A blank text adds nothing and leaves the box open.
    if (text.trimmed().isEmpty())
        return;
    leavingCategoryBox_ = true;
    CCompany->addItem(text);
    // The last entry equal to the text ends selected (a listed category is
    // then listed twice); choosing it loads its stored wards, if any.
    int last = -1;
    for (int i = 0; i < CCompany->count(); ++i)
        if (CCompany->itemText(i) == text)
            last = i;
    {
        // Blocked because chooseCategory() is called explicitly below, whether or not the index
        // changes here.
        const QSignalBlocker block(CCompany);
        CCompany->setCurrentIndex(last);
    }
    chooseCategory();
    // Must follow chooseCategory(), which empties the lists and would drop the new row. It also
    // needs a category selected, or it only shows a message.
    newWard();
    TCategory->hide();
    leavingCategoryBox_ = false;
}

void WardM::newWard()
{
    if (CCompany->currentIndex() < 0) {
        ui::msgBox(CategoryNotSelected);
        return;
    }
    rows_->appendRow({QStringLiteral("New Ward"), QStringLiteral("0"), QStringLiteral("0")});
    // Naming LWard as the selecting list lets showRow() focus TWard with its text selected, so
    // that typing replaces "New Ward".
    rows_->select(rows_->rowCount() - 1, LWard);
}

void WardM::addListedWard()
{
    if (ListWard->count() == 0) {
        ui::msgBox(QStringLiteral("Wards are not yet Defined"));
        return;
    }
    if (CCompany->currentIndex() < 0) {
        ui::msgBox(CategoryNotSelected);
        return;
    }
    if (ListWard->currentRow() < 0)
        ListWard->setCurrentRow(0);
    const QString name = ListWard->currentItem()->text();
    QString beds = QStringLiteral("0");
    // The bed count starts from the largest one found for this ward name, or 0 when there is none.
    // If the read fails, no row is added.
    if (!ui::runOnR([&](db::Connection& r) {
            if (const std::optional<QString> largest = largestBedCount(r, name))
                beds = *largest;
        }))
        return;
    rows_->appendRow({name, beds, QStringLiteral("0")});
    rows_->select(rows_->rowCount() - 1, LWard);
    // Repeated presses add the listed wards one after the other.
    if (ListWard->currentRow() < ListWard->count() - 1)
        ListWard->setCurrentRow(ListWard->currentRow() + 1);
}

// Takes the row out of the lists only. loaded_ still holds a ward that was stored, so save() can
// pass on both what was shown and what is left.
void WardM::deleteWard()
{
    const int row = LWard->currentRow();
    if (row < 0) {
        ui::msgBox(QStringLiteral("Nothing to Delete"));
        return;
    }
    rows_->removeRow(row);
    if (rows_->rowCount())
        rows_->select(0, LWard);
}

// Returns true only when the wards were stored. Every earlier return leaves the lists and loaded_
// as they are, so the user can correct the entries and save again.
bool WardM::save()
{
    if (!ui::rightAssigned(QStringLiteral("Ward Master")))
        return false;
    if (CCompany->currentIndex() < 0) {
        ui::msgBox(CategoryNotSelected);
        return false;
    }
    std::vector<WardEntry> wards;
    for (int i = 0; i < rows_->rowCount(); ++i)
        wards.push_back({rows_->text(0, i), rows_->text(1, i), rows_->text(2, i)});
    // What the lists were loaded from, when they hold the chosen category.
    const std::vector<WardEntry>* shown =
        loaded_ && loadedCategory_ == CCompany->currentText() ? &*loaded_ : nullptr;
    const QString category = rt::trimBlanks(CCompany->currentText());
    // A ward given fewer beds than the bed master stores for it retires the
    // beds beyond, only when the user says so; the save refuses any other.
    std::vector<BedsBeyond> beyond;
    if (!ui::runOnR([&](db::Connection& r) { beyond = bedsBeyond(r, category, wards, shown); }))
        return false;
    // One occupied bed among those beyond rules out the question. If a ward goes from 10 beds to 8
    // while bed 9 is occupied, the user is not asked and saveWards() gets an empty list, meaning
    // that no retirement was agreed.
    const bool anyOccupied =
        std::any_of(beyond.cbegin(), beyond.cend(), [](const BedsBeyond& b) { return !b.occupied.isEmpty(); });
    if (!beyond.empty() && !anyOccupied &&
        ui::msgBox(bedsBeyondQuestion(category, beyond), ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;  // the form keeps what was typed
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        // Passes the very beds the user was asked about, not a new reading, so the consent covers
        // those and no others.
        refusal = saveWards(r, category, wards, shown, anyOccupied ? std::vector<BedsBeyond>{} : beyond);
    });
    // A refusal comes back as text, apart from the result of runOnR(), so both must be checked
    // before the form is emptied.
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;
    }
    if (!saved)
        return false;  // the form keeps what was typed

    rows_->clear();
    loaded_.reset();
    {
        const QSignalBlocker block(CCompany);
        CCompany->clear();
    }
    for (QLineEdit* e : {TWard, TNoofBeds, TWardAdvance})
        e->clear();
    // Reads the categories again, so that one just added is listed as it is now stored.
    loadLists();
    return true;
}

}  // namespace masters
