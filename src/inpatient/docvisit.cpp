#include "inpatient/docvisit.h"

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
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/docvisit_data.h"
#include "masters/lookups.h"
#include "registration/admission.h"
#include "registration/patient.h"
#include "reports/window/systemreport.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableWidgetItem>

#include <functional>
#include <iterator>

namespace inpatient {

namespace {

const QString Right = QStringLiteral("IP Doctor Visit");
const QString NoLinesTotal = QStringLiteral("    0.00");

// The grid's columns.
enum Col { Slno, Doctor, Visits, VisitType, Rate, Amount, DocType, DocShare, DocAmount };

// Rows after every reset: the heading and 7 empty rows.
constexpr int ResetRows = 8;

using ui::isEnter;

}  // namespace

DocVisit::DocVisit() : ui::Form(QStringLiteral("DocVisit"))
{
    setWindowTitle(QStringLiteral("Doctor Visit"));
    setTwipsSize(11880, 8490);
    const QFont bold = ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true);
    setFont(bold);
    setStyleSheet(QStringLiteral("ui--Form#DocVisit { background-color: #008080; } QLabel { background: "
                                 "transparent; } QLineEdit, QListWidget, QTableWidget { background-color: #FFFFC0; "
                                 "color: black; }"));

    label(QStringLiteral("Label1"), QStringLiteral("Patient No."), 240, 360, 1500);
    FRFICode = placed<QLineEdit>(1800, 300, 1500, 375, QStringLiteral("FRFICode"));
    label(QStringLiteral("Label2"), QStringLiteral("Name"), 240, 840, 1500);
    FName = placed<QLineEdit>(1800, 780, 4200, 375, QStringLiteral("FName"));
    label(QStringLiteral("Label3"), QStringLiteral("Ward"), 240, 1320, 1500);
    FWard = placed<QLineEdit>(1800, 1260, 3000, 375, QStringLiteral("FWard"));
    label(QStringLiteral("Label4"), QStringLiteral("Category"), 240, 1800, 1500);
    FCategory = placed<QLineEdit>(1800, 1740, 3000, 375, QStringLiteral("FCategory"));
    LRDICode = label(QStringLiteral("LRDICode"), QStringLiteral("RDI Code"), 3540, 360, 1000);
    FRDICode = placed<QLineEdit>(4560, 300, 1440, 375, QStringLiteral("FRDICode"));
    LRDICode->hide();
    FRDICode->hide();
    LDoctor = placed<QListWidget>(6240, 300, 5280, 1815, QStringLiteral("LDoctor"));
    Fgrid = placed<ui::FlexGrid>(240, 2340, 11280, 3960, QStringLiteral("Fgrid"));
    LVisitType = placed<QListWidget>(7800, 3240, 3600, 2400, QStringLiteral("LVisitType"));
    LVisitType->hide();
    FCredit = placed<QCheckBox>(240, 6480, 1500, 375, QStringLiteral("FCredit"), QStringLiteral("&Credit"));
    FCredit->setChecked(true);
    BRemove = placed<QPushButton>(2160, 6420, 1800, 495, QStringLiteral("BRemove"), QStringLiteral("&Remove Item"));
    label(QStringLiteral("Label5"), QStringLiteral("Total Amount"), 7200, 6480, 1700, 375);
    FTotalAmount = placed<QLineEdit>(8880, 6420, 2640, 375, QStringLiteral("FTotalAmount"));
    FTotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FTotalAmount->setText(QStringLiteral("0.0"));
    // Save posts the sum of the lines, never this box: a figure typed over
    // the total would be a bill that says one amount and posts another.
    FTotalAmount->setReadOnly(true);
    BClear = placed<QPushButton>(2400, 7320, 1500, 495, QStringLiteral("BClear"), QStringLiteral("Clear"));
    BSave = placed<QPushButton>(4560, 7320, 1500, 495, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(6720, 7320, 1500, 495, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FRFICode}, {"Label2", FName}, {"Label3", FWard}, {"Label4", FCategory},
                  {"LRDICode", FRDICode}, {"Label5", FTotalAmount}});

    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    Fgrid->setRows(10);
    Fgrid->setCols(9);

    ui::chainTabOrder({FRFICode, FName,  FWard,        FCategory, FRDICode,   LDoctor, Fgrid,
                       BClear,   BSave, BExit,        FTotalAmount, BRemove, LVisitType, FCredit});

    FRFICode->installEventFilter(this);
    FCredit->installEventFilter(this);
    LDoctor->installEventFilter(this);
    LVisitType->installEventFilter(this);
    connect(LDoctor, &QListWidget::itemDoubleClicked, this, [this] { addLine(); });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { gridKey(k); });
    // A visits, rate or share cell written by anything, keys or the program,
    // prices its line again and totals the lines.
    connect(Fgrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (figuring_ || (col != Visits && col != Rate && col != DocShare && col != Amount && col != DocAmount))
            return;
        showLineAmounts(row);
        if (row >= 1 && row < NextVisitLine)
            RecalcVisitTotal();
    });
    connect(Fgrid, &ui::FlexGrid::gridDblClick, this, [this] {
        if (Fgrid->col() == VisitType)
            showVisitTypes();
    });
    connect(LVisitType, &QListWidget::itemDoubleClicked, this, [this] {
        chooseVisitType();
        RecalcVisitTotal();
    });
    connect(BRemove, &QPushButton::clicked, this, [this] { removeLine(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void DocVisit::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BRemove, BClear, BSave, BExit});
        },
        [&] { ResetVisitGrid(); },
        [&] { LVisitType->hide(); },
        [&] { LDoctor->clear(); },
        ui::onR([&](db::Connection& r) { LDoctor->addItems(masters::doctorNames(r, db::Listed::AsReturned)); }),
        [&] { LVisitType->clear(); },
        ui::onR([&](db::Connection& r) { LVisitType->addItems(masters::visitTypeNames(r, db::Listed::AsReturned)); }),
    });
    FRFICode->setFocus();
}

