// The query workbench as an administrator uses it: the check that fills the
// column lists, the row browser, the conditions and columns written into
// the template from the field list, and the trial run.
#include "workbench_fixture.h"

#include "reports/store/saving.h"
#include "support/traps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

// The three doctors that DesignerFixture puts in fix the numbers used below. D1 Dr Asha and D2 Dr
// Ravi are active and D3 Dr Old is not, so a query on active doctors gives two rows and a browser
// maximum of 1, and one without that condition gives three rows and a maximum of 2.
class Workbench : public DesignerFixture<tst::SchemaDbTest> {
protected:
    // A column name as the engine gives it back: PostgreSQL folds unquoted
    // names to lower case.
    QString col(const QString& name) const
    {
        return engine() == tst::Engine::PostgreSQL ? name.toLower() : name;
    }
    // Only names read back from a result or from the field list go through here. SQL typed by a
    // test keeps its own case, so on PostgreSQL "DoctorSpeciality" is typed as it stands and
    // expected as "doctorspeciality".
    QStringList cols(const QStringList& names) const
    {
        QStringList out;
        for (const QString& n : names)
            out << col(n);
        return out;
    }
};

// The order by Code makes the rows predictable: row 0 is Dr Asha, row 1 is Dr Ravi. The two column
// names lie on either side of ten letters, which the width check relies on.
const QString DoctorQuery = QStringLiteral("select Name, Specialist as DoctorSpeciality from DoctorM where Active = 'T' order by Code");

