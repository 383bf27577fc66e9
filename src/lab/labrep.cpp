/*
 * Collects the results of one laboratory report in a grid, with the tests taken from a bill or
 * from charges picked by hand. Enter drives it through eventFilter: a receipt number goes to
 * billPath, a patient number to walkInPatient, and the lab number leads on to the grid or the
 * charge list. Tests reach the grid through placeTests, which writes at NextResultRow and moves it
 * on. loaded_ remembers the bill or patient the form was filled from; resultsTyped_ makes billPath
 * and walkInPatient ask before they drop typed results.
 */
#include "lab/labrep.h"

#include "common/runtime.h"
#include "common/ui/celltyping.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "lab/composition.h"
#include "lab/labrep_data.h"
#include "registration/patient.h"
#include "registration/searchcallers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lab {

namespace {

constexpr int OpeningRows = 10;
constexpr int CellLimit = 40;

const QString DiscardQuestion = QStringLiteral("The results typed are not saved. Discard them and start a new report?");

}  // namespace

LabRep::LabRep() : ui::Form(QStringLiteral("LabRep"))
{
    setWindowTitle(QStringLiteral("Lab Reports"));
    setTwipsSize(11880, 8490);
    setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);
    layoutControls();

    for (QWidget* w : std::initializer_list<QWidget*>{FReceiptNo, FRFCode, FLabNo, DTestNames})
        w->installEventFilter(this);
    connect(DTestNames, &QListWidget::itemDoubleClicked, this, [this] { addCharge(false); });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { editCell(k); });
    connect(ModifyGrid, &ui::FlexGrid::gridClick, this, [this] { loadSavedReport(); });
    connect(ModifyGrid, &ui::FlexGrid::keyPress, this, [this](QChar k) {
        if (k == QChar(13))
            loadSavedReport();
    });
    connect(BSearch, &QPushButton::clicked, this, [this] { patientSearch(); });
    connect(BAddNew, &QPushButton::clicked, this, [this] { openLabGroup(); });
    connect(BRemoveRow, &QPushButton::clicked, this, [this] { removeRow(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BModify, &QPushButton::clicked, this, [this] { listReports(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void LabRep::layoutControls()
{
    label(QStringLiteral("Label1"), QStringLiteral("Receipt No"), 60, 600, 1360);
    FReceiptNo = placed<QLineEdit>(1440, 540, 2655, 375, QStringLiteral("FReceiptNo"));
    label(QStringLiteral("Label2"), QStringLiteral("Lab No"), 4200, 600, 900);
    FLabNo = placed<QLineEdit>(5160, 540, 1455, 375, QStringLiteral("FLabNo"));
    label(QStringLiteral("Label3"), QStringLiteral("Reg No"), 60, 1080, 1360);
    FRFCode = placed<QLineEdit>(1440, 1020, 1695, 375, QStringLiteral("FRFCode"));
    BSearch = placed<QPushButton>(3240, 1020, 375, 375, QStringLiteral("BSearch"), QStringLiteral("<P"));
    QLabel* rdiLabel = label(QStringLiteral("Label4"), QStringLiteral("RDICode"), 4200, 1080, 900);
    rdiLabel->hide();
    FRDICode = placed<QLineEdit>(5160, 1020, 1455, 375, QStringLiteral("FRDICode"));
    FRDICode->hide();
    label(QStringLiteral("Label5"), QStringLiteral("Ref Doctor"), 60, 1440, 1360);
    FRefDoctor = placed<QLineEdit>(1440, 1380, 2655, 375, QStringLiteral("FRefDoctor"));
    label(QStringLiteral("Label6"), QStringLiteral("Age"), 4200, 1440, 900);
    FAge = placed<QLineEdit>(5160, 1380, 1455, 375, QStringLiteral("FAge"));
    label(QStringLiteral("Label7"), QStringLiteral("Name"), 60, 1800, 1360);
    FName = placed<QLineEdit>(1440, 1740, 2655, 375, QStringLiteral("FName"));
    label(QStringLiteral("Label8"), QStringLiteral("Sex"), 4200, 1800, 900);
    FSex = placed<QComboBox>(5160, 1740, 1455, 375, QStringLiteral("FSex"));
    DTestNames = placed<QListWidget>(7200, 120, 4455, 2085, QStringLiteral("DTestNames"));
    DTestNames->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, false, true));
    // The button lies on top of the list: the list spans 7200 to 11655 across and 120 to 2205
    // down, the button 11160 to 11535 and 1800 to 2175. Qt puts a sibling created later in front,
    // so the button has to be placed after DTestNames.
    BAddNew = placed<QPushButton>(11160, 1800, 375, 375, QStringLiteral("BAddNew"), QStringLiteral("<A"));
    for (QPushButton* b : {BSearch, BAddNew})
        b->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));

    Fgrid = placed<ui::FlexGrid>(240, 2280, 11415, 4815, QStringLiteral("Fgrid"));
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    ModifyGrid = placed<ui::FlexGrid>(3240, 3000, 4095, 3975, QStringLiteral("ModifyGrid"));
    ModifyGrid->setFixedRows(1);
    ModifyGrid->setFixedCols(1);
    ModifyGrid->hide();
    // This hidden box marks a correction: correcting() takes a number above 0 as a report open for
    // correction, and 0 as a new report.
    FModIcode = placed<QLineEdit>(3600, 7800, 1575, 375, QStringLiteral("FModIcode"));
    FModIcode->setText(QStringLiteral("0"));
    FModIcode->hide();

    BRemoveRow = placed<QPushButton>(360, 7320, 1500, 375, QStringLiteral("BRemoveRow"), QStringLiteral("Remove Row"));
    BClear = placed<QPushButton>(2040, 7320, 1500, 375, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BModify = placed<QPushButton>(3600, 7320, 1500, 375, QStringLiteral("BModify"), QStringLiteral("&Modify"));
    BSave = placed<QPushButton>(5160, 7320, 1500, 375, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(6720, 7320, 1500, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FReceiptNo}, {"Label2", FLabNo}, {"Label3", FRFCode}, {"Label4", FRDICode},
                  {"Label5", FRefDoctor}, {"Label6", FAge}, {"Label7", FName}, {"Label8", FSex}});

    setTabOrder(FReceiptNo, FLabNo);
    setTabOrder(FLabNo, FRFCode);
    setTabOrder(FRFCode, BSearch);
    setTabOrder(BSearch, FRefDoctor);
    setTabOrder(FRefDoctor, FAge);
    setTabOrder(FAge, FName);
    setTabOrder(FName, FSex);
    setTabOrder(FSex, DTestNames);
    setTabOrder(DTestNames, Fgrid);
    setTabOrder(Fgrid, BSave);
}

bool LabRep::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    const bool enter = ui::isEnter(k);
    if (o == FReceiptNo) {
        // Any key that edits the number: the bill's lines are no longer the charges.
        if (!k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            DTestNames->clear();
        // Enter carries a text too, a carriage return, so the charge list has been emptied by now.
        // billPath relies on that: it adds the bill's lines with addItems, which appends.
        if (enter) {
            billPath();
            return true;
        }
    } else if (enter && o == FRFCode) {
        walkInPatient();
        return true;
    } else if (enter && o == FLabNo) {
        labNumberEnter();
        return true;
    } else if (o == DTestNames && (enter || k->key() == Qt::Key_Space)) {
        addCharge(enter);
        return true;
    }
    return ui::Form::eventFilter(o, e);
}

void LabRep::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BRemoveRow, BClear, BSave, BExit, BModify});
            for (QPushButton* b : {BAddNew, BSearch})
                b->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
        [&] {
            FSex->addItems({QStringLiteral("M"), QStringLiteral("F")});
            FSex->setCurrentIndex(-1);
        },
        [&] { NextResultRow = 1; },
        [&] {
            Fgrid->setCols(ResultColumns);
            Fgrid->setRows(OpeningRows);
            Fgrid->setColWidth(0, 500);
            for (int c = 1; c <= 4; ++c)
                Fgrid->setColWidth(c, 2500);
            Fgrid->setColAlignment(ColTestName, Qt::AlignLeft);
            headGrid();
        },
    });
}

