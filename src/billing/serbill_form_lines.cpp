// The middle and foot of the services and laboratory bill: the tariff lists,
// the bill lines, the totals, the save and the quick tariff add.
#include "billing/serbill.h"
#include "billing/serbill_data.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/typednumber.h"
#include "common/ui/celltyping.h"
#include "common/ui/scaling.h"
#include "common/ui/flexgrid.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "ledger/cents.h"
#include "registration/admission.h"
#include "reports/window/systemreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>

namespace billing {

namespace tariffs = masters::tariffs;
using tariffs::Tariff;

namespace {

enum Col { SlNo, Particulars, Doctor, Qty, Rate, Amount, Type, PrintName };

}  // namespace

void SerNlab::buildLines()
{
    const bool full = isFull();
    auto at = [&](int fl, int ft, int fw, int fh, int rl, int rt_, int rw, int rh) {
        return full ? QRect(fl, ft, fw, fh) : QRect(rl, rt_, rw, rh);
    };
    // The lists end where the grid begins. Drawn 45 twips taller, they
    // would lie over the grid's heading row: the original's list boxes
    // showed whole rows only and so stopped short of it.
    const QRect grid = at(840, 3000, 10215, 3735, 840, 3120, 10095, 3735);
    QRect g = at(840, 1200, 5295, 1845, 840, 1320, 5055, 1845);
    g.setBottom(std::min(g.bottom(), grid.top() - 1));
    const int listsTop = g.y();
    LService = placed<QListWidget>(g.x(), g.y(), g.width(), g.height(), QStringLiteral("LService"));
    g = at(6120, 1200, 4935, 1845, 5880, 1320, 5055, 1845);
    g.setBottom(std::min(g.bottom(), grid.top() - 1));
    LLab = placed<QListWidget>(g.x(), g.y(), g.width(), g.height(), QStringLiteral("LLab"));
    // Both are filled in the order of a sorted list box, letter case ignored
    // (masters::tariffs::offeredNames); Qt's own sorting would put every
    // capital before the small letters.

    // The hints name the lists and their keys, level with the lists' first
    // rows. Between the left edge and the list there is no room for
    // "F5 Services" on one line: it takes two.
    QLabel* hint = label(QStringLiteral("Label13"), full ? QStringLiteral("F5") : QStringLiteral("F5 Services"), 120,
                         listsTop + 60, 700, full ? 255 : 510);
    if (!full) {
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    label(QStringLiteral("Label14"), full ? QStringLiteral("F6") : QStringLiteral("F6 Lab"), 11100, listsTop + 60, 700);
    Fgrid = placed<ui::FlexGrid>(grid.x(), grid.y(), grid.width(), grid.height(), QStringLiteral("Fgrid"));
    Fgrid->setCols(8);
    Fgrid->setRows(8);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    g = at(840, 6720, 2000, 375, 840, 6840, 1500, 375);
    BRemove = placed<QPushButton>(g.x(), g.y(), g.width(), g.height(), QStringLiteral("BRemove"),
                                  full ? QStringLiteral("&Remove Item") : QStringLiteral("&Remove Items"));
    g = at(6000, 6720, 2655, 375, 5880, 6840, 2415, 375);
    label(QStringLiteral("Label15"), QStringLiteral("&Doc."), g.x() - 600, g.y() + 60, 600);
    ToDoctor = placed<QComboBox>(g.x(), g.y(), g.width(), g.height(), QStringLiteral("ToDoctor"));

    // The totals' boxes start at 960: at 840 they left "Concession" and
    // "Net Amount" no room clear of them.
    label(QStringLiteral("Label16"), QStringLiteral("Total"), 120, 7260, 840);
    FTotal = placed<QLineEdit>(960, 7200, 1180, 315, QStringLiteral("FTotal"));
    label(QStringLiteral("Label17"), QStringLiteral("Concession"), 120, 7620, 840);
    FConcess = placed<QLineEdit>(960, 7560, 1180, 315, QStringLiteral("FConcess"));
    label(QStringLiteral("Label18"), QStringLiteral("By"), 2200, 7620, 300);
    FAuthorised = placed<QLineEdit>(2500, 7560, 2200, 315, QStringLiteral("FAuthorised"));
    FAuthorised->setMaxLength(40);
    label(QStringLiteral("Label19"), QStringLiteral("Net Amount"), 120, 7980, 840);
    FNetAmt = placed<QLineEdit>(960, 7920, 1180, 315, QStringLiteral("FNetAmt"));
    label(QStringLiteral("Label20"), QStringLiteral("Lab"), 4800, 7620, 400);
    FLabTotal = placed<QLineEdit>(5200, 7560, 1000, 315, QStringLiteral("FLabTotal"));
    label(QStringLiteral("Label22"), QStringLiteral("Serv"), 4800, 7980, 400);
    FServiceTotal = placed<QLineEdit>(5200, 7920, 1000, 315, QStringLiteral("FServiceTotal"));
    for (QLineEdit* b : {FTotal, FConcess, FNetAmt, FLabTotal, FServiceTotal})
        b->setAlignment(Qt::AlignRight);
    // Any change of the group, typed, pasted or written by the program, shows
    // the figures again as the save would post them.
    connect(FConcess, &QLineEdit::textChanged, this, [this] { concessionEdited(); });
    for (QLineEdit* b : {FTotal, FNetAmt, FLabTotal, FServiceTotal})
        connect(b, &QLineEdit::textChanged, this, [this] {
            if (!figuring_)
                showFigures();
        });

    for (QListWidget* list : {LService, LLab}) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            BSave->setEnabled(true);
            addLine(list);
        });
    }
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar ch) { gridKey(ch); });
    connect(Fgrid, &QTableWidget::cellChanged, this, [this](int row, int col) { lineCellChanged(row, col); });
    connect(Fgrid, &ui::FlexGrid::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F5)
            LService->setFocus();
        else if (key == Qt::Key_F6)
            LLab->setFocus();
    });
    connect(Fgrid, &ui::FlexGrid::gridClick, this, [this] {
        if (isFull())
            ToDoctor->hide();
    });
    connect(Fgrid, &ui::FlexGrid::gridDblClick, this, [this] { floatDoctor(); });
    connect(ToDoctor, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            doctorChosen(false);
    });
    connect(ToDoctor, &QComboBox::activated, this, [this] { doctorChosen(false); });
}

