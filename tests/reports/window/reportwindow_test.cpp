// The report window driven as a user drives it: the selection bar, the
// parameter panel and its values, the viewer and the ways out.
#include "reportwindow_fixture.h"

#include "common/clock.h"
#include "common/settings.h"
#include "common/ui/twips.h"
#include "guard/storedsql.h"
#include "support/traps.h"

#include <cmath>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;
using ui::px;

namespace {

// Tests here share one path: a definition is saved, the window is taken from the form registry, a
// section and a report are chosen, and "MBView" opens the parameter panel, from which "BView" runs
// the report into the output file. WindowFixture supplies two Receipts rows, Asha as 10001 and
// Ravi as 10002, so finding one name in the output and not the other shows that a parameter
// filtered the query.
class ReportWindow : public WindowFixture<tst::SchemaTest> {
protected:
    // Picks section and report as a user does.
    void pick(ReportWriter* w, const QString& section, const QString& name)
    {
        // The section is set and its handler run before the report is looked up: findText gives -1
        // for a name not yet in the list, and setCurrentIndex(-1) would leave the report unchosen.
        w->Section->setCurrentIndex(w->Section->findText(section));
        w->sectionChosen();
        w->ReportName->setCurrentIndex(w->ReportName->findText(name));
        w->reportChosen();
    }
    ReportWriter* openWith(const reports::ReportDefinition& d, const QString& password = QStringLiteral("Master9"))
    {
        // Saved before the window is fetched, so a window loaded here finds the definition already
        // in the database.
        save(d);
        ReportWriter* w = window();
        w->show();
        // The password goes in ahead of the choice, because typing in that field drops the chosen
        // report, as ExitReturnsToTheBarAndThePasswordClearsTheChoice checks.
        w->UPassword->setText(password);
        pick(w, d.FSection, d.FreportName);
        return w;
    }
};

TEST_F(ReportWindow, LoadsCentredAsTheSelectionBar)
{
    // This one definition is the reason the Section list must hold exactly one entry below.
    save(definition(QStringLiteral("Accounts"), QStringLiteral("Day Book"), QStringLiteral("select Name from Receipts"),
                    {QStringLiteral("Name")}));
    ReportWriter* w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reports - Tarnix++"));
    // Sizes and positions go through px, which turns the twips of the form's design into pixels,
    // so the numbers here stay the design's own.
    EXPECT_EQ(w->width(), px(7000));
    EXPECT_EQ(w->height(), px(2600));
    for (QWidget* c : std::initializer_list<QWidget*>{w->Label32, w->UPassword})
        EXPECT_EQ(c->y(), px(200));
    for (QWidget* c : std::initializer_list<QWidget*>{w->Label21, w->Section})
        EXPECT_EQ(c->y(), px(600));
    for (QWidget* c : std::initializer_list<QWidget*>{w->Label22, w->ReportName})
        EXPECT_EQ(c->y(), px(1000));
    for (QWidget* c : std::initializer_list<QWidget*>{w->MBEdit, w->MBView, w->MBExit})
        EXPECT_EQ(c->y(), px(1500));
    EXPECT_TRUE(w->MBEdit->isHidden());
    EXPECT_TRUE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_FALSE(w->RBPrint->isEnabled());
    EXPECT_EQ(w->UPassword->maxLength(), 40);
    EXPECT_EQ(w->Frame1->CFontNames->count(), 13);
    EXPECT_EQ(w->Frame1->CFontSize->count(), 95);
    EXPECT_EQ(w->Frame1->CFontSize->itemText(94), QStringLiteral("100"));
    EXPECT_FALSE(w->Frame1->HS1->isEnabled());
    EXPECT_EQ(tst::itemsOf(w->Section), QStringList{"Accounts"});

    // Pressed with no section or report chosen: the window answers with a message and stays on the
    // selection bar, the button still visible and the panel still hidden.
    w->MBView->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Report Not Defined"));
    EXPECT_FALSE(w->MBView->isHidden());
    EXPECT_TRUE(w->FPara->isHidden());
}

TEST_F(ReportWindow, PanelGeometryFollowsTheNumberOfParameters)
{
    struct Row {
        int params;
        int viewTop, panelHeight, windowHeight;
    };
    // Each parameter moves the buttons down by 400 twips: 700 + 3 * 400 = 1900 and 700 + 5 * 400 =
    // 2700. The panel ends 600 below the top of the buttons. The window keeps the bar's height of
    // 2600 while the panel is lower than that, at 1300 or 2500, and grows to 3800 for a panel of
    // 3300.
    for (const Row& r : {Row{0, 700, 1300, 2600}, Row{3, 1900, 2500, 2600}, Row{5, 2700, 3300, 3800}}) {
        std::vector<Param> ps;
        for (int i = 0; i < r.params; ++i)
            ps.push_back({QStringLiteral("P%1").arg(i)});
        // A name for each count, since the definitions saved by earlier passes are still in the
        // database.
        const QString name = QStringLiteral("R%1").arg(r.params);
        ReportWriter* w = openWith(definition(QStringLiteral("Accounts"), name, QStringLiteral("select Name from Receipts"),
                                              {QStringLiteral("Name")}, ps));
        w->MBView->click();
        EXPECT_EQ(w->BView->y(), px(r.viewTop)) << r.params;
        EXPECT_EQ(w->RBPrint->y(), px(r.viewTop)) << r.params;
        EXPECT_EQ(w->FPara->height(), px(r.panelHeight)) << r.params;
        EXPECT_EQ(w->height(), px(r.windowHeight)) << r.params;
        EXPECT_EQ(w->width(), px(6155)) << r.params;
        EXPECT_EQ(w->FPara->pos(), QPoint(0, 0)) << r.params;
        // Row i shows exactly when i is below the count: with three parameters rows 0 to 2 are
        // visible and the others hidden.
        for (int i = 0; i < ReportWriter::Rows; ++i)
            EXPECT_EQ(!w->TA[size_t(i)]->isHidden(), i < r.params) << r.params << " row " << i;
        // The next pass must start from a newly loaded window, not from one whose panel is already
        // laid out for another count. Running the events then finishes whatever the unloading
        // queued.
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

TEST_F(ReportWindow, TwelveParametersGetElevenRows)
{
    std::vector<Param> ps;
    for (int i = 0; i < 12; ++i)
        ps.push_back({QStringLiteral("P%1").arg(i)});
    ReportWriter* w = openWith(definition(QStringLiteral("Accounts"), QStringLiteral("Many"),
                                          QStringLiteral("select Name from Receipts"), {QStringLiteral("Name")}, ps));
    w->MBView->click();
    // The twelfth parameter has no row. The message is a warning and not a refusal: the panel
    // still opens with P0 to P10 in rows 0 to 10.
    EXPECT_EQ(ui::script::shown(), QStringList{"Out of Bound Parameters (QWMN Max of 11) "});
    EXPECT_FALSE(w->TA[10]->isHidden());
    EXPECT_EQ(w->LA[10]->text(), QStringLiteral("P10"));
}

TEST_F(ReportWindow, DuplicateNamesAndValuesKeptFromReportToReport)
{
    ReportWriter* w = openWith(definition(QStringLiteral("Accounts"), QStringLiteral("A"),
                                          QStringLiteral("select Name from Receipts where Name = '[N]' or Name = '[N]'"),
                                          {QStringLiteral("Name")}, {{QStringLiteral("N")}, {QStringLiteral("N")}}));
    w->MBView->click();
    EXPECT_FALSE(w->TA[1]->isHidden());
    // Both parameters are named N and each has a row, but the first row's value fills both
    // placeholders. Different texts are typed to tell the rows apart: Ravi, from row 1, must
    // appear nowhere.
    w->TA[0]->setText(QStringLiteral("Asha"));
    w->TA[1]->setText(QStringLiteral("Ravi"));
    w->BView->click();
    // The run leaves the filled statement in def.Q1, so the query can be read here with its values
    // in place.
    EXPECT_EQ(w->def.Q1, QStringLiteral("select Name from Receipts where Name = 'Asha' or Name = 'Asha'"));
    EXPECT_TRUE(outputText().contains(QStringLiteral("Asha")));
    EXPECT_FALSE(outputText().contains(QStringLiteral("Ravi")));

    // "Exit" keeps the window loaded, so the text of row 0 outlives the change of report: Asha,
    // typed for N in report A, is offered for Who in report B.
    w->RBExit->click();
    save(definition(QStringLiteral("Accounts"), QStringLiteral("B"), QStringLiteral("select Name from Receipts where Name = '[Who]'"),
                    {QStringLiteral("Name")}, {{QStringLiteral("Who")}}));
    pick(w, QStringLiteral("Accounts"), QStringLiteral("B"));
    w->MBView->click();
    EXPECT_EQ(w->TA[0]->text(), QStringLiteral("Asha"));
}

TEST_F(ReportWindow, DateRowsShowTodayAndEnterBeforeThemRuns)
{
    ReportWriter* w = openWith(definition(QStringLiteral("Accounts"), QStringLiteral("Dated"),
                                          QStringLiteral("select Name from Receipts where No = [No]"), {QStringLiteral("Name")},
                                          {{QStringLiteral("No")}, {QStringLiteral("On"), QStringLiteral("Date")}}));
    w->MBView->click();
    const QString today = Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    // A Date parameter is shown in TD, while the hidden TA of the same row still holds the value,
    // which starts as today's date.
    EXPECT_FALSE(w->TD[1]->isHidden());
    EXPECT_TRUE(w->TA[1]->isHidden());
    EXPECT_EQ(w->TA[1]->text(), today);
    w->TA[0]->setText(QStringLiteral("10002"));
    w->TA[0]->setFocus();
    // Only a date row follows row 0, so Return there runs the report at once, without a press of
    // "BView". The number 10002 selects Ravi.
    QTest::keyClick(w->TA[0], Qt::Key_Return);
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RBPrint->isEnabled());
    EXPECT_TRUE(outputText().contains(QStringLiteral("Ravi")));
    EXPECT_FALSE(w->RTBReport->textCursor().hasSelection());
    EXPECT_EQ(w->x(), 0);
}

TEST_F(ReportWindow, LookupListsFillTheValue)
{
    ReportWriter* w = openWith(definition(
        QStringLiteral("Accounts"), QStringLiteral("Looked"), QStringLiteral("select Name from Receipts where Name = '[A]'"),
        {QStringLiteral("Name")},
        {{QStringLiteral("A"), QStringLiteral("String"), QStringLiteral("select Name from Receipts order by No"), QStringLiteral("N")},
         {QStringLiteral("B"), QStringLiteral("String"), QStringLiteral("select Name from Receipts order by No"), QStringLiteral("Y")},
         {QStringLiteral("C"), QStringLiteral("String"), QStringLiteral("delete from Receipts"), QStringLiteral("N")}}));
    w->MBView->click();
    EXPECT_EQ(tst::itemsOf(w->TC[0]), (QStringList{"Asha", "Ravi"}));
    EXPECT_TRUE(w->TC[0]->isHidden());
    EXPECT_FALSE(w->HA[0]->isHidden());
    EXPECT_FALSE(w->TC[1]->isHidden());
    // A lookup that is not a select runs nowhere and gives no list.
    EXPECT_TRUE(w->HA[2]->isHidden());
    // Both rows are still there, so the third lookup's delete did not run. It is passed over
    // without a message.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from Receipts")).toInt(), 2);
    EXPECT_TRUE(ui::script::shown().isEmpty());

    w->HA[0]->click();
    EXPECT_FALSE(w->TC[0]->isHidden());
    w->TC[0]->setCurrentIndex(1);
    // Qt sends activated only for a user's choice and not for setCurrentIndex, so the signal is
    // emitted by hand to reach the window's handler.
    emit w->TC[0]->activated(1);
    EXPECT_EQ(w->TA[0]->text(), QStringLiteral("Ravi"));
    // With display "N" the list hides again once a value is taken; the "Y" list below stays
    // visible after its choice.
    EXPECT_TRUE(w->TC[0]->isHidden());
    w->TC[1]->setCurrentIndex(0);
    emit w->TC[1]->activated(0);
    EXPECT_EQ(w->TA[1]->text(), QStringLiteral("Asha"));
    EXPECT_FALSE(w->TC[1]->isHidden());

    // One character typed into a list is the value, and the focus moves on.
    w->activateWindow();
    w->TC[1]->setFocus();
    w->TC[1]->setEditText(QString());
    QTest::keyClick(w->TC[1], Qt::Key_Z);
    // The event loop gets 50 ms, so that a queued focus change has happened before the focus is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(w->TA[1]->text(), QStringLiteral("z"));
    // An editable combo box hands its focus to its line edit, so both widgets have to be ruled
    // out.
    EXPECT_NE(QApplication::focusWidget(), w->TC[1]->lineEdit());
    EXPECT_NE(QApplication::focusWidget(), w->TC[1]);
}

// A parameter's lookup runs where a stored query runs: one that would write
// a file with the ODBC driver's blob_export or load a library fills no
// list, nothing is written or loaded, and the other lookups fill theirs.
TEST_F(ReportWindow, LookupsWriteNoFileAndLoadNoCode)
{
    // Supplies the path to export to and the library to load that the first two lookups name, and
    // tells at the end whether either took effect.
    tst::Traps traps;
    ReportWriter* w = openWith(definition(
        QStringLiteral("Accounts"), QStringLiteral("Trapped"), QStringLiteral("select Name from Receipts where Name = '[A]'"),
        {QStringLiteral("Name")},
        {{QStringLiteral("A"), QStringLiteral("String"),
          QStringLiteral("select blob_export(Name, '%1') from Receipts").arg(traps.exportPath()), QStringLiteral("N")},
         {QStringLiteral("B"), QStringLiteral("String"), QStringLiteral("select load_extension('%1')").arg(tst::Traps::library()),
          QStringLiteral("N")},
         {QStringLiteral("C"), QStringLiteral("String"), QStringLiteral("select Name from Receipts order by No"),
          QStringLiteral("N")}}));
    w->MBView->click();
    // A lookup without a list leaves its button hidden, so the user is not offered an empty list.
    // The third lookup shows that one failure does not stop those after it.
    EXPECT_TRUE(w->HA[0]->isHidden());
    EXPECT_TRUE(w->HA[1]->isHidden());
    EXPECT_EQ(tst::itemsOf(w->TC[0]), QStringList());
    EXPECT_EQ(tst::itemsOf(w->TC[2]), (QStringList{"Asha", "Ravi"}));
    EXPECT_FALSE(traps.wentOff());
}

// A lookup that would run for ever is stopped at its time limit and says
// so, naming the query; the other lookups fill their lists.
TEST_F(ReportWindow, ALookupStoppedAtItsLimitNamesItsQuery)
{
    // The limit has to be shortened before "MBView" is clicked, because that click runs the
    // lookups.
    const QString key = db::timeLimitKey(db::TimeLimit::Lookup);
    InstallSettings::setValue(key, 1);
    // The recursion has no stopping condition, and count(*) needs the last row before it can give
    // its result, so this query cannot end by itself.
    const QString endless = QStringLiteral("select count(*) from (with recursive r(i) as "
                                           "(select 1 union all select i + 1 from r) select i from r) s");
    ReportWriter* w = openWith(definition(
        QStringLiteral("Accounts"), QStringLiteral("Endless"), QStringLiteral("select Name from Receipts where Name = '[A]'"),
        {QStringLiteral("Name")},
        {{QStringLiteral("A"), QStringLiteral("String"), endless, QStringLiteral("N")},
         {QStringLiteral("B"), QStringLiteral("String"), QStringLiteral("select Name from Receipts order by No"),
          QStringLiteral("N")}}));
    // The check below compares the whole list of messages, so anything shown while the window was
    // set up must be gone first.
    ui::script::clearShown();
    w->MBView->click();
    // The lookups have run when the click returns, so the default goes back at once and the short
    // limit does not last beyond the run it is for.
    InstallSettings::setValue(key, db::timeLimitDefault(db::TimeLimit::Lookup));
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral("The query ran longer than 1 second, the limit of the setting QueryTimeLimit, "
                                         "and was stopped: ") + endless});
    EXPECT_TRUE(w->HA[0]->isHidden());
    EXPECT_EQ(tst::itemsOf(w->TC[0]), QStringList());
    EXPECT_EQ(tst::itemsOf(w->TC[1]), (QStringList{"Asha", "Ravi"}));
}

