/*
 * Runs the pharmacy billing form: a patient or an outside buyer, item lines, a total less a
 * concession, then a receipt that is stored and printed. Enter drives the work: the doctor box
 * leads to the item list, an item becomes a grid line, and Enter in the grid returns to the list.
 * Line changes go through RecalcBillTotal, whose write to FTotal sets off concession and net
 * amount by signals. Rows 1 to NextLineRow - 1 are the bill's lines, and figuring_ mutes the
 * grid's change handler during recalculation. save bills the patient the lookup remembered, not
 * one merely typed.
 */
#include "billing/pharmacybilling.h"

#include "billing/pharmacybilling_data.h"
#include "common/characters.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/typednumber.h"
#include "common/ui/celltyping.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/lookups.h"
#include "masters/stockitems.h"
#include "registration/admission.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"
#include "reports/window/systemreport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace billing {

namespace {

const QString RightName = QStringLiteral("Pharmacy Billing");
// The heading plus five empty lines. addLine grows the grid past this; removeItem and clear see to
// it that the grid has at least this many rows.
const int GridRows = 6;

void selectEqual(QComboBox* list, const QString& text)
{
    const int i = list->findText(text, Qt::MatchExactly);
    if (i >= 0)
        list->setCurrentIndex(i);
}

}  // namespace

