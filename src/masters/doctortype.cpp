/*
 * Edits the fees of one doctor type and visit type in a grid with one row for each pair of
 * category and ward. onLoad builds the rows once; choosing a visit type makes loadMatrix fill in
 * the stored amounts and remember them in loaded_. The amounts are then changed cell by cell in
 * editCell or a whole column at a time in fillColumn. save sends every row with loaded_ to
 * saveDoctorTypeFees, and a successful save clears the form. clearNow sets the amounts to 0 but
 * keeps the rows.
 */
#include "masters/doctortype.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/celltyping.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/doctortype_data.h"
#include "masters/lookups.h"
#include "masters/numbers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace masters {

namespace {

constexpr int Columns = 5;
// Columns 0 and 1 hold the category and the ward that identify a row; only columns 2 to 4 can be
// edited. fillColumn and save use these column numbers directly, so a moved column must be changed
// there too.
constexpr int FirstAmountCol = 2;
constexpr int LastAmountCol = 4;
constexpr int DigitLimit = 8;  // a cell takes a digit only while shorter than this

const char* const Headings[Columns] = {"Category", "Ward", "Regn Amt", "Amount", "Doc Share"};
// Goes with Headings by position. The widths add up to 7000 twips, within the grid's 7380.
const int Widths[Columns] = {2000, 2000, 1000, 1000, 1000};

// A whole text that is a number equal to zero ("0", "0.00", "-0").
bool isZeroNumber(const QString& text)
{
    // The value alone is not enough, so the text must also be a complete number: "0.00" matches
    // and is zero, "0.5" matches but is not zero, and an empty text does not match.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch() && rt::val(text) == 0;
}

}  // namespace

F_DoctorType::F_DoctorType() : ui::Form(QStringLiteral("F_DoctorType"))
{
    setWindowTitle(QStringLiteral("Doctor Type"));
    setTwipsSize(7860, 6000);

    label(QStringLiteral("Label1"), QStringLiteral("Doctor Type"), 240, 300, 1100);
    Item = control<QComboBox>(QStringLiteral("Item"));
    Item->setEditable(true);
    Item->setInsertPolicy(QComboBox::NoInsert);  // a typed name is a new type only once it is saved
    ui::setTwipsGeometry(Item, 1440, 240, 2640, 315);
    label(QStringLiteral("Label2"), QStringLiteral("Visit Type"), 240, 720, 1100);
    CVisit = placed<QComboBox>(1440, 660, 2640, 315, QStringLiteral("CVisit"));

    // Makes one of the three boxes that fill a column. It starts at "0" and gets the event filter,
    // which handles its Enter and the selection of its text.
    auto fillBox = [&](const QString& labelName, const QString& caption, const QString& name, int top) {
        label(labelName, caption, 4680, top + 60, 1080);
        QLineEdit* box = control<QLineEdit>(name, QStringLiteral("0"));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaxLength(10);
        ui::setTwipsGeometry(box, 5880, top, 1200, 315);
        box->installEventFilter(this);
        return box;
    };
    FSRegAmt = fillBox(QStringLiteral("Label3"), QStringLiteral("Reg Amt"), QStringLiteral("FSRegAmt"), 120);
    FSDocAmt = fillBox(QStringLiteral("Label4"), QStringLiteral("Doc Amt"), QStringLiteral("FSDocAmt"), 480);
    FSDocShare = fillBox(QStringLiteral("Label5"), QStringLiteral("Doc Share"), QStringLiteral("FSDocShare"), 840);

    Fgrid = placed<ui::FlexGrid>(240, 1320, 7380, 3840, QStringLiteral("Fgrid"));
    // Row 0 holds the headings, which is why the loops over the data start at row 1.
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);

    BClear = placed<QPushButton>(240, 5340, 1200, 420, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BSave = placed<QPushButton>(1560, 5340, 1200, 420, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(2880, 5340, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", Item}, {"Label2", CVisit}, {"Label3", FSRegAmt}, {"Label4", FSDocAmt}, {"Label5", FSDocShare}});

    setTabOrder(Item, CVisit);
    setTabOrder(CVisit, FSRegAmt);
    setTabOrder(FSRegAmt, FSDocAmt);
    setTabOrder(FSDocAmt, FSDocShare);
    setTabOrder(FSDocShare, Fgrid);
    Item->installEventFilter(this);
    CVisit->installEventFilter(this);

    // This signal also comes from changes made in code, and a cleared selection arrives as -1,
    // which loads nothing. The doctor type is read from its box at this moment, so it has to be
    // entered before the visit type.
    connect(CVisit, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            loadMatrix();
    });
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { editCell(k); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

bool F_DoctorType::eventFilter(QObject* o, QEvent* e)
{
    // Enter goes from the doctor type to the visit type and on to the first amount box; in an
    // amount box it fills that box's column. For other objects the key goes on to the base form.
    if (ui::isPlainEnter(e)) {
        if (o == Item)
            CVisit->setFocus();
        else if (o == CVisit)
            FSRegAmt->setFocus();
        else if (o == FSRegAmt || o == FSDocAmt || o == FSDocShare)
            fillColumn(static_cast<QLineEdit*>(o));
        else
            return ui::Form::eventFilter(o, e);
        return true;
    }
    if (e->type() == QEvent::FocusIn && (o == FSRegAmt || o == FSDocAmt || o == FSDocShare)) {
        // Select after the box has taken the focus, whatever placed the cursor.
        QMetaObject::invokeMethod(static_cast<QLineEdit*>(o), &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return ui::Form::eventFilter(o, e);
}

// The grid must already have its five columns, so onLoad calls this after setCols.
void F_DoctorType::setHeadings()
{
    for (int c = 0; c < Columns; ++c) {
        Fgrid->setColWidth(c, Widths[c]);
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(Headings[c]));
    }
}

void F_DoctorType::onLoad()
{
    centreOnScreen();
    // The order of the steps matters: the columns exist before the headings, and the ward rows are
    // added before clearNow writes zeros into their amounts.
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BClear, BSave, BExit});
        },
        [&] {
            // Drops any data rows left in the grid, as addItem below only appends.
            Fgrid->setRows(1);
            Fgrid->setCols(Columns);
            setHeadings();
        },
        ui::onR([&](db::Connection& r) {
            // The tab separates the cells: the category goes to column 0 and the ward to column 1.
            for (const WardPair& p : wardPairs(r))
                Fgrid->addItem(p.category + QLatin1Char('\t') + p.ward);
        }),
        [&] { clearNow(); },
    });
}

