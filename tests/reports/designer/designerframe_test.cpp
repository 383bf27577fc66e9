// The designer frame: its place, how it is moved and parked, its buttons,
// and a definition built on screen that travels by script into another
// database and comes back the same.
#include "workbenchfixture.h"

#include "common/password.h"
#include "reports/store/loading.h"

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

class DesignerFrame : public DesignerFixture<tst::SchemaTest> {};

TEST_F(DesignerFrame, FrameAndItsControlsStandWhereTheyBelong)
{
    ReportWriter* w = window();
    w->show();
    EXPECT_EQ(w->Frame1->geometry(), QRect(px(120), px(0), px(11775), px(7215)));
    EXPECT_EQ(w->Frame1->title(), QStringLiteral("Master Report Organiser"));
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_EQ(w->Q1->geometry(), QRect(px(360), px(600), px(6135), px(2415)));
    EXPECT_EQ(w->Q2->geometry(), QRect(px(120), px(5040), px(7215), px(1455)));
    EXPECT_EQ(w->LFormat->geometry(), QRect(px(5760), px(3360), px(615), px(1425)));
    EXPECT_EQ(w->LparaDisp->geometry(), QRect(px(9960), px(3360), px(735), px(1035)));
    EXPECT_EQ(w->FBClose->geometry(), QRect(px(5760), px(6600), px(1455), px(375)));
    EXPECT_EQ(w->Tpara->maxLength(), 250);
    EXPECT_EQ(w->Pwd->maxLength(), 39);
    EXPECT_EQ(w->Pwd->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->TDB->isHidden());
    EXPECT_EQ(w->TDB->text(), QStringLiteral("RW"));
    EXPECT_FALSE(w->HS1->isEnabled());
    for (QWidget* p : {static_cast<QWidget*>(w->TDrive1), static_cast<QWidget*>(w->TDir1),
                       static_cast<QWidget*>(w->TFileName)})
        EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(w->LSysInfo->isHidden());
    EXPECT_EQ(w->LSysInfo->toolTip(), QStringLiteral("System Information"));
    EXPECT_EQ(w->LSysInfo->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w->LSysInfo->size(), QSize(px(3855), px(4740)));
    for (QPushButton* b : {w->Check, w->OK, w->BExec, w->BRFormat, w->BSave, w->FBClose, w->BLoadRepot, w->CRF,
                           w->BClearInfo, w->Bsysinfo})
        EXPECT_EQ(b->parentWidget(), w->Frame1) << b->objectName().toStdString();
    EXPECT_EQ(w->BLoadRepot->text(), QStringLiteral("Load Report"));
    EXPECT_EQ(w->BExec->text(), QStringLiteral("E&xecute"));
    EXPECT_EQ(w->OK->text(), QStringLiteral("Vie&w report"));
}

TEST_F(DesignerFrame, DoubleClickParksAndDragMovesTheFrame)
{
    ReportWriter* w = openDesigner();
    const QPoint background(px(11000), px(6900));
    ASSERT_EQ(w->Frame1->childAt(background), nullptr);
    // A top of 20 twips or more goes to the top; below, the frame parks
    // (a pixel is 15 twips: 2 pixels are 30, 1 pixel is 15).
    w->Frame1->move(px(600), 2);
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(px(1), px(10)));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(px(1), px(6000)));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(px(1), px(10)));

    w->Frame1->move(px(600), px(300));
    QTest::mousePress(w->Frame1, Qt::LeftButton, {}, background);
    QTest::mouseRelease(w->Frame1, Qt::LeftButton, {}, background + QPoint(-20, 10));
    EXPECT_EQ(w->Frame1->pos(), QPoint(px(600) - 20, px(300) + 10));
}

// A caption is not the frame's background: double-clicking a heading or
// dragging from it leaves the frame where it is.
TEST_F(DesignerFrame, HeadingsDoNotMoveOrParkTheFrame)
{
    ReportWriter* w = openDesigner();
    w->Frame1->move(px(600), px(300));
    for (const char* name : {"LabelQuery", "Labelf1", "LabelLpara", "LabelFSection", "LabelFormatHint"}) {
        auto* heading = w->Frame1->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(heading) << name;
        const QPoint at = heading->rect().center();
        QTest::mouseDClick(heading, Qt::LeftButton, {}, at);
        EXPECT_EQ(w->Frame1->pos(), QPoint(px(600), px(300))) << name;
        QTest::mousePress(heading, Qt::LeftButton, {}, at);
        QTest::mouseRelease(heading, Qt::LeftButton, {}, at + QPoint(-20, 10));
        EXPECT_EQ(w->Frame1->pos(), QPoint(px(600), px(300))) << name;
    }
    // The background still does both.
    const QPoint background(px(11000), px(6900));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, background);
    EXPECT_EQ(w->Frame1->pos(), QPoint(px(1), px(10)));
}