PharmacyBilling::PharmacyBilling() : ui::Form(QStringLiteral("PharmacyBilling"))
{
    setWindowTitle(QStringLiteral("Pharmacy Billing"));
    setTwipsSize(9990, 8205);
    auto box = [&](const QString& name, int left, int top, int width, int maxLength) {
        QLineEdit* b = placed<QLineEdit>(left, top, width, 315, name);
        // A maxLength of 0 leaves Qt's own limit in place; passing the 0 on would forbid input
        // altogether.
        if (maxLength)
            b->setMaxLength(maxLength);
        return b;
    };

    label(QStringLiteral("Label1"), QStringLiteral("Patient No"), 120, 180, 1100);
    FRFCode = box(QStringLiteral("FRFCode"), 1320, 120, 1500, 20);
    BSearch = placed<QPushButton>(2880, 120, 480, 315, QStringLiteral("BSearch"), QStringLiteral("<P"));
    FOUT = placed<QCheckBox>(3480, 120, 600, 315, QStringLiteral("FOUT"), QStringLiteral("&P"));
    Line2 = placed<QFrame>(3480, 460, 600, 15, QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::HLine);
    Label15 = label(QStringLiteral("Label15"), QStringLiteral("Outside Patient"), 4080, 180, 1300);
    FIPOP = label(QStringLiteral("FIPOP"), QString(), 1320, 540, 1500);
    label(QStringLiteral("Label2"), QStringLiteral("RDI Code"), 2880, 540, 900);
    FRDICode = box(QStringLiteral("FRDICode"), 3780, 480, 1200, 0);
    label(QStringLiteral("Label3"), QStringLiteral("Name"), 120, 960, 1100);
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("*"), 1080, 960, 200);
    Label7->setStyleSheet(QStringLiteral("color: #800000"));
    FName = box(QStringLiteral("FName"), 1320, 900, 3660, 40);
    label(QStringLiteral("Label4"), QStringLiteral("Age"), 120, 1380, 1100);
    FAge = box(QStringLiteral("FAge"), 1320, 1320, 700, 3);
    label(QStringLiteral("Label5"), QStringLiteral("Sex"), 2160, 1380, 500);
    FSex = placed<QComboBox>(2700, 1320, 900, 315, QStringLiteral("FSex"));
    label(QStringLiteral("Label6"), QStringLiteral("Doctor"), 120, 1800, 1100);
    FDoctor = placed<QComboBox>(1320, 1740, 3660, 315, QStringLiteral("FDoctor"));
    FDoctor->setEditable(true);
    FDoctor->setInsertPolicy(QComboBox::NoInsert);
    label(QStringLiteral("Label8"), QStringLiteral("Category"), 120, 2220, 1100);
    FCompany = placed<QComboBox>(1320, 2160, 3660, 315, QStringLiteral("FCompany"));
    LItems = placed<QListWidget>(5160, 120, 4620, 2355, QStringLiteral("LItems"));
    // Filled in the order of a sorted list box, letter case ignored
    // (db::Listed::Sorted); Qt's own sorting would put every capital before
    // the small letters.

    Fgrid = placed<ui::FlexGrid>(120, 2640, 9660, 2880, QStringLiteral("Fgrid"));
    Fgrid->setCols(7);
    Fgrid->setRows(GridRows);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    setGridHeadings();
    BremoveItem = placed<QPushButton>(120, 5640, 1500, 400, QStringLiteral("BremoveItem"), QStringLiteral("&Remove Item"));

    label(QStringLiteral("Label10"), QStringLiteral("Total"), 5160, 5700, 1500);
    FTotal = box(QStringLiteral("FTotal"), 6720, 5640, 1500, 20);
    label(QStringLiteral("Label11"), QStringLiteral("Concession"), 5160, 6120, 1500);
    FConcess = box(QStringLiteral("FConcess"), 6720, 6060, 1500, 20);
    label(QStringLiteral("Label12"), QStringLiteral("Net Amount"), 5160, 6540, 1500);
    FNetAmt = box(QStringLiteral("FNetAmt"), 6720, 6480, 1500, 20);
    // These texts are set before the connections below exist, so no total or concession handler
    // runs during construction.
    for (QLineEdit* b : {FTotal, FConcess, FNetAmt}) {
        b->setText(QStringLiteral("0.00"));
        b->setAlignment(Qt::AlignRight);
    }
    FCredit = placed<QCheckBox>(1800, 5700, 600, 315, QStringLiteral("FCredit"), QStringLiteral("&e"));
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("Credit"), 2400, 5760, 800);
    label(QStringLiteral("Label13"), QStringLiteral("Authorised by / Remarks"), 120, 6540, 2200);
    FAuthorised = box(QStringLiteral("FAuthorised"), 120, 6840, 4860, 40);
    BSave = placed<QPushButton>(5160, 7320, 1400, 480, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(6720, 7320, 1400, 480, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    BClear = placed<QPushButton>(8280, 7320, 1400, 480, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    pairCaptions({{"Label1", FRFCode}, {"Label15", FOUT}, {"Label2", FRDICode}, {"Label3", FName}, {"Label4", FAge},
                  {"Label5", FSex}, {"Label6", FDoctor}, {"Label8", FCompany}, {"Label10", FTotal},
                  {"Label11", FConcess}, {"Label12", FNetAmt}, {"Label9", FCredit}, {"Label13", FAuthorised}});

    // The order serves Enter as well as Tab: focusNextChild in eventFilter follows it, so Enter in
    // FDoctor reaches LItems because the two stand next to each other here.
    QWidget* const order[] = {FRFCode, FName, FAge, FSex, FDoctor, LItems, Fgrid, FConcess, FAuthorised, BSave,
                              BExit, BClear, FOUT, FNetAmt, BremoveItem, FTotal, FCredit, FRDICode, FCompany, BSearch};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : std::initializer_list<QWidget*>{FRFCode, FName, FAge, FSex, FDoctor, FConcess, LItems})
        w->installEventFilter(this);

    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatient(); });
    connect(BremoveItem, &QPushButton::clicked, this, [this] { removeItem(); });
    // toggled also fires when code changes the box, which searchPatient and clear count on to have
    // FRFCode enabled or disabled.
    connect(FOUT, &QCheckBox::toggled, this, [this] { outsideClicked(); });
    connect(LItems, &QListWidget::itemDoubleClicked, this, [this] { addLine(); });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar ch) { quantityKey(ch); });
    connect(Fgrid, &QTableWidget::cellChanged, this, [this](int row, int col) { lineCellChanged(row, col); });
    connect(FTotal, &QLineEdit::textChanged, this, [this] { totalChanged(); });
    connect(FConcess, &QLineEdit::textChanged, this, [this] { concessionChanged(); });
    connect(FAge, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (rt::characterCount(t) > 5)
            FAge->setText(rt::cutToWidth(t, 5));
    });
    // Leaving the box rewrites the age as the number it reads as, so 45y becomes 45.
    connect(FAge, &QLineEdit::editingFinished, this, [this] {
        FAge->setText(rt::plainNumber(rt::val(FAge->text())));
    });
    connect(FDoctor, &QComboBox::editTextChanged, this, [this] { sendDownKey(FDoctor); });
    connect(FSex, &QComboBox::currentTextChanged, this, [this] { sendDownKey(FSex); });
}

