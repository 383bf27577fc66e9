// "&Save report" in the designer as a user presses it: a saved report is
// listed at once in the selection bar, chosen, ready for "&Report"; a save
// that is refused or fails keeps the designer open with its work.
#include "workbench_fixture.h"

#include <QComboBox>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

int storedVersions()
{
    return tst::scalar(QStringLiteral("select count(*) from ReportM")).toInt();
}

class DesignerSave : public DesignerFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        DesignerFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        windowtest::save(windowtest::definition(QStringLiteral("Clinic"), QStringLiteral("Alpha"),
                                                QStringLiteral("select Name from DoctorM"), {QStringLiteral("Name")}));
    }

    // The designer opened, a query checked and the identity typed in.
    ReportWriter* designReport(const QString& section, const QString& name, const QString& query)
    {
        ReportWriter* w = openDesigner();
        checkQuery(w, query);
        typeInto(w->Frame1->FSection, section);
        typeInto(w->Frame1->FreportName, name);
        return w;
    }

    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    static void pressSave(ReportWriter* w)
    {
        ui::script::clearShown();
        QTest::mouseClick(w->Frame1->BSave, Qt::LeftButton);
    }
};

TEST_P(DesignerSave, ASavedReportIsListedAndChosenAtOnce)
{
    struct Case {
        const char* what;
        const char* section;
        const char* name;
        QStringList sections;  // in any order
        QStringList names;     // of the chosen section
    };
    const Case cases[] = {
        {"a new section", "Wards", "Beds", {"Clinic", "Wards"}, {"Beds"}},
        {"a known section", "Clinic", "Aardvark", {"Clinic", "Wards"}, {"Aardvark", "Alpha"}},
        // Saved under another section, a name leaves its old one; blanks
        // around the texts are kept in the rows and left out of the lists.
        {"a name moved", " Wards ", "Alpha ", {"Clinic", "Wards"}, {"Alpha", "Beds"}},
    };
    const QString query = QStringLiteral("select Name from DoctorM where Active = 'T' order by Code");
    for (const Case& c : cases) {
        ReportWriter* w = designReport(QString::fromUtf8(c.section), QString::fromUtf8(c.name), query);
        pressSave(w);
        ASSERT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully")) << c.what;
        EXPECT_TRUE(w->Frame1->isHidden()) << c.what;
        QStringList sections = tst::itemsOf(w->Section);
        sections.sort();
        EXPECT_EQ(sections, c.sections) << c.what;
        EXPECT_EQ(w->Section->currentText(), QString::fromUtf8(c.section).trimmed()) << c.what;
        EXPECT_EQ(tst::itemsOf(w->ReportName), c.names) << c.what;
        EXPECT_EQ(w->ReportName->currentText(), QString::fromUtf8(c.name).trimmed()) << c.what;
        // The window still holds what was saved.
        EXPECT_EQ(w->def.FSection, QString::fromUtf8(c.section)) << c.what;
        EXPECT_EQ(w->def.FreportName, QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(w->Frame1->Q1->toPlainText(), query) << c.what;
    }
    // "Clinic" kept "Aardvark" when "Alpha" left it.
    ReportWriter* w = window();
    w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Clinic")));
    w->sectionChosen();
    EXPECT_EQ(tst::itemsOf(w->ReportName), QStringList{"Aardvark"});
}

// Chosen after the save, the report runs under its name straight away.
TEST_P(DesignerSave, TheJustSavedReportRunsFromTheSelectionBar)
{
    ReportWriter* w = designReport(QStringLiteral("Wards"), QStringLiteral("Doctors on duty"),
                                   QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    // The report prints its name, the one chosen in the list.
    QTest::mouseClick(w->Frame1->BRFormat, Qt::LeftButton);
    // Clicked on its square, as a user ticks it.
    QWidget* tick = w->Frame1->formatSwitch(QStringLiteral("DispReportName"));
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QTest::mouseClick(w->Frame1->BFRExit, Qt::LeftButton);
    ASSERT_EQ(w->def.DispReportName, 1);
    pressSave(w);
    ASSERT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully"));
    ui::script::clearShown();
    QTest::mouseClick(w->MBView, Qt::LeftButton);
    ASSERT_FALSE(w->FPara->isHidden());
    QTest::mouseClick(w->BView, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Doctors on duty"))) << w->RTBReport->toPlainText().toStdString();
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Asha")));
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Dr Ravi")));
}

// Nothing stored: the designer stays with the work as typed, and the lists
// of the selection bar as they were.
TEST_P(DesignerSave, ARefusedSaveKeepsTheDesignerAndItsWork)
{
    struct Case {
        const char* what;
        QString section, name;
        ui::Answer overwrite;  // the answer to "Already Exists Overwrite"
        QString told;          // the last message, or its beginning
    };
    const Case cases[] = {
        {"no section", QString(), QStringLiteral("Beds"), ui::Answer::Ok,
         QStringLiteral("Section or Report Name cannot be blank")},
        {"no name", QStringLiteral("Wards"), QString(), ui::Answer::Ok,
         QStringLiteral("Section or Report Name cannot be blank")},
        {"a stored name, no section", QString(), QStringLiteral("Alpha"), ui::Answer::Ok,
         QStringLiteral("Section or Report Name cannot be blank")},
        {"overwrite cancelled", QStringLiteral("Wards"), QStringLiteral("Alpha"), ui::Answer::Cancel,
         QStringLiteral("Report [Alpha] Already Exists Overwrite ! ")},
        {"a section too long for its column", QString(60, QLatin1Char('W')), QStringLiteral("Beds"), ui::Answer::Ok,
         QStringLiteral("ERROR No.: ")},
    };
    const QString query = QStringLiteral("select Name, Specialist from DoctorM");
    for (const Case& c : cases) {
        ReportWriter* w = designReport(c.section, c.name, query);
        const QStringList sections = tst::itemsOf(w->Section);
        const int versions = storedVersions();
        ui::script::answer(c.overwrite);
        pressSave(w);
        ASSERT_FALSE(ui::script::shown().isEmpty()) << c.what;
        EXPECT_TRUE(ui::script::last().startsWith(c.told)) << c.what << ": " << ui::script::last().toStdString();
        EXPECT_EQ(storedVersions(), versions) << c.what;
        EXPECT_TRUE(w->Frame1->isVisible()) << c.what;
        EXPECT_EQ(w->Frame1->Q1->toPlainText(), query) << c.what;
        // (PostgreSQL names the columns in lower case.)
        EXPECT_EQ(tst::itemsOf(w->Frame1->f1).join(QLatin1Char('|')).toLower(), QStringLiteral("name|specialist")) << c.what;
        EXPECT_EQ(w->Frame1->FSection->text(), c.section) << c.what;
        EXPECT_EQ(w->Frame1->FreportName->text(), c.name) << c.what;
        EXPECT_EQ(tst::itemsOf(w->Section), sections) << c.what;

        // Mended, the same press saves and lists it.
        if (c.section.isEmpty() || c.section.size() > 40)
            typeInto(w->Frame1->FSection, QStringLiteral("Wards"));
        if (c.name.isEmpty() || c.overwrite == ui::Answer::Cancel)
            typeInto(w->Frame1->FreportName, QStringLiteral("Beds"));
        pressSave(w);
        EXPECT_EQ(ui::script::last(), QStringLiteral("Report Saved Successfully")) << c.what;
        EXPECT_TRUE(w->Frame1->isHidden()) << c.what;
        EXPECT_EQ(w->ReportName->currentText(), w->Frame1->FreportName->text()) << c.what;
        tst::exec(QStringLiteral("delete from ReportD where Name <> 'Alpha'"));
        tst::exec(QStringLiteral("delete from ReportM where Name <> 'Alpha'"));
        ui::forms().unloadAll();
    }
}

TEST_ON_BOTH_ENGINES(DesignerSave);

}  // namespace
