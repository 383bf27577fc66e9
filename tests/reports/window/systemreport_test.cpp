// The public printing entry: a document form names a report of the section
// "SYSTEM" and gives its key; the report runs into the output file and the
// window shows it.
#include "reportwindow_fixture.h"
#include "support/printed.h"

#include "reports/window/systemreport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;

namespace {

// Builds the definition that several tests print by its key. The placeholder [No] stands outside
// quotes, as a number does, so the key " 10001" selects Asha's row and " 10002" Ravi's. A test can
// replace the query, or the parameter's format to see a key meet another kind of row.
reports::ReportDefinition opReceipt(const QString& query = QStringLiteral("select No, Name, Amount from Receipts where No = [No]"),
                                    const QString& format = QStringLiteral("String"))
{
    return definition(QStringLiteral("SYSTEM"), QStringLiteral("OP Receipt"), query,
                      {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Amount")},
                      {{QStringLiteral("No"), format}});
}

// The two Receipts rows come from WindowFixture. The tests are parameterised, and the macro at the
// end of the file supplies the database engines they run on.
class SystemReport : public WindowFixture<tst::SchemaDbTest> {};

TEST_P(SystemReport, RunsTheReceiptWithItsKey)
{
    save(opReceipt());
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
    ReportWriter* w = window();
    // The key stands in row 0 exactly as passed, leading space included; the query still reads it
    // as the number 10001.
    EXPECT_EQ(w->TA[0]->text(), QStringLiteral(" 10001"));
    EXPECT_TRUE(w->TA[0]->isHidden());
    EXPECT_TRUE(w->LA[0]->isHidden());
    // FConfigName holds the number of keys and the report's name, and FITems each key in brackets
    // with its space kept: one key gives "1.OP Receipt" and "[ 10001]".
    EXPECT_EQ(w->Frame1->FConfigName->text(), QStringLiteral("1.OP Receipt"));
    EXPECT_EQ(w->Frame1->FITems->text(), QStringLiteral("[ 10001]"));
    EXPECT_TRUE(w->CalledBySystem);
    // The entry runs the report without putting a password into the window.
    EXPECT_TRUE(w->UPassword->text().isEmpty());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RBPrint->isEnabled());
    const QString out = outputText();
    EXPECT_TRUE(out.contains(QStringLiteral("Asha"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Ravi")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Asha")));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();

    // "Exit" closes the window; the next call loads it afresh.
    w->RBExit->click();
    QApplication::processEvents();
    EXPECT_FALSE(ui::forms().find(QStringLiteral("ReportWriter")));
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10002")), QStringLiteral("Complete"));
    EXPECT_TRUE(outputText().contains(QStringLiteral("Ravi")));
}

// The entries with two and three keys: each key reaches the row of its
// place, the rows are hidden, and the report runs with them at once.
TEST_P(SystemReport, TwoAndThreeKeysFillTheFirstRowsAndRun)
{
    // [Who] stands in quotes and takes text, while [No] and the later [Sum] stand outside and take
    // numbers. The conditions are joined by "and", so a key that reached the wrong row would not
    // bring out the expected name.
    const QString query = QStringLiteral("select No, Name, Amount from Receipts where Name = '[Who]' and No = [No]");
    const QStringList columns{QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Amount")};
    save(definition(QStringLiteral("SYSTEM"), QStringLiteral("By Two"), query, columns,
                    {{QStringLiteral("Who")}, {QStringLiteral("No")}}));
    save(definition(QStringLiteral("SYSTEM"), QStringLiteral("By Three"), query + QStringLiteral(" and Amount = [Sum]"),
                    columns, {{QStringLiteral("Who")}, {QStringLiteral("No")}, {QStringLiteral("Sum")}}));
    // The field shown is the name the output must hold and left the one it must not. Ravi with
    // 10002 fits the second Receipts row alone; Asha with 10001 and 250 fits the first.
    const struct {
        QStringList keys;
        const char* config;
        const char* items;
        const char* shown;
        const char* left;
    } cases[] = {
        {{"Ravi", " 10002"}, "2.By Two", "[Ravi][ 10002]", "Ravi", "Asha"},
        {{"Asha", " 10001", " 250"}, "3.By Three", "[Asha][ 10001][ 250]", "Asha", "Ravi"},
    };
    for (const auto& c : cases) {
        const QString name = c.keys.size() == 2 ? QStringLiteral("By Two") : QStringLiteral("By Three");
        const QString result = c.keys.size() == 2 ? reports::SystemReport2(name, c.keys[0], c.keys[1])
                                                  : reports::SystemReport3(name, c.keys[0], c.keys[1], c.keys[2]);
        EXPECT_EQ(result, QStringLiteral("Complete")) << c.config;
        ReportWriter* w = window();
        for (qsizetype k = 0; k < c.keys.size(); ++k) {
            EXPECT_EQ(w->TA[k]->text(), c.keys[k]) << c.config;
            EXPECT_TRUE(w->TA[k]->isHidden()) << c.config;
            EXPECT_TRUE(w->LA[k]->isHidden()) << c.config;
        }
        EXPECT_EQ(w->Frame1->FConfigName->text(), QString::fromLatin1(c.config));
        EXPECT_EQ(w->Frame1->FITems->text(), QString::fromLatin1(c.items));
        EXPECT_TRUE(w->CalledBySystem);
        const QString out = outputText();
        EXPECT_TRUE(out.contains(QString::fromLatin1(c.shown))) << out.toStdString();
        EXPECT_FALSE(out.contains(QString::fromLatin1(c.left))) << out.toStdString();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        // A loaded window keeps its row texts from report to report, so it is unloaded here: the
        // second case must get its three values from its own keys.
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

// Documents print through printDocument: to the recorder in place while one
// lives (the latest, until it goes), and to the report window once none is.
TEST_P(SystemReport, DocumentsGoToTheRecorderInPlaceAndToTheWindowWhenNoneIs)
{
    save(opReceipt());
    {
        // The braces set the lifetimes: inner goes first and hands the printing back to outer, and
        // both are gone before the last call, which therefore reaches the window.
        tst::PrintedDocuments outer;
        {
            tst::PrintedDocuments inner;
            reports::printDocument(QStringLiteral("OP Receipt"), QStringLiteral(" 10001"));
            EXPECT_EQ(inner.calls(), QStringList{"OP Receipt| 10001"});
        }
        reports::printDocument(QStringLiteral("OP Receipt"), QStringLiteral(" 10002"));
        // Only the second call is listed, so the first went to inner alone and was not passed on
        // to outer.
        EXPECT_EQ(outer.calls(), QStringList{"OP Receipt| 10002"});
        // While a recorder was in place no window was loaded and no report was written; "<no
        // file>" is what outputText returns when the output file cannot be opened.
        EXPECT_FALSE(ui::forms().find(QStringLiteral("ReportWriter")));
        EXPECT_EQ(outputText(), QStringLiteral("<no file>"));
    }
    reports::printDocument(QStringLiteral("OP Receipt"), QStringLiteral(" 10001"));
    EXPECT_TRUE(window()->CalledBySystem);
    EXPECT_TRUE(outputText().contains(QStringLiteral("Asha"))) << outputText().toStdString();
}

TEST_P(SystemReport, TheKeyPassesWhateverThePasswordSetting)
{
    reports::ReportDefinition d = opReceipt();
    // The report has a password of its own, and the loop sets first an empty master password and
    // then one of 45 characters, longer than the 40 that UPassword accepts. Neither may stop a
    // printing call or bring up a message.
    d.Pwd = QStringLiteral("secret");
    save(d);
    for (const QString& master : {QString(), QString(45, QLatin1Char('m'))}) {
        tst::setMasterPassword(master);
        EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
        EXPECT_TRUE(outputText().contains(QStringLiteral("Asha")));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        // The second password must meet a newly loaded window, so that nothing kept from the first
        // pass decides the result.
        ui::forms().unloadAll();
        QApplication::processEvents();
    }
}

TEST_P(SystemReport, ADateFirstParameterStillTakesTheKey)
{
    // The parameter is declared a Date although the query compares it with a number. A Date row
    // starts with today's date, and the key has to replace it: only 10002 brings out Ravi and
    // leaves out Asha.
    save(opReceipt(QStringLiteral("select No, Name, Amount from Receipts where No = [No]"), QStringLiteral("Date")));
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10002")), QStringLiteral("Complete"));
    EXPECT_TRUE(outputText().contains(QStringLiteral("Ravi")));
    EXPECT_FALSE(outputText().contains(QStringLiteral("Asha")));
}

// A report's literals, in its query and in a header line, and a value
// filled into a literal print as written, whatever their characters: an
// emoji, a family joined by zero-width joiners, a letter of plane 2; a
// "contains" parameter holding an emoji finds its row.
TEST_P(SystemReport, EveryCharacterOfALiteralAndOfAFilledValuePrintsAsWritten)
{
    // The emoji and the plane 2 letter lie outside the basic plane, so UTF-16 stores each as two
    // units. Code that cut or measured the text by single units could split such a pair.
    const QString asha = QStringLiteral("Asha \U0001F600 Jos\u00E9"), family = QStringLiteral("\U0001F468\u200D\U0001F469 \U00020000");
    // The name is bound to the ? and not written into the statement, so the row holds exactly this
    // text.
    tst::exec(QStringLiteral("insert into Receipts values (10003, ?, 400)"), {asha});
    // arg replaces only %1, so the percent signs around [Who] stay in the query and make the
    // "contains" pattern.
    reports::ReportDefinition d =
        definition(QStringLiteral("SYSTEM"), QStringLiteral("Who"),
                   QStringLiteral("select No, Name, '%1' as \"Seen\" from Receipts where Name like '%[Who]%'").arg(family),
                   {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Seen")}, {{QStringLiteral("Who")}});
    // The header's text, font and size are parallel lists, so its one line comes with one empty
    // font and one empty size.
    d.LMultiLine0 = {QStringLiteral("select '%1 heading' as t").arg(asha)};
    d.LMFont0 = {QString()};
    d.LMSize0 = {QString()};
    save(d);
    // The emoji, a space and a J occur together only in the new name, so row 10003 is printed and
    // 10001 is not.
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("Who"), QStringLiteral("\U0001F600 J")), QStringLiteral("Complete"));
    QFile f(reports::outputFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read as UTF-8 here, because outputText decodes Latin-1 and would break each character beyond
    // ASCII into several.
    const QString out = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(out.contains(asha + QStringLiteral(" heading"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("10003"))) << out.toStdString();
    EXPECT_TRUE(out.contains(asha + QLatin1Char(' '))) << out.toStdString();
    EXPECT_TRUE(out.contains(family)) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("10001"))) << out.toStdString();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
}

TEST_P(SystemReport, UnsafeValuesNeverReachTheDatabase)
{
    // The stored name holds an apostrophe, a comment mark, a semicolon and a condition that is
    // true for any row. Equality must find this row and no other, which it does only if the value
    // stays one piece of text.
    tst::exec(QStringLiteral("insert into Receipts values (10003, ?, 10)"), {QStringLiteral("O'Brien -- ; ' or '1'='1")});
    reports::ReportDefinition d = definition(
        QStringLiteral("SYSTEM"), QStringLiteral("By Name"), QStringLiteral("select No, Name from Receipts where Name = '[Who]'"),
        {QStringLiteral("No"), QStringLiteral("Name")}, {{QStringLiteral("Who")}});
    // The header line is an update, so a value that broke out of its quotes would show in the
    // amounts. Only row 10003 may change, from 10 to 99.
    d.LMultiLine0 = {QStringLiteral("update Receipts set Amount = 99 where Name = '[Who]'")};
    d.LMFont0 = {QString()};
    d.LMSize0 = {QString()};
    save(d);
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("By Name"), QStringLiteral("O'Brien -- ; ' or '1'='1")),
              QStringLiteral("Complete"));
    const QString out = outputText();
    EXPECT_TRUE(out.contains(QStringLiteral("10003")));
    EXPECT_FALSE(out.contains(QStringLiteral("Asha")));
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select No, Amount from Receipts order by No")),
              (QStringList{"10001|250", "10002|300", "10003|99"}));

    // Where a number or a date stands, anything else is refused: nothing
    // runs and the output file stays as it was.
    ui::forms().unloadAll();
    QApplication::processEvents();
    // [No] stands outside quotes and needs a number, while [On] is a date inside quotes. The
    // condition on [On] is true for any date filled in, so it brings the date into the statement
    // without narrowing the rows.
    d = definition(QStringLiteral("SYSTEM"), QStringLiteral("By No"),
                   QStringLiteral("select No, Name from Receipts where No = [No] and '[On]' <> ''"),
                   {QStringLiteral("No"), QStringLiteral("Name")},
                   {{QStringLiteral("No")}, {QStringLiteral("On"), QStringLiteral("Date")}});
    // This update would show in the amounts if the header ran before the values were checked, so
    // the refusal has to come ahead of the header as well as the main query.
    d.LMultiLine0 = {QStringLiteral("update Receipts set Amount = 1 where No = [No]")};
    d.LMFont0 = {QString()};
    d.LMSize0 = {QString()};
    save(d);
    const QStringList rowsBefore = tst::rowsOf(QStringLiteral("select No, Amount from Receipts order by No"));
    const QString before = outputText();
    ui::script::clearShown();
    // A refused run returns an empty string in place of "Complete". Filled in as it stands, the
    // key would turn the header's condition into No = 7 or 1=1, which is true for each row, and
    // set all the amounts to 1.
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("By No"), QStringLiteral("7 or 1=1")), QString());
    EXPECT_EQ(ui::script::shown(), QStringList{"Invalid value for parameter No"});
    EXPECT_EQ(outputText(), before);
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select No, Amount from Receipts order by No")), rowsBefore);

    // A date that does not exist, typed on the panel.
    EXPECT_EQ(reports::SystemRep(QStringLiteral("By No")), QStringLiteral("Complete"));
    ReportWriter* w = window();
    EXPECT_FALSE(w->TA[0]->isHidden());
    w->TA[0]->setText(QStringLiteral(" 10001"));
    // February 2024 has 29 days, so this text has the form of a date but names none. It passes
    // from TD to TA as written, and the refusal comes only with "BView".
    w->TD[1]->setText(QStringLiteral("31/02/2024"));
    EXPECT_EQ(w->TA[1]->text(), QStringLiteral("31/02/2024"));
    ui::script::clearShown();
    w->BView->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"Invalid value for parameter On"});
    EXPECT_EQ(outputText(), before);
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select No, Amount from Receipts order by No")), rowsBefore);
    EXPECT_FALSE(w->RBPrint->isEnabled());

    // 2024 is a leap year, so this date exists and the run goes through. Its header now sets the
    // amount of 10001 to 1 and leaves the other two rows as they were.
    w->TD[1]->setText(QStringLiteral("29/02/2024"));
    w->BView->click();
    EXPECT_TRUE(outputText().contains(QStringLiteral("Asha")));
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select No, Amount from Receipts order by No")),
              (QStringList{"10001|1", "10002|300", "10003|99"}));
}

