/*
 * Runs the voucher screen: the clerk picks a section for each grid row, types a debit or a credit,
 * and saves once the two sides tally. The mode shown (all, in patient, outside patient) decides
 * which boxes are visible, which sections the picker offers and what a save records. showMode()
 * starts an empty voucher in a mode, and save() gathers the boxes into a Voucher, has it checked
 * and hands it to saveVoucher(). Database work runs through ui::runOnR with DbBusy set, and the
 * methods that start such work do nothing while it is set.
 */
#include "billing/payments.h"

#include "billing/payments_data.h"
#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace billing {

namespace {

// Both the window title and the name of the right that save() asks for. sectionSave() spells the
// same text out for itself, so a change here has to be made there too.
const QString RightName = QStringLiteral("Payments and Receipts");

using ui::isEnter;

}  // namespace

Payments::Payments() : ui::Form(QStringLiteral("Payments"))
{
    setWindowTitle(RightName);
    setTwipsSize(9840, 7800);
    auto box = [&](const QString& name, int left, int top, int width, int maxLength) {
        QLineEdit* b = placed<QLineEdit>(left, top, width, 315, name);
        b->setMaxLength(maxLength);
        return b;
    };
    auto button = [&](const QString& name, const QString& caption, int left, int top, int width) {
        return placed<QPushButton>(left, top, width, 400, name, caption);
    };

    BAll = button(QStringLiteral("BAll"), QStringLiteral("&ALL"), 240, 120, 1500);
    BInPatient = button(QStringLiteral("BInPatient"), QStringLiteral("&In Patient"), 1800, 120, 1500);
    BOutPatient = button(QStringLiteral("BOutPatient"), QStringLiteral("&Outside Patient"), 3360, 120, 1700);
    label(QStringLiteral("LDate"), QStringLiteral("Date"), 5400, 180, 500);
    Dt = placed<QLineEdit>(6000, 120, 1300, 315, QStringLiteral("Dt"));
    // The mask keeps its slashes in the text even when no digit is typed, so an empty date box
    // does not read as an empty string.
    Dt->setInputMask(QStringLiteral("99/99/9999;_"));
    Tm = box(QStringLiteral("Tm"), 7400, 120, 900, 10);

    LRegno = label(QStringLiteral("LRegno"), QStringLiteral("Regno"), 240, 720, 900);
    FRegno = box(QStringLiteral("FRegno"), 1200, 660, 1500, 10);
    BSearch = button(QStringLiteral("BSearch"), QStringLiteral("<P"), 2760, 660, 480);
    LRef = label(QStringLiteral("LRef"), QStringLiteral("Ref."), 3360, 720, 500);
    FRef = placed<QComboBox>(3900, 660, 1300, 315, QStringLiteral("FRef"));
    LStatus = label(QStringLiteral("LStatus"), QStringLiteral("Status"), 5400, 720, 600);
    FStatus = box(QStringLiteral("FStatus"), 6100, 660, 2000, 40);
    FStatus->setReadOnly(true);
    LDetails = label(QStringLiteral("LDetails"), QStringLiteral("Details"), 240, 1140, 900);
    FDetails = box(QStringLiteral("FDetails"), 1200, 1080, 4000, 255);
    LInvoiceNo = label(QStringLiteral("LInvoiceNo"), QStringLiteral("Inv. No"), 5400, 1140, 700);
    FInvoiceNo = box(QStringLiteral("FInvoiceNo"), 6100, 1080, 1500, 20);
    BInventory = button(QStringLiteral("BInventory"), QStringLiteral("Inventory Details"), 7700, 1040, 1800);

    label(QStringLiteral("LName"), QStringLiteral("Name"), 240, 1560, 900);
    FName = box(QStringLiteral("FName"), 1200, 1500, 4200, 40);
    label(QStringLiteral("LAddress"), QStringLiteral("Address"), 240, 1980, 900);
    Fadd1 = box(QStringLiteral("Fadd1"), 1200, 1920, 4200, 40);
    Fadd2 = box(QStringLiteral("Fadd2"), 1200, 2340, 4200, 40);
    label(QStringLiteral("LCity"), QStringLiteral("City"), 240, 2820, 900);
    FCity = box(QStringLiteral("FCity"), 1200, 2760, 2400, 40);
    label(QStringLiteral("LPin"), QStringLiteral("Pin"), 3720, 2820, 500);
    FPin = box(QStringLiteral("FPin"), 4300, 2760, 1100, 20);

    // Clear above the grid: at 3180 its last 15 twips lay on the grid, and
    // a screen made larger drew its brackets against the grid's border.
    label(QStringLiteral("LTowards"), QStringLiteral("(Towards)"), 240, 3120, 1200);
    Fgrid = placed<ui::FlexGrid>(240, 3420, 7400, 3000, QStringLiteral("Fgrid"));
    Fgrid->setCols(3);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(0);
    // Lies over the grid's first column and serves as the editor for the section names;
    // openPicker() moves it to the current row.
    FLoad = placed<QComboBox>(240, 3420, 4000, 315, QStringLiteral("FLoad"));

    label(QStringLiteral("LDrCaption"), QStringLiteral("Dr."), 7800, 3480, 400);
    LDr = placed<QLabel>(8200, 3480, 1400, 255, QStringLiteral("LDr"));
    label(QStringLiteral("LCrCaption"), QStringLiteral("Cr."), 7800, 3900, 400);
    LCr = placed<QLabel>(8200, 3900, 1400, 255, QStringLiteral("LCr"));
    auto* rule = placed<QFrame>(7800, 4260, 1800, 30, QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    LBalance = placed<QLabel>(8200, 4380, 1400, 255, QStringLiteral("LBalance"));
    label(QStringLiteral("LDebitComesIn"), QStringLiteral("(Debit What Comes in)"), 7800, 4740, 1900);
    for (QLabel* l : {LDr, LCr, LBalance})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    FNarration = box(QStringLiteral("FNarration"), 240, 6540, 9360, 80);
    BClear = button(QStringLiteral("BClear"), QStringLiteral("C&lear"), 240, 7020, 1500);
    BAddSection = button(QStringLiteral("BAddSection"), QStringLiteral("Add Section"), 1900, 7020, 1500);
    BSave = button(QStringLiteral("BSave"), QStringLiteral("&Save"), 3560, 7020, 1500);
    BExit = button(QStringLiteral("BExit"), QStringLiteral("E&xit"), 5220, 7020, 1500);

    FSection = placed<QGroupBox>(1000, 1800, 6000, 2400, QStringLiteral("FSection"), QStringLiteral("Section Master"));
    // Hands the widget back with its own type, so that one expression can create it, place it in
    // the frame and assign it to its member.
    auto inFrame = [&]<class T>(T* w, int left, int top, int width, int height) {
        ui::setTwipsGeometry(w, left, top, width, height);
        return w;
    };
    inFrame(controlIn<QLabel>(FSection, QStringLiteral("LsName"), QStringLiteral("Section Name")), 120, 420, 1300, 255);
    FsName = inFrame(controlIn<QLineEdit>(FSection, QStringLiteral("FsName")), 1500, 360, 4200, 315);
    FsName->setMaxLength(40);
    inFrame(controlIn<QLabel>(FSection, QStringLiteral("LsType"), QStringLiteral("Type")), 120, 840, 1300, 255);
    FsType = inFrame(controlIn<QComboBox>(FSection, QStringLiteral("FsType")), 1500, 780, 2000, 315);
    inFrame(controlIn<QLabel>(FSection, QStringLiteral("LsRemarks"), QStringLiteral("Remarks")), 120, 1260, 1300, 255);
    FsRemarks = inFrame(controlIn<QLineEdit>(FSection, QStringLiteral("FsRemarks")), 1500, 1200, 4200, 315);
    FsRemarks->setMaxLength(255);
    FrBSave = inFrame(controlIn<QPushButton>(FSection, QStringLiteral("FrBSave"), QStringLiteral("Save")), 1500, 1740,
                      1200, 400);
    FrBCancel = inFrame(controlIn<QPushButton>(FSection, QStringLiteral("FrBCancel"), QStringLiteral("Cancel")), 2900,
                        1740, 1200, 400);
    pairCaptions({{"LDate", Dt}, {"LRegno", FRegno}, {"LRef", FRef}, {"LStatus", FStatus}, {"LDetails", FDetails},
                  {"LInvoiceNo", FInvoiceNo}, {"LName", FName}, {"LAddress", Fadd1}, {"LCity", FCity}, {"LPin", FPin},
                  {"LTowards", Fgrid}, {"LsName", FsName}, {"LsType", FsType}, {"LsRemarks", FsRemarks}});

    QWidget* const order[] = {Dt,     Tm,    FRegno, BSearch, FRef,  FStatus,    FDetails, FInvoiceNo,
                              FName,  Fadd1, Fadd2,  FCity,   FPin,  Fgrid,      FNarration, BSave,
                              BClear, BAddSection, BExit, BAll, BInPatient, BOutPatient};
    // Each call links one pair, so the loop stops one short of the end. The section frame's boxes
    // form a chain of their own below.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    setTabOrder(FsName, FsType);
    setTabOrder(FsType, FsRemarks);
    setTabOrder(FsRemarks, FrBSave);
    setTabOrder(FrBSave, FrBCancel);
    // Only these boxes reach eventFilter(). A box that is to take part in the Enter chain there
    // must be listed here as well.
    for (QWidget* w : std::initializer_list<QWidget*>{FRegno, FRef, FLoad, FName, Fadd1, Fadd2, FCity, FPin,
                                                      FNarration, FsName, FsType, FsRemarks})
        w->installEventFilter(this);

    connect(BAll, &QPushButton::clicked, this, [this] { showMode(ModeAll); });
    connect(BInPatient, &QPushButton::clicked, this, [this] { showMode(ModeInPatient); });
    connect(BOutPatient, &QPushButton::clicked, this, [this] { showMode(ModeOutPatient); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(BAddSection, &QPushButton::clicked, this, [this] { addSection(); });
    connect(FrBSave, &QPushButton::clicked, this, [this] { sectionSave(); });
    connect(FrBCancel, &QPushButton::clicked, this, [this] { sectionCancel(); });
    // activated comes only from a choice the user makes, not from setCurrentIndex(), so
    // lookupPatient() has to call lookupStatus() itself after filling the list.
    connect(FRef, &QComboBox::activated, this, [this] { lookupStatus(); });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { gridKey(k); });
    // Catches changes made by code as well as typed ones. Row 0 holds the headings and column 0
    // the section names, so neither affects the sums.
    connect(Fgrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (row >= 1 && (col == 1 || col == 2))
            recomputeSums();
    });
    connect(Fgrid, &ui::FlexGrid::gridClick, this, [this] {
        if (Fgrid->col() == 0)
            openPicker();
    });
}

void Payments::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({[&] {
        ui::showPlainPictures(this, {BClear, BSave, BAddSection, BAll, BInPatient, BOutPatient, FrBCancel, FrBSave, BExit});
        BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        BInventory->setIcon(ui::picture(QStringLiteral("Lbutton.jpg")));
    }});
    // Must come before showMode() below: fillPicker() returns at once while this is set, and the
    // picker would stay empty. The type box also has to be filled by then, because showMode()
    // looks the mode up in it.
    DbBusy = false;
    FLoad->hide();
    FSection->hide();
    FsType->clear();
    FsType->addItems({ModeAll, ModeInPatient, ModeOutPatient});  // sorted
    Fgrid->clearCells();
    Fgrid->setColWidth(0, 4000);
    Fgrid->setColWidth(1, 1500);
    Fgrid->setColWidth(2, 1500);
    Fgrid->setRows(10);
    ui::setTwipsGeometry(FLoad, 240, 3420, Fgrid->colWidth(0), 315);
    showMode(ModeAll);
}