void PharmacyBilling::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BremoveItem, BSave, BClear, BExit});
            BSearch->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
        [&] {
            FSex->clear();
            FSex->addItems({QStringLiteral("M"), QStringLiteral("F"), QStringLiteral(" ")});
            // Adding to an empty combo box selects its first entry, so the selection is taken away
            // again; otherwise a new bill would start as M.
            FSex->setCurrentIndex(-1);
        },
        [&] { fillItems(); },
        [&] {
            FCompany->clear();
            FCompany->addItem(QStringLiteral(" "));
        },
        ui::onR([&](db::Connection& r) {
            FCompany->addItems(masters::categories(r, db::Listed::AsReturned));
            FCompany->setCurrentIndex(-1);
        }),
        [&] { fillDoctors(); },
    });
    setGridHeadings();
    // Row 0 holds the headings, so the first free line is 1. NextLineRow is one past the last line
    // filled, and the range tests in the grid handlers rest on it.
    NextLineRow = 1;
    // Display fields from the start: only the lines set the total.
    FTotal->setEnabled(false);
    FNetAmt->setEnabled(false);
}

void PharmacyBilling::fillItems()
{
    LItems->clear();
    db::OpenScope r(db::D().R());
    LItems->addItems(masters::items::itemNames(*r, db::Listed::Sorted));
}

void PharmacyBilling::fillDoctors()
{
    FDoctor->clear();
    db::OpenScope r(db::D().R());
    FDoctor->addItems(masters::doctorNames(*r, db::Listed::Sorted));
    // Without this the first doctor would stand selected after addItems, and billOnForm would put
    // that name on the bill.
    FDoctor->setCurrentIndex(-1);
    FDoctor->setEditText(QString());
}

// Called again by clear once the cells are emptied. Changes in row 0 are ignored by
// lineCellChanged, so writing headings figures nothing.
void PharmacyBilling::setGridHeadings()
{
    const QString headings[] = {QStringLiteral("SL"),   QStringLiteral("Item Name"), QStringLiteral("Qty"),
                                QStringLiteral("Rate"), QStringLiteral("Amount"),    QStringLiteral("Batch"),
                                QStringLiteral("Expiry")};
    const int widths[] = {300, 3000, 1000, 1000, 1500, 1000, 1000};
    for (int c = 0; c < 7; ++c) {
        Fgrid->setColWidth(c, widths[c]);
        Fgrid->setTextMatrix(0, c, headings[c]);
    }
    ui::fitDateColumn(Fgrid, 6);  // the expiry
}

// Events other than an Enter press go on to the base form. A handled Enter returns true, so the
// widget does not act on it a second time.
bool PharmacyBilling::eventFilter(QObject* o, QEvent* e)
{
    if (!ui::isEnterPress(e))
        return ui::Form::eventFilter(o, e);
    if (o == FRFCode) {
        lookupPatient();
    } else if (o == LItems) {
        addLine();
    } else if (o == FDoctor) {
        focusNextChild();
        // The first item is highlighted on arrival, so that a second Enter adds it; addLine
        // ignores an Enter with nothing picked.
        if (LItems->count() && LItems->isEnabled())
            LItems->setCurrentRow(0);
    } else {
        focusNextChild();  // FName, FAge, FSex, FConcess: Enter as Tab
    }
    return true;
}

void PharmacyBilling::sendDownKey(QWidget* changed)
{
    // The box's change sends a Down keystroke to whatever holds the focus
    // once this handler has ended. In a text box it changes nothing; in the
    // box being typed in it would replace the typed text by the next list
    // entry, so it is not sent there.
    QTimer::singleShot(0, this, [changed] {
        // The focus is read when the timer fires, not when the box changed. The form is the
        // timer's context, so the call lapses if the form is destroyed first. The ancestor tests
        // extend the exclusion to parts of the changed box and to whatever contains it.
        QWidget* target = QApplication::focusWidget();
        if (!target || target == changed || target->isAncestorOf(changed) || changed->isAncestorOf(target))
            return;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    });
}

