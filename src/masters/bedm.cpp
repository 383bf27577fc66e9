/*
 * Shows the beds of one category and ward in parallel lists, with an editor under each of the
 * three value columns, and saves them together. Choosing a category fills the wards; choosing a
 * ward reads its beds and keeps a record of what was read. Edits live in the lists until save
 * passes every row, with that record, to saveBeds. A successful save empties the form and reads
 * the categories again. Enter, the arrow keys and focus changes in the lists and editors go
 * through eventFilter.
 */
#include "masters/bedm.h"

#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/bedm_data.h"
#include "masters/lookups.h"
#include "masters/parallellists.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace masters {

namespace {

// The palette is a copy, so the new colour shows only once it is set back; the list's other
// colours stay as they were.
void setTextColour(QListWidget* list, const QColor& c)
{
    QPalette p = list->palette();
    p.setColor(QPalette::Text, c);
    list->setPalette(p);
}

}  // namespace

BedM::BedM() : ui::Form(QStringLiteral("BedM"))
{
    setWindowTitle(QStringLiteral("Bed Master"));
    setTwipsSize(8520, 6360);


    label(QStringLiteral("Label1"), QStringLiteral("Category"), 240, 300, 1000);
    FCompany = placed<QComboBox>(1320, 240, 3015, 315, QStringLiteral("FCompany"));
    label(QStringLiteral("Label2"), QStringLiteral("Ward"), 240, 720, 1000);
    FWard = placed<QComboBox>(1320, 660, 3015, 315, QStringLiteral("FWard"));

    label(QStringLiteral("Label3"), QStringLiteral("Total Beds"), 4560, 300, 1095);
    // Not just a display: chooseWard reads the number of rows back from this text.
    noofbeds = control<QLineEdit>(QStringLiteral("noofbeds"), QStringLiteral("0"));
    noofbeds->setReadOnly(true);
    noofbeds->setFocusPolicy(Qt::NoFocus);
    ui::setTwipsGeometry(noofbeds, 5760, 240, 855, 315);

    label(QStringLiteral("Label4"), QStringLiteral("Apply charges for All on Enter key"), 4560, 720, 3720);
    label(QStringLiteral("Label5"), QStringLiteral("Bed "), 4560, 1080, 600);
    FBedCharges = placed<QLineEdit>(5160, 1020, 1000, 315, QStringLiteral("FBedCharges"), QStringLiteral("0"));
    label(QStringLiteral("Label6"), QStringLiteral("Nursing "), 6240, 1080, 795);
    FNursingCharges = placed<QLineEdit>(7080, 1020, 1000, 315, QStringLiteral("FNursingCharges"), QStringLiteral("0"));

    // The lists' captions stand clear above them: at 1560 their last 15
    // twips lay on the lists, and a screen made larger drew the letters
    // that reach below the line ("g") against the lists' borders.
    label(QStringLiteral("Label7"), QStringLiteral("SL No"), 240, 1500, 735);
    label(QStringLiteral("Label8"), QStringLiteral("Room/Bed No"), 1080, 1500, 1935);
    label(QStringLiteral("Label9"), QStringLiteral("Bed Charges"), 3120, 1500, 1935);
    label(QStringLiteral("Label10"), QStringLiteral("Nursing Charge"), 5160, 1500, 1935);
    sl = placed<QListWidget>(240, 1800, 735, 3540, QStringLiteral("sl"));
    bedno = placed<QListWidget>(1080, 1800, 1935, 3540, QStringLiteral("bedno"));
    Charges = placed<QListWidget>(3120, 1800, 1935, 3540, QStringLiteral("Charges"));
    nCharges = placed<QListWidget>(5160, 1800, 1935, 3540, QStringLiteral("nCharges"));
    TbedNo = placed<QLineEdit>(1080, 5400, 1935, 315, QStringLiteral("TbedNo"));
    TCharges = placed<QLineEdit>(3120, 5400, 1935, 315, QStringLiteral("TCharges"));
    TNCharges = placed<QLineEdit>(5160, 5400, 1935, 315, QStringLiteral("TNCharges"));
    pairCaptions({{"Label1", FCompany}, {"Label2", FWard}, {"Label3", noofbeds}, {"Label5", FBedCharges},
                  {"Label6", FNursingCharges}, {"Label7", sl}, {"Label8", bedno}, {"Label9", Charges}, {"Label10", nCharges}});

    BSave = placed<QPushButton>(7320, 4440, 1035, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(7320, 4920, 1035, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));

    ui::chainTabOrder({FCompany, FWard, TbedNo, TCharges, TNCharges, BSave, BExit, sl, bedno, Charges, nCharges,
                       FBedCharges, FNursingCharges});

    rows_ = new ParallelLists(this);
    rows_->addLeader(sl);
    // The column order must match the values chooseWard passes to appendRow: bed number, bed
    // charge, nursing charge.
    bedCol_ = rows_->addColumn(bedno, TbedNo, 5);
    chargeCol_ = rows_->addColumn(Charges, TCharges, 8);
    nursingCol_ = rows_->addColumn(nCharges, TNCharges, 8);
    // A selection, made by any list or by the program, shows the row in all three editors.
    connect(rows_, &ParallelLists::rowSelected, this, [this](int row) {
        if (row >= 0)
            rows_->loadEditors();
    });

    // Installed after rows_ exists, because eventFilter asks it for a column before anything else.
    for (QObject* o : std::initializer_list<QObject*>{bedno, Charges, nCharges, TbedNo, TCharges, TNCharges,
                                                       FBedCharges, FNursingCharges})
        o->installEventFilter(this);

    // Clearing a box or setting it to -1 also changes its index; the test keeps that from starting
    // a read. The ward box is guarded in the same way.
    connect(FCompany, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            chooseCategory();
    });
    connect(FWard, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            chooseWard();
    });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void BedM::onLoad()
{
    centreOnScreen();
    loadForm();
}