void LabRep::headGrid()
{
    Fgrid->clearCells();
    for (int c = 0; c < ResultColumns; ++c)
        Fgrid->setTextMatrix(0, c, resultHeadings()[c]);
}

void LabRep::setSex(const QString& sex)
{
    // Only "M" and "F" are choices; anything else leaves the box as it is.
    const int i = FSex->findText(sex);
    if (i >= 0 && !sex.isEmpty())
        FSex->setCurrentIndex(i);
}

// Fills the form from the bill numbered in FReceiptNo. The order matters: look the bill up, ask
// about typed results, clear the old report, and only then write the bill's values, which clearing
// would wipe.
void LabRep::billPath()
{
    if (FReceiptNo->text().isEmpty()) {
        FRFCode->setFocus();
        return;
    }
    ui::runHandler([&] {
        // The report on the form stays, with its bill's number and lines.
        const auto keepReport = [&] {
            // The typed number has replaced the old one and the key press has emptied the list, so
            // both are put back; otherwise the form would show one report under another bill's
            // number. A report without a bill has receiptNo 0 and gets no lines.
            FReceiptNo->setText(loaded_ ? loaded_->receiptText : QString());
            if (loaded_ && loaded_->receiptNo > 0)
                DTestNames->addItems(billLines(loaded_->receiptNo));
        };
        // A receipt number is a whole number in digits, as a patient number
        // is: "10005x" is no receipt 10005, and finds none.
        const std::optional<int> receiptNo = registration::patientNumberOf(FReceiptNo->text());
        const std::optional<Bill> bill = receiptNo ? findBill(*receiptNo) : std::nullopt;
        if (!bill) {
            ui::msgBox(QStringLiteral("Receipt Not Found"));
            // A number mistyped by one digit does not take the results typed with it.
            if (!mayDiscardResults()) {
                keepReport();
                FReceiptNo->setFocus();
                return;
            }
            clear();
            FLabNo->setFocus();
            return;
        }
        // Another patient's bill starts a new report, and so does another
        // bill of a patient from outside (they are all patient 0), and
        // another bill while a report is open for correction: a correction
        // is filed under its own bill, never under the one entered last.
        const bool anotherBill = loaded_ && loaded_->receiptNo != *receiptNo;
        // Say bill 300 of patient 12 is loaded. Bill 301 of patient 12 keeps the report, and its
        // tests go below those already placed; bill 302 of patient 15 starts a new one. For
        // patient 0, or while correcting, going from 300 to 301 is enough to start a new one.
        if (loaded_ && (loaded_->patient != bill->patient || (anotherBill && (bill->patient == 0 || correcting())))) {
            if (!mayDiscardResults()) {
                keepReport();
                return;
            }
            clearKeeping(FReceiptNo);
        }
        FRFCode->setText(bill->rfCode);
        FRDICode->setText(bill->rdiCode);
        FName->setText(bill->name);
        FAge->setText(bill->age);
        FRefDoctor->setText(bill->doctor);
        setSex(bill->sex);
        // Both numbers are also kept as trimmed texts, which unloadedNumber compares with the
        // boxes to notice a number that was changed without pressing Enter.
        loaded_ = Loaded{bill->patient, *receiptNo, rt::toInt32(rt::val(bill->rdiCode)), rt::trimBlanks(FRFCode->text()),
                         rt::trimBlanks(FReceiptNo->text())};
        DTestNames->addItems(billLines(*receiptNo));
        for (int i = 0; i < DTestNames->count(); ++i)
            placeTests(DTestNames->item(i)->text());
        FLabNo->setFocus();
    });
}