void Payments::resetVoucher()
{
    Dt->setText(rt::dateText(Clock::today()));
    Tm->setText(Clock::time().toString(QStringLiteral("HH:mm")));
    for (QLabel* l : {LDr, LCr, LBalance})
        l->setText(QStringLiteral("0"));
    for (QLineEdit* b : {FRegno, FDetails, FStatus, FName, Fadd1, Fadd2, FCity, FPin, FInvoiceNo})
        b->clear();
    FRef->clear();
    // Goes with the cleared number box, so that a new voucher cannot carry the patient looked up
    // for the last one.
    loadedPatient_ = 0;
    FNarration->setText(QStringLiteral("Being "));
    Fgrid->clearCells();
    Fgrid->setRows(10);
    // The headings are ordinary cells of row 0, written again at each reset after the cells are
    // cleared.
    Fgrid->setTextMatrix(0, 0, QStringLiteral("Particulars (Section)"));
    Fgrid->setTextMatrix(0, 1, QStringLiteral("Debits"));
    Fgrid->setTextMatrix(0, 2, QStringLiteral("Credits"));
    // The current cell becomes the first section cell, which is why Enter in the Pin box can go
    // straight on to the picker.
    Fgrid->setRow(1);
    Fgrid->setCol(0);
}

// Changing the mode throws away whatever was typed, since the voucher is reset first. mode_ has to
// be set before fillPicker() runs, because the sections are read for that mode.
void Payments::showMode(const QString& mode)
{
    resetVoucher();
    // The form keeps the mode it shows; the section frame's type box only
    // types a new section, so what is shown is what a save writes.
    mode_ = mode;
    FsType->setCurrentIndex(FsType->findText(mode));
    const bool all = mode == ModeAll;
    const bool in = mode == ModeInPatient;
    // The number box serves both patient modes, while the admission list, status and details
    // belong to in patients alone. The invoice number is for vouchers without a patient.
    for (QWidget* w : std::initializer_list<QWidget*>{LRegno, FRegno, BSearch})
        w->setHidden(all);
    for (QWidget* w : std::initializer_list<QWidget*>{LRef, FRef, LStatus, FStatus, LDetails, FDetails})
        w->setHidden(!in);
    FInvoiceNo->setHidden(!all);
    // A patient's voucher names him as the register holds him: the boxes
    // show what his lookup brought and take no typing that a save would drop.
    for (QLineEdit* b : {FName, Fadd1, Fadd2, FCity, FPin})
        b->setReadOnly(!all);
    fillPicker();
}