TEST_P(Workbench, CheckFillsTheColumnListsFromTheQuery)
{
    ReportWriter* w = openDesigner();
    EXPECT_FALSE(w->Frame1->HS1->isEnabled());
    checkQuery(w, DoctorQuery);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(tst::itemsOf(w->Frame1->f1), cols({"Name", "DoctorSpeciality"}));
    // The check shows the first row without a leading space. The browser puts one before each
    // value, so the space tells which of the two filled the list.
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), (QStringList{"Dr Asha", "Cardiology"}));
    // The width is the length of the column name but at least 10: Name has 4 letters and gets 10,
    // DoctorSpeciality has 16 and gets 16.
    EXPECT_EQ(tst::itemsOf(w->Frame1->LWidth), (QStringList{"10", "16"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LSpace), (QStringList{"1", "1"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LTotal), (QStringList{"N", "N"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LGroup), (QStringList{"N", "N"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LFormat), (QStringList{"", ""}));
    EXPECT_TRUE(w->Frame1->HS1->isEnabled());
    // The range is the row index, from 0 to the number of rows less one, so two rows give a
    // maximum of 1.
    EXPECT_EQ(w->Frame1->HS1->minimum(), 0);
    EXPECT_EQ(w->Frame1->HS1->maximum(), 1);
    // A passing check copies the query as typed into the template and starts the count of
    // conditions at 0 again.
    EXPECT_EQ(w->Frame1->Q2->toPlainText(), DoctorQuery);
    EXPECT_EQ(w->Frame1->ConditionCount, 0);
    // A current row of -1 is Qt's value for no current row: filling the lists must leave none of
    // them with a chosen line.
    for (QListWidget* l : {w->Frame1->f1, w->Frame1->f2, w->Frame1->LWidth, w->Frame1->LSpace, w->Frame1->LTotal,
                           w->Frame1->LGroup, w->Frame1->LFormat})
        EXPECT_EQ(l->currentRow(), -1) << l->objectName().toStdString();
    // The controls are the definition.
    EXPECT_EQ(w->def.Q1, DoctorQuery);
    EXPECT_EQ(w->def.Q2, DoctorQuery);
    EXPECT_EQ(w->def.f1, tst::itemsOf(w->Frame1->f1));
    EXPECT_EQ(w->def.LWidth, tst::itemsOf(w->Frame1->LWidth));
}

// No doctor has Active = 'X', so the result has columns but no rows. The names of 10, 14 and 11
// letters then show that the width comes from the name alone, from the lower limit of 10 upwards.
TEST_P(Workbench, WidthIsTheLengthOfALongNameAndAResultWithoutRowsLeavesDataEmpty)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name as TenLetters, Code as FourteenLetter, Specialist as ElevenChars "
                                 "from DoctorM where Active = 'X'"));
    EXPECT_EQ(tst::itemsOf(w->Frame1->f1), cols({"TenLetters", "FourteenLetter", "ElevenChars"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LWidth), (QStringList{"10", "14", "11"}));
    EXPECT_TRUE(tst::itemsOf(w->Frame1->f2).isEmpty());
    // Without rows the maximum stays at 0 and does not become -1.
    EXPECT_EQ(w->Frame1->HS1->maximum(), 0);
}

TEST_P(Workbench, ResultsBeyondTheSixteenBitRangeAreBrowsedNoFurtherThanTheFirstRow)
{
    ReportWriter* w = openDesigner();
    // The recursive query counts from 1 up to the number put in for %1, which gives a result of
    // exactly that many rows without filling a table.
    const QString rows = QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) "
                                        "select x from n");
    checkQuery(w, rows.arg(32768));
    // With 32768 rows the last index is 32767, the largest signed 16-bit number. One row more
    // would need 32768, so the maximum falls to 0 and only the first row, with the value 1, is
    // shown, without a message.
    EXPECT_EQ(w->Frame1->HS1->maximum(), 32767);
    checkQuery(w, rows.arg(32769));
    EXPECT_EQ(w->Frame1->HS1->maximum(), 0);
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), QStringList{"1"});
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_P(Workbench, FailingCheckShowsItsErrorEmptiesTheListsAndKeepsTheTemplate)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, DoctorQuery);
    // The template is changed after the check, so it differs from the query and has a parameter.
    // The key press in the box is what brings [Code] into the parameter list.
    typeInto(w->Frame1->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
    QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
    ASSERT_EQ(tst::itemsOf(w->Frame1->Lpara), QStringList{"Code"});
    // Read after the key press, so that it holds the text exactly as the failing checks below find
    // it.
    const QString kept = w->Frame1->Q2->toPlainText();

    // Two ways to fail: a table that does not exist, and an empty query box. Both must end in the
    // same state.
    for (const QString& bad : {QStringLiteral("select Nothing from Nowhere"), QString()}) {
        ui::script::clearShown();
        checkQuery(w, bad);
        ASSERT_EQ(ui::script::shown().size(), 1);
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1003: "))) << ui::script::last().toStdString();
        // The message has to go on after its prefix, so that the administrator also sees a reason.
        EXPECT_GT(ui::script::last().size(), QStringLiteral("Detected Error 1003: ").size());
        for (QListWidget* l : {w->Frame1->f1, w->Frame1->f2, w->Frame1->LWidth, w->Frame1->LSpace, w->Frame1->LTotal, w->Frame1->LGroup, w->Frame1->LFormat, w->Frame1->Lpara,
                               w->Frame1->LparaFmt, w->Frame1->LparaState})
            EXPECT_EQ(l->count(), 0) << l->objectName().toStdString();
        EXPECT_TRUE(w->def.f1.isEmpty());
        EXPECT_EQ(w->Frame1->Q2->toPlainText(), kept);
        EXPECT_EQ(w->def.Q2, kept);
        // The maximum is still that of the last good check. A failing check empties the lists but
        // leaves the browser's range alone, whereas a failing browse step sets it to 0.
        EXPECT_EQ(w->Frame1->HS1->maximum(), 1);
        EXPECT_EQ(w->focusWidget(), w->Frame1->Q1);
    }
    // The window goes on.
    ui::script::clearShown();
    checkQuery(w, DoctorQuery);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(w->Frame1->f1->count(), 2);
}

