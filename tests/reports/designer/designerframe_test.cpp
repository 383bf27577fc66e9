// The designer frame: its place, how it is moved and parked, its buttons,
// and a definition built on screen that travels by script into another
// database and comes back the same.
#include "workbench_fixture.h"

#include "common/password.h"
#include "reports/store/loading.h"

#include "common/ui/scaling.h"

#include <QAccessible>
#include <QApplication>
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace workbenchtest;
using reports::ReportWriter;
using ui::px;

namespace {

// Works the designer through its widgets and compares the outcome with geometry, w->def, the
// messages recorded by ui::script, the database and the export file. Design sizes are given in
// twips through px; the frame is shown at a scale factor, so expected places are either scaled by
// factor() or compared with design rectangles. The refusal tests prepare an action, clear the
// password box, expect one message and no change, then type the master again and go on. The round
// trip compares two snapshots from shownControls, one of the definition as built and one after it
// was loaded from a second database. Loops that open the designer in each pass unload the forms at
// its end.
class DesignerFrame : public DesignerFixture<tst::SchemaTest> {};

TEST_F(DesignerFrame, FrameAndItsControlsStandWhereTheyBelong)
{
    // The plain window, not openDesigner: the frame must already have its place and contents while
    // it is still hidden.
    ReportWriter* w = window();
    w->show();
    // At its design place, at the scale the window's room gives it.
    EXPECT_EQ(w->Frame1->geometry(),
              QRect(QPoint(px(120), px(0)), ui::scaledSize(QSize(px(11775), px(7215)), w->Frame1->factor())));
    EXPECT_EQ(w->Frame1->title(), QStringLiteral("Master Report Organiser"));
    EXPECT_TRUE(w->Frame1->isHidden());
    // Design rectangles do not depend on the factor, so these numbers hold whatever size the
    // window has.
    EXPECT_EQ(ui::designRect(w->Frame1->Q1), QRect(px(360), px(600), px(6120), px(2415)));
    EXPECT_EQ(ui::designRect(w->Frame1->Q2), QRect(px(120), px(5040), px(7215), px(1455)));
    EXPECT_EQ(ui::designRect(w->Frame1->LFormat), QRect(px(5760), px(3360), px(615), px(1425)));
    EXPECT_EQ(ui::designRect(w->Frame1->LparaDisp), QRect(px(9960), px(3360), px(735), px(1035)));
    EXPECT_EQ(ui::designRect(w->Frame1->FBClose), QRect(px(5760), px(6600), px(1455), px(375)));
    EXPECT_EQ(w->Frame1->Tpara->maxLength(), 250);
    EXPECT_EQ(w->Frame1->Pwd->maxLength(), 39);
    EXPECT_EQ(w->Frame1->Pwd->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->Frame1->TDB->isHidden());
    EXPECT_EQ(w->Frame1->TDB->text(), QStringLiteral("RW"));
    EXPECT_FALSE(w->Frame1->HS1->isEnabled());
    // The casts give the list one element type, since the three controls are of different classes.
    for (QWidget* p : {static_cast<QWidget*>(w->Frame1->TDrive1), static_cast<QWidget*>(w->Frame1->TDir1),
                       static_cast<QWidget*>(w->Frame1->TFileName)})
        EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(w->LSysInfo->isHidden());
    EXPECT_EQ(w->LSysInfo->toolTip(), QStringLiteral("System Information"));
    EXPECT_EQ(w->LSysInfo->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w->LSysInfo->size(), QSize(px(3855), px(4740)));
    for (QPushButton* b : {w->Frame1->Check, w->Frame1->OK, w->Frame1->BExec, w->Frame1->BRFormat, w->Frame1->BSave, w->Frame1->FBClose, w->Frame1->BLoadRepot, w->Frame1->CRF,
                           w->Frame1->BClearInfo, w->Frame1->Bsysinfo})
        EXPECT_EQ(b->parentWidget(), w->Frame1) << b->objectName().toStdString();
    EXPECT_EQ(w->Frame1->BLoadRepot->text(), QStringLiteral("Load Report"));
    EXPECT_EQ(w->Frame1->BExec->text(), QStringLiteral("E&xecute"));
    EXPECT_EQ(w->Frame1->OK->text(), QStringLiteral("Vie&w report"));
}

// Opened, the frame fills the room above the selection bar at one factor,
// in the middle of its width, whatever the window's size; nothing of the
// bar lies under it, and the page format and the log list follow it.
TEST_F(DesignerFrame, OpenedItFillsTheRoomAboveTheSelectionBar)
{
    ReportWriter* w = openDesigner();
    const QSize full = w->size();
    // The full size, one with half the width, one with three quarters of the height, and a small
    // one 600 pixels wide (9000 twips at 15 to the pixel), so that either side of the room can be
    // the one that limits the frame.
    const QSize sizes[] = {full, QSize(full.width() / 2, full.height()), QSize(full.width(), full.height() * 3 / 4),
                           QSize(px(9000), px(7000))};
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w->resize(size);
        // Lets the resize take effect before any geometry is read.
        QApplication::processEvents();
        const QRect room = w->designerRoom();
        const QRect frame = w->Frame1->geometry();
        const double f = w->Frame1->factor();
        EXPECT_EQ(frame.size(), ui::scaledSize(QSize(px(11775), px(7215)), f));
        // True when the frame is shown larger than would fit the room, which happens when its
        // captions would otherwise become too small. It may then reach beyond the room, so the
        // checks on fitting are skipped. The 1e-9 absorbs rounding in the comparison of two
        // doubles.
        const bool readable = f > ui::fitScale(QSize(px(11775), px(7215)), room.size()) + 1e-9;
        // With 60 twips being 4 pixels, a frame that fits leaves at most 9 pixels over in the
        // width or 5 in the height.
        if (!readable) {
            EXPECT_TRUE(room.contains(frame));
            // As large as the room holds it: one side reaches its margin.
            EXPECT_TRUE(room.width() - frame.width() <= 2 * px(60) + 1 || room.height() - frame.height() <= px(60) + 1);
            // The gaps left and right may differ by one pixel, as an odd remainder cannot be
            // halved.
            EXPECT_LE(std::abs((frame.left() - room.left()) - (room.right() - frame.right())), 1);
            for (QWidget* bar : std::initializer_list<QWidget*>{w->UPassword, w->Section, w->ReportName, w->MBEdit,
                                                                 w->MBView, w->MBExit, w->Label32, w->Label21}) {
                EXPECT_FALSE(frame.intersects(bar->geometry())) << bar->objectName().toStdString();
            }
        }
        // Its captions no smaller than 8 points.
        for (const QLabel* l : w->Frame1->findChildren<QLabel*>()) {
            // isVisibleTo asks whether the label would show together with the window, so captions
            // inside hidden parts of the frame are left out.
            if (l->isVisibleTo(w) && !l->text().isEmpty()) {
                EXPECT_GE(l->font().pointSizeF() * l->devicePixelRatioF(), 8 - 0.01) << l->objectName().toStdString();
            }
        }

        // The page format has the window's height, the selection bar put
        // away until "&OK".
        w->Frame1->BRFormat->click();
        const QRect panel = w->Frame1->FFormatReport->geometry();
        EXPECT_TRUE(w->rect().contains(panel));
        EXPECT_EQ(panel.top(), 0);
        // The panel covers the frame only where the frame itself fits the room.
        if (!readable) {
            EXPECT_TRUE(panel.contains(frame));
        }
        EXPECT_TRUE(w->UPassword->isHidden());
        EXPECT_TRUE(w->ReportName->isHidden());
        EXPECT_TRUE(w->MBEdit->isHidden());
        // Closing the page format brings the selection bar back, which the next size in the loop
        // needs for its own checks.
        w->Frame1->BFRExit->click();
        EXPECT_FALSE(w->UPassword->isHidden());
        EXPECT_FALSE(w->ReportName->isHidden());
        EXPECT_FALSE(w->MBEdit->isHidden());
        w->Frame1->Bsysinfo->click();
        EXPECT_TRUE(frame.contains(w->LSysInfo->geometry()));
        // The second click hides the log list again, so that each size starts with it hidden.
        w->Frame1->Bsysinfo->click();
    }
}