void PharmacyBilling::lookupPatient()
{
    const std::optional<int> number = registration::patientNumberOf(FRFCode->text());
    std::optional<registration::PatientRow> p;
    std::optional<QString> doctor;
    int episode = 0;
    std::optional<registration::OpenAdmission> stay;
    // Text that is no number skips the database and counts as run, so it meets the same message as
    // an unknown number. The reads finish before a field is written; when one fails, the form
    // stays as it was.
    const bool ran = !number || ui::runOnR([&](db::Connection& r) {
        p = registration::currentPatient(r, *number);
        if (p && p->admitted()) {
            doctor = openEpisodeDoctor(r, *number);
            episode = latestAdmission(r, *number);
            stay = registration::openAdmission(r, *number);
        }
    });
    if (!ran)
        return;
    if (!p) {
        ui::msgBox(QStringLiteral("Enter the Correct Patient Number "));
        FRFCode->setFocus();
        return;
    }
    FName->setText(p->name);
    if (p->dob.isValid())
        FAge->setText(QString::number(p->ageOn(Clock::today())));
    selectEqual(FSex, p->sex);
    selectEqual(FCompany, p->company);
    FDoctor->setEditText(QString());
    // The earlier patient's episode and stay are dropped before the new ones are set, so that the
    // bill of a patient who is not admitted carries 0 for both.
    loadedEpisode_ = 0;
    loadedStay_ = 0;
    if (p->admitted()) {
        FIPOP->setText(QStringLiteral("In Patient"));
        if (doctor)
            FDoctor->setEditText(*doctor);
        // The open stay's episode; the latest admission's only when no stay is open.
        if (stay) {
            // With 12 as the latest admission but the open stay under episode 11, the bill goes to
            // 11. With no open stay loadedStay_ remains 0 and the latest admission is used.
            loadedStay_ = stay->stay;
            episode = stay->episode;
        }
        loadedEpisode_ = episode;
        FRDICode->setText(QString::number(episode));
    } else {
        FIPOP->setText(QStringLiteral("OUT Patient"));
        FRDICode->clear();  // no admission: no episode of an earlier patient stays behind
    }
    // Reached only by a successful lookup; save compares the number box with this value.
    // Dereferencing number holds here, because p is filled only when there was a number.
    loadedPatient_ = *number;
    loadedName_ = p->name;
    BSave->setEnabled(true);
    FName->setFocus();
}

void PharmacyBilling::outsideClicked()
{
    if (FOUT->isChecked()) {
        FRFCode->setEnabled(false);
        FName->setFocus();
    } else {
        FRFCode->setEnabled(true);
        FRFCode->setFocus();
    }
}

void PharmacyBilling::searchPatient()
{
    // The number box cannot take the search's answer while it is disabled.
    if (!FRFCode->isEnabled())
        FOUT->setChecked(false);
    // By now the box is enabled even if an outside patient was ticked: unchecking FOUT ran
    // outsideClicked at once.
    FRFCode->setFocus();
    registration::openPatientSearch(QStringLiteral("PharmacyBilling"));
}

void PharmacyBilling::addLine()
{
    // Enter with no item highlighted adds nothing: no empty line to bill.
    if (!ui::pickedEntry(LItems))
        return;
    ui::runHandler([&] {
        // Five lines fill rows 1 to 5 and leave NextLineRow at 6, equal to the row count, so the
        // sixth item is the first to need a new row.
        if (NextLineRow >= Fgrid->rows())
            Fgrid->addItem(QString());
        // The row lies outside the filled range until NextLineRow is raised below, so
        // lineCellChanged ignores these writes and no total is figured for a half-filled line. If
        // the read fails, NextLineRow stays and the next item reuses the row.
        const int row = NextLineRow;
        Fgrid->setTextMatrix(row, 0, QString::number(row));
        const QString name = ui::pickedText(LItems);
        Fgrid->setTextMatrix(row, 1, name);
        {
            db::OpenScope r(db::D().R());
            if (const auto fields = masters::items::saleFields(*r, name)) {
                Fgrid->setTextMatrix(row, 3, rt::amountText(fields->sellingPrice));
                Fgrid->setTextMatrix(row, 5, fields->batchNo);
                if (fields->expiry.isValid())
                    Fgrid->setTextMatrix(row, 6, fields->expiry.toString(QStringLiteral("dd/MM/yyyy")));
            }
        }
        // Makes the quantity the current cell, the column for which quantityKey accepts typing.
        Fgrid->setCol(2);
        Fgrid->setRow(row);
        Fgrid->scrollToItem(Fgrid->item(row, 2), QAbstractItemView::PositionAtTop);
        ++NextLineRow;
        BSave->setEnabled(true);
        Fgrid->setFocus();
    });
}

