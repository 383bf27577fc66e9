/*
 * Builds the window that edits the configuration lines as a grid and passes the result on to be
 * saved. onLoad fills the grid through settingLines and keeps what it read in shown_; typing and
 * the cell editor then change only the grid's own texts, and save hands both shown_ and the grid
 * to saveSettingLines, which works out the user's changes from the two. FTEditor serves both as
 * cell editor and as help viewer, so the widgets' visibility is the window's state: while LHelp is
 * visible, the box belongs to the help.
 */
#include "schema/settingsform.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/runtime.h"
#include "common/ui/celltyping.h"
#include "common/ui/controls.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/scaling.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/settingsform_data.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace schema {

namespace {

// The limit given to ui::typeIntoText for text typed straight into a cell. Text accepted from
// FTEditor does not pass through it, so a longer query goes in by double click.
constexpr int CellLimit = 40;

// Indexed by grid column together with ColumnWidths, so both arrays, the 6 in setHeaders and the
// setCols(6) in onLoad change together. Column 0 is the line's number; columns 1 to 5 hold the
// five texts in settingLines' order.
const char* const HeaderTexts[] = {"ICode", "Key", "Type", "N", "S", "Q.Query"};
const int ColumnWidths[] = {700, 2000, 600, 500, 2000, 4000};

}  // namespace

Settings::Settings() : ui::Form(QStringLiteral("Settings"))
{
    setWindowTitle(QStringLiteral("System Settings"));
    setTwipsSize(8595, 6540);

    auto label = [&](const QString& name, const QString& text, int left, int top) {
        QLabel* l = control<QLabel>(name, text);
        l->move(ui::px(left), ui::px(top));
        l->adjustSize();
        return l;
    };
    QLabel* heading = label(QStringLiteral("Label1"), QStringLiteral("Software Settings"), 480, 120);
    QFont hf = heading->font();
    hf.setPointSize(14);
    hf.setBold(true);
    heading->setFont(hf);
    // The label was sized for its first font; the larger bold one needs a new size.
    heading->adjustSize();
    label(QStringLiteral("Label2"), QStringLiteral("Type :"), 480, 600);
    label(QStringLiteral("Label3"), QStringLiteral("N. Numeric Value"), 1200, 600);
    label(QStringLiteral("Label4"), QStringLiteral("S. String Value"), 3000, 600);
    label(QStringLiteral("Label5"), QStringLiteral("Q. Query (Default)"), 4800, 600);
    label(QStringLiteral("Label6"), QStringLiteral("Note:"), 480, 5160);
    label(QStringLiteral("Label7"), QStringLiteral(" 1. Double Click to Edit the Query Content"), 1080, 5160);
    label(QStringLiteral("Label8"), QStringLiteral("2. Maximum of 10 Queries Allowed per Key"), 1080, 5400);
    label(QStringLiteral("Label9"), QStringLiteral("3.User Can only Execute Select Statement in query and non other"), 1080, 5640);

    Fgrid = placed<ui::FlexGrid>(480, 960, 7815, 4095, QStringLiteral("Fgrid"));
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    Fgrid->installEventFilter(this);
    // Mouse presses reach a scrolling widget through its viewport, which is why eventFilter
    // compares with the viewport and not with the grid.
    Fgrid->viewport()->installEventFilter(this);
    connect(Fgrid, &ui::FlexGrid::keyPress, this, [this](QChar k) { typeIntoCell(k); });
    connect(Fgrid, &ui::FlexGrid::gridDblClick, this, [this] { openCellEditor(); });

    FTEditor = control<QTextEdit>(QStringLiteral("FTEditor"));
    FTEditor->setAcceptRichText(false);
    // The box ends at 1300 + 3000 = 4300 twips, 80 above the OK and Cancel buttons at 4380;
    // resetEditor has to keep that top and height for the buttons to stay clear of it.
    ui::setTwipsGeometry(FTEditor, 750, 1300, 7000, 3000);
    BTOK = placed<QPushButton>(5640, 4380, 1000, 375, QStringLiteral("BTOK"), QStringLiteral("OK"));
    BTCancel = placed<QPushButton>(6720, 4380, 1000, 375, QStringLiteral("BTCancel"), QStringLiteral("Cancel"));
    LHelp = control<QListWidget>(QStringLiteral("LHelp"));
    // Entries stand in alphabetical order whatever order fillHelp adds them in, so item(0) in
    // toggleHelpView is the first by text, not the first added.
    LHelp->setSortingEnabled(true);
    LHelp->setWordWrap(true);
    BHELP = placed<QPushButton>(6600, 120, 1200, 375, QStringLiteral("BHELP"), QStringLiteral("HELP"));
    BDisplay = placed<QPushButton>(5280, 120, 1200, 375, QStringLiteral("BDisplay"), QStringLiteral("DISPLAY"));
    BAddHelp = control<QPushButton>(QStringLiteral("BAddHelp"), QStringLiteral("Add Help"));
    BAddHelp->hide();
    ShortMenu = control<QListWidget>(QStringLiteral("ShortMenu"));
    ShortMenu->setSortingEnabled(true);
    ui::setTwipsGeometry(ShortMenu, 2000, 2000, 1500, 900);
    BSExit = placed<QPushButton>(5280, 6000, 1200, 375, QStringLiteral("BSExit"), QStringLiteral("&Save"));
    BExit = placed<QPushButton>(6600, 6000, 1200, 375, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    BStop = control<ui::ClickLabel>(QStringLiteral("BStop"), QStringLiteral("STOP"));
    pairCaptions({{"Label1", Fgrid}});
    BStop->setAlignment(Qt::AlignCenter);
    BStop->setStyleSheet(QStringLiteral("background-color: red; color: white; font-weight: bold;"));
    ui::setTwipsGeometry(BStop, 480, 6000, 900, 375);

    connect(BTOK, &QPushButton::clicked, this, [this] { acceptCellEditor(); });
    connect(BTCancel, &QPushButton::clicked, this, [this] { cancelCellEditor(); });
    connect(BHELP, &QPushButton::clicked, this, [this] { toggleHelp(); });
    connect(BDisplay, &QPushButton::clicked, this, [this] { toggleHelpView(); });
    connect(BAddHelp, &QPushButton::clicked, this, [this] { fillHelp(); });
    connect(LHelp, &QListWidget::itemClicked, this, [this] { showHelpEntry(false); });
    connect(LHelp, &QListWidget::itemDoubleClicked, this, [this] { showHelpEntry(true); });
    connect(BSExit, &QPushButton::clicked, this, [this] { save(); });
    // Exit and STOP both close without calling save, so changes still in the grid are not stored.
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BStop, &ui::ClickLabel::clicked, this, [this] { close(); });
    // The configuration being edited belongs to the user who opened the window.
    ui::closeOnUserChange(this);
}