// Adds one row for each named component test of the charge and leaves NextResultRow at the next
// free row. With the 10 opening rows, heading included, a test for row 10 finds rows() at 10, so
// the grid grows to 11 before the write.
void LabRep::placeTests(const QString& charge)
{
    for (const ComponentTest& t : componentTests(charge)) {
        if (NextResultRow >= Fgrid->rows())
            Fgrid->setRows(Fgrid->rows() + 1);
        // The whole row is written, so that no earlier result stays beside another test.
        const QStringList cells = placedRow(NextResultRow, charge, t);
        for (int c = 0; c < ResultColumns; ++c)
            Fgrid->setTextMatrix(NextResultRow, c, cells[c]);
        // The laboratory's name is shown whole: the column widens for it.
        ui::fitColumn(Fgrid, ColLabType, cells[ColLabType]);
        ++NextResultRow;
    }
}

// Takes a patient by number, without a bill. A number other than the loaded patient's starts a new
// report; the same number, or a text that names nobody, keeps loaded_ as it is. Unless the user
// chooses to keep typed results, placing then starts again at row 1.
void LabRep::walkInPatient()
{
    ui::runHandler([&] {
        // A text that names no patient finds none, without a query, and the
        // report keeps the patient it has.
        const std::optional<int> patientNo = registration::patientNumberOrNone(FRFCode->text());
        const bool another = patientNo && loaded_ && loaded_->patient != *patientNo;
        // Another patient starts a new report; the same one, or a number that
        // names nobody, starts placing tests in row 1 again, over the rows
        // that hold results: either way typed results go only when the user
        // says so.
        if (another || (resultsTyped_ && NextResultRow > 1)) {
            if (!mayDiscardResults()) {
                if (loaded_)
                    FRFCode->setText(loaded_->patientText);  // the report on the form stays
                return;
            }
            if (another)
                clearKeeping(FRFCode);
        }
        if (patientNo) {
            if (const std::optional<Patient> p = *patientNo ? findPatient(*patientNo) : std::nullopt) {
                FName->setText(p->name);
                FAge->setText(p->age);
                setSex(p->sex);
            }
            // Filled only when nothing is loaded: for another patient clearKeeping has just reset
            // loaded_, while for the same patient a bill loaded earlier must stay. The receipt
            // number 0 says that there is no bill.
            if (!loaded_)
                loaded_ = Loaded{*patientNo, 0, 0, rt::trimBlanks(FRFCode->text()), QString()};
        }
        NextResultRow = 1;
        FLabNo->setFocus();
    });
}