TEST_P(Workbench, BrowserShowsTheChosenRowUntrimmed)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, DoctorQuery);
    // The slider sends its change signal only when the value really changes. It goes from 0 to 1
    // and back, so that both steps run the query.
    w->Frame1->HS1->setValue(1);
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), (QStringList{" Dr Ravi", " Orthopaedics"}));
    EXPECT_EQ(w->def.f2, tst::itemsOf(w->Frame1->f2));
    EXPECT_EQ(w->Frame1->HS1->maximum(), 1);
    w->Frame1->HS1->setValue(0);
    // Row 0 comes back with the leading space, although the check had shown it as "Dr Asha".
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), (QStringList{" Dr Asha", " Cardiology"}));
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

// Whatever read-only query the check runs, the browser runs again: one
// that begins with a common table expression or a comment too.
TEST_P(Workbench, BrowserRunsEveryReadOnlyQueryTheCheckRuns)
{
    ReportWriter* w = openDesigner();
    const QString queries[] = {
        QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 5) select x from n"),
        QStringLiteral("-- the active doctors\nselect Name from DoctorM where Active = 'T' order by Code"),
    };
    // The browser counts from 0: index 2 of the numbers 1 to 5 is 3, and index 1 of the active
    // doctors is Dr Ravi.
    const QStringList expected[] = {{" 3"}, {" Dr Ravi"}};
    for (int i = 0; i < 2; ++i) {
        ui::script::clearShown();
        // The first round leaves the browser at 2. Going back to 0 here makes the step after the
        // check a real change in the second round too.
        w->Frame1->HS1->setValue(0);
        checkQuery(w, queries[i]);
        ASSERT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        const int maximum = w->Frame1->HS1->maximum();
        w->Frame1->HS1->setValue(i == 0 ? 2 : 1);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(tst::itemsOf(w->Frame1->f2), expected[i]) << queries[i].toStdString();
        EXPECT_EQ(w->Frame1->HS1->maximum(), maximum);
    }
    // Two statements are not browsed, and nothing of them runs again.
    checkQuery(w, QStringLiteral("select Name from DoctorM order by Code"));
    w->Frame1->HS1->setValue(0);
    // The text is replaced without a new check. A browse step runs what stands in the query box at
    // that moment, not the query last checked, so this is enough to bring the two statements to
    // the browser.
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM; delete from DoctorM"));
    ui::script::clearShown();
    w->Frame1->HS1->setValue(1);
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1001: ")));
    // All three doctors are still there, so the delete after the semicolon did not run.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM")).toInt(), 3);

    // A text that begins a transaction leaves none open after a browse
    // step: what the report connection writes next is committed.
    for (const QString& begins : {QStringLiteral("begin"), QStringLiteral("begin transaction")}) {
        // Each round needs a good check first. A browse step that fails sets the maximum to 0, and
        // then the value could not move to 1.
        checkQuery(w, QStringLiteral("select Name from DoctorM order by Code"));
        ASSERT_EQ(w->Frame1->HS1->maximum(), 2);
        ASSERT_EQ(w->Frame1->HS1->value(), 0);
        typeInto(w->Frame1->Q1, begins);
        const QStringList shown = tst::itemsOf(w->Frame1->f2);
        w->Frame1->HS1->setValue(1);
        // The step ran: it shows what the text gave (nothing), or its error.
        EXPECT_TRUE(tst::itemsOf(w->Frame1->f2) != shown || !ui::script::shown().isEmpty()) << begins.toStdString();
        {
            // This insert goes through the report connection. If the browsed text had left a
            // transaction open, the row would wait in it uncommitted and the count below would be
            // 0.
            db::OpenScope c(db::D().C());
            c->execute(QStringLiteral("insert into DoctorM (Active, Code, Name) values ('T', 'D8', 'Dr Later')"));
        }
        EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D8'")).toInt(), 1) << begins.toStdString();
        // The row is taken out again, so that the next round finds three doctors and a maximum of
        // 2.
        tst::exec(QStringLiteral("delete from DoctorM where Code = 'D8'"));
    }
}