// Boxes that only their frame's heading explains are read by what they
// hold, not by their control names.
TEST_F(DesignerFrame, BoxesUnderAFrameHeadingAreReadByWhatTheyHold)
{
    ReportWriter* w = openDesigner();
    const std::pair<QWidget*, const char*> boxes[] = {
        {w->Frame1->Twidth, "Column width"},       {w->Frame1->TSpace, "Column spacing"},
        {w->Frame1->TotalFormat, "Column format"}, {w->Frame1->Tpara, "Parameter query"},
        {w->Frame1->Q2, "Working query"},          {w->Frame1->TDrive1, "Script drive"},
        {w->Frame1->TDir1, "Script folder"},       {w->Frame1->TFileName, "Script file"},
    };
    for (const auto& [box, name] : boxes) {
        // The interface belongs to Qt's own cache, so it is not deleted here.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(name)) << box->objectName().toStdString();
    }
}

TEST_F(DesignerFrame, DoubleClickParksAndDragMovesTheFrame)
{
    ReportWriter* w = openDesigner();
    const QPoint opened = w->Frame1->pos();
    const double f = w->Frame1->factor();
    // Near the frame's top, so that it stays in the window when parked.
    const QPoint background = ui::scaledRect(QRect(px(11300), px(200), 1, 1), f).topLeft();
    // No child lies at this point, so the mouse events below reach the frame itself and not one of
    // its controls.
    ASSERT_EQ(w->Frame1->childAt(background), nullptr);
    // 20 twips or more below where it opened, it goes back there; nearer,
    // the frame parks at 6000 twips of its design (a pixel is 15 twips: 2
    // pixels are 30, 1 pixel is 15).
    w->Frame1->move(px(600), opened.y() + 2);
    // Two pixels below the opened place are 30 twips, over the limit of 20, so the frame goes
    // back; its x, moved to 40 pixels, is restored as well.
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), opened);
    // The frame now stands exactly where it opened, 0 twips below, so this double-click parks it.
    // The parked y is 400 pixels times the factor: at a factor of 1.5 it would be 600.
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(opened.x(), int(std::lround(px(6000) * f))));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), opened);
    w->Frame1->move(opened.x(), opened.y() + 1);
    // One pixel is 15 twips, under the limit of 20, so the frame parks instead of going back.
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(opened.x(), int(std::lround(px(6000) * f))));

    w->Frame1->move(opened.x(), px(300));
    QTest::mousePress(w->Frame1, Qt::LeftButton, {}, background);
    // No mouse move is sent in between, so the release alone must carry the frame by the distance
    // from the press: 20 pixels to the left and 10 down, from y 20 to y 30.
    QTest::mouseRelease(w->Frame1, Qt::LeftButton, {}, background + QPoint(-20, 10));
    EXPECT_EQ(w->Frame1->pos(), QPoint(opened.x() - 20, px(300) + 10));
}