void F_DoctorType::clear()
{
    ui::runHandler([&] { clearNow(); });
}

// Does the work of clear without its runHandler, so that onLoad can run it as one of its load
// steps.
void F_DoctorType::clearNow()
{
    loaded_.reset();
    for (int r = 1; r < Fgrid->rows(); ++r)
        for (int c = FirstAmountCol; c <= LastAmountCol; ++c)
            Fgrid->setTextMatrix(r, c, QStringLiteral("0"));

    // Both lists are read before either combo box is emptied, so a failed read leaves their
    // entries in place.
    QStringList types, visits;
    {
        db::OpenScope r(db::D().R());
        types = doctorTypeNames(*r, Listed::Sorted);
        visits = visitTypeNames(*r, Listed::Sorted);
    }
    Item->clear();
    Item->addItems(types);
    Item->setCurrentIndex(-1);
    Item->clearEditText();

    // Refilling the list chooses no visit type, so the grid is not reloaded.
    const QSignalBlocker quiet(CVisit);
    CVisit->clear();
    CVisit->addItems(visits);
    CVisit->setCurrentIndex(-1);
}

void F_DoctorType::loadMatrix()
{
    // Emptied first and set only after the last row has been read. If the reading breaks off
    // halfway, the save gets no record of loaded amounts and not an incomplete one.
    loaded_.reset();
    ui::runOnR([&](db::Connection& r) {
        const QString type = rt::trimBlanks(Item->currentText());
        const QString visit = rt::trimBlanks(CVisit->currentText());
        LoadedFees loaded{type, visit, {}};
        for (int row = 1; row < Fgrid->rows(); ++row) {
            const QString category = rt::trimBlanks(Fgrid->textMatrix(row, 0));
            const QString ward = rt::trimBlanks(Fgrid->textMatrix(row, 1));
            const DoctorTypeFees fees = doctorTypeFees(r, type, category, ward, visit);
            // Keeps the amounts as read, with missing ones still missing, although the grid shows
            // those as "0". The key is the trimmed category and ward, the same form in which save
            // sends them.
            loaded.pairs.insert({category, ward}, fees);
            // The order must follow the grid's columns: column 2 takes index 0 (regAmt), column 3
            // takes amount and column 4 takes share.
            const std::optional<double> amounts[] = {fees.regAmt, fees.amount, fees.share};
            for (int c = FirstAmountCol; c <= LastAmountCol; ++c) {
                const std::optional<double>& stored = amounts[c - FirstAmountCol];
                Fgrid->setTextMatrix(row, c, stored ? rt::plainNumber(*stored) : QStringLiteral("0"));
            }
        }
        loaded_ = loaded;
    });
}