void Settings::fillHelp()
{
    // Emptying the list first lets this run again without doubling the entries.
    LHelp->clear();
    const QString crlf = QStringLiteral("\r\n");
    LHelp->addItem(QStringLiteral("OPREG -Q- Will calculate the RegFee and Consultation fee in the OP Registration Module only Query "
                                  "will work. The query should return 2 values both are numeric values. You can use up to 9 such "
                                  "query in order one after the other. This will bypass the standard system query. ") +
                   crlf + crlf + QStringLiteral("Example ") + crlf +
                   QStringLiteral("select val(city), 78  from doctorm where active  = 'T' and name = 'FDoctor.Replace'") + crlf +
                   QStringLiteral("This will fetch the city as amount and replace in the consultation fee. "));
    LHelp->addItem(QStringLiteral("REGPRN -S- Print the Bill in the Report Name Specified"));
    for (int i = 1; i <= 4; ++i)
        LHelp->addItem(QStringLiteral("REGSPECIAL%1 -S- Special Fields in the Registration Module Activated by giving Field Names "
                                      "Stored in RegSpec Table").arg(i));
}

void Settings::setHeaders()
{
    for (int c = 0; c < 6; ++c) {
        Fgrid->setColWidth(c, ColumnWidths[c]);
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(HeaderTexts[c]));
    }
}