TEST_F(DesignerFrame, ButtonsOfTheFrame)
{
    ReportWriter* w = openDesigner();
    // Sys Info shows the log under its button; Clear Info empties it.
    w->LSysInfo->addItem(QStringLiteral("Time Before Loading Query: 10:00:00"));
    w->Bsysinfo->click();
    EXPECT_FALSE(w->LSysInfo->isHidden());
    EXPECT_EQ(w->LSysInfo->pos(), QPoint(px(6600), px(ui::twips(w->Frame1->y()) + 620)));
    w->BClearInfo->click();
    EXPECT_EQ(w->LSysInfo->count(), 0);
    w->Bsysinfo->click();
    EXPECT_TRUE(w->LSysInfo->isHidden());

    // Load Report shows and hides the picker.
    w->BLoadRepot->click();
    EXPECT_FALSE(w->TFileName->isHidden());
    EXPECT_FALSE(w->TDir1->isHidden());
    EXPECT_FALSE(w->TDrive1->isHidden());
    EXPECT_GE(w->TDrive1->count(), 1);
    w->BLoadRepot->click();
    EXPECT_TRUE(w->TFileName->isHidden());
    EXPECT_TRUE(w->TDrive1->isHidden());

    // "H", "B", "F" in turn: each lays out the query and the two statement
    // lists, disables itself and enables the other two.
    struct Layout {
        QPushButton* button;
        QRect q1, header, footer;
    };
    using ui::twipsRect;
    const Layout layouts[] = {
        {w->BHeader, twipsRect(360, 600, 1000, 2415), twipsRect(1400, 600, 8000, 2500),
         twipsRect(9400, 1800, 1000, 1230)},
        {w->BBody, twipsRect(360, 600, 6135, 2415), twipsRect(6480, 600, 4095, 1230),
         twipsRect(6480, 1800, 4095, 1230)},
        {w->BFooter, twipsRect(360, 600, 1000, 2415), twipsRect(9400, 600, 1000, 1230),
         twipsRect(1400, 600, 8000, 2500)},
        {w->BBody, twipsRect(360, 600, 6135, 2415), twipsRect(6480, 600, 4095, 1230),
         twipsRect(6480, 1800, 4095, 1230)},
    };
    for (const Layout& l : layouts) {
        const std::string name = l.button->text().toStdString();
        QTest::mouseClick(l.button, Qt::LeftButton);
        EXPECT_EQ(w->Q1->geometry(), l.q1) << name;
        EXPECT_EQ(w->LMultiLine0->geometry(), l.header) << name;
        EXPECT_EQ(w->LMultiLine->geometry(), l.footer) << name;
        for (QPushButton* b : {w->BHeader, w->BBody, w->BFooter})
            EXPECT_EQ(b->isEnabled(), b != l.button) << name << " " << b->text().toStdString();
    }

    // Format shows the page-format frame; Cancel hides everything, and the
    // designer opens again as it was left.
    typeInto(w->Q1, QStringLiteral("select Name from DoctorM"));
    w->Check->click();
    w->Bsysinfo->click();
    w->BRFormat->click();
    EXPECT_FALSE(w->FFormatReport->isHidden());
    EXPECT_EQ(w->FFormatReport->pos(), QPoint(px(10), px(10)));
    w->FBClose->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_TRUE(w->FFormatReport->isHidden());
    EXPECT_TRUE(w->LSysInfo->isHidden());
    w->MBEdit->click();
    EXPECT_FALSE(w->Frame1->isHidden());
    EXPECT_EQ(w->Q1->toPlainText(), QStringLiteral("select Name from DoctorM"));
    EXPECT_EQ(tst::itemsOf(w->f1), QStringList{"Name"});
}