void PharmacyBilling::quantityKey(QChar key)
{
    const int row = Fgrid->row();
    if (Fgrid->col() == 2 && row >= 1 && row < NextLineRow) {
        // The new text is worked out without touching the cell, so a quantity can still be turned
        // away. Quantity 12 at rate 2.50 passes and puts 30.00 in the amount column.
        const QString qty = ui::typeIntoNumber(Fgrid->textMatrix(row, 2), key, 8);
        // A quantity whose amount is too large to count in cents is refused:
        // the cell keeps what it held, beside the amount that goes with it.
        ledger::Cents amount;
        if (ui::runHandler([&] { amount = pharmacyLineAmount(rt::val(qty), rt::val(Fgrid->textMatrix(row, 3))); })) {
            // Writing the quantity raises cellChanged; without the flag lineCellChanged would
            // figure the line and the total a second time.
            const QScopedValueRollback quiet(figuring_, true);
            Fgrid->setTextMatrix(row, 2, qty);
            Fgrid->setTextMatrix(row, 4, amount.text());
            BSave->setEnabled(true);
            RecalcBillTotal();
        }
    }
    if (key == QChar(13))
        LItems->setFocus();
}

// Handles changes that do not come through quantityKey, such as a changed rate. Column 4 is in the
// range too: an amount written over is replaced by quantity times rate, so 25 put in place of
// 30.00 turns back into 30.00.
void PharmacyBilling::lineCellChanged(int row, int col)
{
    if (figuring_ || row < 1 || row >= NextLineRow || col < 2 || col > 4)
        return;
    {
        // Writing column 4 raises cellChanged and would enter this method again; the flag makes
        // that nested call return at its first test.
        const QScopedValueRollback quiet(figuring_, true);
        // A product past what can be counted in cents shows no amount.
        try {
            Fgrid->setTextMatrix(
                row, 4, pharmacyLineAmount(rt::val(Fgrid->textMatrix(row, 2)), rt::val(Fgrid->textMatrix(row, 3))).text());
        } catch (const rt::OverflowError&) {
            Fgrid->setTextMatrix(row, 4, QString());
        }
    }
    RecalcBillTotal();
}

void PharmacyBilling::removeItem()
{
    const int row = Fgrid->row();
    if (row >= 1 && row < NextLineRow) {
        Fgrid->removeItem(row);
        // Lowered before the recount, so the loop in RecalcBillTotal covers just the lines that
        // remain. That loop also renumbers them: after the second of four is removed, 1, 3, 4
        // become 1, 2, 3.
        --NextLineRow;
        if (Fgrid->rows() < GridRows)
            Fgrid->addItem(QString());
        BSave->setEnabled(true);
        RecalcBillTotal();
    }
    Fgrid->setFocus();
}

// Adds up the amounts as column 4 shows them, in cents, so the total agrees with the visible
// lines: 30.00 and 12.50 give 42.50.
void PharmacyBilling::RecalcBillTotal()
{
    FTotal->setEnabled(true);
    FNetAmt->setEnabled(true);
    // Written once as 0.00 first, so that the automatic concession always
    // replaces a typed one, even when the total comes out the same.
    FTotal->setText(QStringLiteral("0.00"));
    ledger::Cents total;
    ui::runHandler([&] {
        const QScopedValueRollback quiet(figuring_, true);
        for (int i = 1; i < NextLineRow; ++i) {
            Fgrid->setTextMatrix(i, 0, QString::number(i));
            total += ledger::Cents::ofText(Fgrid->textMatrix(i, 4));
        }
    });
    // This write carries the result onward: textChanged runs totalChanged, which fills in the
    // concession and then the net amount. A total of 0.00 changes nothing here, as the reset above
    // has already left that text.
    FTotal->setText(total.text());
    FTotal->setEnabled(false);
    FNetAmt->setEnabled(false);
}

void PharmacyBilling::totalChanged()
{
    FConcess->setText(automaticConcession(ledger::Cents::ofText(FTotal->text())).text());
    // Called outright because setText stays silent when the text is the same: with a concession of
    // 0.00 before and after, a total moving from 100.00 to 150.00 would otherwise leave the old
    // net amount.
    concessionChanged();
}