// A caption is not the frame's background: double-clicking a heading or
// dragging from it leaves the frame where it is.
TEST_F(DesignerFrame, HeadingsDoNotMoveOrParkTheFrame)
{
    ReportWriter* w = openDesigner();
    const QPoint opened = w->Frame1->pos();
    // Neither where it opened nor where it parks, so a double-click that got through to the frame
    // would show as a change of place.
    w->Frame1->move(px(600), px(300));
    for (const char* name : {"LabelQuery", "Labelf1", "LabelLpara", "LabelFSection", "LabelFormatHint"}) {
        auto* heading = w->Frame1->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(heading) << name;
        // The point is in the heading's own coordinates, as the events are sent to the heading and
        // not to the frame.
        const QPoint at = heading->rect().center();
        QTest::mouseDClick(heading, Qt::LeftButton, {}, at);
        EXPECT_EQ(w->Frame1->pos(), QPoint(px(600), px(300))) << name;
        QTest::mousePress(heading, Qt::LeftButton, {}, at);
        QTest::mouseRelease(heading, Qt::LeftButton, {}, at + QPoint(-20, 10));
        EXPECT_EQ(w->Frame1->pos(), QPoint(px(600), px(300))) << name;
    }
    // The background still does both.
    const QPoint background = ui::scaledRect(QRect(px(11000), px(6900), 1, 1), w->Frame1->factor()).topLeft();
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), opened);
}

TEST_F(DesignerFrame, ButtonsOfTheFrame)
{
    ReportWriter* w = openDesigner();
    // Sys Info shows the log under its button; Clear Info empties it.
    w->LSysInfo->addItem(QStringLiteral("Time Before Loading Query: 10:00:00"));
    w->Frame1->Bsysinfo->click();
    // The list's geometry is in the window's coordinates, hence the frame's position is added to
    // the scaled rectangle below.
    EXPECT_FALSE(w->LSysInfo->isHidden());
    // Over the parameter lists, at the frame's factor.
    EXPECT_EQ(w->LSysInfo->geometry(),
              ui::scaledRect(QRect(px(6480), px(620), px(3855), px(4740)), w->Frame1->factor()).translated(w->Frame1->pos()));
    w->Frame1->BClearInfo->click();
    EXPECT_EQ(w->LSysInfo->count(), 0);
    w->Frame1->Bsysinfo->click();
    EXPECT_TRUE(w->LSysInfo->isHidden());

    // Load Report shows and hides the picker.
    w->Frame1->BLoadRepot->click();
    EXPECT_FALSE(w->Frame1->TFileName->isHidden());
    EXPECT_FALSE(w->Frame1->TDir1->isHidden());
    EXPECT_FALSE(w->Frame1->TDrive1->isHidden());
    // How many drives there are depends on the machine, so only the presence of one is checked.
    EXPECT_GE(w->Frame1->TDrive1->count(), 1);
    w->Frame1->BLoadRepot->click();
    EXPECT_TRUE(w->Frame1->TFileName->isHidden());
    EXPECT_TRUE(w->Frame1->TDrive1->isHidden());

    // "H", "B", "F" in turn: each lays out the query and the two statement
    // lists, disables itself and enables the other two.
    struct Layout {
        QPushButton* button;
        QRect q1, header, footer;
    };
    using ui::twipsRect;
    // The body layout is tried after the header's and again after the footer's, because the button
    // of the layout in force is disabled and cannot be clicked twice running. With "H" the query
    // shrinks from 6120 to 1000 twips in width while the header list grows from 4095 to 8000.
    const Layout layouts[] = {
        {w->Frame1->BHeader, twipsRect(360, 600, 1000, 2415), twipsRect(1400, 600, 8000, 2500),
         twipsRect(9400, 1800, 1000, 1230)},
        {w->Frame1->BBody, twipsRect(360, 600, 6120, 2415), twipsRect(6480, 600, 4095, 1230),
         twipsRect(6480, 1800, 4095, 1230)},
        {w->Frame1->BFooter, twipsRect(360, 600, 1000, 2415), twipsRect(9400, 600, 1000, 1230),
         twipsRect(1400, 600, 8000, 2500)},
        {w->Frame1->BBody, twipsRect(360, 600, 6120, 2415), twipsRect(6480, 600, 4095, 1230),
         twipsRect(6480, 1800, 4095, 1230)},
    };
    for (const Layout& l : layouts) {
        const std::string name = l.button->text().toStdString();
        QTest::mouseClick(l.button, Qt::LeftButton);
        EXPECT_EQ(ui::designRect(w->Frame1->Q1), l.q1) << name;
        EXPECT_EQ(ui::designRect(w->Frame1->LMultiLine0), l.header) << name;
        EXPECT_EQ(ui::designRect(w->Frame1->LMultiLine), l.footer) << name;
        for (QPushButton* b : {w->Frame1->BHeader, w->Frame1->BBody, w->Frame1->BFooter})
            EXPECT_EQ(b->isEnabled(), b != l.button) << name << " " << b->text().toStdString();
    }

    // Format shows the page-format frame; Cancel hides everything, and the
    // designer opens again as it was left.
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM"));
    // The check fills f1 with the query's column; both the text and this list must survive the
    // closing below without having been saved.
    w->Frame1->Check->click();
    w->Frame1->Bsysinfo->click();
    w->Frame1->BRFormat->click();
    EXPECT_FALSE(w->Frame1->FFormatReport->isHidden());
    EXPECT_TRUE(w->Frame1->FFormatReport->geometry().contains(w->Frame1->geometry()));
    w->Frame1->FBClose->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_TRUE(w->Frame1->FFormatReport->isHidden());
    EXPECT_TRUE(w->LSysInfo->isHidden());
    // Reopened through the window's own button, the frame must show the unsaved state, not a fresh
    // designer.
    w->MBEdit->click();
    EXPECT_FALSE(w->Frame1->isHidden());
    EXPECT_EQ(w->Frame1->Q1->toPlainText(), QStringLiteral("select Name from DoctorM"));
    EXPECT_EQ(tst::itemsOf(w->Frame1->f1), QStringList{"Name"});
}