TEST_F(DesignerFrame, ViewReportBuildsThePanelAndHidesTheDesigner)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
    QTest::keyClick(w->Q2, Qt::Key_Space);
    w->OK->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->FPara->isHidden());
    EXPECT_EQ(w->LA[0]->text(), QStringLiteral("Code"));
    EXPECT_FALSE(w->TA[0]->isHidden());
}

TEST_F(DesignerFrame, ExportThatCannotWriteItsFileIsReportedAndStillClosesTheDesigner)
{
    ReportWriter* w = openDesigner();
    w->RTBReport->setPlainText(QStringLiteral("the last report"));
    reports::setOutputFolder(out_.filePath(QStringLiteral("no/such/folder")));
    typeInto(w->Q1, QStringLiteral("select Name from DoctorM"));
    w->CRF->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1002: ")));
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_EQ(w->RTBReport->toPlainText(), QStringLiteral("the last report"));
    EXPECT_EQ(w->def.Q1, QStringLiteral("select Name from DoctorM"));
}

// Save, export and import write the definition out: each asks for the
// master password again, as the designer stays open after the password
// box has been cleared.
TEST_F(DesignerFrame, SaveExportAndImportRefuseOnceThePasswordBoxNoLongerHoldsTheMaster)
{
    const QString refusal = QStringLiteral("You have no right to open the Report Designer.");
    const auto stored = [] { return tst::scalar(QStringLiteral("select count(*) from ReportM")).toInt(); };

    // A script to import, exported while the password was typed.
    QTemporaryDir scripts;
    {
        ReportWriter* w = openDesigner();
        typeInto(w->Q1, QStringLiteral("select Name from DoctorM"));
        QTest::keyClicks(w->FSection, QStringLiteral("Clinic"));
        QTest::keyClicks(w->FreportName, QStringLiteral("Imported"));
        w->CRF->click();
        ASSERT_TRUE(QFile::copy(reports::outputFilePath(), scripts.filePath(QStringLiteral("imported.sql"))));
        ui::forms().unloadAll();
    }
    ASSERT_EQ(stored(), 0);

    enum class Action { Save, Export, Import };
    for (const Action a : {Action::Save, Action::Export, Action::Import}) {
        const std::string what = a == Action::Save ? "save" : a == Action::Export ? "export" : "import";
        ReportWriter* w = openDesigner();
        typeInto(w->Q1, QStringLiteral("select Name from DoctorM"));
        QTest::keyClicks(w->FSection, QStringLiteral("Clinic"));
        QTest::keyClicks(w->FreportName, QStringLiteral("Doctors"));
        if (a == Action::Import) {
            w->BLoadRepot->click();
            w->showFolder(scripts.path());
            clickRow(w->TFileName, 0);
        }
        QFile::remove(reports::outputFilePath());
        w->RTBReport->hide();
        w->UPassword->clear();
        const reports::ReportDefinition before = w->def;
        const int rows = stored();
        ui::script::clearShown();

        switch (a) {
        case Action::Save:
            w->BSave->click();
            break;
        case Action::Export:
            w->CRF->click();
            break;
        case Action::Import:
            QTest::keyClick(w->TFileName, Qt::Key_Return);
            break;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{refusal}) << what;
        EXPECT_EQ(stored(), rows) << what;
        EXPECT_FALSE(QFile::exists(reports::outputFilePath())) << what;
        EXPECT_TRUE(w->RTBReport->isHidden()) << what;
        EXPECT_FALSE(w->Frame1->isHidden()) << what;
        EXPECT_EQ(w->def, before) << what;
        EXPECT_EQ(w->Q1->toPlainText(), QStringLiteral("select Name from DoctorM")) << what;

        // The master typed again, the same press goes through.
        w->UPassword->setText(Master);
        ui::script::clearShown();
        if (a == Action::Save) {
            w->BSave->click();
            EXPECT_EQ(ui::script::last(), QStringLiteral("Report Saved Sucessfully"));
            EXPECT_GT(stored(), rows);
        } else if (a == Action::Export) {
            w->CRF->click();
            EXPECT_TRUE(QFile::exists(reports::outputFilePath()));
            EXPECT_TRUE(w->Frame1->isHidden());
        } else {
            QTest::keyClick(w->TFileName, Qt::Key_Return);
            EXPECT_TRUE(ui::script::last().endsWith(QStringLiteral(" - Updated Sucessfully")))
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
    const auto typed = [] { return tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D9'")).toInt(); };
    enum class Action { Check, CtrlE, Execute, ViewReport, Browse };
    for (const Action a : {Action::Check, Action::CtrlE, Action::Execute, Action::ViewReport, Action::Browse}) {
        const int what = int(a);
        ReportWriter* w = openDesigner();
        checkQuery(w, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
        ASSERT_EQ(w->HS1->maximum(), 1);
        typeInto(w->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
        QTest::keyClick(w->Q2, Qt::Key_Space);
        ASSERT_EQ(tst::itemsOf(w->Lpara), QStringList{"Code"});
        typeInto(w->Q1, writes);
        const QStringList shownRow = tst::itemsOf(w->f2);
        w->UPassword->clear();
        ui::script::clearShown();

        switch (a) {
        case Action::Check:
            w->Check->click();
            break;
        case Action::CtrlE:
            QTest::keyClick(w->Q1, Qt::Key_E, Qt::ControlModifier);
            break;
        case Action::Execute:
            w->BExec->click();
            break;
        case Action::ViewReport:
            w->OK->click();
            break;
        case Action::Browse:
            w->HS1->setValue(1);
            break;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{refusal}) << what;
        EXPECT_EQ(typed(), 0) << what;
        EXPECT_FALSE(w->Frame1->isHidden()) << what;
        EXPECT_TRUE(w->FPara->isHidden()) << what;
        EXPECT_TRUE(w->RTBReport->isHidden()) << what;
        EXPECT_EQ(tst::itemsOf(w->f2), shownRow) << what;
        EXPECT_EQ(tst::itemsOf(w->Lpara), QStringList{"Code"}) << what;

        // The master typed again, the check goes through.
        w->UPassword->setText(Master);
        ui::script::clearShown();
        w->Check->click();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << what;
        EXPECT_EQ(typed(), 1) << what;
        tst::exec(QStringLiteral("delete from DoctorM where Code = 'D9'"));
        ui::forms().unloadAll();
    }
}

// Replaces a box's text by typing, as a user does.
void typeIn(QLineEdit* box, const QString& text)
{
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
    for (const QString& typed : TypedPasswords)
        if (text == typed || (password::isDigest(text) && password::verify(text, typed)))
            return box->objectName() + QStringLiteral(" holds ") + typed;
    return box->objectName() + QStringLiteral(" = ") + text;
}

// What every control of the designer shows, for comparing two windows.
QStringList shownControls(ReportWriter* w)
{
    QStringList s;
    s << w->Q1->toPlainText() << w->Q2->toPlainText();
    for (QListWidget* l : {w->f1, w->f2, w->LWidth, w->LSpace, w->LTotal, w->LGroup, w->LFormat, w->Lpara,
                           w->LparaFmt, w->LparaState, w->LparaDisp, w->LMultiLine0, w->LMFont0, w->LMSize0,
                           w->LMultiLine, w->LMFont, w->LMSize})
        s << l->objectName() + QStringLiteral(": ") + tst::itemsOf(l).join(QLatin1Char('|'));
    s << QString::number(w->SLNo->isChecked()) << w->FSection->text() << w->FreportName->text() << w->TDB->text()
      << passwordShown(w->Pwd) << passwordShown(w->SuPwd);
    // Every box and switch of the page format, by its name.
    const QList<QLineEdit*> boxes = w->FFormatReport->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QList<QCheckBox*> switches = w->FFormatReport->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(boxes.size(), 49);
    EXPECT_EQ(switches.size(), 59);
    for (const QLineEdit* b : boxes)
        s << b->objectName() + QStringLiteral(" = ") + w->formatBox(b->objectName())->text();
    for (const QCheckBox* c : switches)
        s << c->objectName() + QStringLiteral(" = ") + QString::number(w->formatSwitch(c->objectName())->isChecked());
    return s;
}

class DesignerRoundTrip : public DesignerFixture<tst::SchemaDbTest> {};

TEST_P(DesignerRoundTrip, DefinitionBuiltOnScreenComesBackFromAScriptInAFreshDatabase)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name, Specialist, ICode from DoctorM where Active = 'T'"));
    doubleClickRow(w->f1, 1);
    doubleClickRow(w->LparaFmt, 0);
    clickRow(w->LparaState, 0);
    QTest::keyClick(w->LparaState, Qt::Key_Return);
    QTest::keyClicks(w->Tpara, QStringLiteral("select Specialist from DoctorM where Name <> '"));
    w->Tpara->insert(QStringLiteral("Zoë'"));  // typed through an input method
    QTest::keyClick(w->Tpara, Qt::Key_Return);
    doubleClickRow(w->LparaDisp, 0);
    clickRow(w->LWidth, 0);
    QTest::keyClick(w->LWidth, Qt::Key_Return);
    QTest::keyClicks(w->Twidth, QStringLiteral("25"));
    QTest::keyClick(w->Twidth, Qt::Key_Return);
    doubleClickRow(w->LTotal, 2);
    doubleClickRow(w->LGroup, 1);
    clickRow(w->LFormat, 2);
    QTest::keyClick(w->LFormat, Qt::Key_Return);
    QTest::keyClicks(w->TotalFormat, QStringLiteral("##0"));
    QTest::mouseClick(w->SLNo, Qt::LeftButton);
    QTest::keyClicks(w->FSection, QStringLiteral("Clinic"));
    QTest::keyClicks(w->FreportName, QStringLiteral("Doctors"));
    QTest::keyClicks(w->Pwd, QStringLiteral("Pass1"));
    QTest::keyClicks(w->SuPwd, QStringLiteral("Super2"));

    // Header statements: F2 on the empty list opens the editor on a new
    // line; Enter on the last line adds a row to the three lists.
    w->LMultiLine0->setFocus();
    QTest::keyClick(w->LMultiLine0, Qt::Key_F2);
    QTest::keyClicks(w->MultiText0, QStringLiteral("Display Doctors' List"));
    QTest::keyClick(w->MultiText0, Qt::Key_Return);
    QTest::keyClick(w->LMultiLine0, Qt::Key_Return);
    QTest::keyClick(w->LMultiLine0, Qt::Key_F2);
    QTest::keyClicks(w->MultiText0, QStringLiteral("select count(*) from DoctorM"));
    QTest::keyClick(w->MultiText0, Qt::Key_Return);
    doubleClickRow(w->LMFont0, 0);
    QTest::keyClick(w->CFontNames, Qt::Key_T);
    QTest::keyClick(w->CFontNames, Qt::Key_Return);
    doubleClickRow(w->LMSize0, 0);
    QTest::keyClicks(w->CFontSize, QStringLiteral("14"));
    QTest::keyClick(w->CFontSize, Qt::Key_Return);
    // Footer statements: a letter typed on the list opens the editor with it.
    w->LMultiLine->setFocus();
    QTest::keyClick(w->LMultiLine, Qt::Key_D);
    QTest::keyClicks(w->MultiText, QStringLiteral("isplay Total of 'Doctors'"));
    QTest::keyClick(w->MultiText, Qt::Key_Return);
    QTest::keyClick(w->LMultiLine, Qt::Key_Return);
    QTest::keyClick(w->LMultiLine, Qt::Key_F2);
    QTest::keyClicks(w->MultiText, QStringLiteral("Sum 1"));
    QTest::keyClick(w->MultiText, Qt::Key_Return);
    doubleClickRow(w->LMFont, 0);
    QTest::keyClick(w->CFontNames, Qt::Key_Up);  // from "Tahoma", the picker's last choice
    QTest::keyClick(w->CFontNames, Qt::Key_Return);
    doubleClickRow(w->LMSize, 0);
    QTest::keyClick(w->CFontSize, Qt::Key_Down);  // from "14"
    QTest::keyClick(w->CFontSize, Qt::Key_Return);
    ASSERT_EQ(w->def.LMultiLine0, (QStringList{"Display Doctors' List", "select count(*) from DoctorM"}));
    ASSERT_EQ(w->def.LMFont0, QStringList{"Tahoma"});
    ASSERT_EQ(w->def.LMSize0, QStringList{"14"});
    ASSERT_EQ(w->def.LMultiLine, (QStringList{"display Total of 'Doctors'", "Sum 1"}));
    ASSERT_EQ(w->def.LMFont, QStringList{"System"});
    ASSERT_EQ(w->def.LMSize, QStringList{"15"});

    // Page format: boxes, switches, texts with a quote.
    w->BRFormat->click();
    ASSERT_TRUE(w->FFormatReport->isVisible());
    typeIn(w->formatBox(QStringLiteral("TPageWidth")), QStringLiteral("132"));
    typeIn(w->formatBox(QStringLiteral("TPageLength")), QStringLiteral("66"));
    typeIn(w->formatBox(QStringLiteral("LeftMargin")), QStringLiteral("2"));
    typeIn(w->formatBox(QStringLiteral("L2")), QStringLiteral("=========="));
    typeIn(w->formatBox(QStringLiteral("Text1")), QStringLiteral("Asha's Clinic"));
    typeIn(w->formatBox(QStringLiteral("Text8")), QStringLiteral("Doctor's Signature"));
    typeIn(w->formatBox(QStringLiteral("FFontP1")), QStringLiteral("Arial"));
    typeIn(w->formatBox(QStringLiteral("FSizeP1")), QStringLiteral("10"));
    typeIn(w->formatBox(QStringLiteral("FFont3")), QStringLiteral("Times New Roman"));
    for (const char* name : {"FWindows", "DispReportName", "CDataRow", "CFinalLine", "FBoldP1", "FItalic2", "SLGrp"})
        w->formatSwitch(QString::fromLatin1(name))->click();
    w->BFRExit->click();
    ASSERT_TRUE(w->FFormatReport->isHidden());
    ASSERT_EQ(w->def.Text1, QStringLiteral("Asha's Clinic"));
    ASSERT_EQ(w->def.Check1, 1);
    ASSERT_EQ(w->def.FWindows, 1);
    ASSERT_EQ(w->def.CFinalLine, 0);

    ASSERT_EQ(w->def.LGroup, (QStringList{"N", "T", "N"}));
    ASSERT_EQ(w->def.LparaDisp, QStringList{"Y"});
    const QStringList built = shownControls(w);
    ASSERT_TRUE(built.contains(QStringLiteral("Pwd holds Pass1")));
    ASSERT_TRUE(built.contains(QStringLiteral("SuPwd holds Super2")));

    ui::script::clearShown();
    w->BSave->click();
    ASSERT_EQ(ui::script::last(), QStringLiteral("Report Saved Sucessfully"));
    EXPECT_TRUE(w->Frame1->isHidden());
    w->MBEdit->click();
    w->CRF->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Doctors")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("<> ''Zoë''")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Display Doctors'' List")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Asha''s Clinic")));
    const QString script = reports::outputFilePath();
    QTemporaryDir scripts;
    ASSERT_TRUE(QFile::copy(script, scripts.filePath(QStringLiteral("doctors.sql"))));
    ui::forms().unloadAll();

    // Another installation: a fresh database, the script chosen in the picker.
    tst::FreshDatabase other(engine());
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(other.connectionString());
    tst::createSchema();
    tst::setMasterPassword(Master);
    w = openDesigner();
    w->BLoadRepot->click();
    w->showFolder(scripts.path());
    ASSERT_EQ(tst::itemsOf(w->TFileName), QStringList{"doctors.sql"});
    clickRow(w->TFileName, 0);
    ui::script::clearShown();
    QTest::keyClick(w->TFileName, Qt::Key_Return);
    EXPECT_TRUE(ui::script::last().endsWith(QStringLiteral(" - Updated Sucessfully"))) << ui::script::last().toStdString();
    EXPECT_TRUE(w->TFileName->isHidden());
    EXPECT_EQ(w->Q1->toPlainText(), QString());
    ui::forms().unloadAll();

    // Loaded as a user loads it: the same controls.
    w = window();
    w->show();
    w->UPassword->setText(QStringLiteral("Pass1"));
    w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Clinic")));
    w->sectionChosen();
    w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Doctors")));
    w->reportChosen();
    EXPECT_EQ(shownControls(w), built);
    for (QListWidget* l : {w->f1, w->LWidth, w->Lpara, w->LMultiLine0, w->LMFont0, w->LMultiLine, w->LMSize})
        EXPECT_EQ(l->currentRow(), -1) << l->objectName().toStdString();
    EXPECT_EQ(w->ConditionCount, 0);

    ui::forms().unloadAll();
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(connectionString());
}

TEST_ON_BOTH_ENGINES(DesignerRoundTrip);

}  // namespace