void PharmacyBilling::concessionChanged()
{
    // The net amount as the save posts it, in whole cents: the total less
    // the concession as typed, and none while the concession reads as no
    // amount ("1,000") or would pay money out, which the save refuses.
    const ledger::Cents total = ledger::Cents::ofText(FTotal->text());
    const std::optional<ledger::Cents> concession = ledger::Cents::typedOrNothing(FConcess->text());
    // A total of 150.00 with an allowed concession of 10.00 shows 140.00; an empty box tells the
    // user that the concession as typed will not do.
    FNetAmt->setText(concession && concessionAllowed(total, *concession) ? (total - *concession).text() : QString());
}

void PharmacyBilling::clear()
{
    FTotal->setEnabled(true);
    FNetAmt->setEnabled(true);
    for (QLineEdit* b : {FRDICode, FRFCode, FName, FAge})
        b->clear();
    FSex->setCurrentIndex(FSex->findText(QStringLiteral(" ")));
    // Emptied here as well as in fillDoctors, so an earlier doctor does not stay on the form when
    // reloading the items fails first.
    FDoctor->clear();
    FDoctor->setEditText(QString());
    FCompany->setCurrentIndex(FCompany->findText(QStringLiteral(" ")));
    // The order of these writes matters. Resetting the total can fill in an automatic concession,
    // so FConcess is emptied after it; emptying that box figures the net amount again, so FNetAmt
    // is written last.
    FTotal->setText(QStringLiteral("0.00"));
    FConcess->clear();
    FAuthorised->clear();
    FNetAmt->setText(QStringLiteral("0.00"));
    FCredit->setChecked(false);
    FIPOP->clear();  // an outside patient's bill carries no earlier patient's status
    ui::runHandler([&] {
        fillItems();
        fillDoctors();
    });
    {
        // NextLineRow still counts the old lines while the cells are emptied, so without the flag
        // their changes would be figured as edits of a bill.
        const QScopedValueRollback quiet(figuring_, true);
        Fgrid->clearCells();
        Fgrid->setRows(GridRows);
        setGridHeadings();
        NextLineRow = 1;
    }
    FTotal->setEnabled(false);
    FNetAmt->setEnabled(false);
    // With no patient remembered and the number box empty, save accepts a bill without a patient
    // number; a patient left here would make it ask for the lookup again.
    loadedPatient_ = 0;
    loadedName_.clear();
    loadedEpisode_ = 0;
    loadedStay_ = 0;
    BSave->setEnabled(true);
    // setChecked on a box that is already checked emits nothing, so outsideClicked is called
    // directly in that case. Either way FRFCode ends up disabled and the focus goes to FName.
    if (FOUT->isChecked())
        outsideClicked();
    else
        FOUT->setChecked(true);
}

std::optional<PharmacyBill> PharmacyBilling::billOnForm()
{
    PharmacyBill b;
    b.outside = FOUT->isChecked();
    // A looked-up patient is billed as the lookup found him, whatever was
    // typed over his name or episode since; a patient without a number by
    // the name typed.
    if (!b.outside) {
        b.patient = loadedPatient_;
        b.episode = loadedEpisode_;
        b.stay = loadedStay_;
        b.ipop = FIPOP->text();
    }
    b.name = b.patient ? loadedName_ : FName->text();
    b.age = rt::val(FAge->text());
    b.sex = FSex->currentIndex() >= 0 ? FSex->currentText() : QString();
    b.doctor = FDoctor->currentText();
    b.company = FCompany->currentIndex() >= 0 ? FCompany->currentText() : QString();
    b.authorised = FAuthorised->text();
    // What was typed is saved as typed or not at all: a concession of
    // "1,000" is no concession of 1, a quantity of "1.2.3" none of 1.2.
    try {
        b.concession = ledger::Cents::typed(QStringLiteral("Concession"), FConcess->text());
    } catch (const rt::TypedNumberRefused& e) {
        ui::msgBox(e.message());
        FConcess->setFocus();
        return std::nullopt;
    }
    b.credit = FCredit->isChecked();
    b.userId = Session::userId();
    // Walks the whole grid rather than stopping at NextLineRow; rows whose quantity comes out as 0
    // fall out below.
    for (int r = 1; r < Fgrid->rows(); ++r) {
        PharmacyLine l;
        l.slno = rt::toInt32(rt::val(Fgrid->textMatrix(r, 0)));
        l.itemName = Fgrid->textMatrix(r, 1);
        if (!ui::readTypedCells(*Fgrid, r, {{2, &l.qty}, {3, &l.rate}}))
            return std::nullopt;
        l.batch = Fgrid->textMatrix(r, 5);
        l.expiry = Fgrid->textMatrix(r, 6);
        if (l.qty != 0)
            b.lines.push_back(l);
    }
    return b;
}