TEST_F(DesignerFrame, ViewReportBuildsThePanelAndHidesTheDesigner)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Frame1->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
    // A real key press after the text. The name between the brackets becomes a parameter, so
    // '[Code]' gives the panel its first label, Code, and a box beside it.
    QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
    w->Frame1->OK->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->FPara->isHidden());
    EXPECT_EQ(w->LA[0]->text(), QStringLiteral("Code"));
    EXPECT_FALSE(w->TA[0]->isHidden());
}

TEST_F(DesignerFrame, ExportThatCannotWriteItsFileIsReportedAndStillClosesTheDesigner)
{
    ReportWriter* w = openDesigner();
    // Text left from an earlier report, so that it can be seen whether the failed export touches
    // it.
    w->RTBReport->setPlainText(QStringLiteral("the last report"));
    // The folder does not exist, so the export cannot create its file there.
    reports::setOutputFolder(out_.filePath(QStringLiteral("no/such/folder")));
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM"));
    w->Frame1->CRF->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1002: ")));
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_EQ(w->RTBReport->toPlainText(), QStringLiteral("the last report"));
    // The typed query has been taken into the definition although no file could be written.
    EXPECT_EQ(w->def.Q1, QStringLiteral("select Name from DoctorM"));
}

// Save, export and import write the definition out: each asks for the
// master password again, as the designer stays open after the password
// box has been cleared.
TEST_F(DesignerFrame, SaveExportAndImportRefuseOnceThePasswordBoxNoLongerHoldsTheMaster)
{
    const QString refusal = QStringLiteral("You have no right to open the Report Designer.");
    // Counts the stored rows on every call, so that a change can be seen by comparing the number
    // before and after an action.
    const auto stored = [] { return tst::scalar(QStringLiteral("select count(*) from ReportM")).toInt(); };

    // A script to import, exported while the password was typed.
    QTemporaryDir scripts;
    {
        ReportWriter* w = openDesigner();
        typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM"));
        QTest::keyClicks(w->Frame1->FSection, QStringLiteral("Clinic"));
        QTest::keyClicks(w->Frame1->FreportName, QStringLiteral("Imported"));
        w->Frame1->CRF->click();
        // Copied away because the exported file is always at the same path, and the loop below
        // deletes it before each action.
        ASSERT_TRUE(QFile::copy(reports::outputFilePath(), scripts.filePath(QStringLiteral("imported.sql"))));
        ui::forms().unloadAll();
    }
    // Exporting alone must store nothing. Rows found later therefore come from a save or an
    // import.
    ASSERT_EQ(stored(), 0);

    enum class Action { Save, Export, Import };
    for (const Action a : {Action::Save, Action::Export, Action::Import}) {
        const std::string what = a == Action::Save ? "save" : a == Action::Export ? "export" : "import";
        ReportWriter* w = openDesigner();
        typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM"));
        QTest::keyClicks(w->Frame1->FSection, QStringLiteral("Clinic"));
        QTest::keyClicks(w->Frame1->FreportName, QStringLiteral("Doctors"));
        // The picker is opened and the file chosen while the password is still there, so that the
        // Enter further down is the only step left to be refused.
        if (a == Action::Import) {
            w->Frame1->BLoadRepot->click();
            w->Frame1->showFolder(scripts.path());
            clickRow(w->Frame1->TFileName, 0);
        }
        // Removed, and the report box hidden, so that either one appearing afterwards would prove
        // that the action ran.
        QFile::remove(reports::outputFilePath());
        w->RTBReport->hide();
        w->UPassword->clear();
        const reports::ReportDefinition before = w->def;
        // Taken in each pass, as the save in the first one leaves rows behind for the later ones.
        const int rows = stored();
        ui::script::clearShown();

        switch (a) {
        case Action::Save:
            w->Frame1->BSave->click();
            break;
        case Action::Export:
            w->Frame1->CRF->click();
            break;
        case Action::Import:
            QTest::keyClick(w->Frame1->TFileName, Qt::Key_Return);
            break;
        }
        // Exactly one message: the refusal, with nothing shown before or after it.
        EXPECT_EQ(ui::script::shown(), QStringList{refusal}) << what;
        EXPECT_EQ(stored(), rows) << what;
        EXPECT_FALSE(QFile::exists(reports::outputFilePath())) << what;
        EXPECT_TRUE(w->RTBReport->isHidden()) << what;
        EXPECT_FALSE(w->Frame1->isHidden()) << what;
        EXPECT_EQ(w->def, before) << what;
        EXPECT_EQ(w->Frame1->Q1->toPlainText(), QStringLiteral("select Name from DoctorM")) << what;

        // The master typed again, the same press goes through.
        w->UPassword->setText(Master);
        // Cleared again, or the refusal would still be among the recorded messages.
        ui::script::clearShown();
        if (a == Action::Save) {
            w->Frame1->BSave->click();
            EXPECT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully"));
            // Saving and importing must add rows, which shows that the same press was held back by
            // the password alone.
            EXPECT_GT(stored(), rows);
        } else if (a == Action::Export) {
            w->Frame1->CRF->click();
            EXPECT_TRUE(QFile::exists(reports::outputFilePath()));
            EXPECT_TRUE(w->Frame1->isHidden());
        } else {
            QTest::keyClick(w->Frame1->TFileName, Qt::Key_Return);
            EXPECT_TRUE(ui::script::last().endsWith(QStringLiteral(" - Updated Successfully")))
                << ui::script::last().toStdString();
            EXPECT_GT(stored(), rows);
        }
        ui::forms().unloadAll();
    }
}