void BedM::loadForm()
{
    ui::runLoadSteps({
        [&] { ui::showPlainPictures(this, {BSave, BExit}); },
        [&] {
            const QSignalBlocker b1(FCompany), b2(FWard);
            FCompany->clear();
            FWard->clear();
            rows_->clear();
            // Without this a later save could be given the record of beds that are no longer
            // shown.
            loaded_.reset();
            noofbeds->setText(QStringLiteral("0"));
            // The two boxes that fill a whole column are not cleared, so their figures survive a
            // save and can be used for the next ward.
            for (QLineEdit* e : {TbedNo, TCharges, TNCharges})
                e->clear();
        },
        ui::onR([&](db::Connection& r) {
            // Adding entries to an empty combo box makes the first one current. The blocker keeps
            // that from running chooseCategory, and index -1 then leaves the choice to the user.
            const QSignalBlocker block(FCompany);
            FCompany->addItems(categories(r, Listed::AsReturned));
            FCompany->setCurrentIndex(-1);
        }),
    });
}

void BedM::chooseCategory()
{
    const QString category = rt::trimBlanks(FCompany->currentText());
    // As in loadForm, filling the box would make its first ward current and load its beds unasked.
    const QSignalBlocker block(FWard);
    FWard->clear();
    ui::runOnR([&](db::Connection& r) {
        FWard->addItems(bedMasterWards(r, category));
    });
    // No ward is chosen yet: the lists keep showing the previous pair, and
    // Save does nothing until a ward is picked.
    FWard->setCurrentIndex(-1);
}

void BedM::chooseWard()
{
    const QString category = rt::trimBlanks(FCompany->currentText());
    const QString ward = rt::trimBlanks(FWard->currentText());
    // Emptied before the read, so that if the read fails save passes no record instead of the
    // previous pair's.
    loaded_.reset();
    ui::runOnR([&](db::Connection& r) {
        noofbeds->setText(wardBedCount(r, category, ward));
        // The lists count their rows in 16 bits.
        const int n = rt::toInt16(rt::val(noofbeds->text()));
        // The old rows go only after the bed count has been read and converted; a failure up to
        // here leaves the lists as they were.
        rows_->clear();
        const PairBeds beds = pairBeds(r, category, ward, n);
        for (const BedEntry& b : beds.rows)
            rows_->appendRow({b.bedNo, b.charges, b.nursing});
        // Selecting the first row also fills the three editors, through rowSelected. For a pair
        // with nothing stored no row is selected here.
        if (beds.stored && n > 0)
            rows_->select(0);
        // Set last, once every row is in the lists, so a filled loaded_ stands for a pair that was
        // read completely.
        loadedCategory_ = category;
        loadedWard_ = ward;
        loaded_ = ShownPair{noofbeds->text(), beds.storedRows};
    });
}

void BedM::LoadBedNoEditor()
{
    rows_->loadEditor(bedCol_);
}

void BedM::LoadChargeEditor()
{
    rows_->loadEditor(chargeCol_);
}

void BedM::LoadNursingChargeEditor()
{
    rows_->loadEditor(nursingCol_);
}

// Any editor but the first two counts as the nursing charge, so callers must pass one of the three
// column editors; eventFilter makes sure of it by testing the column.
void BedM::loadEditorOf(QLineEdit* editor)
{
    if (editor == TbedNo)
        LoadBedNoEditor();
    else if (editor == TCharges)
        LoadChargeEditor();
    else
        LoadNursingChargeEditor();
}

