// The parameter panel of the report window: one row per parameter of the
// loaded definition, and the moves of values into the value boxes.
#include "reports/window/reportwriter.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/ui/captions.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/twips.h"
#include "guard/storedsql.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace reports {

using ui::px;
using ui::twips;

namespace {

// All measures are in twips. Row i starts at RowTop + RowStep * i, so the third row (i = 2) starts
// at 270 + 816 = 1086.
constexpr int PanelWidth = 5655;
constexpr int RowTop = 270;
constexpr int RowStep = 408;

}  // namespace

// Creates the widgets of every possible row once; BuildParameterPanel later decides which of them
// a report shows. TA, TD and TC of a row share one rectangle, so showing and raising picks the one
// the user sees. TA holds the row's value whichever box is used: edits in TD and TC are copied
// into it by the connections below.
void ReportWriter::buildPanel()
{
    FPara = placed<QFrame>(0, 0, PanelWidth, 1300, QStringLiteral("FPara"));
    FPara->setAutoFillBackground(true);
    QPalette pal = FPara->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));      // &H00808000&
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x40, 0x40));  // &H00404000&
    FPara->setPalette(pal);
    FPara->installEventFilter(this);
    const QFont rowFont = ui::makeFont(QStringLiteral("Times New Roman"), 11.25);
    for (int i = 0; i < Rows; ++i) {
        const int top = RowTop + RowStep * i;
        LA[i] = controlIn<QLabel>(FPara, arrayName(QStringLiteral("LA"), i));
        ui::setTwipsGeometry(LA[i], 240, top + 100, 2055, 255);
        TA[i] = controlIn<QLineEdit>(FPara, arrayName(QStringLiteral("TA"), i));
        ui::setTwipsGeometry(TA[i], 2160, top, 2175, 375);
        TD[i] = controlIn<QLineEdit>(FPara, arrayName(QStringLiteral("TD"), i));
        ui::setTwipsGeometry(TD[i], 2160, top, 2175, 375);
        // With this mask an empty box displays "__/__/____", and a half-typed date keeps its
        // underscores in displayText().
        TD[i]->setInputMask(QStringLiteral("99/99/9999;_"));
        TD[i]->setMaxLength(10);
        TC[i] = controlIn<QComboBox>(FPara, arrayName(QStringLiteral("TC"), i));
        ui::setTwipsGeometry(TC[i], 2160, top, 2175, 375);
        TC[i]->setEditable(true);
        TC[i]->setInsertPolicy(QComboBox::NoInsert);
        HA[i] = controlIn<QPushButton>(FPara, arrayName(QStringLiteral("HA"), i), QStringLiteral("?"));
        ui::pairCaption(LA[i], TA[i]);
        ui::setTwipsGeometry(HA[i], 4440, top, 375, 375);
        LA[i]->setFont(rowFont);
        // A label keeps the desktop's text colour: the panel's own dark
        // text colour is hardly readable on its background.
        QPalette labelPal = LA[i]->palette();
        labelPal.setColor(QPalette::WindowText, ui::sysColor(ui::SysColor::WindowText));
        LA[i]->setPalette(labelPal);
        TA[i]->setFont(rowFont);
        TC[i]->setFont(rowFont);
        HA[i]->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 12, true));
        TA[i]->installEventFilter(this);
        TC[i]->installEventFilter(this);
        // The value follows the date box as it is shown, slashes and prompt
        // characters included.
        connect(TD[i], &QLineEdit::textChanged, this, [this, i] { TA[i]->setText(TD[i]->displayText()); });
        // Both signals are needed. Choosing the entry that is already current leaves the text
        // unchanged and emits only activated, while typing emits only editTextChanged.
        connect(TC[i], &QComboBox::editTextChanged, this, [this, i] { lookupChanged(i); });
        connect(TC[i], &QComboBox::activated, this, [this, i] { lookupChanged(i); });
        // Lays the list over the value box of the same row. Whether it goes away again after a
        // choice is decided in lookupChanged.
        connect(HA[i], &QPushButton::clicked, this, [this, i] {
            TC[i]->show();
            TC[i]->raise();
        });
    }
    RBPrint = controlIn<QPushButton>(FPara, QStringLiteral("RBPrint"), QStringLiteral("&Print"));
    BView = controlIn<QPushButton>(FPara, QStringLiteral("BView"), QStringLiteral("&View"));
    RBExit = controlIn<QPushButton>(FPara, QStringLiteral("RBExit"), QStringLiteral("E&xit"));
    for (QPushButton* b : {RBPrint, BView, RBExit})
        b->setFont(rowFont);
    ui::setTwipsGeometry(RBPrint, 240, 700, 1335, 375);
    ui::setTwipsGeometry(BView, 2040, 700, 1215, 375);
    ui::setTwipsGeometry(RBExit, 3840, 700, 1215, 375);
    connect(RBPrint, &QPushButton::clicked, this, [this] { printPressed(); });
    connect(BView, &QPushButton::clicked, this, [this] { view(); });
    connect(RBExit, &QPushButton::clicked, this, [this] { exitPressed(); });
}

