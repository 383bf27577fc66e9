/*
 * Builds the tariff editing form, runs its single-name mode and writes both modes back through the
 * tariffs functions. The constructor lays out the controls and wires them; onLoad then fills the
 * lists and the grid by loadSingleMode. A lookup puts one name's stored rows into the grid and
 * keeps them in loadedName_; the matrix build keeps matrixNames_ and matrixRows_ for the same use.
 * Saving reads the grid back, refuses the whole save if one rate cannot be taken, and hands the
 * kept rows over with the new ones. The grid is thus the working copy, and it must be loaded
 * before the kept rows mean anything.
 */
#include "masters/ratemaster.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/raterules.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace masters {

namespace {

const int SingleWidths[4] = {2000, 2500, 3000, 1500};
const char* const SingleHeadings[4] = {"Category(Company)", "Name(Ward)", "Print Name", "Amount"};

using ui::isEnter;

// Replaces the whole content of the list. Checkable entries start unticked, so a reload drops the
// ticks the user had set for the review.
void refill(QListWidget* list, const QStringList& entries, bool checkable)
{
    list->clear();
    for (const QString& e : entries) {
        // Giving the list as parent both appends the item and makes the list its owner, so clear()
        // deletes it.
        auto* it = new QListWidgetItem(e, list);
        if (checkable) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a check box only once an item has a check state; the flag alone shows none.
            it->setCheckState(Qt::Unchecked);
        }
    }
}

}  // namespace