void Payments::clear()
{
    showMode(ModeAll);
}

void Payments::fillPicker()
{
    if (DbBusy)
        return;
    FLoad->clear();
    ui::runOnR([&](db::Connection& r) {
        // Put back when the block is left, by an exception too, so a failed query cannot leave the
        // form locked.
        QScopedValueRollback busy(DbBusy, true);
        for (const QString& name : sectionsOfType(r, mode_))
            addToPicker(name);
        FLoad->setCurrentIndex(-1);
    });
}

// Handles two things for the listed boxes: leaving the picker or the admission list, and Enter as
// a move to the next box. A loss of focus is always passed on to the base class, as Qt needs it to
// finish the change; an Enter that was acted on is swallowed by returning true.
bool Payments::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (ui::leavesBox(o, e)) {
            // The picker counts only while it is shown. Enter hides it and then moves the focus,
            // and the loss of focus that follows must not run pickerLeft() again.
            if (o == FLoad && !FLoad->isHidden())
                pickerLeft();
            else if (o == FRef)
                lookupStatus();
        }
        return ui::Form::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (o == FsName && k->key() == Qt::Key_Escape) {
        sectionCancel();
        return true;
    }
    if (!isEnter(k))
        return ui::Form::eventFilter(o, e);
    if (o == FRegno) {
        lookupPatient();
    } else if (o == FLoad) {
        // The picked name is written and the picker hidden before the focus moves, so the grid is
        // ready for the debit amount.
        pickerLeft();
        Fgrid->setCol(1);
        Fgrid->setFocus();
    } else if (o == FPin) {
        Fgrid->setFocus();
        if (Fgrid->col() == 0)
            openPicker();
    } else {
        QWidget* next = nullptr;
        if (o == FName)
            next = Fadd1;
        else if (o == Fadd1)
            next = Fadd2;
        else if (o == Fadd2)
            next = FCity;
        else if (o == FCity)
            next = FPin;
        else if (o == FNarration)
            next = BSave;
        else if (o == FsName)
            next = FsType;
        else if (o == FsType)
            next = FsRemarks;
        else if (o == FsRemarks)
            next = FrBSave;
        // Enter in the admission list has no next box and goes to the base class; the status is
        // looked up when the list loses the focus.
        if (!next)
            return ui::Form::eventFilter(o, e);
        next->setFocus();
    }
    return true;
}