// Whatever runs the typed SQL asks for the master password again too:
// "Ch&eck" (also through Ctrl+E), "E&xecute", "Vie&w report" and the row
// browser run nothing once the box no longer holds it.
TEST_F(DesignerFrame, CheckExecuteViewReportAndBrowseRefuseOnceThePasswordBoxNoLongerHoldsTheMaster)
{
    const QString refusal = QStringLiteral("You have no right to open the Report Designer.");
    const QString writes = QStringLiteral("insert into DoctorM (Active, Code, Name) values ('T', 'D9', 'Dr Typed')");
    // Counts the doctor that the typed insert would create; any number above 0 means that the text
    // was run and kept.
    const auto typed = [] { return tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D9'")).toInt(); };
    enum class Action { Check, CtrlE, Execute, ViewReport, Browse };
    for (const Action a : {Action::Check, Action::CtrlE, Action::Execute, Action::ViewReport, Action::Browse}) {
        const int what = int(a);
        ReportWriter* w = openDesigner();
        checkQuery(w, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
        // A maximum of 1 leaves the browser a second position. With 0, Qt would hold setValue(1)
        // at 0, the value would not change and the Browse case would test nothing.
        ASSERT_EQ(w->Frame1->HS1->maximum(), 1);
        typeInto(w->Frame1->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
        QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
        ASSERT_EQ(tst::itemsOf(w->Frame1->Lpara), QStringList{"Code"});
        // The write replaces the checked query only now, after the lists and the browser have been
        // filled by the harmless one.
        typeInto(w->Frame1->Q1, writes);
        // The row on display before the refusal; the Browse case would replace it if the query
        // were run again.
        const QStringList shownRow = tst::itemsOf(w->Frame1->f2);
        w->UPassword->clear();
        ui::script::clearShown();

        switch (a) {
        case Action::Check:
            w->Frame1->Check->click();
            break;
        case Action::CtrlE:
            // The shortcut is sent to the query box, where the user would be typing, and must meet
            // the same refusal as the button.
            QTest::keyClick(w->Frame1->Q1, Qt::Key_E, Qt::ControlModifier);
            break;
        case Action::Execute:
            w->Frame1->BExec->click();
            break;
        case Action::ViewReport:
            w->Frame1->OK->click();
            break;
        case Action::Browse:
            w->Frame1->HS1->setValue(1);
            break;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{refusal}) << what;
        EXPECT_EQ(typed(), 0) << what;
        EXPECT_FALSE(w->Frame1->isHidden()) << what;
        EXPECT_TRUE(w->FPara->isHidden()) << what;
        EXPECT_TRUE(w->RTBReport->isHidden()) << what;
        EXPECT_EQ(tst::itemsOf(w->Frame1->f2), shownRow) << what;
        EXPECT_EQ(tst::itemsOf(w->Frame1->Lpara), QStringList{"Code"}) << what;

        // The master typed again, the check goes through: it runs the text
        // read-only, so the database refuses the write with its message.
        w->UPassword->setText(Master);
        ui::script::clearShown();
        w->Frame1->Check->click();
        ASSERT_EQ(ui::script::shown().size(), 1) << what;
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1003: "))) << what;
        // The refused write must leave no row behind even when the password is right.
        EXPECT_EQ(typed(), 0) << what;
        ui::forms().unloadAll();
    }
}

// Replaces a box's text by typing, as a user does.
void typeIn(QLineEdit* box, const QString& text)
{
    // Keys are used because Qt emits textEdited for a user's edits but not for setText or clear.
    // In an empty box there is nothing to select, and Delete does nothing.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The passwords typed in the round trip below.
const QStringList TypedPasswords{QStringLiteral("Pass1"), QStringLiteral("Super2")};

// A password box as the password it holds: typed, or (after a load) the
// salted stored form of it, which differs at every save.
QString passwordShown(const QLineEdit* box)
{
    const QString text = box->text();
    // Both forms give the same words: a box holding "Pass1" and one holding its salted form each
    // yield "Pwd holds Pass1", so windows before and after a load can be compared. Text that
    // matches neither password is returned as it is and shows up in the comparison.
    for (const QString& typed : TypedPasswords)
        if (text == typed || (password::isDigest(text) && password::verify(text, typed)))
            return box->objectName() + QStringLiteral(" holds ") + typed;
    return box->objectName() + QStringLiteral(" = ") + text;
}

// What every control of the designer shows, for comparing two windows.
QStringList shownControls(ReportWriter* w)
{
    QStringList s;
    s << w->Frame1->Q1->toPlainText() << w->Frame1->Q2->toPlainText();
    // Each list becomes one string, its name and its rows joined by "|", so a missing, extra or
    // exchanged row makes the snapshots differ.
    for (QListWidget* l : {w->Frame1->f1, w->Frame1->f2, w->Frame1->LWidth, w->Frame1->LSpace, w->Frame1->LTotal, w->Frame1->LGroup, w->Frame1->LFormat, w->Frame1->Lpara,
                           w->Frame1->LparaFmt, w->Frame1->LparaState, w->Frame1->LparaDisp, w->Frame1->LMultiLine0, w->Frame1->LMFont0, w->Frame1->LMSize0,
                           w->Frame1->LMultiLine, w->Frame1->LMFont, w->Frame1->LMSize})
        s << l->objectName() + QStringLiteral(": ") + tst::itemsOf(l).join(QLatin1Char('|'));
    s << QString::number(w->Frame1->SLNo->isChecked()) << w->Frame1->FSection->text() << w->Frame1->FreportName->text() << w->Frame1->TDB->text()
      << passwordShown(w->Frame1->Pwd) << passwordShown(w->Frame1->SuPwd);
    // Every box and switch of the page format, by its name.
    const QList<QLineEdit*> boxes = w->Frame1->FFormatReport->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QList<QCheckBox*> switches = w->Frame1->FFormatReport->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
    // The numbers guard the snapshot itself: a box or switch that is no longer a direct child of
    // the page format would otherwise drop out of both snapshots unnoticed. They must be changed
    // along with the form.
    EXPECT_EQ(boxes.size(), 49);
    EXPECT_EQ(switches.size(), 59);
    // The text is fetched by name through formatBox, so the lookup is tested along with the value.
    for (const QLineEdit* b : boxes)
        s << b->objectName() + QStringLiteral(" = ") + w->Frame1->formatBox(b->objectName())->text();
    for (const QCheckBox* c : switches)
        s << c->objectName() + QStringLiteral(" = ") + QString::number(w->Frame1->formatSwitch(c->objectName())->isChecked());
    return s;
}

// Its test takes the engine as a parameter and hands it to FreshDatabase, so the second database
// is of the same kind as the first.
class DesignerRoundTrip : public DesignerFixture<tst::SchemaDbTest> {};

// Goes through four stages: build every part of a definition by hand, save and export it, import
// the script into a new database, and load the report there with its own password. The snapshot
// named built is the measure for the last stage, so whatever is added to the designer has to be
// set here and listed in shownControls to be covered.
TEST_P(DesignerRoundTrip, DefinitionBuiltOnScreenComesBackFromAScriptInAFreshDatabase)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name, Specialist, ICode from DoctorM where Active = 'T'"));
    // Makes field 1, Specialist, a parameter, which gives the parameter lists the row 0 used in
    // the next steps.
    doubleClickRow(w->Frame1->f1, 1);
    doubleClickRow(w->Frame1->LparaFmt, 0);
    clickRow(w->Frame1->LparaState, 0);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    QTest::keyClicks(w->Frame1->Tpara, QStringLiteral("select Specialist from DoctorM where Name <> '"));
    w->Frame1->Tpara->insert(QStringLiteral("Zoë'"));  // typed through an input method
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    doubleClickRow(w->Frame1->LparaDisp, 0);
    clickRow(w->Frame1->LWidth, 0);
    QTest::keyClick(w->Frame1->LWidth, Qt::Key_Return);
    QTest::keyClicks(w->Frame1->Twidth, QStringLiteral("25"));
    QTest::keyClick(w->Frame1->Twidth, Qt::Key_Return);
    // Columns count from 0: row 2 is ICode, which gets the total, and row 1 is Specialist, which
    // gets the group. As a total is set first, the group switch gives T, and the definition ends
    // with N, T, N.
    doubleClickRow(w->Frame1->LTotal, 2);
    doubleClickRow(w->Frame1->LGroup, 1);
    clickRow(w->Frame1->LFormat, 2);
    QTest::keyClick(w->Frame1->LFormat, Qt::Key_Return);
    QTest::keyClicks(w->Frame1->TotalFormat, QStringLiteral("##0"));
    QTest::mouseClick(w->Frame1->SLNo, Qt::LeftButton);
    QTest::keyClicks(w->Frame1->FSection, QStringLiteral("Clinic"));
    QTest::keyClicks(w->Frame1->FreportName, QStringLiteral("Doctors"));
    QTest::keyClicks(w->Frame1->Pwd, QStringLiteral("Pass1"));
    QTest::keyClicks(w->Frame1->SuPwd, QStringLiteral("Super2"));

    // Header statements: F2 on the empty list opens the editor on a new
    // line; Enter on the last line adds a row to the three lists.
    w->Frame1->LMultiLine0->setFocus();
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("Display Doctors' List"));
    // This Enter goes to the editor and finishes the line; the next goes to the list and adds a
    // row. F2 then opens the editor on that new row.
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("select count(*) from DoctorM"));
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    doubleClickRow(w->Frame1->LMFont0, 0);
    // A letter typed in the picker jumps to a matching choice, here "Tahoma", as the check of
    // LMFont0 below confirms.
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    doubleClickRow(w->Frame1->LMSize0, 0);
    QTest::keyClicks(w->Frame1->CFontSize, QStringLiteral("14"));
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Return);
    // Footer statements: a letter typed on the list opens the editor with it.
    w->Frame1->LMultiLine->setFocus();
    // Without Shift the key gives a small d, so the statement begins "display" and not "Display".
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_D);
    QTest::keyClicks(w->Frame1->MultiText, QStringLiteral("isplay Total of 'Doctors'"));
    QTest::keyClick(w->Frame1->MultiText, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_F2);
    QTest::keyClicks(w->Frame1->MultiText, QStringLiteral("Sum 1"));
    QTest::keyClick(w->Frame1->MultiText, Qt::Key_Return);
    doubleClickRow(w->Frame1->LMFont, 0);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Up);  // from "Tahoma", the picker's last choice
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    doubleClickRow(w->Frame1->LMSize, 0);
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Down);  // from "14"
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Return);
    // Checked before going on, so that a slip in the typing above is reported here and not as a
    // difference between the two snapshots at the end.
    ASSERT_EQ(w->def.LMultiLine0, (QStringList{"Display Doctors' List", "select count(*) from DoctorM"}));
    ASSERT_EQ(w->def.LMFont0, QStringList{"Tahoma"});
    ASSERT_EQ(w->def.LMSize0, QStringList{"14"});
    ASSERT_EQ(w->def.LMultiLine, (QStringList{"display Total of 'Doctors'", "Sum 1"}));
    ASSERT_EQ(w->def.LMFont, QStringList{"System"});
    ASSERT_EQ(w->def.LMSize, QStringList{"15"});

    // Page format: boxes, switches, texts with a quote.
    w->Frame1->BRFormat->click();
    ASSERT_TRUE(w->Frame1->FFormatReport->isVisible());
    typeIn(w->Frame1->formatBox(QStringLiteral("TPageWidth")), QStringLiteral("132"));
    typeIn(w->Frame1->formatBox(QStringLiteral("TPageLength")), QStringLiteral("66"));
    typeIn(w->Frame1->formatBox(QStringLiteral("LeftMargin")), QStringLiteral("2"));
    typeIn(w->Frame1->formatBox(QStringLiteral("L2")), QStringLiteral("=========="));
    typeIn(w->Frame1->formatBox(QStringLiteral("Text1")), QStringLiteral("Asha's Clinic"));
    typeIn(w->Frame1->formatBox(QStringLiteral("Text8")), QStringLiteral("Doctor's Signature"));
    typeIn(w->Frame1->formatBox(QStringLiteral("FFontP1")), QStringLiteral("Arial"));
    typeIn(w->Frame1->formatBox(QStringLiteral("FSizeP1")), QStringLiteral("10"));
    typeIn(w->Frame1->formatBox(QStringLiteral("FFont3")), QStringLiteral("Times New Roman"));
    // Each click inverts a switch, so the result depends on its default: FWindows goes on and
    // CFinalLine goes off, which covers both directions in the script.
    for (const char* name : {"FWindows", "DispReportName", "CDataRow", "CFinalLine", "FBoldP1", "FItalic2", "SLGrp"})
        w->Frame1->formatSwitch(QString::fromLatin1(name))->click();
    w->Frame1->BFRExit->click();
    ASSERT_TRUE(w->Frame1->FFormatReport->isHidden());
    ASSERT_EQ(w->def.Text1, QStringLiteral("Asha's Clinic"));
    ASSERT_EQ(w->def.Check1, 1);
    ASSERT_EQ(w->def.FWindows, 1);
    ASSERT_EQ(w->def.CFinalLine, 0);

    ASSERT_EQ(w->def.LGroup, (QStringList{"N", "T", "N"}));
    ASSERT_EQ(w->def.LparaDisp, QStringList{"Y"});
    // Taken before saving, while the password boxes still hold the typed text.
    const QStringList built = shownControls(w);
    // Makes sure that passwordShown recognised both passwords; otherwise raw text would be
    // compared at the end, and the salted form could not match it.
    ASSERT_TRUE(built.contains(QStringLiteral("Pwd holds Pass1")));
    ASSERT_TRUE(built.contains(QStringLiteral("SuPwd holds Super2")));

    ui::script::clearShown();
    w->Frame1->BSave->click();
    ASSERT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully"));
    EXPECT_TRUE(w->Frame1->isHidden());
    // Saving closed the designer, so it is opened again for the export.
    w->MBEdit->click();
    w->Frame1->CRF->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Doctors")));
    // Inside an SQL string a quote is written twice, so 'Zoë' must appear as ''Zoë'', and likewise
    // in the statement and the text checked below.
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("<> ''Zoë''")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Display Doctors'' List")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Asha''s Clinic")));
    const QString script = reports::outputFilePath();
    QTemporaryDir scripts;
    ASSERT_TRUE(QFile::copy(script, scripts.filePath(QStringLiteral("doctors.sql"))));
    // The forms go before the connections are changed, so that no window still works on the first
    // database.
    ui::forms().unloadAll();

    // Another installation: a fresh database, the script chosen in the picker.
    tst::FreshDatabase other(engine());
    // Both connections are closed before the new settings are given, so that what follows goes to
    // the other database.
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(other.connectionString());
    tst::createSchema();
    // The designer asks for the master password, and the new database has none until this call, so
    // it must come before openDesigner.
    tst::setMasterPassword(Master);
    w = openDesigner();
    w->Frame1->BLoadRepot->click();
    w->Frame1->showFolder(scripts.path());
    ASSERT_EQ(tst::itemsOf(w->Frame1->TFileName), QStringList{"doctors.sql"});
    clickRow(w->Frame1->TFileName, 0);
    ui::script::clearShown();
    QTest::keyClick(w->Frame1->TFileName, Qt::Key_Return);
    EXPECT_TRUE(ui::script::last().endsWith(QStringLiteral(" - Updated Successfully"))) << ui::script::last().toStdString();
    EXPECT_TRUE(w->Frame1->TFileName->isHidden());
    // The import stores the report but does not load it: the query box stays empty.
    EXPECT_EQ(w->Frame1->Q1->toPlainText(), QString());
    ui::forms().unloadAll();

    // Loaded as a user loads it: the same controls.
    w = window();
    w->show();
    // The report's own password, not the master: loading must work for a user who knows only that.
    w->UPassword->setText(QStringLiteral("Pass1"));
    w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Clinic")));
    // Called by hand, because Qt reports an index set by code differently from a choice made by
    // the user. The section comes first, and the report name is looked up only afterwards.
    w->sectionChosen();
    w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Doctors")));
    w->reportChosen();
    // The boxes now hold salted passwords, yet passwordShown reduces them to the same words as the
    // typed ones, so the lists can be compared whole.
    EXPECT_EQ(shownControls(w), built);
    for (QListWidget* l : {w->Frame1->f1, w->Frame1->LWidth, w->Frame1->Lpara, w->Frame1->LMultiLine0,
                           w->Frame1->LMFont0, w->Frame1->LMultiLine, w->Frame1->LMSize})
        EXPECT_EQ(l->currentRow(), -1) << l->objectName().toStdString();
    EXPECT_EQ(w->Frame1->ConditionCount, 0);

    // Undoes the switch in the same order: forms, connections, settings. Nothing is then still
    // connected to the other database when it goes out of scope, and the fixture finds its own
    // settings again.
    ui::forms().unloadAll();
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(connectionString());
}

// GoogleTest runs a TEST_P only for the parameters a suite is instantiated with, so without this
// line the round trip would not run.
TEST_ON_BOTH_ENGINES(DesignerRoundTrip);

}  // namespace