TEST_P(SystemReport, AnUndefinedNameRunsNothing)
{
    save(opReceipt());
    // A run that succeeds comes first, to leave an output file to compare with and a window that
    // already holds a definition.
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
    const QString before = outputText();
    ui::script::clearShown();
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("IP Receipt"), QStringLiteral(" 10002")), QString());
    EXPECT_EQ(ui::script::shown(), QStringList{"Report Not Defined"});
    EXPECT_EQ(outputText(), before);
    // The definition of the earlier report must be gone too, or its query would still be in the
    // window under a name that was not found.
    EXPECT_TRUE(window()->def.Q1.isEmpty());
}

TEST_P(SystemReport, ACallTakesOverAUsersRun)
{
    save(opReceipt());
    save(definition(QStringLiteral("Accounts"), QStringLiteral("All"), QStringLiteral("select Name from Receipts"),
                    {QStringLiteral("Name")}));
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(QStringLiteral("Master9"));
    w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Accounts")));
    w->sectionChosen();
    // Index 0 is enough, as the section Accounts holds a single report.
    w->ReportName->setCurrentIndex(0);
    w->reportChosen();
    w->MBView->click();
    w->BView->click();
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Ravi")));

    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
    // The call uses the window the user already has open, so the viewer has to be filled again:
    // the user's report listed Ravi, who would still be there if the old text stayed.
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(w->CalledBySystem);
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Asha")));
    EXPECT_FALSE(w->RTBReport->toPlainText().contains(QStringLiteral("Ravi")));
    EXPECT_FALSE(w->RTBReport->isHidden());
}

