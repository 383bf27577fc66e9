/*
 * Runs the ward issue screen from patient lookup to saved charge. Enter in the patient box fills
 * loaded_, Enter in the item list appends a grid line, keys in the Qty cell refigure that line and
 * the total, and save gathers it all into a WardIssue for saveWardIssue. Rows 1 to NextRow - 1 of
 * Fgrid are the lines in use; addLine, removeItem and clear keep NextRow in step. figuring_ is
 * raised while the form writes amounts, so that the grid's cellChanged handler doesn't answer the
 * form's own writes.
 */
#include "inpatient/wardmed.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/celltyping.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/admitted.h"
#include "inpatient/wardmed_data.h"
#include "inpatient/wardmedcells.h"
#include "masters/lookups.h"
#include "masters/stockitems.h"
#include "registration/admission.h"
#include "registration/patient.h"
#include "reports/window/systemreport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace inpatient {

namespace {

// Grid columns from left to right; the widths and headings in setUpGrid follow this order.
enum Col { SL, ItemName, Qty, Rate, Amount, Batch, Expiry };

}  // namespace

WardMed::WardMed() : ui::Form(QStringLiteral("WardMed"))
{
    setWindowTitle(QStringLiteral("Ward Medicine"));
    setTwipsSize(12000, 8700);
    setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25));
    setStyleSheet(QStringLiteral("ui--Form#WardMed { background-color: #008080; } QLabel { background: transparent; } "
                                 "QLineEdit, QComboBox, QListWidget, QTableWidget { background-color: #FFFFC0; "
                                 "color: black; }"));
    setEnterMovesFocus(false);
    const QFont bold = ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true);

    label(QStringLiteral("Label1"), QStringLiteral("Ward Name"), 600, 960, 1215)->setFont(bold);
    FromWard = placed<QComboBox>(2040, 840, 3255, 375, QStringLiteral("FromWard"));
    FromWard->setFont(bold);
    label(QStringLiteral("Label2"), QStringLiteral("Patient No"), 720, 1560, 1335);
    FRFICode = placed<QLineEdit>(2040, 1440, 1815, 375, QStringLiteral("FRFICode"));
    label(QStringLiteral("Label3"), QStringLiteral("Name"), 720, 2040, 1215);
    FName = placed<QLineEdit>(2040, 1920, 4095, 375, QStringLiteral("FName"));
    label(QStringLiteral("Label4"), QStringLiteral("Ward/Bed"), 720, 2520, 1215);
    FWard = placed<QLineEdit>(2040, 2400, 3135, 375, QStringLiteral("FWard"));
    FBedno = placed<QLineEdit>(5160, 2400, 975, 375, QStringLiteral("FBedno"));
    label(QStringLiteral("Label6"), QStringLiteral("Doctor"), 720, 2880, 1095);
    FDoctor = placed<QComboBox>(2040, 2820, 4095, 375, QStringLiteral("FDoctor"));
    LItems = placed<QListWidget>(6360, 720, 5175, 2355, QStringLiteral("LItems"));
    Fgrid = placed<ui::FlexGrid>(840, 3720, 9135, 2895, QStringLiteral("Fgrid"));
    BremoveItem = placed<QPushButton>(840, 6720, 1500, 375, QStringLiteral("BremoveItem"), QStringLiteral("&Remove Item"));
    label(QStringLiteral("Label5"), QStringLiteral("Total Amount"), 3840, 6840, 1695, 375);
    FTotal = placed<QLineEdit>(5520, 6720, 1815, 375, QStringLiteral("FTotal"));
    BClear = placed<QPushButton>(3240, 7800, 1500, 375, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BSave = placed<QPushButton>(5160, 7800, 1500, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(7320, 7800, 1500, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FromWard}, {"Label2", FRFICode}, {"Label3", FName}, {"Label4", FWard}, {"Label6", FDoctor},
                  {"Label5", FTotal}});
    for (QPushButton* b : {BremoveItem, BClear, BSave, BExit})
        b->setFont(bold);
    // Hidden boxes that mirror the loaded episode, age and company; save reads loaded_ instead of
    // them.
    FRDICode = placed<QLineEdit>(9600, 4320, 1455, 375, QStringLiteral("FRDICode"));
    FAge = placed<QLineEdit>(9600, 4920, 1455, 375, QStringLiteral("FAge"));
    FCompany = placed<QLineEdit>(8760, 5400, 2295, 375, QStringLiteral("FCompany"));
    for (QLineEdit* b : {FRDICode, FAge, FCompany})
        b->hide();
    // Row 0 holds the headings and six blank rows follow, the size that clear goes back to.
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    Fgrid->setRows(7);
    Fgrid->setCols(7);

    FRFICode->installEventFilter(this);
    LItems->installEventFilter(this);
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { gridKey(k); });
    // A quantity or rate written by anything but the quantity keys: the
    // line's amount and the total follow it.
    connect(Fgrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Skips the form's own writes and rows that aren't lines yet: addLine writes the Rate
        // before it advances NextRow, so a new line has no amount until a quantity is typed.
        // Amount is watched too, so a figure written there by anything else is replaced by
        // quantity times rate.
        if (figuring_ || row < 1 || row >= NextRow || (col != Qty && col != Rate && col != Amount))
            return;
        {
            const QScopedValueRollback quiet(figuring_, true);
            QString amount;  // none for a product past what can be counted in cents
            try {
                amount = lineAmountText(Fgrid->textMatrix(row, Qty), Fgrid->textMatrix(row, Rate));
            } catch (const rt::OverflowError&) {
            }
            Fgrid->setTextMatrix(row, Amount, amount);
        }
        RecalcIssueTotal();
    });
    connect(BremoveItem, &QPushButton::clicked, this, [this] { removeItem(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void WardMed::setUpGrid()
{
    static const int widths[] = {300, 3000, 1000, 1000, 1500, 1000, 1000};
    static const char* const headings[] = {"SL", "Item Name", "Qty", "Rate", "Amount", "Batch", "Expiry"};
    for (int c = 0; c < 7; ++c) {
        Fgrid->setColWidth(c, widths[c]);
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    }
    ui::fitDateColumn(Fgrid, Expiry);
}

void WardMed::onLoad()
{
    showMaximized();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BremoveItem, BSave, BClear, BExit});
        },
        [&] { FromWard->clear(); },
        ui::onR([&](db::Connection& r) {
            FromWard->addItems(masters::wardNames(r, db::Listed::AsReturned));
            // Filling an empty combo box selects its first entry; without this a ward nobody chose
            // would pass the ward check at the save.
            FromWard->setCurrentIndex(-1);
        }),
        [&] { LItems->clear(); },
        ui::onR([&](db::Connection& r) { LItems->addItems(masters::items::itemNames(r, db::Listed::AsReturned)); }),
        [&] {
            FDoctor->clear();
            // The blank entry is what lookupPatient and clear select when there is no doctor to
            // show.
            FDoctor->addItem(QStringLiteral(" "));
        },
        ui::onR([&](db::Connection& r) {
            FDoctor->addItems(masters::doctorNames(r, db::Listed::AsReturned));
            FDoctor->setCurrentIndex(-1);
        }),
        [&] {
            setUpGrid();
            NextRow = 1;
        },
    });
}