void SerNlab::buildQuickAdd()
{
    BNewService = placed<QPushButton>(5760, 2640, 375, 375, QStringLiteral("BNewService"), QStringLiteral("<A"));
    BAddLab = placed<QPushButton>(10680, 2640, 375, 375, QStringLiteral("BAddLab"), QStringLiteral("<A"));
    FNEW = placed<QFrame>(2640, 3480, 4935, 2655, QStringLiteral("FNEW"));
    FNEW->setAutoFillBackground(true);
    FNEW->setStyleSheet(QStringLiteral("QFrame#FNEW { background-color: #E0E0E0; }"));
    auto in = [&](auto* w, int l, int t, int wd, int h) {
        w->setGeometry(QRect(pxOf(l), pxOf(t), pxOf(wd), pxOf(h)));
        return w;
    };
    LType = in(controlIn<QLabel>(FNEW, QStringLiteral("LType"), QStringLiteral("Service/Lab")), 360, 720, 1575, 375);
    FAddName = in(controlIn<QLineEdit>(FNEW, QStringLiteral("FAddName")), 1920, 720, 2415, 375);
    FAddName->setMaxLength(40);
    Label6 = in(controlIn<QLabel>(FNEW, QStringLiteral("Label6"), QStringLiteral("Amount")), 360, 1320, 855, 255);
    FAddAmount = in(controlIn<QLineEdit>(FNEW, QStringLiteral("FAddAmount"), QStringLiteral("0")), 1920, 1320, 975, 375);
    FAddAmount->setMaxLength(10);
    FAddAmount->setAlignment(Qt::AlignRight);
    BAddSave = in(controlIn<QPushButton>(FNEW, QStringLiteral("BAddSave"), QStringLiteral("Save")), 2040, 2040, 1095, 375);
    BAddClose = in(controlIn<QPushButton>(FNEW, QStringLiteral("BAddClose"), QStringLiteral("Close")), 3360, 2040, 855, 375);
    FNEW->hide();
    FAddName->installEventFilter(this);
    FAddAmount->installEventFilter(this);
    connect(BNewService, &QPushButton::clicked, this, [this] { openQuickAdd(false); });
    connect(BAddLab, &QPushButton::clicked, this, [this] { openQuickAdd(true); });
    connect(BAddSave, &QPushButton::clicked, this, [this] { quickAddSave(); });
    connect(BAddClose, &QPushButton::clicked, this, [this] { quickAddClose(); });
}

