// The designer frame: its place, how it is moved and parked, its buttons,
// and a definition built on screen that travels by script into another
// database and comes back the same.
#include "workbenchfixture.h"

#include "reports/store/loading.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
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

    // "H", "B", "F".
    w->BHeader->click();
    EXPECT_EQ(w->Q1->width(), px(1000));
    EXPECT_FALSE(w->BHeader->isEnabled());
    EXPECT_TRUE(w->BBody->isEnabled());
    w->BBody->click();
    EXPECT_EQ(w->Q1->width(), px(6135));
    EXPECT_FALSE(w->BBody->isEnabled());
    EXPECT_TRUE(w->BHeader->isEnabled());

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

// What every control of the designer shows, for comparing two windows.
QStringList shownControls(ReportWriter* w)
{
    QStringList s;
    s << w->Q1->toPlainText() << w->Q2->toPlainText();
    for (QListWidget* l : {w->f1, w->f2, w->LWidth, w->LSpace, w->LTotal, w->LGroup, w->LFormat, w->Lpara,
                           w->LparaFmt, w->LparaState, w->LparaDisp})
        s << l->objectName() + QStringLiteral(": ") + tst::itemsOf(l).join(QLatin1Char('|'));
    s << QString::number(w->SLNo->isChecked()) << w->FSection->text() << w->FreportName->text() << w->TDB->text();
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
    ASSERT_EQ(w->def.LGroup, (QStringList{"N", "T", "N"}));
    ASSERT_EQ(w->def.LparaDisp, QStringList{"Y"});
    const QStringList built = shownControls(w);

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
    for (QListWidget* l : {w->f1, w->LWidth, w->Lpara})
        EXPECT_EQ(l->currentRow(), -1);
    EXPECT_EQ(w->ConditionCount, 0);

    ui::forms().unloadAll();
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(connectionString());
}

TEST_ON_BOTH_ENGINES(DesignerRoundTrip);

}  // namespace