void Settings::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            // These must start hidden because the handlers read visibility as state:
            // openCellEditor does nothing while LHelp shows, and toggleHelp and toggleHelpView
            // pick their branch by it.
            FTEditor->hide();
            BTCancel->hide();
            BTOK->hide();
            LHelp->hide();
            fillHelp();
            BAddHelp->hide();
            BDisplay->hide();
            ShortMenu->hide();
            ui::showPlainPictures(this, {BTOK, BTCancel, BHELP, BDisplay, BSExit, BExit});
        },
        [&] {
            // A heading and nine numbered blank lines. They stay as the user's starting grid when
            // the table is read but holds no current line, since the next step then returns early.
            Fgrid->setRows(10);
            Fgrid->setCols(6);
            for (int r = 1; r <= 9; ++r)
                Fgrid->setTextMatrix(r, 0, QString::number(r));
            setHeaders();
        },
        [&] {
            std::vector<std::array<QString, 5>> lines;
            bool read = false;
            try {
                db::OpenScope r(db::D().R());
                lines = settingLines(*r);
                // Set only after settingLines has returned, so a failure in opening or reading
                // leaves it false and shown_ untouched.
                read = true;
                shown_ = lines;
            } catch (const db::DbError&) {
                // Without the table the grid shows its heading and one blank line.
            }
            if (read && lines.empty())
                return;
            Fgrid->clearCells();
            Fgrid->setRows(1);
            setHeaders();
            const int n = int(lines.size());
            for (int i = 0; i <= n; ++i) {
                Fgrid->addItem(QString());
                const int line = Fgrid->rows() - 1;
                if (read)
                    Fgrid->setTextMatrix(line, 0, QString::number(i + 1));
                if (i < n) {
                    for (int c = 0; c < 5; ++c)
                        Fgrid->setTextMatrix(line, c + 1, lines[i][c]);
                }
            }
        },
    });
    // Puts the cursor on the first cell that typeIntoCell accepts; a grid with only its heading
    // has no row 1 to select.
    if (Fgrid->rows() > 1)
    {
        Fgrid->setRow(1);
        Fgrid->setCol(1);
    }
}

void Settings::typeIntoCell(QChar key)
{
    // Row 0 is the heading and column 0 the line number; neither takes typing.
    if (Fgrid->col() < 1 || Fgrid->row() < 1)
        return;
    Fgrid->setCellAlignment(Qt::AlignLeft);
    Fgrid->setText(ui::typeIntoText(Fgrid->text(), key, CellLimit));
}

void Settings::openCellEditor()
{
    // With the help open the same box shows help text, and opening it on a cell would mix the two
    // uses.
    if (LHelp->isVisible())
        return;
    const QRect g = FTEditor->geometry();
    // Only the left edge is set. Top and size are right already, because toggleHelp runs
    // resetEditor whenever the help closes, undoing the size showTextView gave the box.
    FTEditor->setGeometry(ui::px(750), g.top(), g.width(), g.height());
    FTEditor->setPlainText(Fgrid->text());
    FTEditor->show();
    FTEditor->raise();
    BTOK->show();
    BTCancel->show();
    FTEditor->setFocus();
}

// Puts the editor's text into the grid's current cell, line breaks included and without CellLimit;
// column lengths and the query's form are checked only at the save.
void Settings::acceptCellEditor()
{
    Fgrid->setText(FTEditor->toPlainText());
    FTEditor->hide();
    BTOK->hide();
    BTCancel->hide();
}

// The abandoned text may stay in the hidden box, since openCellEditor overwrites it at the next
// opening.
void Settings::cancelCellEditor()
{
    FTEditor->hide();
    BTOK->hide();
    BTCancel->hide();
}

// Returns the shared box to its cell editor size, empty and hidden. An edit not yet accepted with
// OK is dropped.
void Settings::resetEditor()
{
    BTOK->hide();
    BTCancel->hide();
    FTEditor->clear();
    FTEditor->hide();
    ui::setTwipsGeometry(FTEditor, 700, 1300, 7000, 3000);
}