void SerNlab::resetServiceGrid()
{
    LService->clear();
    LLab->clear();
    if (isFull() && FSex->count())
        FSex->setCurrentIndex(0);
    lastTariffList_.clear();
    const QScopedValueRollback quiet(figuring_, true);
    Fgrid->clearCells();
    nextLineRow_ = 1;
    if (Fgrid->rows() > 9)
        Fgrid->setRows(9);
    static const char* const headings[] = {"Sl No", "Particulars", "Doctor", "Qty", "Rate", "Amount", "Type", "Print Name"};
    static const int widths[] = {500, 3000, 2000, 1000, 1000, 1400, 600, 3000};
    for (int c = 0; c < 8; ++c) {
        Fgrid->setColWidth(c, widths[c]);
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    }
    ui::fitColumn(Fgrid, 6, lineType(Tariff::Services));  // the longer of the two types
}

void SerNlab::loadTariffLists()
{
    const QString ward = FWard->currentText();
    if (ward.isEmpty()) {
        ui::msgBox(QStringLiteral("Enter the Ward"));
        return;
    }
    const QString company = FCompany->currentText();
    ui::runOnR([&](db::Connection& r) {
        const QStringList services = tariffs::offeredNames(r, Tariff::Services, company, ward);
        const QStringList tests = tariffs::offeredNames(r, Tariff::Lab, company, ward);
        LService->clear();
        LService->addItems(services);
        if (LService->count())
            LService->setCurrentRow(0);
        LLab->clear();
        LLab->addItems(tests);
    });
    LService->setFocus();
}

void SerNlab::addLine(QListWidget* list)
{
    const Tariff t = list == LLab ? Tariff::Lab : Tariff::Services;
    const QListWidgetItem* item = ui::pickedEntry(list);
    if (item) {
        const QString name = item->text();
        std::optional<tariffs::Entry> price;
        ui::runOnR([&](db::Connection& r) {
            price = tariffs::lookup(r, t, name, FCompany->currentText(), FWard->currentText());
        });
        if (price) {
            const QScopedValueRollback quiet(figuring_, true);
            if (nextLineRow_ >= Fgrid->rows() - 1)
                Fgrid->setRows(Fgrid->rows() + 1);
            Fgrid->setTextMatrix(nextLineRow_, SlNo, QString::number(nextLineRow_));
            Fgrid->setTextMatrix(nextLineRow_, Particulars, name);
            Fgrid->setTextMatrix(nextLineRow_, Rate, rt::plainNumber(price->rate));
            Fgrid->setTextMatrix(nextLineRow_, Type, lineType(t));
            Fgrid->setTextMatrix(nextLineRow_, PrintName, price->printName);
            ++nextLineRow_;
        }
    }
    lastTariffList_ = list == LLab ? QStringLiteral("LLab") : QStringLiteral("LService");
    Fgrid->setRow(nextLineRow_ - 1);
    Fgrid->setCol(Qty);
    Fgrid->setFocus();
}