// The twin is copied, but its members are plain pointers, so the strings must outlive the form.
// The two subclasses pass literals, which do.
RateMasterEditor::RateMasterEditor(const Twin& twin) : ui::Form(QString::fromLatin1(twin.formName)), twin_(twin)
{
    setWindowTitle(QString::fromLatin1(twin.caption));
    setTwipsSize(12120, 7860);

    Label1 = label(QStringLiteral("Label1"), QString::fromLatin1(twin.singleCaption), 240, 300, 1500);
    FName = placed<QComboBox>(1800, 240, 4000, 315, QStringLiteral("FName"));
    FName->setEditable(true);
    // Without NoInsert, Enter in an editable combo box would add the typed text to the list as if
    // it were a stored name.
    FName->setInsertPolicy(QComboBox::NoInsert);
    FName->setCompleter(nullptr);  // a name is looked up exactly as typed
    // Shares its rectangle with FName. Just one of the two is shown: FName in single-name mode,
    // this box in the matrix, so a mode change must switch both.
    FServiceAdd = placed<QLineEdit>(1800, 240, 4000, 315, QStringLiteral("FServiceAdd"));
    FServiceAdd->setMaxLength(40);
    FServiceAdd->setToolTip(QStringLiteral("Press Enter Key to Update Grid"));
    FServiceAdd->hide();
    FServiceAdd->stackUnder(FName);
    lchangeamt = label(QStringLiteral("lchangeamt"), QStringLiteral("Change Amt"), 6000, 300, 1100);
    fchangeamt = placed<QLineEdit>(7150, 240, 1400, 315, QStringLiteral("fchangeamt"), QStringLiteral("0"));
    fchangeamt->setMaxLength(15);
    fchangeamt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Fgrid = placed<ui::FlexGrid>(240, 720, 8400, 5400, QStringLiteral("Fgrid"));
    Fgrid->setRows(1);
    Fgrid->setCols(4);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(2);

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Sort On"), 240, 6300, 900);
    FSortOn = placed<QListWidget>(1200, 6240, 2100, 540, QStringLiteral("FSortOn"));

    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Rates Review"), 8880, 240, 1800);
    BSelectALLCategory = placed<QPushButton>(8880, 600, 1500, 315, QStringLiteral("BSelectALLCategory"), QStringLiteral("Select All"));
    FCategory = placed<QListWidget>(8880, 960, 3000, 1440, QStringLiteral("FCategory"));
    BSelectAllWard = placed<QPushButton>(8880, 2520, 1500, 315, QStringLiteral("BSelectAllWard"), QStringLiteral("Select All"));
    FWard = placed<QListWidget>(8880, 2880, 3000, 1440, QStringLiteral("FWard"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("by"), 8880, 4500, 300);
    FBy = placed<QLineEdit>(9240, 4440, 1200, 315, QStringLiteral("FBy"), QStringLiteral("0"));
    FBy->setMaxLength(15);
    FWhat = placed<QListWidget>(10560, 4440, 1320, 540, QStringLiteral("FWhat"));
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Round to"), 8880, 5160, 900);
    FRound = placed<QLineEdit>(9840, 5100, 600, 315, QStringLiteral("FRound"), QStringLiteral("2"));
    FRound->setMaxLength(3);
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("digits"), 10560, 5160, 900);
    BIncrease = placed<QPushButton>(8880, 5580, 1440, 375, QStringLiteral("BIncrease"), QStringLiteral("Increase"));
    BDecrease = placed<QPushButton>(10440, 5580, 1440, 375, QStringLiteral("BDecrease"), QStringLiteral("Decrease"));
    BFixedAmt = placed<QPushButton>(8880, 6060, 3000, 375, QStringLiteral("BFixedAmt"), QStringLiteral("Fixed Amount"));

    // Lines: an arrow from the panel's heading towards the lists, and the
    // separators of the grid, the panel and the row of buttons.
    const struct {
        const char* name;
        int left, top, width, height;
    } lineGeometry[] = {{"Line1", 10680, 360, 600, 15}, {"Line2", 11280, 360, 15, 600}, {"Line3", 11160, 840, 240, 15},
                        {"Line4", 8760, 240, 15, 6300}, {"Line5", 240, 6960, 11640, 15}};
    for (const auto& g : lineGeometry) {
        auto* line = placed<QFrame>(g.left, g.top, g.width, g.height, QString::fromLatin1(g.name));
        // The longer side decides the shape: Line1 at 600 by 15 becomes a horizontal line, Line2
        // at 15 by 600 a vertical one.
        line->setFrameShape(g.width > g.height ? QFrame::HLine : QFrame::VLine);
        lines_ << line;
    }

    BClear = placed<QPushButton>(240, 7080, 1200, 420, QStringLiteral("BClear"), QStringLiteral("C&lear"));
    BOneService = placed<QPushButton>(1560, 7080, 1560, 420, QStringLiteral("BOneService"), QString::fromLatin1(twin.oneCaption));
    BAllCommand = placed<QPushButton>(3240, 7080, 1560, 420, QStringLiteral("BAllCommand"), QString::fromLatin1(twin.allButton));
    BSave = placed<QPushButton>(4920, 7080, 1200, 420, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(6240, 7080, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label1", FName}, {"lchangeamt", fchangeamt}, {"Label2", FSortOn}, {"Label4", FBy}, {"Label5", FRound}});

    // Each control is chained to the one before it. FName and FServiceAdd stand side by side
    // because they share one place on the form, and the hidden one is passed over by Tab.
    const QList<QWidget*> order{FName, FServiceAdd, fchangeamt, Fgrid, BSave, BClear, BOneService, BAllCommand, BExit,
                                FSortOn, BSelectALLCategory, FCategory, BSelectAllWard, FWard, FBy, FWhat, FRound,
                                BIncrease, BDecrease, BFixedAmt};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These boxes have their keys seen by eventFilter before they handle them, which is how Enter
    // gets its own meaning in each.
    for (QWidget* w : {static_cast<QWidget*>(FName), static_cast<QWidget*>(FServiceAdd), static_cast<QWidget*>(fchangeamt),
                       static_cast<QWidget*>(FBy)})
        w->installEventFilter(this);

    // A name picked from the list is looked up at once; a name typed is
    // looked up by Enter only, never by leaving the box.
    ui::onPick(FName, [this] {
        // A pick made with the mouse sends no key through eventFilter, so Save is enabled here
        // too.
        BSave->setEnabled(true);
        lookupName();
    }, ui::ArrowSteps::Pick);
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { editCell(k); });
    connect(Fgrid, &ui::FlexGrid::gridClick, this, [this] { gridClicked(); });
    connect(BSelectALLCategory, &QPushButton::clicked, this, [this] { toggleAll(BSelectALLCategory, FCategory); });
    connect(BSelectAllWard, &QPushButton::clicked, this, [this] { toggleAll(BSelectAllWard, FWard); });
    connect(BIncrease, &QPushButton::clicked, this, [this] { review(true); });
    connect(BDecrease, &QPushButton::clicked, this, [this] { review(false); });
    connect(BFixedAmt, &QPushButton::clicked, this, [this] { fixedAmount(); });
    connect(BClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(BOneService, &QPushButton::clicked, this, [this] { loadSingleMode(); });
    connect(BAllCommand, &QPushButton::clicked, this, [this] { buildMatrix(); });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

// The caption is the only record of the mode, written by loadSingleMode and buildMatrix. The two
// captions of a twin must therefore differ, and Label1 must not be given other text.
bool RateMasterEditor::allNamesMode() const
{
    return Label1->text() == QLatin1String(twin_.allCaption);
}

// Returning false lets the box handle the key as usual; returning true consumes it. So ordinary
// keys still reach the text, while Enter runs the box's action and goes no further.
bool RateMasterEditor::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (o == FBy) {
        if (!isEnter(k))
            return false;
        byEntered();
        return true;
    }
    // Every key typed into the name, the new name or "Change Amt" is an edit.
    BSave->setEnabled(true);
    if (!isEnter(k))
        return false;
    if (o == FName)
        lookupName();
    else if (o == FServiceAdd)
        addName();
    else if (o == fchangeamt)
        changeAmount();
    return true;
}

void RateMasterEditor::onLoad()
{
    centreOnScreen();
    loadSingleMode();
}

// Only the second entry of FSortOn asks for ward first; the first entry, or no selection at all
// (row -1), gives category first. The order is read at each call, so a changed choice shows at the
// next lookup, clear or matrix build, not at once.
QList<RateMasterEditor::Pair> RateMasterEditor::readPairs(db::Connection& c) const
{
    return tariffs::ratePairs(c, FSortOn->currentRow() == 1 ? tariffs::PairOrder::WardFirst
                                                            : tariffs::PairOrder::CategoryFirst);
}

// Returns the form to single-name mode from any state, dropping unsaved edits. The order of the
// steps matters: the headings stand before the pairs are added below them, and FSortOn is set
// before readPairs asks it for the order.
void RateMasterEditor::loadSingleMode()
{
    ui::runLoadSteps({
        [&] {
            ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
            QList<QPushButton*> buttons{BIncrease, BDecrease, BFixedAmt, BClear, BOneService, BAllCommand, BSave, BExit};
            if (twin_.pictureSelectAll)
                buttons << BSelectALLCategory << BSelectAllWard;
            for (QPushButton* b : buttons)
                b->setIcon(ui::picture(QStringLiteral("button.jpg")));
        },
        [&] {
            // A matrix may still be laid out here, so the cells are emptied and the grid cut back
            // to the heading row before the pairs are appended.
            Fgrid->clearCells();
            Fgrid->setRows(1);
            Fgrid->setCols(4);
            Fgrid->setFixedRows(1);
            Fgrid->setFixedCols(2);
            for (int c = 0; c < 4; ++c) {
                Fgrid->setColWidth(c, SingleWidths[c]);
                Fgrid->setColAlignment(c, Qt::AlignLeft);
                Fgrid->setTextMatrix(0, c, QString::fromLatin1(SingleHeadings[c]));
            }
            // The four columns are 600 twips wider than the grid: the print
            // names give up what the rates need to stay in sight, at any
            // size of the screen.
            Fgrid->setColumnsInView(true);
        },
        [&] {
            // From this line on allNamesMode() is false, so the other methods treat column 3 as
            // the rate column.
            Label1->setText(QString::fromLatin1(twin_.singleCaption));
            FServiceAdd->hide();
            FName->show();
        },
        [&] {
            FSortOn->clear();
            FSortOn->addItems({QStringLiteral("Company,Name"), QStringLiteral("Name,Company")});
            FSortOn->setCurrentRow(0);
        },
        [&] {
            FName->clear();
            FName->clearEditText();
            // The grid no longer shows a looked-up name, so rows kept from an earlier lookup must
            // not reach the next save.
            loadedName_.reset();
        },
        ui::onR([&](db::Connection& r) {
            FName->addItems(tariffs::currentNames(r, twin_.tariff));
            // Qt makes the first item current when an empty combo box is filled. Without this the
            // form would open with a name chosen that nobody picked.
            FName->setCurrentIndex(-1);
            FName->clearEditText();
        }),
        ui::onR([&](db::Connection& r) {
            // The tab parts category and ward into columns 0 and 1. Pair k lands on row k, below
            // the heading, so three pairs give a grid of four rows; relabelPairs and lookupName
            // count on this.
            for (const Pair& p : readPairs(r))
                Fgrid->addItem(p.category + QLatin1Char('\t') + p.ward);
        }),
        [&] { FCategory->clear(); },
        ui::onR([&](db::Connection& r) { refill(FCategory, tariffs::rateCategories(r), true); }),
        [&] { FWard->clear(); },
        ui::onR([&](db::Connection& r) { refill(FWard, tariffs::rateWards(r), true); }),
        [&] {
            FWhat->clear();
            FWhat->addItems({QStringLiteral("By Percent"), QStringLiteral("By Amount")});
            // The first entry is percent; review() tells the two apart by row number, so the order
            // of the entries must stay.
            FWhat->setCurrentRow(0);
        },
    });
}

// Rewrites the labels only and does not move rates with them. The caller must have emptied columns
// 2 and 3 first, or a rate could end up beside another pair when the sort order has changed.
void RateMasterEditor::relabelPairs(db::Connection& c)
{
    const QList<Pair> pairs = readPairs(c);
    // The rows laid out at the load keep their number; pairs beyond them are left out.
    for (int k = 1; k <= pairs.size() && k < Fgrid->rows(); ++k) {
        Fgrid->setTextMatrix(k, 0, pairs[k - 1].category);
        Fgrid->setTextMatrix(k, 1, pairs[k - 1].ward);
    }
}

// Fills the grid in layers: pair labels with empty cells, then the name as print name and 0 as
// rate, then whatever is stored for the pair. A name without stored rows is no error; it shows 0
// everywhere and can be saved as a new one.
void RateMasterEditor::lookupName()
{
    // "ECG " is the service ECG, as the save knows it.
    const QString name = rt::trimBlanks(FName->currentText());
    // Dropped before the read and set again as its last step, so a read that fails part way leaves
    // no kept rows that differ from the grid.
    loadedName_.reset();
    ui::runOnR([&](db::Connection& r) {
        const QList<Pair> pairs = readPairs(r);
        for (int k = 1; k <= pairs.size() && k < Fgrid->rows(); ++k) {
            Fgrid->setTextMatrix(k, 0, pairs[k - 1].category);
            Fgrid->setTextMatrix(k, 1, pairs[k - 1].ward);
            Fgrid->setTextMatrix(k, 2, QString());
            Fgrid->setTextMatrix(k, 3, QString());
        }
        // The name serves as print name until a stored row below replaces it.
        for (int row = 1; row < Fgrid->rows(); ++row)
            if (Fgrid->textMatrix(row, 2).isEmpty())
                Fgrid->setTextMatrix(row, 2, name);
        const auto stored = tariffs::currentRowsOf(r, twin_.tariff, name);
        for (int row = 1; row < Fgrid->rows(); ++row) {
            Fgrid->setTextMatrix(row, 3, QStringLiteral("0"));
            // The pair is matched by the text in the grid's first two columns, so the labels must
            // be written before this loop runs.
            const auto it = stored.constFind({Fgrid->textMatrix(row, 0), Fgrid->textMatrix(row, 1)});
            if (it != stored.constEnd()) {
                Fgrid->setTextMatrix(row, 2, it->printName);
                Fgrid->setTextMatrix(row, 3, rt::plainNumber(it->rate));
            }
        }
        // Keeps the name with its rows, since the text in FName can be edited afterwards without a
        // new lookup.
        loadedName_ = tariffs::LoadedName{name, stored};
    });
    // With no pairs the grid has only its heading, and there is no row 1 to go to.
    if (Fgrid->rows() > 1) {
        Fgrid->setRow(1);
        Fgrid->setCol(3);
    }
    fchangeamt->setText(QStringLiteral("0"));
    // The 0 is selected so that the first digit typed replaces it.
    fchangeamt->selectAll();
    fchangeamt->setFocus();
}

void RateMasterEditor::clear()
{
    ui::runHandler([&] { clearNow(); });
}

// In the matrix this is a full rebuild from the database, which drops unsaved cells and added
// names. In single-name mode it rereads the names, so that a name just saved appears in the list,
// and leaves the pairs with empty print names and rates.
void RateMasterEditor::clearNow()
{
    if (allNamesMode()) {
        Fgrid->setRows(4);
        Fgrid->setCols(4);
        buildMatrix();
        return;
    }
    loadedName_.reset();
    {
        db::OpenScope r(db::D().R());
        FName->clear();
        FName->clearEditText();
        FName->addItems(tariffs::currentNames(*r, twin_.tariff));
        FName->setCurrentIndex(-1);
        FName->clearEditText();
    }
    // Emptied before the relabelling, so no rate is ever left beside a pair it was not loaded for.
    for (int row = 1; row < Fgrid->rows(); ++row) {
        Fgrid->setTextMatrix(row, 2, QString());
        Fgrid->setTextMatrix(row, 3, QString());
    }
    db::OpenScope r(db::D().R());
    relabelPairs(*r);
}

// True means that the write reported success; a refused right, a refused value and a failed write
// all give false.
bool RateMasterEditor::save()
{
    // The user who saves may not be the one who opened the form.
    if (!ui::rightAssigned(QString::fromLatin1(twin_.right)))
        return false;
    // Save stays disabled after a success until the next edit, which keeps a second click from
    // saving again. The paths that refuse a value or fail to write must enable it again, since the
    // grid still holds unsaved work.
    BSave->setEnabled(false);
    if (allNamesMode())
        return saveAll();
    return saveSingle();
}

// Every row is checked before the database is touched, so one bad rate means that nothing is
// written. All pairs are handed over, changed or not, together with the rows kept at the lookup.
bool RateMasterEditor::saveSingle()
{
    const QString name = FName->currentText();
    if (name.isEmpty()) {
        ui::msgBox(QStringLiteral("Service Name cannot be blank"));
        clear();
        FName->setFocus();
        return false;
    }
    QList<tariffs::Line> lines;
    for (int row = 1; row < Fgrid->rows(); ++row) {
        QString refusal;
        // An empty result means the text is no acceptable rate; the reason is then in refusal,
        // which names the pair for the user.
        const std::optional<double> rate = rates::typedRate(name, Fgrid->textMatrix(row, 0), Fgrid->textMatrix(row, 1),
                                                            Fgrid->textMatrix(row, 3), refusal);
        if (!rate) {
            ui::msgBox(refusal + QStringLiteral(". Nothing was saved."));
            BSave->setEnabled(true);
            return false;
        }
        lines << tariffs::Line{Fgrid->textMatrix(row, 0), Fgrid->textMatrix(row, 1), Fgrid->textMatrix(row, 2), *rate};
    }
    if (const QString refused = tariffs::tooLong(name, lines); !refused.isEmpty()) {
        ui::msgBox(refused);
        BSave->setEnabled(true);
        return false;
    }
    const bool saved = ui::runOnR([&](db::Connection& r) {
        // loadedName_ is empty when a name was typed and saved without a lookup, so saveName must
        // be able to work without kept rows.
        tariffs::saveName(r, twin_.tariff, name, lines, Session::userId(), Clock::today(), loadedName_);
    });
    if (!saved) {
        // The grid keeps what was typed, ready to be saved again.
        BSave->setEnabled(true);
        return false;
    }
    // Reached only after a successful write, because clearing discards the typed rates.
    clear();
    FName->setFocus();
    return true;
}

// Turns the matrix back into one cell per name and pair. The rate stands in column c and its print
// name n columns further on: with three pairs, column 2 goes with 5, 3 with 6 and 4 with 7. As in
// single-name mode, everything is checked before anything is written.
bool RateMasterEditor::saveAll()
{
    const int n = PairCount;
    QList<tariffs::Cell> cells;
    QList<tariffs::Line> lines;
    QString longestName;
    // Rows 0 and 1 hold the category and ward headings.
    for (int row = 2; row < Fgrid->rows(); ++row) {
        const QString name = Fgrid->textMatrix(row, 1);
        // The blank row kept at the bottom for the next added name is passed over here.
        if (name.isEmpty())
            continue;
        // tooLong takes a single name, so the longest one stands for them all.
        if (name.size() > longestName.size())
            longestName = name;
        for (int c = 2; c <= n + 1 && c + n < Fgrid->cols(); ++c) {
            QString refusal;
            const std::optional<double> rate = rates::typedRate(name, Fgrid->textMatrix(0, c), Fgrid->textMatrix(1, c),
                                                                Fgrid->textMatrix(row, c), refusal);
            if (!rate) {
                ui::msgBox(refusal + QStringLiteral(". Nothing was saved."));
                BSave->setEnabled(true);
                return false;
            }
            const tariffs::Line l{Fgrid->textMatrix(0, c), Fgrid->textMatrix(1, c), Fgrid->textMatrix(row, c + n), *rate};
            const tariffs::Key key{rt::trimBlanks(name), l.category, l.ward};
            const auto loaded = matrixRows_.constFind(key);
            // Tells the save two things: whether the name was there when the matrix was built, and
            // which row the cell was filled from. A name added since gives false and no row; a
            // known name without a rate for this pair gives true and no row.
            cells << tariffs::Cell{name, l, matrixNames_.contains(name),
                                   loaded == matrixRows_.constEnd() ? std::nullopt : std::optional(*loaded)};
            lines << l;
        }
    }
    if (const QString refused = tariffs::tooLong(longestName, lines); !refused.isEmpty()) {
        ui::msgBox(refused);
        BSave->setEnabled(true);
        return false;
    }
    const bool saved = ui::runOnR([&](db::Connection& r) {
        tariffs::saveChangedCells(r, twin_.tariff, cells, Session::userId(), Clock::today());
    });
    if (!saved) {
        BSave->setEnabled(true);
        return false;
    }
    FServiceAdd->clear();
    fchangeamt->setText(QStringLiteral("0"));
    // In this mode clear() rebuilds the matrix, so the next save compares with what is stored now
    // and not with the rows from before this write.
    clear();
    return true;
}

// Twin is filled by position, so its members and both of these lists must be kept in the same
// order.
ServiceM::ServiceM()
    : RateMasterEditor({"ServiceM", "Services Master", tariffs::Tariff::Services, "Service Name", "Add Service Name",
                        "Single Service", "All Services", true, "Services Master"})
{
}

// The false leaves the two "Select All" buttons without the picture that the other buttons get.
LabM1::LabM1()
    : RateMasterEditor({"LabM1", "Lab Master", tariffs::Tariff::Lab, "Lab Test Name", "Add Lab Test", "Single Test",
                        "All Tests", false, "Lab Master"})
{
}

}  // namespace masters