TEST_F(ReportWindow, ExitReturnsToTheBarAndThePasswordClearsTheChoice)
{
    ReportWriter* w = openWith(definition(QStringLiteral("Accounts"), QStringLiteral("Day Book"),
                                          QStringLiteral("select Name from Receipts"), {QStringLiteral("Name")}));
    w->MBView->click();
    w->BView->click();
    EXPECT_FALSE(w->RTBReport->isHidden());
    // After a run the user started, "Exit" only goes back to the bar, keeping the choice and the
    // password and restoring the size of 7000 by 2600. After a system call the same button closes
    // the window, which SystemReport tests.
    w->RBExit->click();
    EXPECT_TRUE(ui::forms().find(QStringLiteral("ReportWriter")));
    EXPECT_TRUE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->FPara->isHidden());
    EXPECT_EQ(w->Section->currentText(), QStringLiteral("Accounts"));
    EXPECT_EQ(w->ReportName->currentText(), QStringLiteral("Day Book"));
    EXPECT_EQ(w->UPassword->text(), QStringLiteral("Master9"));
    EXPECT_EQ(w->width(), px(7000));
    EXPECT_EQ(w->height(), px(2600));

    // One more key changes the password, and the report chosen under the old one is dropped: index
    // -1 is a combo box with nothing chosen.
    QTest::keyClick(w->UPassword, Qt::Key_X);
    EXPECT_EQ(w->ReportName->currentIndex(), -1);
}