void SerNlab::gridKey(QChar key)
{
    if (Fgrid->col() == Doctor) {
        if (isFull())
            floatDoctor();
        else
            ToDoctor->setFocus();
    } else if (Fgrid->col() == Qty && isLineRow(Fgrid->row())) {
        const int row = Fgrid->row();
        QString qty = Fgrid->textMatrix(row, Qty);
        if (key == QChar(8))
            qty.chop(1);
        else if (key == QLatin1Char('-') && qty.isEmpty())
            qty += key;
        else if (key == QLatin1Char('.') || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
            qty += key;
        // A quantity whose amount is too large to count in cents is refused:
        // the cell keeps what it held, beside the amount that goes with it.
        std::optional<ledger::Cents> amount;
        try {
            amount = lineAmount(rt::val(qty), rt::val(Fgrid->textMatrix(row, Rate)));
        } catch (const std::exception& e) {
            ui::msgBox(ui::failureText(e));
        }
        if (amount) {
            {
                const QScopedValueRollback quiet(figuring_, true);
                Fgrid->setTextMatrix(row, Qty, qty);
                Fgrid->setTextMatrix(row, Amount, amount->text());
            }
            recalcServiceTotals();
        }
    }
    if (key == QChar(13))
        (lastTariffList_ == QLatin1String("LLab") ? LLab : LService)->setFocus();
}

void SerNlab::floatDoctor()
{
    const int row = Fgrid->row();
    if (!isLineRow(row) || Fgrid->textMatrix(row, Particulars).isEmpty()) {
        if (!isFull())
            ToDoctor->setFocus();
        return;
    }
    if (isFull()) {
        // In design units: the form shows the box at its factor.
        const QRect grid = ui::designRect(Fgrid);
        ToDoctor->setGeometry(grid.x() + pxOf(Fgrid->colPos(Doctor)), grid.y() + pxOf(Fgrid->rowPos(row)),
                              pxOf(Fgrid->colWidth(Doctor)), ui::designRect(ToDoctor).height());
        ToDoctor->show();
        ToDoctor->raise();
    }
    ToDoctor->setFocus();
}

void SerNlab::doctorChosen(bool done)
{
    const int row = Fgrid->row();
    const bool line = isLineRow(row) && !Fgrid->textMatrix(row, Particulars).isEmpty();
    if (line && ToDoctor->currentIndex() >= 0)
        Fgrid->setTextMatrix(row, Doctor, ToDoctor->currentText());
    if (!done)
        return;
    if (isFull()) {
        if (!line)
            return;
        ToDoctor->hide();
        Fgrid->setCol(Qty);
    }
    Fgrid->setFocus();
}

void SerNlab::removeLine()
{
    const int row = Fgrid->row();
    if (isLineRow(row)) {
        Fgrid->removeItem(row);
        --nextLineRow_;
        if (nextLineRow_ < 8)
            Fgrid->setRows(Fgrid->rows() + 1);
        for (int r = 1; r < Fgrid->rows(); ++r) {
            if (rt::val(Fgrid->textMatrix(r, Amount)) > 0 || rt::val(Fgrid->textMatrix(r, Qty)) > 0 ||
                rt::val(Fgrid->textMatrix(r, Rate)) > 0)
                Fgrid->setTextMatrix(r, SlNo, QString::number(r));
        }
        recalcServiceTotals();
        Fgrid->setRow(isFull() && row > 1 ? row - 1 : row);
    }
    Fgrid->setFocus();
}

ServiceTotals SerNlab::gridTotals() const
{
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (int r = 1; r < Fgrid->rows(); ++r) {
        amounts.push_back(ledger::Cents::ofText(Fgrid->textMatrix(r, Amount)));
        types.push_back(Fgrid->textMatrix(r, Type));
    }
    return serviceTotals(amounts, types);
}

void SerNlab::recalcServiceTotals()
{
    {
        const QScopedValueRollback quiet(figuring_, true);
        FConcess->setText(gridTotals().concession.text());
    }
    showFigures();
    FTotal->setReadOnly(true);
    FNetAmt->setReadOnly(true);
}

void SerNlab::showFigures()
{
    const QScopedValueRollback quiet(figuring_, true);
    const ServiceTotals t = gridTotals();
    FTotal->setText(t.total.text());
    // The net amount the save posts: the total less the concession as typed;
    // none while the concession reads as no amount ("1,000") or would pay
    // money out, as the save refuses it.
    const std::optional<ledger::Cents> concession = ledger::Cents::typedOrNothing(FConcess->text());
    FNetAmt->setText(concession && concessionAllowed(t.total, *concession) ? (t.total - *concession).text()
                                                                            : QString());
    FLabTotal->setText(rt::plainNumber(t.lab.value()));
    FServiceTotal->setText(rt::plainNumber(t.service.value()));
}

void SerNlab::concessionEdited()
{
    if (!figuring_)
        showFigures();
}

void SerNlab::lineCellChanged(int row, int col)
{
    if (figuring_ || !isLineRow(row) || (col != Qty && col != Rate && col != Amount))
        return;
    showLineAmount(row);
    recalcServiceTotals();
}

void SerNlab::showLineAmount(int row)
{
    const QScopedValueRollback quiet(figuring_, true);
    // A product past what can be counted in cents shows no amount: the save refuses the line.
    try {
        Fgrid->setTextMatrix(row, Amount,
                             lineAmount(rt::val(Fgrid->textMatrix(row, Qty)), rt::val(Fgrid->textMatrix(row, Rate))).text());
    } catch (const rt::OverflowError&) {
        Fgrid->setTextMatrix(row, Amount, QString());
    }
}

bool SerNlab::readBill(ServiceBill& bill)
{
    bill.outside = FOUT->isChecked();
    if (!bill.outside) {
        // An empty number box bills no patient, as the pharmacy bill does (in
        // cash only: the save refuses a credit bill owed by nobody); a number
        // belongs to the bill only once Enter has loaded its patient.
        const bool empty = rt::trimBlanks(FRFCode->text()).isEmpty();
        if (empty ? loadedPatient_ != 0 : !loadedPatient_ || FRFCode->text() != loadedText_) {
            ui::msgBox(QStringLiteral("Press Enter in the patient number to load the patient"));
            if (FRFCode->isEnabled())
                FRFCode->setFocus();
            return false;
        }
        bill.patient = loadedPatient_;
        bill.episode = loadedEpisode_;
        bill.stay = loadedStay_;
    }
    // A looked-up patient is billed under the name the lookup found.
    bill.name = bill.patient ? loadedName_ : FName->text();
    bill.ageText = FAge->text();
    bill.sex = FSex->currentText();
    bill.doctor = FDoctor->currentText();
    bill.company = FCompany->currentText();
    bill.ward = FWard->currentText();
    // What was typed is saved as typed or not at all: a concession of
    // "1,000" is no concession of 1, a quantity of "1.2.3" none of 1.2.
    try {
        bill.concession = ledger::Cents::typed(QStringLiteral("Concession"), FConcess->text());
    } catch (const rt::TypedNumberRefused& e) {
        ui::msgBox(e.message());
        FConcess->setFocus();
        return false;
    }
    bill.authorised = FAuthorised->text();
    bill.credit = FCredit->isChecked();
    bill.userId = Session::userId();
    for (int r = 1; r < Fgrid->rows(); ++r) {
        ServiceLine l;
        l.slno = rt::toInt32(rt::val(Fgrid->textMatrix(r, SlNo)));
        l.particular = Fgrid->textMatrix(r, Particulars);
        l.doctor = Fgrid->textMatrix(r, Doctor);
        if (!ui::readTypedCells(*Fgrid, r, {{int(Qty), &l.qty}, {int(Rate), &l.rate}}))
            return false;
        l.amount = ledger::Cents::ofText(Fgrid->textMatrix(r, Amount));
        l.type = Fgrid->textMatrix(r, Type);
        l.printName = Fgrid->textMatrix(r, PrintName);
        bill.lines.push_back(l);
    }
    return true;
}

bool SerNlab::save()
{
    if (!ui::rightAssigned(rightName()))
        return false;
    ServiceBill bill;
    // An amount too large to count in cents is reported as a failure.
    bool read = false;
    if (!ui::runHandler([&] { read = readBill(bill); }) || !read)
        return false;
    int receipt = 0;
    std::optional<QString> refusal;
    QWidget* correct = nullptr;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        try {
            receipt = saveServiceBill(r, bill, Clock::now());
        } catch (const BillRefused& e) {
            refusal = e.message();
            if (e.correct() == BillRefused::Correct::Patient)
                correct = FRFCode;
            else if (e.correct() == BillRefused::Correct::Concession)
                correct = FConcess;
        } catch (const registration::AdmissionChanged& e) {
            refusal = e.message();
        }
    });
    if (!ok)
        return false;  // nothing kept: the bill stays on the form and nothing prints
    if (refusal) {
        ui::msgBox(*refusal);
        if (correct && correct->isEnabled())
            correct->setFocus();
        return false;
    }
    BSave->setEnabled(false);
    clear();
    FRFCode->setFocus();
    reports::printDocument(isFull() ? QStringLiteral("OP Lab Service") : QStringLiteral("LabService Bill"),
                           rt::reportKeyText(receipt));
    return true;
}