DocVisit* DocVisit::openForPatient(int patient)
{
    auto* f = ui::forms().access<DocVisit>(QStringLiteral("DocVisit"));
    if (!f)
        return nullptr;
    f->FRFICode->setText(QString::number(patient));
    ui::forms().show(QStringLiteral("DocVisit"));
    f->FRFICode->setFocus();
    f->loadPatient();  // wherever the focus was: no key reaches the grid or a list
    return f;
}

bool DocVisit::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (o == FRFICode && isEnter(k)) {
            loadPatient();
            return true;
        }
        if (o == FCredit && isEnter(k)) {
            // Enter moves on as in any field; only Space changes the tick,
            // so a credit bill does not turn into a cash bill unnoticed.
            focusNextChild();
            return true;
        }
        if (o == LDoctor && isEnter(k)) {
            addLine();
            return true;
        }
        if (o == LVisitType) {
            if (isEnter(k) || k->key() == Qt::Key_Space) {
                chooseVisitType();
                RecalcVisitTotal();
                return true;
            }
            // Any other character key moves through the list as usual and
            // totals the lines again.
            if (!k->text().isEmpty())
                RecalcVisitTotal();
        }
    }
    return ui::Form::eventFilter(o, e);
}

void DocVisit::ResetVisitGrid()
{
    static const int widths[] = {500, 3000, 1000, 2000, 1000, 1000, 0};
    static const char* const headings[] = {"Slno",   "Doctor",   "No. Visits", "Visit Type", "Rate",
                                           "Amount", "Doc Type", "Doc Share",  "Doc Amount"};
    const QScopedValueRollback quiet(figuring_, true);
    Fgrid->clearCells();
    for (int c = 0; c < int(std::size(widths)); ++c)
        Fgrid->setColWidth(c, widths[c]);
    for (int c = 0; c < int(std::size(headings)); ++c)
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    const QFont small = ui::headingFont(Fgrid, font());
    for (int c = 0; c < int(std::size(headings)); ++c)
        Fgrid->item(0, c)->setFont(small);
    const int rows = Fgrid->rows();
    for (int i = ResetRows; i < rows; ++i)
        Fgrid->removeItem(ResetRows);
    if (Fgrid->rows() < ResetRows)
        Fgrid->setRows(ResetRows);
    NextVisitLine = 1;
}