TEST_P(SystemReport, ACallDuringTheDesignerUsesAWindowOfItsOwn)
{
    save(opReceipt());
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(QStringLiteral("Master9"));
    QTest::keyClick(w->UPassword, Qt::Key_F5);
    // This text plays the part of an edit not yet saved. It and the visible frame must both
    // outlast the call, which they would not if the call read its own report into this window.
    w->def.Q2 = QStringLiteral("being edited");
    EXPECT_EQ(reports::SystemReport1(QStringLiteral("OP Receipt"), QStringLiteral(" 10001")), QStringLiteral("Complete"));
    EXPECT_EQ(w->def.Q2, QStringLiteral("being edited"));
    EXPECT_FALSE(w->Frame1->isHidden());
    EXPECT_TRUE(outputText().contains(QStringLiteral("Asha")));
    // The test holds no pointer to the window the call opened, so it is found among the top-level
    // widgets by its object name and closed, to keep it from staying open after the test.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->objectName() == QStringLiteral("ReportWriter"))
            top->close();
}

// Values typed on the panel: the text around a placeholder is read as the
// engine reads it, a comment with an apostrophe in it included, and a footer
// block is filled in as the one statement it runs as.
TEST_P(SystemReport, ValuesTypedOnThePanelCannotChangeAStatement)
{
    // Each row is one text such as "10001|Asha|250", in order of No, so a row added or changed by
    // a run shows up when two lists are compared.
    const auto receipts = [] { return tst::rowsOf(QStringLiteral("select No, Name, Amount from Receipts order by No")); };
    const QStringList before = receipts();
    // Types the values into the panel of report `name` and presses "View".
    const auto view = [&](const QString& name, const QStringList& typed) {
        ui::forms().unloadAll();
        QApplication::processEvents();
        EXPECT_EQ(reports::SystemRep(name), QStringLiteral("Complete"));
        ReportWriter* w = window();
        for (int i = 0; i < typed.size(); ++i) {
            // keyClicks adds to what a row already holds, so the row is emptied first.
            w->TA[i]->clear();
            QTest::keyClicks(w->TA[i], typed[i]);
        }
        // Cleared right before the click, so the list returned holds the messages of this run
        // alone; an empty list means that nothing was refused.
        ui::script::clearShown();
        w->BView->click();
        return ui::script::shown();
    };

    // The apostrophe belongs to a comment that ends at the line break. Taken for an opening quote,
    // it would make [No] seem to stand inside a literal, where "0 or 1=1" would be accepted as
    // text.
    reports::ReportDefinition d = definition(
        QStringLiteral("SYSTEM"), QStringLiteral("Visits"),
        QStringLiteral("select No, Name from Receipts -- the patient's visits\nwhere No = [No]"),
        {QStringLiteral("No"), QStringLiteral("Name")}, {{QStringLiteral("No")}});
    save(d);
    EXPECT_EQ(view(QStringLiteral("Visits"), {QStringLiteral("0 or 1=1")}),
              QStringList{"Invalid value for parameter No"});
    EXPECT_EQ(view(QStringLiteral("Visits"), {QStringLiteral(" 10002")}), QStringList{});
    EXPECT_TRUE(outputText().contains(QStringLiteral("Ravi")));
    EXPECT_FALSE(outputText().contains(QStringLiteral("Asha")));

    // A block whose literal goes on over a line break: the value after it
    // stands outside quotes, where only a number may go.
    d = definition(QStringLiteral("SYSTEM"), QStringLiteral("Stamp"), QString(), {}, {{QStringLiteral("X")}});
    // With no main query and no columns, the report consists of this footer block: four lines that
    // run as one statement from "begin" to "end".
    d.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into Receipts values (1, 'a"),
                    QStringLiteral("b', [X])"), QStringLiteral("end")};
    d.LMFont = d.LMSize = QStringList(4, QString());
    save(d);
    // Filled in as it stands, the value would finish the row (1, 'a b', 1) and add another with
    // 'c' and 42. The refusal depends on following the literal over the line break: it closes
    // after b, so [X] is outside it.
    EXPECT_EQ(view(QStringLiteral("Stamp"), {QStringLiteral("1), ((select count(*) from Receipts), 'c', 42")}),
              QStringList{"Invalid value for parameter X"});
    EXPECT_EQ(receipts(), before);
    EXPECT_EQ(view(QStringLiteral("Stamp"), {QStringLiteral("7")}), QStringList{});
    // The lines are joined by a space, so 'a and b' become the name "a b". Number 1 sorts ahead of
    // 10001, which puts the new row first.
    EXPECT_EQ(receipts(), QStringList{"1|a b|7"} + before);

    // A value inside a literal that goes on over a line break is text.
    d = definition(QStringLiteral("SYSTEM"), QStringLiteral("Printed"), QString(), {}, {{QStringLiteral("Name")}});
    // Here the literal opens on the second line and closes on the third, after the placeholder, so
    // any text may be filled in.
    d.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into Receipts values (2, 'Report for"),
                    QStringLiteral("[Name] printed', 5)"), QStringLiteral("end")};
    d.LMFont = d.LMSize = QStringList(4, QString());
    save(d);
    EXPECT_EQ(view(QStringLiteral("Printed"), {QStringLiteral("Smith")}), QStringList{});
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Name, Amount from Receipts where No = 2")),
              QStringList{"Report for Smith printed|5"});
    // This value tries to close the literal and add a row numbered 3. It must instead end up whole
    // inside the name of one more row numbered 2.
    EXPECT_EQ(view(QStringLiteral("Printed"), {QStringLiteral("O'Brien'), (3, 'x', 4")}), QStringList{});
    // The range takes in number 3, so an added row 'x' would be listed as well. Both expected rows
    // have number 2 and come in order of name, O'Brien before Smith.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Name from Receipts where No between 2 and 3 order by No, Name")),
              (QStringList{"Report for O'Brien'), (3, 'x', 4 printed", "Report for Smith printed"}));
}

// Supplies the engines as the parameter that TEST_P needs; without it the tests above would be
// defined but not run.
TEST_ON_BOTH_ENGINES(SystemReport);

}  // namespace