bool SerNlab::wardAndCategoryGiven()
{
    const bool noWard = FWard->currentText().isEmpty();
    const bool noCategory = FCompany->currentText().isEmpty();
    if (noWard)
        ui::msgBox(QStringLiteral("Ward Cannot be Blank"));
    if (noCategory)
        ui::msgBox(QStringLiteral("Category Cannot be Blank"));
    return !noWard && !noCategory;
}

void SerNlab::openQuickAdd(bool lab)
{
    if (!FNEW)
        return;
    if (!wardAndCategoryGiven())
        return;
    LType->setText(lab ? QStringLiteral("Lab Test Name") : QStringLiteral("Service Name"));
    FNEW->show();
    FNEW->raise();
}

void SerNlab::quickAddSave()
{
    if (!ui::rightAssigned(rightName()))
        return;
    // The ward and category may have been changed since the frame opened.
    if (!wardAndCategoryGiven())
        return;
    const QString ward = FWard->currentText();
    const QString company = FCompany->currentText();
    // The rate of every later bill: taken as typed, as the tariff masters
    // take it, or refused in their words ("1,500" is no rate of 1).
    double rate = 0;
    try {
        rate = rt::typedValue(Label6->text(), FAddAmount->text(), rt::Sign::AtLeastZero);
    } catch (const rt::TypedNumberRefused& e) {
        ui::msgBox(e.message());
        FAddAmount->setFocus();
        return;
    }
    const Tariff t = LType->text() == QLatin1String("Service Name") ? Tariff::Services : Tariff::Lab;
    bool added = false;
    const bool ok = ui::runOnR([&](db::Connection& r) {
        added = tariffs::addRow(r, t, company, ward, FAddName->text(), rate, Session::userId(),
                             Clock::today());
    });
    if (!ok)
        return;  // the frame stays open with what was typed
    if (!added)
        ui::msgBox(QStringLiteral("Item Already Existing cannot add"));
    quickAddClose();
}

void SerNlab::quickAddClose()
{
    FAddName->clear();
    FAddAmount->setText(QStringLiteral("0"));
    FNEW->hide();
    loadTariffLists();
}

}  // namespace billing