// With a receipt number above 0 the tests come from the bill, so the focus goes straight to the
// result column. Otherwise the list offers the current charges to pick from.
void LabRep::labNumberEnter()
{
    ui::runHandler([&] {
        if (rt::val(FReceiptNo->text()) > 0) {
            Fgrid->setFocus();
            Fgrid->setCol(ColResult);
            return;
        }
        DTestNames->clear();
        DTestNames->addItems(chargeNames());
        DTestNames->setFocus();
    });
}

void LabRep::patientSearch()
{
    FRFCode->setFocus();
    registration::openPatientSearch(QStringLiteral("LabRep"));
}

void LabRep::openLabGroup()
{
    // The right is checked at the click: the form may outlive the login that opened it.
    if (!ui::hasRight(QStringLiteral("Lab Report"))) {
        ui::msgBox(QStringLiteral("You have no right to open the Lab Group Definition."));
        return;
    }
    ui::forms().show(QStringLiteral("LabGroup"));
}

// Enter places the charge's tests and moves on to the result column; Space and a double click
// leave the focus in the list, ready for the next charge. It stays there too when placing fails.
void LabRep::addCharge(bool enter)
{
    const QListWidgetItem* item = DTestNames->currentItem();
    const QString charge = item ? item->text() : QString();
    if (!ui::runHandler([&] { placeTests(charge); }))
        return;
    if (enter) {
        Fgrid->setFocus();
        Fgrid->setCol(ColResult);
    }
}