bool PharmacyBilling::save()
{
    // Moving the focus first lets a field still being edited finish: the age box, for one,
    // rewrites its text on losing the focus, before the bill reads it.
    QWidget* focus = FOUT->isChecked() ? static_cast<QWidget*>(FName) : FRFCode;
    focus->setFocus();
    // The right is checked again at the save: a later login may lack it.
    if (!ui::rightAssigned(RightName))
        return false;
    if (FName->text().isEmpty()) {
        ui::msgBox(QStringLiteral("Name Cannot be Empty"));
        focus->setFocus();
        return false;
    }
    if (!FOUT->isChecked()) {
        // The bill is the loaded patient's, or, with the box empty as Clear
        // leaves it, a patient's without a number. A number typed without
        // Enter ("1002x" as much as "1003") names nobody yet.
        const bool empty = rt::trimBlanks(FRFCode->text()).isEmpty();
        // An empty box passes when nobody is loaded and is refused while 1002 is loaded. With 1002
        // loaded, 1002 in the box passes and 1003 is refused.
        if (empty ? loadedPatient_ != 0
                  : !loadedPatient_ || registration::patientNumberOf(FRFCode->text()) != loadedPatient_) {
            ui::msgBox(QStringLiteral("Press Enter in the patient number to load the patient"));
            FRFCode->setFocus();
            return false;
        }
    }
    std::optional<PharmacyBill> bill;
    // Two ways to stop here: an exception, for which runHandler gives false, and an empty result,
    // for which a typed value was refused in billOnForm.
    if (!ui::runHandler([&] { bill = billOnForm(); }) || !bill)
        return false;
    int receiptNo = 0;
    // Refusals are carried out of the lambda as text, so that runOnR does not take them for
    // database failures and the message appears after the connection's work has ended.
    std::optional<QString> refusal;
    QWidget* correct = FRFCode;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        // A total too large to count in cents is reported as a failure.
        try {
            receiptNo = savePharmacyBill(r, *bill, Clock::now());
        } catch (const BillRefused& e) {
            refusal = e.message();
            if (e.correct() == BillRefused::Correct::Concession)
                correct = FConcess;
        } catch (const registration::AdmissionChanged& e) {
            refusal = e.message();
        }
    });
    if (!ok)
        return false;  // nothing kept; the bill stays on the form and nothing prints
    if (refusal) {
        ui::msgBox(*refusal);
        correct->setFocus();
        return false;
    }
    // Enabled again by a successful patient lookup, an added or removed line, an accepted quantity
    // or Clear.
    BSave->setEnabled(false);  // one press, one receipt
    reports::printDocument(QStringLiteral("Pharmacy Bill"), rt::reportKeyText(receiptNo));
    return true;
}

// Prepares the form for a known patient and ends in the lookup that Enter would have started, so
// the caller gets it with the patient loaded or after the lookup's message. The result is null
// when the registry yields no form of this type.
PharmacyBilling* PharmacyBilling::openForPatient(int number)
{
    auto* f = dynamic_cast<PharmacyBilling*>(ui::forms().access(QStringLiteral("PharmacyBilling")));
    if (!f)
        return nullptr;
    // Hidden until the form is unloaded: nothing on it shows them again.
    f->Label15->hide();
    f->FOUT->hide();
    f->Line2->hide();
    f->FCredit->setChecked(true);
    {
        // Blocking the signal also skips outsideClicked, so FRFCode has to be enabled by hand
        // below before it can take the focus.
        const QSignalBlocker quiet(f->FOUT);  // the hidden box must not move the focus
        f->FOUT->setChecked(false);
    }
    f->FRFCode->setEnabled(true);
    f->FRFCode->setText(QString::number(number));
    ui::forms().show(QStringLiteral("PharmacyBilling"));
    f->FRFCode->setFocus();
    f->lookupPatient();  // wherever the focus was
    return f;
}

}  // namespace billing