// The browser shows the row where its thumb is let go, not every row the
// thumb passes on the way.
TEST_P(Workbench, DraggingTheBrowserShowsTheRowWhereItIsLetGo)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name from DoctorM order by Code"));
    ASSERT_EQ(w->Frame1->HS1->maximum(), 2);
    // While the slider is held down, moving it must change only its position and not its value.
    // Letting it go makes the last position the value, which runs the query once, for row 2.
    w->Frame1->HS1->setSliderDown(true);
    w->Frame1->HS1->setSliderPosition(1);
    // The missing leading space shows that the list is still the one from the check: even a browse
    // of row 0 would have written " Dr Asha".
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), QStringList{"Dr Asha"});
    w->Frame1->HS1->setSliderPosition(2);
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), QStringList{"Dr Asha"});
    w->Frame1->HS1->setSliderDown(false);
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), QStringList{" Dr Old"});
}

TEST_P(Workbench, BrowsingNeverRepeatsAChangeAndLeavesNoTransactionOpen)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, DoctorQuery);
    w->Frame1->HS1->setValue(1);
    // Holds Dr Ravi's row as the browser writes it. It is compared twice at the end of the test:
    // after the same step is repeated, and after a step that fails.
    const QStringList shownBefore = tst::itemsOf(w->Frame1->f2);
    // The check runs the text as typed, read-only as the report will run
    // it: the row does not go in.
    ui::script::clearShown();
    checkQuery(w, QStringLiteral("insert into DoctorM (Active, Code, Name) values ('T', 'D9', 'Dr New')"));
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1003: ")));
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D9'")).toInt(), 0);
    // Browsing it changes nothing either.
    ui::script::clearShown();
    // Called directly and not through the slider, so that the browse runs whatever value the
    // slider has at this point.
    w->Frame1->browseRow(0);
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1001: ")));
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D9'")).toInt(), 0);
    // The failing browse has set the maximum to 0. Only the next good check opens the range again.
    EXPECT_EQ(w->Frame1->HS1->maximum(), 0);

    // A text that begins a transaction leaves none open on the kept
    // connection: what the report connection writes next is committed.
    for (const QString& begins : {QStringLiteral("begin"), QStringLiteral("begin; select 1")}) {
        checkQuery(w, begins);
        {
            db::OpenScope c(db::D().C());
            c->execute(QStringLiteral("insert into DoctorM (Active, Code, Name) values ('T', 'D8', 'Dr Later')"));
        }
        EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D8'")).toInt(), 1) << begins.toStdString();
        tst::exec(QStringLiteral("delete from DoctorM where Code = 'D8'"));
    }
    // And a failing browse keeps the data shown.
    checkQuery(w, DoctorQuery);
    w->Frame1->HS1->setValue(1);
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), shownBefore);
    typeInto(w->Frame1->Q1, QStringLiteral("select Nothing from Nowhere"));
    ui::script::clearShown();
    // The step from 1 to 0 runs the bad text now in the query box. The list keeps Dr Ravi's row
    // although the slider has left it, and the maximum goes to 0.
    w->Frame1->HS1->setValue(0);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1001: ")));
    EXPECT_EQ(tst::itemsOf(w->Frame1->f2), shownBefore);
    EXPECT_EQ(w->Frame1->HS1->maximum(), 0);
}