// Fits the panel to the loaded definition: clears what the previous one showed, then walks the
// parameters, showing one row for each and pushing the buttons down as it goes. Format, lookup and
// display flag are read with value(i), so a list shorter than Lpara gives empty text, which means
// a plain text row without a lookup.
void ReportWriter::BuildParameterPanel()
{
    keyRows_.clear();
    for (int i = 0; i < Rows; ++i) {
        LA[i]->hide();
        TA[i]->hide();
        HA[i]->hide();
        TD[i]->hide();
        // Emptying the list changes its edit text, which would run lookupChanged and overwrite TA;
        // the signals are held back meanwhile.
        TC[i]->blockSignals(true);
        TC[i]->clear();
        TC[i]->setEditText(QString());
        TC[i]->blockSignals(false);
        TC[i]->hide();
    }
    FPara->show();
    FPara->raise();
    int viewTop = 700;
    // Puts the buttons at viewTop and sizes the panel to end 225 twips below them (600 less the
    // button height of 375). The panel's top is counted from the bottom of the window, so its
    // lower edge stays 800 twips above that bottom however many rows are added.
    const auto placeButtons = [&] {
        for (QPushButton* b : {RBPrint, BView, RBExit})
            ui::setTwipsGeometry(b, twips(b->x()), viewTop, twips(b->width()), 375);
        panelHeight = viewTop + 600;
        ui::setTwipsGeometry(FPara, twips(FPara->x()), heightTwips() - (panelHeight + 800), PanelWidth, panelHeight);
    };
    placeButtons();
    for (int i = 0; i < def.Lpara.size(); ++i) {
        LA[i]->show();
        TA[i]->show();
        LA[i]->setText(def.Lpara.at(i));
        if (def.LparaFmt.value(i) == QStringLiteral("Date")) {
            TD[i]->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
            // Set directly as well, because TD emits no textChanged when it already shows today's
            // date from an earlier call.
            TA[i]->setText(TD[i]->displayText());
            // TA is hidden but still carries the value; TD takes its place on the screen.
            TA[i]->hide();
            TD[i]->show();
        }
        const QString lookup = def.LparaState.value(i);
        // A text of fewer than two characters counts as no lookup, and the row gets neither a list
        // nor a "?" button from here.
        if (lookup.size() >= 2) {
            // A lookup is the administrator's select, run read-only; a list
            // that cannot be filled stays empty without a message, except
            // when the lookup was stopped at its time limit: the user has
            // waited for it and is told which query to have mended.
            try {
                db::OpenScope c(db::D().C());
                db::Recordset rs = db::executeStoredSelect(*c, lookup);
                if (!rs.eof()) {
                    // The first entry added to an empty combo box becomes the current one and
                    // would be copied into TA as if the user had chosen it. The selection and the
                    // edit text are therefore reset before the signals are let through again.
                    TC[i]->blockSignals(true);
                    for (; !rs.eof(); rs.next()) {
                        if (rs.isNull(0))
                            continue;
                        const QString v = rs.value(0).toString();
                        if (!v.isEmpty())
                            TC[i]->addItem(v.trimmed());
                    }
                    TC[i]->setCurrentIndex(-1);
                    TC[i]->setEditText(QString());
                    TC[i]->blockSignals(false);
                    // The button appears when the select returned at least one row; without rows
                    // there is nothing to pick from.
                    HA[i]->show();
                }
            } catch (const db::DbError& e) {
                if (e.number() == db::errors::QueryTimeout)
                    ui::msgBox(e.description());
            } catch (const std::exception&) {
            } catch (...) {
            }
        }
        // Each parameter moves the buttons down by 400. After three, viewTop is 700 + 1200 = 1900
        // and panelHeight is 2500.
        viewTop += 400;
        placeButtons();
        // With "Y" the list lies over the value box from the start. With other values it stays
        // hidden until the "?" button is pressed.
        if (def.LparaDisp.value(i) == QStringLiteral("Y")) {
            TC[i]->show();
            TC[i]->raise();
        }
        // The widget arrays have Rows elements, so the loop must end here when the definition has
        // more parameters. A definition with exactly Rows parameters gets no message.
        if (i == Rows - 1 && def.Lpara.size() > Rows) {
            ui::msgBox(QStringLiteral("Out of Bound Parameters (QWMN Max of 11) "));
            break;
        }
    }
    tidyCaptions();  // the rows' captions are the report's parameters
    // While MBEdit is shown, the window keeps its size and the panel stays near the bottom.
    // isHidden() reads the widget's own state, so the test also works before the window itself is
    // on the screen.
    if (!MBEdit->isHidden())
        return;
    // Three parameters give a panelHeight of 2500 and leave the window's height alone; four give
    // 2900 and a height of 3400.
    setSizeTwips(PanelWidth + 500, panelHeight > 2500 ? panelHeight + 500 : heightTwips());
    FPara->move(0, 0);
}