void DocVisit::RecalcVisitTotal()
{
    // The sum the save posts: each line's amount in whole cents, as its cell shows it.
    const QScopedValueRollback quiet(figuring_, true);
    FTotalAmount->setText(NoLinesTotal);
    ledger::Cents total;
    for (int r = 1; r < NextVisitLine; ++r) {
        Fgrid->setTextMatrix(r, Slno, QString::number(r));
        total += ledger::Cents::ofText(Fgrid->textMatrix(r, Amount));
        FTotalAmount->setText(rt::plainNumber(total.value()));
    }
}

void DocVisit::showLineAmounts(int row)
{
    if (row < Fgrid->fixedRows())
        return;
    const QScopedValueRollback quiet(figuring_, true);
    // Visits times rate and times share, to the cent the journal holds (1.5
    // visits at 33.33 are 50, not 49.995), in plain decimals as the cells
    // show numbers; a product past what can be counted in cents shows none.
    DoctorVisitLine l;
    l.visits = rt::val(Fgrid->textMatrix(row, Visits));
    l.rate = rt::val(Fgrid->textMatrix(row, Rate));
    l.share = rt::val(Fgrid->textMatrix(row, DocShare));
    const auto shown = [](const std::function<ledger::Cents()>& amount) {
        try {
            return rt::plainNumber(amount().value());
        } catch (const rt::OverflowError&) {
            return QString();
        }
    };
    Fgrid->setTextMatrix(row, Amount, shown([&] { return visitAmount(l); }));
    Fgrid->setTextMatrix(row, DocAmount, shown([&] { return visitDocAmount(l); }));
}

void DocVisit::loadPatient()
{
    for (QLineEdit* b : {FRDICode, FName, FCategory, FWard})
        b->clear();
    ResetVisitGrid();
    loaded_ = {};
    const std::optional<int> number = registration::patientNumberOf(FRFICode->text());
    std::optional<registration::OpenAdmission> stay;
    if (number && !ui::runOnR([&](db::Connection& r) { stay = registration::openAdmission(r, *number); }))
        return;
    if (!stay) {
        FRFICode->clear();
        ui::msgBox(QStringLiteral("Patient Not Admitted"));
        return;
    }
    FRDICode->setText(QString::number(stay->episode));
    FName->setText(stay->name);
    FCategory->setText(stay->company);
    FWard->setText(stay->ward);
    loaded_ = {*number, stay->stay, stay->episode, stay->name, stay->company, stay->ward};
    if (LDoctor->count())
        LDoctor->setCurrentRow(0);
    LDoctor->setFocus();
}

void DocVisit::addLine()
{
    // Enter with no doctor highlighted adds nothing: a line without a
    // doctor would be billed to nobody.
    if (!ui::pickedEntry(LDoctor))
        return;
    const QString doctor = ui::pickedText(LDoctor);
    std::optional<QString> type;
    if (!ui::runOnR([&](db::Connection& r) {
            type = doctorTypeOf(r, doctor);
        }))
        return;  // nothing added
    if (NextVisitLine > 6)
        Fgrid->setRows(Fgrid->rows() + 1);  // one empty row stays below the last line
    Fgrid->setTextMatrix(NextVisitLine, Doctor, doctor);
    if (type)
        Fgrid->setTextMatrix(NextVisitLine, DocType, *type);
    ++NextVisitLine;
    Fgrid->setFocus();
    RecalcVisitTotal();
}

void DocVisit::gridKey(QChar key)
{
    const int row = Fgrid->row();
    const int col = Fgrid->col();
    const ushort k = key.unicode();
    if (col == VisitType)
        showVisitTypes();
    if ((col == Visits || col == Rate || col == DocShare) && row >= Fgrid->fixedRows()) {
        QString text = Fgrid->textMatrix(row, col);
        if (k >= 32 && k <= 65)
            text += key;
        else if (k == 8 && !text.isEmpty())
            text.chop(1);
        // A key that would make an amount past what can be counted in cents
        // is refused, as on the other bills: the cell keeps what it held,
        // beside the amounts that go with it.
        DoctorVisitLine l;
        l.visits = rt::val(col == Visits ? text : Fgrid->textMatrix(row, Visits));
        l.rate = rt::val(col == Rate ? text : Fgrid->textMatrix(row, Rate));
        l.share = rt::val(col == DocShare ? text : Fgrid->textMatrix(row, DocShare));
        if (ui::runHandler([&] {
                visitAmount(l);
                visitDocAmount(l);
            })) {
            {
                const QScopedValueRollback quiet(figuring_, true);
                Fgrid->setTextMatrix(row, col, text);
            }
            showLineAmounts(row);
        }
    }
    if (k == 13 && col != VisitType)
        LDoctor->setFocus();  // on to the next doctor
    RecalcVisitTotal();
}