TEST_P(Workbench, DoubleClicksOnFieldsWriteConditionsAndParameters)
{
    ReportWriter* w = openDesigner();
    const QString q = QStringLiteral("select Name, Specialist from DoctorM");
    checkQuery(w, q);
    doubleClickRow(w->Frame1->f1, 0);
    doubleClickRow(w->Frame1->f1, 1);
    // The first condition is joined with " where " and the second with " and ". The names come
    // from the field list, so PostgreSQL gives where name = '[name :]' and specialist =
    // '[specialist :]'.
    EXPECT_EQ(w->Frame1->Q2->toPlainText(), q + QStringLiteral(" where %1 = '[%1 :]' and %2 = '[%2 :]'").arg(col("Name"), col("Specialist")));
    EXPECT_EQ(w->def.Q2, w->Frame1->Q2->toPlainText());
    // The parameter's name is the whole text between the brackets, with the space and the colon.
    EXPECT_EQ(tst::itemsOf(w->Frame1->Lpara), cols({"Name :", "Specialist :"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LparaFmt), (QStringList{"String", "String"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LparaDisp), (QStringList{"N", "N"}));
    EXPECT_EQ(w->Frame1->ConditionCount, 2);

    // After a new check the next condition starts with " where " again;
    // Space in the list does what a double-click does.
    w->Frame1->Check->click();
    EXPECT_EQ(w->Frame1->ConditionCount, 0);
    // The check writes the query over the template, so both conditions are gone. The parameter
    // list starts again too: after the next condition it holds Specialist alone.
    EXPECT_EQ(w->Frame1->Q2->toPlainText(), q);
    clickRow(w->Frame1->f1, 1);
    QTest::keyClick(w->Frame1->f1, Qt::Key_Space);
    EXPECT_EQ(w->Frame1->Q2->toPlainText(), q + QStringLiteral(" where %1 = '[%1 :]'").arg(col("Specialist")));
    EXPECT_EQ(tst::itemsOf(w->Frame1->Lpara), cols({"Specialist :"}));
}

TEST_P(Workbench, EnterOrRightButtonOnAFieldAddsItBeforeEveryExactFrom)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name, Code from DoctorM"));
    // Two of the three are written "from" and one "FROM". The column goes before both small ones,
    // the one in the subquery too, and the one in capitals is left as it is.
    typeInto(w->Frame1->Q2, QStringLiteral("select Name from DoctorM where Code in (select Code from DoctorM) union select Name FROM DoctorM"));
    clickRow(w->Frame1->f1, 1);
    QTest::keyClick(w->Frame1->f1, Qt::Key_Return);
    EXPECT_EQ(w->Frame1->Q2->toPlainText(), QStringLiteral("select Name, %1 from DoctorM where Code in (select Code, %1 from DoctorM) "
                                                   "union select Name FROM DoctorM").arg(col("Code")));
    typeInto(w->Frame1->Q2, QStringLiteral("select Code from DoctorM"));
    clickRow(w->Frame1->f1, 0);
    // The item's rectangle is in the coordinates of the list's viewport, so the click has to be
    // sent to the viewport and not to the list.
    QTest::mouseClick(w->Frame1->f1->viewport(), Qt::RightButton, {}, w->Frame1->f1->visualItemRect(w->Frame1->f1->item(0)).center());
    EXPECT_EQ(w->def.Q2, QStringLiteral("select Code, %1 from DoctorM").arg(col("Name")));
}

TEST_P(Workbench, CtrlEInTheQueryCopiesItAndChecks)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Frame1->Q1, DoctorQuery);
    // Check is not pressed in this test: the two columns found below can only come from the
    // shortcut. The query box must keep its text, without an "e" typed into it.
    QTest::keyClick(w->Frame1->Q1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), DoctorQuery);
    EXPECT_EQ(w->Frame1->f1->count(), 2);
    EXPECT_EQ(w->Frame1->Q1->toPlainText(), DoctorQuery);
    QTest::keyClick(w->Frame1->Q1, Qt::Key_A, Qt::ControlModifier);
    // Qt gives line breaks in a selection back as paragraph separators. The query is a single
    // line, so the plain comparison holds.
    EXPECT_EQ(w->Frame1->Q1->textCursor().selectedText(), DoctorQuery);
}