// Copies the list's text into the value box. It runs on typing as well as on a choice, and with
// the flag "N" the first change already puts the list away and uncovers TA.
void ReportWriter::lookupChanged(int row)
{
    TA[row]->setText(TC[row]->currentText());
    if (def.LparaDisp.value(row) == QStringLiteral("N"))
        TC[row]->hide();
}

// Enter acts as Tab while the next row shows both its caption and its text box, and otherwise runs
// the report through view(). The bound is tested first, so the last row never looks past the
// arrays.
void ReportWriter::enterInValue(int row)
{
    if (row + 1 < Rows && !TA[row + 1]->isHidden() && !LA[row + 1]->isHidden())
        ui::sendKeys(QStringLiteral("{TAB}"));
    else
        view();
}

// Sees the events of the watched widgets before they do: true swallows an event, false lets it
// through. Keys in the password box are reported to passwordKey and still reach the box.
bool ReportWriter::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (o == UPassword) {
            passwordKey(key);
            return false;
        }
        for (int i = 0; i < Rows; ++i) {
            // Return and the keypad's Enter have different key codes. The key is swallowed, so the
            // box does not handle it a second time.
            if (o == TA[i] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                enterInValue(i);
                return true;
            }
            // Tab and Backtab already move the focus. Shift must be left out too: it arrives
            // before the Backtab of Shift+Tab and would send the focus forward first.
            if (o == TC[i] && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Shift
                && key != Qt::Key_Control && key != Qt::Key_Alt) {
                // The key takes effect on the list first; the focus then
                // moves on as with Tab.
                QTimer::singleShot(0, this, [this] { focusNextChild(); });
                return false;
            }
        }
    }
    // A drag of the panel starts at the press and ends at the release. Both positions are in
    // FPara's own coordinates, and the events still go on to the base class.
    if (o == FPara && e->type() == QEvent::MouseButtonPress)
        panelDrag_.press(FPara, static_cast<QMouseEvent*>(e)->position().toPoint());
    if (o == FPara && e->type() == QEvent::MouseButtonRelease)
        panelDrag_.release(FPara, static_cast<QMouseEvent*>(e)->position().toPoint());
    return ui::Form::eventFilter(o, e);
}

}  // namespace reports