TEST_F(ReportWindow, OnlyTheMasterPasswordShowsTheDesigner)
{
    ReportWriter* w = window();
    w->show();
    // Nothing typed, the start of the password, the password with a letter added, and another
    // word: a comparison of less than the whole text would let one of these through.
    for (const char* typed : {"", "Master", "Master9x", "wrong"}) {
        w->UPassword->setText(QString::fromLatin1(typed));
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F12, Qt::Key_F5})
            QTest::keyClick(w->UPassword, k);
        EXPECT_TRUE(w->MBEdit->isHidden()) << typed;
        EXPECT_TRUE(w->Frame1->isHidden()) << typed;
    }
    w->UPassword->setText(QStringLiteral("Master9"));
    // F2 brings up the "MBEdit" button alone and F5 the designer frame itself. The frame is
    // checked between the two keys, so its appearance can only be due to F5.
    QTest::keyClick(w->UPassword, Qt::Key_F2);
    EXPECT_FALSE(w->MBEdit->isHidden());
    EXPECT_TRUE(w->Frame1->isHidden());
    QTest::keyClick(w->UPassword, Qt::Key_F5);
    EXPECT_FALSE(w->Frame1->isHidden());
    // Towards 5000 twips of the frame's design, at its factor, as far as the
    // frame stays whole above the selection bar.
    EXPECT_LE(w->Frame1->y(), int(std::lround(px(5000) * w->Frame1->factor())));
    EXPECT_TRUE(w->designerRoom().contains(w->Frame1->geometry()));
}

TEST_F(ReportWindow, CloseUnloadsTheWindow)
{
    ReportWriter* w = window();
    w->show();
    w->MBExit->click();
    // The registry is asked only after the pending events have run, since closing may leave the
    // unloading to the event loop.
    QApplication::processEvents();
    EXPECT_FALSE(ui::forms().find(QStringLiteral("ReportWriter")));
}

}  // namespace
