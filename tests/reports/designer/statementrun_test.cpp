// Statement lines, their fonts and the page format as an administrator
// edits them on screen, and what the trial run then shows: the edits reach
// the run without a save in between.
#include "workbench_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace workbenchtest;
using reports::ReportWriter;

namespace statementruntest {

// The character format of the shown report in the middle of `text`.
QTextCharFormat formatOf(QTextEdit* viewer, const QString& text)
{
    QTextDocument* doc = viewer->document();
    const QTextCursor found = doc->find(text);
    if (found.isNull())
        return {};
    QTextCursor at(doc);
    at.setPosition(found.selectionStart() + int(text.size() / 2));
    return at.charFormat();
}

// Types one statement line into an empty statement list: F2, the text,
// Enter in the editor.
void typeFirstLine(QListWidget* lines, QLineEdit* editor, const QString& text)
{
    lines->setFocus();
    QTest::keyClick(lines, Qt::Key_F2);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

class StatementRun : public DesignerFixture<tst::SchemaDbTest> {};

TEST_P(StatementRun, FontsPickedForAStatementLineShowInTheTrialRun)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));

    // A header line with a font of its own; Enter on the list gives the
    // line its font and size rows.
    typeFirstLine(w->Frame1->LMultiLine0, w->Frame1->MultiText0, QStringLiteral("Display Doctors on duty"));
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Return);
    ASSERT_EQ(w->def.LMultiLine0, (QStringList{"Display Doctors on duty", ""}));
    clickRow(w->Frame1->LMFont0, 0);
    doubleClickRow(w->Frame1->LMFont0, 0);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    clickRow(w->Frame1->LMSize0, 0);
    doubleClickRow(w->Frame1->LMSize0, 0);
    QTest::keyClicks(w->Frame1->CFontSize, QStringLiteral("14"));
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Return);
    ASSERT_EQ(w->def.LMFont0, QStringList{"Tahoma"});
    ASSERT_EQ(w->def.LMSize0, QStringList{"14"});
    // A footer line that keeps the normal font.
    typeFirstLine(w->Frame1->LMultiLine, w->Frame1->MultiText, QStringLiteral("print End of list"));

    // The Windows print type, ticked on the format frame.
    w->Frame1->BRFormat->click();
    ASSERT_FALSE(w->Frame1->FFormatReport->isHidden());
    QCheckBox* windows = w->Frame1->formatSwitch(QStringLiteral("FWindows"));
    QTest::mouseClick(windows, Qt::LeftButton, {}, QPoint(5, windows->height() / 2));
    ASSERT_TRUE(windows->isChecked());
    EXPECT_EQ(w->def.FWindows, 1);
    w->Frame1->BFRExit->click();

    w->Frame1->BExec->click();
    const QString shown = w->RTBReport->toPlainText();
    ASSERT_TRUE(shown.contains(QStringLiteral("Doctors on duty"))) << shown.toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("Dr Ravi"))) << shown.toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("End of list"))) << shown.toStdString();

    const QTextCharFormat header = formatOf(w->RTBReport, QStringLiteral("Doctors on duty"));
    EXPECT_EQ(header.fontFamilies().toStringList(), QStringList{"Tahoma"});
    EXPECT_EQ(header.fontPointSize(), 14.0);
    for (const char* plain : {"Dr Ravi", "End of list"}) {
        const QTextCharFormat f = formatOf(w->RTBReport, QString::fromLatin1(plain));
        EXPECT_NE(f.fontFamilies().toStringList(), QStringList{"Tahoma"}) << plain;
        EXPECT_NE(f.fontPointSize(), 14.0) << plain;
    }
}

// Page settings typed on the format frame reach the run at once.
TEST_P(StatementRun, PageSettingsTypedOnTheFrameReachTheRun)
{
    ReportWriter* w = openDesigner();
    typeInto(w->Frame1->Q1, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    w->Frame1->BRFormat->click();
    const auto retype = [w](const char* name, const QString& text) {
        QLineEdit* box = w->Frame1->formatBox(QString::fromLatin1(name));
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    };
    retype("LeftMargin", QStringLiteral("4"));
    retype("TLineSpacing", QStringLiteral("2"));
    retype("TopMargin", QString());
    retype("Text3", QStringLiteral("Ward Three"));
    EXPECT_TRUE(w->Frame1->formatSwitch(QStringLiteral("Check3"))->isChecked());
    EXPECT_EQ(w->def.Check3, 1);
    w->Frame1->BFRExit->click();
    w->Frame1->BExec->click();

    QFile f(reports::outputFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // No top margin: the header text is the first line, four blanks in,
    // and two blank lines follow every printed line.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("    Ward Three"));
    EXPECT_TRUE(lines[1].trimmed().isEmpty()) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].trimmed().isEmpty()) << lines[2].toStdString();
    const qsizetype ravi = lines.indexOf(QRegularExpression(QStringLiteral("^    .*Dr Ravi.*")));
    ASSERT_GE(ravi, 0) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.value(ravi + 1).trimmed().isEmpty());
    EXPECT_TRUE(lines.value(ravi + 2).trimmed().isEmpty());
    EXPECT_FALSE(lines.value(ravi + 3).trimmed().isEmpty());
}

TEST_ON_BOTH_ENGINES(StatementRun);

}  // namespace statementruntest