// Typing is taken only from ColResult on, below the heading. Enter goes down a row while the next
// row holds a charge, and otherwise moves to Save.
void LabRep::editCell(QChar key)
{
    if (Fgrid->row() < 1 || Fgrid->col() < ColResult)
        return;
    if (key.unicode() == 13) {
        const int r = Fgrid->row();
        if (r < Fgrid->rows() - 1 && !Fgrid->textMatrix(r + 1, ColCharge).isEmpty())
            Fgrid->setRow(r + 1);
        else
            BSave->setFocus();
        return;
    }
    const QString typed = ui::typeIntoText(Fgrid->text(), key, CellLimit);
    // The texts are compared before the cell is written: a key that leaves the text as it was does
    // not set the flag, and so brings up no question later.
    if (typed != Fgrid->text())
        resultsTyped_ = true;
    Fgrid->setText(typed);
}

bool LabRep::correcting() const
{
    return rt::val(FModIcode->text()) > 0;
}

// The question appears only if results were typed; otherwise the answer is yes at once. The flag
// itself is left for clear to reset.
bool LabRep::mayDiscardResults()
{
    return !resultsTyped_ || ui::msgBox(DiscardQuestion, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// Finds a receipt or patient number that differs from what was loaded. With nothing loaded, both
// boxes must be blank. After "10005" was loaded, "10006" is refused, while blanks around "10005"
// make no difference. The receipt number is tested first, and the refusal names the box concerned.
std::optional<LabRep::Refusal> LabRep::unloadedNumber() const
{
    const Loaded loaded = loaded_.value_or(Loaded{});
    if (rt::trimBlanks(FReceiptNo->text()) != loaded.receiptText)
        return Refusal{QStringLiteral("Press Enter in the receipt number to load the bill"), FReceiptNo};
    const QString patient = rt::trimBlanks(FRFCode->text());
    if (patient != loaded.patientText) {
        if (!registration::patientNumberOrNone(patient))
            return Refusal{QStringLiteral("Invalid Patient ID"), FRFCode};
        return Refusal{QStringLiteral("Press Enter in the patient number to load the patient"), FRFCode};
    }
    return std::nullopt;
}

// Moves the rows below up by one instead of shortening the grid. Removing row 2 of 9 copies row 3
// into 2 and so on to row 9 into 8, then blanks row 9. The copy runs downwards so that each row is
// read before it is overwritten.
void LabRep::removeRow()
{
    const int r = Fgrid->row();
    if (r < 1)
        return;
    const int last = Fgrid->rows() - 1;
    // Tested before the shift, which overwrites this row's charge. Only a row with a charge moves
    // the next free row back: with 5 tests placed, it goes from 6 to 5.
    if (!Fgrid->textMatrix(r, ColCharge).isEmpty() && NextResultRow > 1)
        --NextResultRow;
    for (int row = r; row < last; ++row)
        for (int c = ColCharge; c < ResultColumns; ++c)
            Fgrid->setTextMatrix(row, c, Fgrid->textMatrix(row + 1, c));
    for (int c = ColCharge; c < ResultColumns; ++c)
        Fgrid->setTextMatrix(last, c, QString());
    // This column is written anew instead of shifted, so each number stays equal to its row, and
    // rows without a charge show none.
    for (int row = 1; row <= last; ++row)
        Fgrid->setTextMatrix(row, ColSl, Fgrid->textMatrix(row, ColCharge).isEmpty() ? QString() : QString::number(row));
}

// Returns the form to a new report. The next row, the correction mark, loaded_ and the typed flag
// are reset together with the boxes, or later steps would take the old report's state for the new
// one. FLabNo and DTestNames keep their contents.
void LabRep::clear()
{
    FSex->setCurrentIndex(-1);
    for (QLineEdit* box : {FRefDoctor, FName, FAge, FRFCode, FRDICode, FReceiptNo})
        box->clear();
    headGrid();
    NextResultRow = 1;
    // A correction that was given up must never retire its report.
    FModIcode->setText(QStringLiteral("0"));
    loaded_.reset();
    resultsTyped_ = false;
}

void LabRep::clearKeeping(QLineEdit* box)
{
    // The text is copied first because the box is among those that clear empties.
    const QString typed = box->text();
    clear();
    box->setText(typed);
}

}  // namespace lab