void Payments::openPicker()
{
    // The grid's geometry is in pixels and is turned into twips before the offset of the current
    // cell is added. With the grid at 240 twips, a column offset of 0 puts the picker near 290,
    // allowing for pixel rounding.
    const QRect g = Fgrid->geometry();
    ui::setTwipsGeometry(FLoad, ui::twips(g.x()) + 50 + Fgrid->colPos(0),
                         ui::twips(g.y()) + 50 + Fgrid->rowPos(Fgrid->row()), Fgrid->colWidth(0), 315);
    FLoad->show();
    // The picker and the grid are siblings on the form, so the picker must be on top to be seen
    // and clicked.
    FLoad->raise();
    FLoad->setFocus();
}

void Payments::pickerLeft()
{
    FLoad->hide();
    // With no entry chosen the cell is emptied. Row 0 is left alone, since it holds the headings.
    if (Fgrid->row() >= 1)
        Fgrid->setTextMatrix(Fgrid->row(), 0, FLoad->currentIndex() >= 0 ? FLoad->currentText() : QString());
}

void Payments::addToPicker(const QString& name)
{
    // A sorted list: the name goes in at its place, letter case aside, and
    // the entry chosen stays chosen (none stays none).
    const int chosen = FLoad->currentIndex();
    int at = 0;
    while (at < FLoad->count() && FLoad->itemText(at).compare(name, Qt::CaseInsensitive) <= 0)
        ++at;
    FLoad->insertItem(at, name);
    // An insert at or before the chosen entry pushes it down by one. With A and C listed and C
    // chosen at 1, adding B at 1 moves the choice to 2, while adding D at 2 leaves it at 1.
    FLoad->setCurrentIndex(chosen < 0 ? -1 : chosen + (at <= chosen ? 1 : 0));
}