TEST_P(Workbench, ExecuteRunsTheQueryWithPageWidth5000AndASaveKeepsIt)
{
    ReportWriter* w = openDesigner();
    const QString q = QStringLiteral("select Name from DoctorM where Active = 'T' order by Code");
    typeInto(w->Frame1->Q1, q);
    w->Frame1->FSection->setText(QStringLiteral("Clinic"));
    w->Frame1->FreportName->setText(QStringLiteral("Doctors"));
    // Nothing was checked before, so the trial run itself has to copy the query, check it, set the
    // page width and show the report.
    w->Frame1->BExec->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), q);
    EXPECT_EQ(w->def.TPageWidth, QStringLiteral("5000"));
    EXPECT_EQ(tst::itemsOf(w->Frame1->f1), cols({"Name"}));
    EXPECT_EQ(w->def.Q1, q);
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Ravi")));
    EXPECT_FALSE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Old")));
    // openDesigner had placed the designer at the top. The trial run moves it down and leaves it
    // open, so that it stays usable beside the report.
    EXPECT_EQ(w->Frame1->pos(), QPoint(ui::px(1), ui::px(6400)));
    EXPECT_FALSE(w->Frame1->isHidden());
    EXPECT_TRUE(w->FPara->isHidden());
    // The width of 5000 goes into the format box as well as the definition, and the save below
    // stores it with the report.
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TPageWidth"))->text(), QStringLiteral("5000"));

    ui::script::clearShown();
    w->Frame1->BSave->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully"));
    EXPECT_TRUE(w->Frame1->isHidden());
    EXPECT_EQ(tst::scalar(QStringLiteral("select TPageWidth from ReportM where Active = 'T' and Name = 'Doctors'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("5000"));
}

// The panel of an earlier "Vie&w report" does not come back with its rows
// when the trial run shows the report; the panel's own "&View" keeps it.
TEST_P(Workbench, ExecuteLeavesTheParameterPanelHiddenAlsoAfterViewReportBuiltOne)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Frame1->Q2, QStringLiteral("select Name from DoctorM where Code = '[Code]'"));
    QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
    // This way runs the template and not the query box: its one parameter gives the panel one box
    // to fill in, and D2 picks Dr Ravi.
    w->Frame1->OK->click();
    ASSERT_FALSE(w->FPara->isHidden());
    ASSERT_FALSE(w->TA[0]->isHidden());
    w->TA[0]->setText(QStringLiteral("D2"));
    w->BView->click();
    EXPECT_FALSE(w->FPara->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Ravi")));

    w->MBEdit->click();
    ASSERT_FALSE(w->Frame1->isHidden());
    // The new query has no parameter. The check within the trial run writes it over the template,
    // so the panel has nothing to ask for and must be hidden.
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    w->Frame1->BExec->click();
    EXPECT_TRUE(w->FPara->isHidden());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Asha")));
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TPageWidth"))->text(), QStringLiteral("5000"));
}

TEST_P(Workbench, ExecuteAfterAFailingCheckGoesOnWithThePreviousTemplate)
{
    ReportWriter* w = openDesigner();
    checkQuery(w, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    typeInto(w->Frame1->Q1, QStringLiteral("select Nothing from Nowhere"));
    w->Frame1->BExec->click();
    // The first message is looked at, since the trial run goes on after the failed check and may
    // show others.
    EXPECT_TRUE(ui::script::shown().first().startsWith(QStringLiteral("Detected Error 1003: ")));
    // The definition keeps the last query that passed, although the box shows the bad text. The
    // report is made from the template that belongs to it, so Dr Asha appears.
    EXPECT_EQ(w->def.Q1, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Asha")));
    EXPECT_TRUE(w->FPara->isHidden());
}

// Whatever runs the administrator's text (the check, a browse step, the
// trial run, the report run after "Vie&w report") leaves no transaction of
// the text's open on the report connection: another connection can write
// at once (SQLite says "database is locked" while one holds its lock), and
// what the report connection writes next is committed.
TEST_P(Workbench, NoTextLeavesATransactionOpenOnTheReportConnection)
{
    ReportWriter* w = openDesigner();
    enum class Action { Check, Browse, Execute, ViewReport };
    const struct {
        const char* what;
        Action action;
    } actions[] = {{"check", Action::Check},
                   {"browse", Action::Browse},
                   {"execute", Action::Execute},
                   {"view report", Action::ViewReport}};
    for (const auto& a : actions) {
        // Both texts can open a transaction on SQLite, where a savepoint outside a transaction
        // starts one. PostgreSQL refuses a savepoint outside a transaction block, so there the
        // text ends in an error, which must leave nothing open either.
        for (const QString& text : {QStringLiteral("begin"), QStringLiteral("savepoint a")}) {
            const std::string what = std::string(a.what) + ": " + text.toStdString();
            switch (a.action) {
            case Action::Check:
                checkQuery(w, text);
                break;
            case Action::Browse:
                // A good check comes first, because a step needs a second row to go to. Only then
                // does the text under test replace the query.
                checkQuery(w, DoctorQuery);
                ASSERT_EQ(w->Frame1->HS1->maximum(), 1) << what;
                typeInto(w->Frame1->Q1, text);
                w->Frame1->HS1->setValue(1);
                break;
            case Action::Execute:
                typeInto(w->Frame1->Q1, text);
                w->Frame1->BExec->click();
                break;
            case Action::ViewReport:
                // Only this action runs the template; the other three take the text from the query
                // box. The last click brings the designer back for the next round.
                typeInto(w->Frame1->Q2, text);
                w->Frame1->OK->click();
                w->BView->click();
                w->MBEdit->click();
                break;
            }
            // Messages are dropped unread: whether a text fails depends on the engine, and this
            // test is only about what stays open.
            ui::script::clearShown();
            {
                // The report connection reads; another one then writes.
                db::OpenScope c(db::D().C());
                // A plain begin in SQLite takes no lock until the first read or write. This read
                // would make a transaction left open take its lock, so that the update from the
                // other connection below would run into it.
                c->execute(QStringLiteral("select count(*) from DoctorM"));
            }
            tst::exec(QStringLiteral("update DoctorM set Specialist = ? where Code = 'D1'"), {text});
            {
                db::OpenScope c(db::D().C());
                c->execute(QStringLiteral("insert into DoctorM (Active, Code, Name) values ('T', 'D8', 'Dr Later')"));
            }
            EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from DoctorM where Code = 'D8'")).toInt(), 1) << what;
            tst::exec(QStringLiteral("delete from DoctorM where Code = 'D8'"));
        }
    }
}

// The check and the browser run the query where it can only read: on
// SQLite the ODBC driver's file functions and load_extension are refused
// when SQLite prepares it; on PostgreSQL it runs as the reader role, which
// may not read the server's files or reload its configuration.
TEST_P(Workbench, CheckAndBrowserReachNoFileAndLoadNoCode)
{
    tst::Traps traps;
    const QStringList texts =
        engine() == tst::Engine::SQLite
            ? QStringList{QStringLiteral("select Name, blob_export(Name, '%1') from DoctorM").arg(traps.exportPath()),
                          QStringLiteral("select 0, load_extension('%1')").arg(tst::Traps::library())}
            : QStringList{QStringLiteral("select Name, pg_read_file('/etc/passwd') from DoctorM"),
                          QStringLiteral("select 0, pg_reload_conf()")};
    ReportWriter* w = openDesigner();
    for (const QString& text : texts) {
        // Each round starts from a good check, which fills the lists and opens the range to 1.
        // Without it the failing browse of the round before would leave the maximum at 0, and
        // setValue(1) would run nothing.
        checkQuery(w, DoctorQuery);
        w->Frame1->HS1->setValue(0);
        ui::script::clearShown();
        checkQuery(w, text);
        ASSERT_EQ(ui::script::shown().size(), 1) << text.toStdString();
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1003: "))) << text.toStdString();
        EXPECT_TRUE(tst::itemsOf(w->Frame1->f1).isEmpty());
        ui::script::clearShown();
        // The refused text is still in the query box, so this step sends it down the browser's own
        // way, which reports 1001 where the check reported 1003.
        w->Frame1->HS1->setValue(1);
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1001: "))) << text.toStdString();
    }
    // An error message alone does not show that nothing happened, so the traps are asked as well,
    // after both ways have run.
    EXPECT_FALSE(traps.wentOff());
}

// The tests above take the engine as their parameter, and googletest runs such tests only for a
// suite that has been instantiated. Without this line none of them would run.
TEST_ON_BOTH_ENGINES(Workbench);

}  // namespace