void Settings::toggleHelp()
{
    if (!LHelp->isVisible()) {
        // QRect::bottom() is one pixel short of the true lower edge, hence the + 1. From the
        // design figures: 120 + 375 + 50 = 545 twips.
        const int top = ui::twips(ui::designRect(BHELP).bottom() + 1) + 50;
        // Reaches to 300 twips from the right edge (4000 + width - 4300) and 400 from the bottom.
        // At the design width of 8595 the list is 4295 wide.
        LHelp->setGeometry(ui::px(4000), ui::px(top), ui::px(ui::twips(width()) - 4300),
                           ui::px(ui::twips(height()) - top - 400));
        LHelp->show();
        LHelp->raise();
        BHELP->setText(QStringLiteral("Hide Help"));
        BDisplay->show();
    } else {
        LHelp->hide();
        BDisplay->hide();
        BHELP->setText(QStringLiteral("HELP"));
    }
    // Needed in both directions: opening the help must take the box from a cell edit, and closing
    // it must take the box back from the help text.
    resetEditor();
}

// Docks the list at the left, from 50 to 2550 twips, with the text beside it from 2550 to 8550,
// just inside the design width of 8595. The left edge at 50 also serves showHelpEntry as the sign
// that this layout is in use.
void Settings::showTextView()
{
    const QRect l = LHelp->geometry();
    LHelp->setGeometry(ui::px(50), l.top(), ui::px(2500), l.height());
    const QRect n = LHelp->geometry();
    FTEditor->setGeometry(ui::px(2550), n.top(), ui::px(6000), n.height());
    FTEditor->show();
    FTEditor->raise();
}

void Settings::toggleHelpView()
{
    if (!FTEditor->isVisible()) {
        showTextView();
        // With nothing selected the first entry is shown, and an empty list gives an empty text.
        QListWidgetItem* it = LHelp->currentItem() ? LHelp->currentItem() : LHelp->item(0);
        FTEditor->setPlainText(it ? it->text() : QString());
    } else {
        const QRect l = LHelp->geometry();
        // The same left edge and width as in toggleHelp, so the list returns to where it opened.
        LHelp->setGeometry(ui::px(4000), l.top(), ui::px(ui::twips(width()) - 4300), l.height());
        FTEditor->hide();
        ui::setTwipsGeometry(FTEditor, 700, 1300, 7000, 3000);
    }
}

void Settings::showHelpEntry(bool doubleClick)
{
    QListWidgetItem* it = LHelp->currentItem();
    if (!it)
        return;
    if (doubleClick) {
        // A double click counts only when the list is already docked by showTextView; in the wide
        // layout it is ignored and the single click does the opening.
        if (LHelp->geometry().left() != ui::px(50))
            return;
        showTextView();
    } else if (!FTEditor->isVisible()) {
        showTextView();
    }
    FTEditor->setPlainText(it->text());
}

bool Settings::save()
{
    if (!ui::rightAssigned(QStringLiteral("System Settings")))
        return false;
    // Every line is checked before anything is written, so a line that does
    // not fit leaves the stored configuration as it was.
    std::vector<SettingLine> lines;
    // Starts below the heading. The braces fill SettingLine by position, so the grid's column
    // order must match the order of its fields.
    for (int line = 1; line < Fgrid->rows(); ++line)
        lines.push_back({Fgrid->textMatrix(line, 0), Fgrid->textMatrix(line, 1), Fgrid->textMatrix(line, 2),
                         Fgrid->textMatrix(line, 3), Fgrid->textMatrix(line, 4), Fgrid->textMatrix(line, 5)});
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        refusal = saveSettingLines(r, shown_, lines);
    });
    // A refusal comes back as text that runOnR never sees, so it is tested before `saved`. The
    // window stays open with the user's edits in the grid.
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;
    }
    if (saved)
        close();
    return saved;
}

bool Settings::eventFilter(QObject* o, QEvent* e)
{
    if (o == Fgrid->viewport() && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        ShortMenu->show();
        ShortMenu->raise();
    }
    // The press is passed on to the base class, so showing the menu does not by itself swallow it.
    return ui::Form::eventFilter(o, e);
}

}  // namespace schema