// Edits the amount cells by hand, one key at a time: the cell's text is read, changed and written
// back. Keys that fit no case leave the text as it was, but the zero filling and the Enter step
// below still run for them.
void Payments::gridKey(QChar key)
{
    const int col = Fgrid->col();
    const int row = Fgrid->row();
    if (row < 1)
        return;
    if (col == 0) {
        openPicker();
    } else if (col == 1 || col == 2) {
        QString t = Fgrid->text();
        // The placeholder "0" gives way to a digit or a minus sign typed
        // over it; a decimal point goes after it, so 0.5 reads 0.5.
        if (key == QChar(8)) {
            // Taking the last character of "5" leaves an empty cell, which the loop below turns
            // back into "0".
            t.chop(1);
        } else if (key == QLatin1Char('-')) {
            // A minus sign counts only at the start: typed after "12" it changes nothing.
            if (t.isEmpty() || t == QLatin1String("0"))
                t = QStringLiteral("-");
        } else if (key == QLatin1Char('.')) {
            t += key;
        } else if (key.isDigit() && key.unicode() < 128) {
            // isDigit() also accepts the digits of other scripts, so the code limit keeps to 0 to
            // 9. Typing 7 over "0" gives "7", while "0." and 5 give "0.5".
            t = t == QLatin1String("0") ? QString(key) : t + key;
        }
        Fgrid->setText(t);
    }
    // A row that has been typed in holds a number in both columns, so a line with only a debit
    // reads 0 as its credit.
    for (int c : {1, 2}) {
        if (Fgrid->textMatrix(row, c).isEmpty())
            Fgrid->setTextMatrix(row, c, QStringLiteral("0"));
    }
    if (key == QChar(13)) {
        if (col < 2) {
            Fgrid->setCol(col + 1);
        } else {
            Fgrid->setCol(0);
            // The new row must exist before it is made current. In a grid of 10 rows, Enter in the
            // credit of row 9 grows it to 11 and moves to row 10; from any other row the grid
            // keeps its size.
            if (row == Fgrid->rows() - 1)
                Fgrid->setRows(Fgrid->rows() + 1);
            Fgrid->setRow(row + 1);
        }
    }
    recomputeSums();
}