void BedM::enterStep(QLineEdit* editor)
{
    // With three rows, Enter goes from row 0 to 1 and from 1 to 2, and does nothing on row 2. With
    // no row selected (-1) it goes to row 0.
    const int row = rows_->currentRow();
    if (row >= rows_->rowCount() - 1)
        return;  // the last row, or no rows: nothing happens
    // The bed-number editor writes its own text first; the charge rows
    // already hold their editors' text through the change handling.
    if (editor == TbedNo && row >= 0)
        rows_->setText(bedCol_, row, TbedNo->text());
    // Must come after the bed number is written: selecting loads the editors from the new row and
    // would replace the typed text.
    rows_->select(row + 1);
    loadEditorOf(editor);
}

void BedM::arrowStep(QLineEdit* editor, int delta)
{
    // Up does nothing on row 0 or without a selection; Down from no selection goes to row 0.
    // Unlike enterStep, this writes no editor text to the row before it moves.
    const int row = rows_->currentRow();
    const bool move = delta > 0 ? row < rows_->rowCount() - 1 : row > 0;
    if (!move)
        return;
    rows_->select(row + delta);
    loadEditorOf(editor);
}

void BedM::highlightListOf(QLineEdit* editor)
{
    // Colours the text of the list whose editor has the focus and puts the others back to the
    // normal colour, so at most one column stands out.
    const int own = rows_->columnOf(editor);
    for (int c = 0; c < rows_->columnCount(); ++c)
        setTextColour(rows_->list(c),
                      ui::sysColor(c == own ? ui::SysColor::Highlight : ui::SysColor::WindowText));
}

bool BedM::eventFilter(QObject* o, QEvent* e)
{
    // Negative for a watched object that belongs to no column, such as the two boxes that fill a
    // whole column; the tests on col below rely on that.
    const int col = rows_->columnOf(o);
    auto* list = qobject_cast<QListWidget*>(o);
    auto* editor = qobject_cast<QLineEdit*>(o);

    if (e->type() == QEvent::FocusIn) {
        if (list && col >= 0) {
            // A value list hands the focus on to its editor.
            rows_->editor(col)->setFocus();
            return true;
        }
        if (editor && col >= 0)
            highlightListOf(editor);
        return ui::Form::eventFilter(o, e);
    }

    // From here on only line editors matter; keys pressed in a list take the usual path.
    if (!editor)
        return ui::Form::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (ui::isEnter(k)) {
            // Enter steps between rows, or fills a column; it never moves the focus.
            if (editor == FBedCharges) {
                // Writes the figure to every row of the column, replacing charges typed row by
                // row; with no rows there is nothing to fill.
                if (rows_->rowCount())
                    rows_->fillColumn(chargeCol_, FBedCharges->text());
            } else if (editor == FNursingCharges) {
                if (rows_->rowCount())
                    rows_->fillColumn(nursingCol_, FNursingCharges->text());
            } else if (col >= 0) {
                enterStep(editor);
            }
            // Swallowed even when no row could be stepped to or filled, so neither the editor nor
            // the base class sees the Enter.
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease && col >= 0) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A key held down steps once, on its release.
        if (!k->isAutoRepeat()) {
            if (k->key() == Qt::Key_Up)
                arrowStep(editor, -1);
            else if (k->key() == Qt::Key_Down)
                arrowStep(editor, +1);
        }
    }
    return ui::Form::eventFilter(o, e);
}

// Returns true only when the beds were stored and the form was reset. Every other way out leaves
// the lists and the chosen pair as they are, so the user can correct and save again.
bool BedM::save()
{
    if (!ui::rightAssigned(QStringLiteral("Bed Master")))
        return false;
    if (FWard->currentIndex() < 0)
        return false;  // no ward chosen: nothing happens
    // Taken from the lists, not the editors, and for every row, blank ones included; saveBeds
    // judges them.
    std::vector<BedEntry> beds;
    for (int i = 0; i < rows_->rowCount(); ++i)
        beds.push_back({rows_->text(bedCol_, i), rows_->text(chargeCol_, i), rows_->text(nursingCol_, i)});
    // Trimmed as in chooseWard, since the comparison with the loaded pair below is exact.
    const QString category = rt::trimBlanks(FCompany->currentText()), ward = rt::trimBlanks(FWard->currentText());
    // What the lists were built from, when they hold the chosen pair.
    const ShownPair* shown =
        loaded_ && loadedCategory_ == category && loadedWard_ == ward ? &*loaded_ : nullptr;
    // shown points into loaded_, which must therefore stay untouched until runOnR returns;
    // loadForm resets it only afterwards.
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        refusal = saveBeds(r, category, ward, beds, shown);
    });
    // A refusal is a text returned by saveBeds, apart from a failed run, which shows in saved. It
    // is tested first so that its reason reaches the user.
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;
    }
    if (!saved)
        return false;  // the form keeps what was typed
    // Leaves no ward chosen, so pressing Save again stops at the ward test instead of storing the
    // same beds twice.
    loadForm();
    return true;
}

}  // namespace masters
