// Who opens the report designer: only the holder of the installation's
// master report password, checked by the keys of the password box and again
// at every press of "E&dit Report".
#include "workbench_fixture.h"

#include "common/settings.h"
#include "common/ui/scaling.h"
#include "reports/designer/definitionsaves.h"
#include "reports/window/systemreport.h"

#include <cmath>
#include <QPushButton>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

// Types passwords and keys into the report window's password box and checks whether the designer
// frame and the edit button appear. A test takes a window, fills the box, sends F2, F12 or F5 and,
// where the button matters, clicks it. F5 with the master password opens the frame at once, while
// F2 and F12 only uncover the button, whose click checks the password anew. The loops over several
// passwords unload the forms after each round, so that a frame opened in one cannot show in the
// next.
class DesignerGate : public DesignerFixture<tst::SchemaTest> {};

struct GateCase {
    const char* what;
    const char* master;   // the database's master password
    const char* typed;    // the password box
    Qt::Key key;
    bool opens;
};

TEST_F(DesignerGate, KeysOfThePasswordBoxOpenTheDesignerOnlyWithTheMasterPassword)
{
    // Just one row, the second, opens the designer. The near misses are a prefix, an extra last
    // character, another case and a leading blank, so the match has to be exact and untrimmed.
    // With no master set, an empty box equals the empty master and must still be refused.
    const GateCase cases[] = {
        {"empty box, F5", "Master9", "", Qt::Key_F5, false},
        {"master typed, F5", "Master9", "Master9", Qt::Key_F5, true},
        {"partial password, F5", "Master9", "Master", Qt::Key_F5, false},
        {"longer password, F5", "Master9", "Master9x", Qt::Key_F5, false},
        {"wrong password, F5", "Master9", "wrong", Qt::Key_F5, false},
        {"other case, F5", "Master9", "master9", Qt::Key_F5, false},
        {"blank before, F5", "Master9", " Master9", Qt::Key_F5, false},
        {"no master, empty box, F5", "", "", Qt::Key_F5, false},
        {"no master, F2", "", "", Qt::Key_F2, false},
        {"no master, a word typed", "", "x", Qt::Key_F5, false},
        {"wrong password, F2", "Master9", "wrong", Qt::Key_F2, false},
        {"wrong password, F12", "Master9", "wrong", Qt::Key_F12, false},
    };
    for (const GateCase& c : cases) {
        tst::setMasterPassword(QString::fromLatin1(c.master));
        ReportWriter* w = window();
        w->show();
        w->UPassword->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(w->UPassword, c.key);
        // isHidden() reads the widget's own hidden state. A successful F5 has to uncover the edit
        // button as well as the frame, hence the same expectation for both.
        EXPECT_EQ(!w->Frame1->isHidden(), c.opens) << c.what;
        EXPECT_EQ(!w->MBEdit->isHidden(), c.opens) << c.what;
        if (c.opens) {
            // Towards 5000 twips of its design, as far as it stays whole
            // above the selection bar: here, where "Edit Report" puts it.
            EXPECT_TRUE(w->designerRoom().contains(w->Frame1->geometry())) << c.what;
            EXPECT_EQ(w->focusWidget(), w->Frame1->Q1) << c.what;
        }
        ui::forms().unloadAll();
    }
}

TEST_F(DesignerGate, APasswordWrittenIntoTheUsersOwnSettingsFileOpensNothing)
{
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Mine1"));
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(QStringLiteral("Mine1"));
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F12, Qt::Key_F5})
        QTest::keyClick(w->UPassword, k);
    // click() works on a hidden button as long as it is enabled, so this also reaches the check
    // behind the button, not just the keys.
    w->MBEdit->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_TRUE(w->MBEdit->isHidden());
    // The checks above are EXPECTs, which carry on after a failure, so a failed one does not skip
    // this reset.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
}

TEST_F(DesignerGate, F2AndF12RevealTheButtonWhichOpensTheDesignerFullScreen)
{
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(Master);
    QTest::keyClick(w->UPassword, Qt::Key_F12);
    EXPECT_FALSE(w->MBEdit->isHidden());
    EXPECT_TRUE(w->Frame1->isHidden());
    w->MBEdit->click();
    EXPECT_FALSE(w->Frame1->isHidden());
    // The whole of the desktop's free area, frame and all.
    EXPECT_EQ(w->frameGeometry(), ui::freeArea(w->screen()));
    EXPECT_EQ(w->focusWidget(), w->Frame1->Q1);
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(DesignerGate, ButtonRevealedWithTheMasterRefusesOnceTheBoxNoLongerHoldsIt)
{
    for (const char* later : {"", "Master", "Master9 "}) {
        ReportWriter* w = window();
        w->show();
        w->UPassword->setText(Master);
        QTest::keyClick(w->UPassword, Qt::Key_F2);
        ASSERT_FALSE(w->MBEdit->isHidden());
        w->UPassword->setText(QString::fromLatin1(later));
        // Emptied just before the click, so that the comparison below finds exactly one message,
        // the refusal caused by this click.
        ui::script::clearShown();
        w->MBEdit->click();
        EXPECT_TRUE(w->Frame1->isHidden()) << later;
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("You have no right to open the Report Designer.")})
            << later;
        ui::forms().unloadAll();
    }
}

TEST_F(DesignerGate, MasterPasswordRemovedAfterTheButtonWasRevealedOpensNothing)
{
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(Master);
    QTest::keyClick(w->UPassword, Qt::Key_F2);
    // The order matters: the button is uncovered while the master still matches, then master and
    // box are both emptied. The two are equal again at the click, and the answer must still be a
    // refusal.
    tst::setMasterPassword(QString());
    w->UPassword->setText(QString());
    w->MBEdit->click();
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_EQ(ui::script::last(), QStringLiteral("You have no right to open the Report Designer."));
}

TEST_F(DesignerGate, AfterAPrintingEntryF5OpensNothing)
{
    reports::ReportDefinition d;
    d.FSection = QStringLiteral("SYSTEM");
    d.FreportName = QStringLiteral("Doctor List");
    // The placeholder [Code] has its entry in Lpara below, and the single column Name has one
    // entry in each of the column lists.
    d.Q1 = d.Q2 = QStringLiteral("select Name from DoctorM where Code = '[Code]'");
    d.f1 = d.f2 = {QStringLiteral("Name")};
    d.LWidth = {QStringLiteral("20")};
    d.LSpace = {QStringLiteral("1")};
    d.LTotal = d.LGroup = {QStringLiteral("N")};
    d.LFormat = {QString()};
    d.Lpara = {QStringLiteral("Code")};
    d.LparaFmt = {QStringLiteral("String")};
    d.LparaState = {QString()};
    d.LparaDisp = {QStringLiteral("N")};
    ASSERT_EQ(reports::SaveDefinition(d), reports::SaveOutcome::Saved);
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("Doctor List"), QStringLiteral("D1")), QStringLiteral("Complete"));
    ReportWriter* w = window();
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F12, Qt::Key_F5})
        QTest::keyClick(w->UPassword, k);
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_TRUE(w->MBEdit->isHidden());
}

}  // namespace