bool WardMed::eventFilter(QObject* o, QEvent* e)
{
    // Returning true ends the event here, so the box or list doesn't also act on the same Enter.
    if (ui::isEnterPress(e)) {
        if (o == FRFICode) {
            lookupPatient();
            return true;
        }
        if (o == LItems) {
            addLine();
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

void WardMed::lookupPatient()
{
    // Without a number the database isn't asked and stay remains empty, so unreadable text is
    // refused just like a number with no open admission. A failed database call returns early with
    // the boxes and loaded_ untouched.
    const std::optional<int> number = registration::patientNumberOf(FRFICode->text());
    std::optional<registration::OpenAdmission> stay;
    std::optional<OpenEpisode> episode;
    if (number && !ui::runOnR([&](db::Connection& r) {
            stay = registration::openAdmission(r, *number);
            if (stay)
                episode = openEpisode(r, *number);
        }))
        return;
    if (!stay) {
        // Not admitted now: only the number is refused; the loaded patient stays.
        FRFICode->clear();
        FRFICode->setFocus();
        return;
    }
    // Starts from an empty record, so a stay without an open episode is kept with episode 0, no
    // name and age 0 instead of the previous patient's.
    loaded_ = {};
    loaded_.patient = *number;
    loaded_.numberText = FRFICode->text();
    loaded_.stay = stay->stay;
    if (episode) {
        loaded_.episode = episode->episode;
        loaded_.name = episode->name;
        loaded_.company = episode->company;
        loaded_.age = episode->age;
        const int d = FDoctor->findText(episode->doctor, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A doctor missing from the list, or spelled with other capitals, shows as the blank
        // entry.
        FDoctor->setCurrentIndex(d >= 0 ? d : FDoctor->findText(QStringLiteral(" ")));
        FRDICode->setText(QString::number(episode->episode));
        FAge->setText(QString::number(episode->age));
    } else {
        FDoctor->setCurrentIndex(FDoctor->findText(QStringLiteral(" ")));
        FRDICode->clear();
        FAge->clear();
    }
    FName->setText(loaded_.name);
    FCompany->setText(loaded_.company);
    FWard->setText(stay->ward);
    FBedno->setText(stay->bedNo);
    if (LItems->count())
        LItems->setCurrentRow(0);
    LItems->setFocus();
}

void WardMed::addLine()
{
    // Enter with no item highlighted adds nothing: no empty line to bill.
    if (!ui::pickedEntry(LItems))
        return;
    const int row = NextRow;
    const QString item = ui::pickedText(LItems);
    ui::runLoadSteps({
        [&] {
            // Keeps a blank row under the last line: the line going into row 6 of a seven-row grid
            // makes it eight rows, leaving row 7 free.
            if (NextRow >= 6)
                Fgrid->setRows(Fgrid->rows() + 1);
        },
        [&] {
            Fgrid->setTextMatrix(row, SL, QString::number(row));
            Fgrid->setTextMatrix(row, ItemName, item);
        },
        ui::onR([&](db::Connection& r) {
            // An item with no sale fields keeps its line, with nothing written for rate, batch or
            // expiry.
            if (const auto f = masters::items::saleFields(r, item)) {
                Fgrid->setTextMatrix(row, Rate, rt::formatNumber(f->sellingPrice, QStringLiteral("#####0.00")));
                Fgrid->setTextMatrix(row, Batch, f->batchNo);
                Fgrid->setTextMatrix(row, Expiry, rt::dateText(f->expiry));
            }
        }),
    });
    Fgrid->scrollTo(Fgrid->model()->index(row, SL), QAbstractItemView::PositionAtTop);
    Fgrid->setRow(row);
    Fgrid->setCol(Qty);
    // From here on the row counts as a line for gridKey, the cellChanged handler and the total.
    ++NextRow;
    Fgrid->setFocus();
}

void WardMed::gridKey(QChar key)
{
    const int row = Fgrid->row();
    if (Fgrid->col() == Qty && row >= 1 && row < NextRow) {
        const QString qty = qtyAfterKey(Fgrid->textMatrix(row, Qty), key);
        // A quantity whose amount is too large to count in cents is refused:
        // the cell keeps what it held, beside the amount that goes with it.
        QString amount;
        if (ui::runHandler([&] { amount = lineAmountText(qty, Fgrid->textMatrix(row, Rate)); })) {
            // Writing Qty would set off the cellChanged handler, which would do the same sum
            // again. RecalcIssueTotal raises the flag too, but its guard restores the value it
            // found, so figuring_ stays up until this block ends.
            const QScopedValueRollback quiet(figuring_, true);
            Fgrid->setTextMatrix(row, Qty, qty);
            Fgrid->setTextMatrix(row, Amount, amount);
            RecalcIssueTotal();
        }
    }
    // Enter goes back to the item list, so items and quantities can be entered in turn.
    if (key.unicode() == 13)
        LItems->setFocus();
}

// Renumbers the lines and adds up their Amount cells, which must be current before the call:
// amounts of 10.00 and 2.50 show 10.00, then 12.50. With no lines the box shows 0.00.
void WardMed::RecalcIssueTotal()
{
    // The total the save posts: the lines' amounts in whole cents.
    const QScopedValueRollback quiet(figuring_, true);
    FTotal->setEnabled(true);
    FTotal->setText(QStringLiteral("0.00"));
    ledger::Cents total;
    for (int i = 1; i < NextRow; ++i) {
        Fgrid->setTextMatrix(i, SL, QString::number(i));
        total += ledger::Cents::ofText(Fgrid->textMatrix(i, Amount));
        FTotal->setText(total.text());
    }
    FTotal->setEnabled(false);
}

void WardMed::removeItem()
{
    const int row = Fgrid->row();
    if (row > 0 && row < NextRow) {
        Fgrid->removeItem(row);
        --NextRow;
        // Puts back the row just removed while the grid is at its smallest: three lines in seven
        // rows become two lines in seven. A longer grid simply shrinks.
        if (NextRow < 6)
            Fgrid->setRows(Fgrid->rows() + 1);
        RecalcIssueTotal();
    }
    Fgrid->setFocus();
}

// Empties the form for the next patient but leaves the issuing ward selected. save calls it after
// a recorded issue.
void WardMed::clear()
{
    FDoctor->setCurrentIndex(FDoctor->findText(QStringLiteral(" ")));
    for (QLineEdit* b : {FWard, FBedno, FRFICode, FName})
        b->clear();
    FTotal->setText(QStringLiteral("0"));
    for (QLineEdit* b : {FCompany, FAge, FRDICode})
        b->clear();
    const QScopedValueRollback quiet(figuring_, true);
    // Shrinks to the heading and six rows, then blanks those: a grid of nine rows loses two and
    // keeps seven.
    while (Fgrid->rows() > 7)
        Fgrid->removeItem(1);
    for (int r = 1; r <= 6; ++r)
        for (int c = 0; c <= 6; ++c)
            Fgrid->setTextMatrix(r, c, QString());
    NextRow = 1;
    loaded_ = {};
}

bool WardMed::save()
{
    // The right is checked again at the save: a later login may lack it.
    if (!ui::rightAssigned(QStringLiteral("Ward Medicine")))
        return false;
    WardIssue issue;
    // The patient and stay go along only if the box still holds the text of the lookup. After
    // loading "12" and typing "13" without Enter, patient stays 0 and saveWardIssue refuses the
    // issue; a refused lookup, which empties the box, has the same result.
    if (loaded_.patient && FRFICode->text() == loaded_.numberText) {
        issue.patient = loaded_.patient;
        issue.stay = loaded_.stay;
    }
    issue.episode = loaded_.episode;
    issue.name = loaded_.name;
    issue.company = loaded_.company;
    issue.age = loaded_.age;
    issue.doctor = FDoctor->currentIndex() >= 0 ? FDoctor->currentText() : QString();
    issue.ward = FromWard->currentIndex() >= 0 ? FromWard->currentText() : QString();
    issue.userId = Session::userId();
    // Runs over the blank rows too; saveWardIssue drops rows whose quantity is 0.
    for (int r = 1; r < Fgrid->rows(); ++r) {
        WardIssueLine l;
        l.slno = rt::toInt32(rt::val(Fgrid->textMatrix(r, SL)));
        l.item = Fgrid->textMatrix(r, ItemName);
        // Saved as typed or not at all: a quantity of "1.2.3" is none of 1.2.
        if (!ui::readTypedCells(*Fgrid, r, {{int(Qty), &l.qty}, {int(Rate), &l.rate}}))
            return false;
        l.batch = Fgrid->textMatrix(r, Batch);
        l.expiryText = Fgrid->textMatrix(r, Expiry);
        issue.lines.push_back(l);
    }
    WardIssueSaved saved;
    std::optional<QString> refusal;
    // The refusal is caught inside the callback, which keeps it apart from a failed database call,
    // and its message is shown only after the database work has ended.
    const bool ok = ui::runOnR([&](db::Connection& r) {
        try {
            saved = saveWardIssue(r, issue, Clock::now());
        } catch (const WardIssueRefused& e) {
            refusal = e.message();
        }
    });
    if (!ok)
        return false;  // rolled back; the form stays filled
    if (refusal) {
        ui::msgBox(*refusal);
        return false;
    }
    clear();
    if (saved.print)
        reports::printDocument(QStringLiteral("Ward Item Issue"), rt::reportKeyText(saved.receiptNo));
    return true;
}

}  // namespace inpatient