// Adds up both columns from row 1 down and shows debits less credits, so 100 against 40 leaves a
// balance of 60 and a negative balance means more credits. The loop ends at the first cell that
// cannot be read, and all three labels are then blank. Returns whether every amount could be read.
bool Payments::recomputeSums()
{
    // Every amount counts at its whole cents, so the tally is exact. While a
    // cell is no amount as typed ("-" half typed, "1.2.3", more digits than
    // an amount keeps) no sum is shown: the save would refuse it.
    ledger::Cents dr, cr;
    bool counted = true;
    for (int r = 1; r < Fgrid->rows() && counted; ++r) {
        const std::optional<ledger::Cents> d = ledger::Cents::typedOrNothing(Fgrid->textMatrix(r, 1));
        const std::optional<ledger::Cents> c = ledger::Cents::typedOrNothing(Fgrid->textMatrix(r, 2));
        counted = d && c;
        if (counted) {
            dr += *d;
            cr += *c;
        }
    }
    LDr->setText(counted ? centsText(dr) : QString());
    LCr->setText(counted ? centsText(cr) : QString());
    LBalance->setText(counted ? centsText(dr - cr) : QString());
    return counted;
}

// Returns true only when the voucher was saved. The checks run from the grid to the date and the
// patient number, and each one that fails leaves the voucher on the form with the focus where the
// correction belongs.
bool Payments::save()
{
    if (DbBusy)
        return false;
    // The right is checked again at the save: a later login may lack it.
    if (!ui::rightAssigned(RightName))
        return false;
    recomputeSums();
    Voucher v;
    // Blank rows are passed on too, so that line n of the voucher is always grid row n + 1; the
    // row numbers set from the check below depend on that.
    for (int r = 1; r < Fgrid->rows(); ++r)
        v.lines.push_back({Fgrid->textMatrix(r, 0), Fgrid->textMatrix(r, 1), Fgrid->textMatrix(r, 2)});
    const VoucherCheck check = checkVoucher(v.lines);
    // An amount is saved as typed or not at all: 12345678901234.56 is never
    // posted as 12345678901234.6.
    if (check.refusal) {
        ui::msgBox(*check.refusal);
        Fgrid->setRow(check.refusedLine + 1);
        Fgrid->setCol(check.refusedColumn);
        Fgrid->setFocus();
        return false;
    }
    // Gives one message for each line without a section, and the cursor ends on the last of them.
    // There is no return here, so a voucher that also does not tally is told so in the same
    // attempt.
    for (int line : check.unnamed) {
        ui::msgBox(QStringLiteral("Please Select Particulars"));
        Fgrid->setRow(line + 1);
        Fgrid->setCol(0);
        Fgrid->setFocus();
    }
    if (!check.balanced())
        ui::msgBox(QStringLiteral("Debit Should Tally with Credit. Cannot Save"));
    if (!check.ok())
        return false;
    v.date = rt::parseDate(Dt->text());
    if (!v.date.isValid()) {
        ui::msgBox(QStringLiteral("Invalid Date"));
        Dt->setFocus();
        return false;
    }
    // The patient box is read as its lookup reads it: a text that the lookup
    // refuses is no patient to post for.
    if (!registration::patientNumberOrNone(FRegno->text())) {
        ui::msgBox(QStringLiteral("Invalid Patient ID"));
        FRegno->setFocus();
        return false;
    }
    v.mode = mode_;
    v.time = Tm->text();
    // The number as typed and the patient last looked up both go along. They differ when the
    // number was changed after the lookup.
    v.regno = FRegno->text();
    v.loadedPatient = loadedPatient_;
    v.refNo = FRef->currentIndex() >= 0 ? FRef->currentText() : QString();
    v.invoiceNo = FInvoiceNo->text();
    v.name = FName->text();
    v.add1 = Fadd1->text();
    v.add2 = Fadd2->text();
    v.city = FCity->text();
    v.pin = FPin->text();
    v.narration = FNarration->text();
    v.userId = Session::userId();
    // Filled inside the run and shown after it. Catching the refusal there keeps it apart from a
    // failed run, which ui::runOnR reports as false, and lets the message box open when DbBusy is
    // no longer set.
    std::optional<QString> refusal;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(DbBusy, true);
        try {
            saveVoucher(r, v, Clock::now());
        } catch (const VoucherRefused& e) {
            refusal = e.message();
        }
    });
    if (!ok)
        return false;  // nothing kept; the voucher stays on the form
    if (refusal) {
        ui::msgBox(*refusal);
        FRegno->setFocus();
        return false;
    }
    // Comes only after a successful save, and takes the form back to the mode for all whatever
    // mode was shown.
    clear();
    return true;
}

void Payments::searchPatient()
{
    FRegno->setFocus();
    registration::openPatientSearch(QStringLiteral("Payments"));
}