// Writes the number in one box into its column on every data row, then moves to the next box and,
// after the last, to the grid. A refused text changes no cell and keeps the focus in the box.
void F_DoctorType::fillColumn(QLineEdit* box)
{
    const int col = box == FSRegAmt ? 2 : box == FSDocAmt ? 3 : 4;
    // Only a number as typed fills the column: "1,500" is said to be no
    // number rather than written as 1 into every row.
    const QString caption = box == FSRegAmt ? QStringLiteral("Reg Amt")
                            : box == FSDocAmt ? QStringLiteral("Doc Amt")
                                              : QStringLiteral("Doc Share");
    QString refusal;
    const std::optional<double> number = typedAmount(caption, box->text(), Sign::Any, refusal);
    if (!number) {
        ui::msgBox(refusal);
        box->setFocus();
        box->selectAll();
        return;
    }
    // The cells get the number that was read and not the text as typed, in the same form
    // loadMatrix uses.
    const QString value = rt::plainNumber(*number);
    for (int row = 1; row < Fgrid->rows(); ++row)
        Fgrid->setTextMatrix(row, col, value);
    if (box == FSRegAmt) {
        FSDocAmt->setFocus();
    } else if (box == FSDocAmt) {
        FSDocShare->setFocus();
    } else {
        // With no data row there is no first cell to make current; the grid takes the focus all the same.
        if (Fgrid->rows() > 1) {
            Fgrid->setRow(1);
            Fgrid->setCol(FirstAmountCol);
        }
        Fgrid->setFocus();
    }
}

void F_DoctorType::editCell(QChar key)
{
    // Keys are ignored on the heading row and in the category and ward columns, which identify the
    // row for loading and saving.
    if (Fgrid->row() < 1 || Fgrid->col() < FirstAmountCol || Fgrid->col() > LastAmountCol)
        return;
    Fgrid->setCellAlignment(Qt::AlignRight);
    QString text = Fgrid->text();
    // With "0" in the cell, the key 5 gives "5" and not "05".
    if (isZeroNumber(text))
        text.clear();  // the first key typed replaces a shown zero
    Fgrid->setText(ui::typeIntoNumber(text, key, DigitLimit));
}

bool F_DoctorType::save()
{
    if (!ui::rightAssigned(QStringLiteral("Doctor Type Master")))
        return false;
    const QString type = rt::trimBlanks(Item->currentText());
    const QString visit = rt::trimBlanks(CVisit->currentText());
    // Every data row is sent, changed or not. The amounts go as the text in the cells, so it is
    // saveDoctorTypeFees that judges them and can answer with a refusal.
    std::vector<DoctorTypeFeeRow> rows;
    for (int row = 1; row < Fgrid->rows(); ++row)
        rows.push_back({{rt::trimBlanks(Fgrid->textMatrix(row, 0)), rt::trimBlanks(Fgrid->textMatrix(row, 1))},
                        Fgrid->textMatrix(row, 2),
                        Fgrid->textMatrix(row, 3),
                        Fgrid->textMatrix(row, 4)});
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        refusal = saveDoctorTypeFees(r, type, visit, rows, loaded_);
    });
    // Tested before saved: a refusal is a normal return from the callback, so saved can be true
    // although the fees were refused.
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;
    }
    // Clearing also reads the doctor types again, so a type saved for the first time is offered in
    // the list.
    if (saved)
        clear();
    return saved;
}

}  // namespace masters