void DocVisit::showVisitTypes()
{
    LVisitType->show();
    LVisitType->raise();
    LVisitType->setFocus();
}

void DocVisit::chooseVisitType()
{
    const int row = Fgrid->row();
    if (row < 1 || row >= NextVisitLine)
        return;  // not a line: nothing written, the list stays shown
    const QString type = ui::pickedText(LVisitType);
    Fgrid->setTextMatrix(row, VisitType, type);
    std::optional<VisitFee> fee;
    const QScopedValueRollback quiet(figuring_, true);
    if (!ui::runOnR([&](db::Connection& r) {
            Fgrid->setTextMatrix(row, Rate, QStringLiteral("0"));
            Fgrid->setTextMatrix(row, DocShare, QStringLiteral("0"));
            fee = visitFee(r, Fgrid->textMatrix(row, DocType), FCategory->text(), FWard->text(), type);
        }))
        return;
    if (fee) {
        Fgrid->setTextMatrix(row, Rate, rt::plainNumber(fee->rate));
        Fgrid->setTextMatrix(row, DocShare, rt::plainNumber(fee->share));
    }
    showLineAmounts(row);
    LVisitType->hide();
    Fgrid->setFocus();
}

void DocVisit::removeLine()
{
    const int row = Fgrid->row();
    if (row < 1 || row >= NextVisitLine)
        return;
    Fgrid->removeItem(row);
    --NextVisitLine;
    if (NextVisitLine <= ResetRows)
        Fgrid->setRows(Fgrid->rows() + 1);
    RecalcVisitTotal();
    Fgrid->setFocus();
}

void DocVisit::clear()
{
    for (QLineEdit* b : {FRDICode, FName, FCategory, FWard, FRFICode})
        b->clear();
    ResetVisitGrid();
    FTotalAmount->setText(NoLinesTotal);
    LVisitType->hide();
    loaded_ = {};
    FRFICode->setFocus();
}

bool DocVisit::save()
{
    // Checked again here: a later login may lack the right.
    if (!ui::rightAssigned(Right))
        return false;
    DoctorVisitBill bill;
    // Only the patient of the last load, and only while the box still holds his number.
    if (loaded_.patient && registration::patientNumberOf(FRFICode->text()) == loaded_.patient) {
        bill.patient = loaded_.patient;
        bill.stay = loaded_.stay;
        bill.episode = loaded_.episode;
        bill.name = loaded_.name;
        bill.category = loaded_.category;
        bill.ward = loaded_.ward;
    }
    bill.credit = FCredit->isChecked();
    bill.userId = Session::userId();
    for (int r = 1; r < NextVisitLine; ++r) {
        DoctorVisitLine l;
        l.doctor = Fgrid->textMatrix(r, Doctor);
        l.visitType = Fgrid->textMatrix(r, VisitType);
        l.doctorType = Fgrid->textMatrix(r, DocType);
        // The cells take any key from the blank to "A", and the running
        // amounts read the number a cell begins with; what is saved is the
        // number typed, or nothing: "1,500" is no rate of 1.
        if (!ui::readTypedCells(*Fgrid, r, {{Visits, &l.visits}, {Rate, &l.rate}, {DocShare, &l.share}}))
            return false;
        bill.lines.push_back(l);
    }
    DoctorVisitSaved saved;
    std::optional<QString> refusal;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        try {
            saved = saveDoctorVisit(r, bill, Clock::now());
        } catch (const DoctorVisitRefused& e) {
            refusal = e.message();
        }
    });
    if (!ok)
        return false;  // rolled back; the form stays filled and nothing prints
    if (refusal) {
        ui::msgBox(*refusal);
        return false;
    }
    clear();
    reports::printDocument(QStringLiteral("Doctor Visit"), rt::reportKeyText(saved.receiptNo));
    return true;
}

}  // namespace inpatient