// Loads a patient by number: his admissions fill the list and his name and address fill the boxes.
// A text that is no patient number returns before anything on the form has changed.
void Payments::lookupPatient()
{
    const std::optional<int> patient = registration::patientNumberOf(FRegno->text());
    if (!patient) {
        ui::msgBox(QStringLiteral("Invalid Patient ID"));
        return;
    }
    if (DbBusy)
        return;
    loadedPatient_ = 0;  // a lookup that fails part-way loads nobody
    bool admitted = false;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(DbBusy, true);
        const QStringList admissions = admissionNumbers(r, *patient);
        if (!admissions.isEmpty()) {
            FRef->clear();
            FRef->addItems(admissions);
            // An entry has to be chosen for lookupStatus() to do anything, as it returns when the
            // index is below 0.
            FRef->setCurrentIndex(0);
            admitted = true;
        }
        if (const std::optional<registration::PatientRow> p = registration::currentPatient(r, *patient)) {
            FName->setText(p->name);
            Fadd1->setText(p->add1);
            Fadd2->setText(p->add2);
            FCity->setText(p->city);
            FPin->setText(p->pin);
        }
        // Found or not: the save reads him again and says so when he is not.
        loadedPatient_ = *patient;
    });
    // From here on DbBusy is clear again. lookupStatus() could not be called inside the run, where
    // it would find the flag set and return.
    if (!ran)
        return;
    // This is a notice, not a refusal: the patient stays loaded, and only the status lookup and
    // the move to the grid are left out.
    if (!admitted) {
        ui::msgBox(QStringLiteral("Patient was never Admitted as InPatient"));
        return;
    }
    // Passing through the admission list shows the newest admission's status.
    if (!FRef->isHidden())
        lookupStatus();
    Fgrid->setFocus();
}

void Payments::lookupStatus()
{
    // Without a chosen admission there is nothing to look up.
    if (DbBusy || FRef->currentIndex() < 0)
        return;
    ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(DbBusy, true);
        // The number is read from the box again, and a text that is no number is looked up as
        // patient 0. The status box is written only when a status was found.
        if (const std::optional<QString> status =
                admissionStatus(r, registration::patientNumberOf(FRegno->text()).value_or(0),
                                rt::toInt32(rt::val(FRef->currentText()))))
            FStatus->setText(*status);
    });
}

void Payments::addSection()
{
    // The frame proposes the voucher's mode as the new section's type.
    FsType->setCurrentIndex(FsType->findText(mode_));
    ui::setTwipsGeometry(FSection, 1000, 1800, 6000, 2400);
    FSection->show();
    FSection->raise();
    FsName->setFocus();
}

// Adds a section if the right is held and both name and type are given. The frame closes and its
// texts are cleared whatever the outcome, so a refused section has to be typed again.
void Payments::sectionSave()
{
    const QString name = FsName->text();
    const QString type = FsType->currentIndex() >= 0 ? FsType->currentText() : QString();
    if (!ui::rightAssigned(QStringLiteral("Payments and Receipts"))) {
        // refused and said so; the frame closes below
    } else if (name.trimmed().isEmpty() || type.isEmpty()) {
        ui::msgBox(QStringLiteral("Section Name or Type Cannot be Blank"));
    } else if (!DbBusy) {
        // Starts as Exists, so `ran` has to be tested along with it, or a failed run would be
        // reported as a duplicate section.
        SectionAdded added = SectionAdded::Exists;
        const bool ran = ui::runOnR([&](db::Connection& r) {
            QScopedValueRollback busy(DbBusy, true);
            // The namespace has to be spelled out: inside this class a plain addSection means the
            // method that opens the frame.
            added = billing::addSection(r, name, type, FsRemarks->text(), Session::userId(), Clock::now());
        });
        if (ran && added == SectionAdded::Exists)
            ui::msgBox(QStringLiteral("Section Already Exists Cannot add"));
        // A section of the mode shown can be picked at once.
        if (ran && added == SectionAdded::Added && type == mode_)
            addToPicker(rt::trimBlanks(name));
    }
    sectionCancel();
}

// Also the common way out of sectionSave(). The type box needs no clearing, because addSection()
// sets it each time the frame opens.
void Payments::sectionCancel()
{
    FsName->clear();
    FsRemarks->clear();
    FSection->hide();
}

}  // namespace billing
