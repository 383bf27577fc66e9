// Two designers on one report: desk A is the report window under test,
// desk B another workstation's designer that saves through the store's
// plain save while A still shows what it loaded. A's "&Save report" writes
// only over the version it shows: a report saved elsewhere meanwhile is
// refused in words with A's work kept on screen, and a new name that
// another designer saved first is asked about before it is written over.
#include "workbench_fixture.h"

#include "support/seconddesk.h"

#include "reports/store/saving.h"

#include <QComboBox>

#include <functional>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

const QString AQuery = QStringLiteral("select Name, Specialist from DoctorM");
const QString BQuery = QStringLiteral("select Specialist from DoctorM");

QString overwrite(const char* name)
{
    return QStringLiteral("Report [%1] Already Exists Overwrite ! ").arg(QString::fromLatin1(name));
}

const QString Saved = QStringLiteral("Report Saved Successfully");

// The query stored as the current version of a name.
QString storedQuery(const QString& name)
{
    return tst::rowsOf(QStringLiteral("select Detail from ReportD where Active = 'T' and Name = ? and FldName = 'Q1' "
                                      "order by Sl"),
                       {name})
        .join(QString());
}

// Desk B's designer saves `name` with its own query, over the version it showed.
std::function<void(db::Connection&)> savedOnB(const QString& name)
{
    return [name](db::Connection& c) {
        reports::SaveExpectation shown;
        shown.shown = reports::storedVersion(c, name);
        const reports::ReportDefinition d =
            windowtest::definition(QStringLiteral("Clinic"), name, BQuery, {QStringLiteral("Specialist")});
        ASSERT_EQ(reports::writeDefinition(c, d, shown), reports::SaveOutcome::Saved);
    };
}

class TwoDesigners : public DesignerFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        DesignerFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        windowtest::save(windowtest::definition(QStringLiteral("Clinic"), QStringLiteral("Alpha"),
                                                QStringLiteral("select Name from DoctorM"), {QStringLiteral("Name")}));
    }

    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The designer open on "Alpha", chosen in the selection bar.
    ReportWriter* designerOnAlpha()
    {
        ReportWriter* w = openDesigner();
        choose(w->Section, QStringLiteral("Clinic"));
        choose(w->ReportName, QStringLiteral("Alpha"));
        EXPECT_EQ(w->Frame1->FreportName->text(), QStringLiteral("Alpha"));
        return w;
    }
    // The designer open with nothing loaded, a new report named in it.
    ReportWriter* designerOnNew(const QString& name)
    {
        ReportWriter* w = openDesigner();
        typeName(w->Frame1->FSection, QStringLiteral("Clinic"));
        typeName(w->Frame1->FreportName, name);
        return w;
    }
    static void typeName(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void pressSave(ReportWriter* w, ui::Answer overwrite)
    {
        ui::script::clearShown();
        ui::script::answer(overwrite);
        QTest::mouseClick(w->Frame1->BSave, Qt::LeftButton);
    }
};

TEST_P(TwoDesigners, ASaveWritesOnlyOverTheVersionTheDesignerShows)
{
    const QString refused = QStringLiteral(
        "Another workstation changed the report Alpha since this screen was loaded. Nothing was saved: choose the "
        "report again in the Report list to load the version stored now.");
    struct Case {
        const char* what;
        const char* name;
        bool loaded;  // chosen in the selection bar, or a new report typed in
        std::function<void(db::Connection&)> meanwhile;
        ui::Answer answer;  // to the overwrite question
        QStringList told;
        QString stored;  // the query of the name's current version afterwards
    };
    const Case cases[] = {
        {"a report saved on one workstation", "Alpha", true, nullptr, ui::Answer::Ok, {overwrite("Alpha"), Saved}, AQuery},
        {"a report saved elsewhere meanwhile", "Alpha", true, savedOnB(QStringLiteral("Alpha")), ui::Answer::Ok,
         {overwrite("Alpha"), refused}, BQuery},
        {"a new report on one workstation", "Beds", false, nullptr, ui::Answer::Ok, {Saved}, AQuery},
        {"a new name another designer saved before the press, not written over", "Beds", false, savedOnB(QStringLiteral("Beds")),
         ui::Answer::Cancel, {overwrite("Beds")}, BQuery},
        {"a new name another designer saved before the press, written over after OK", "Beds", false, savedOnB(QStringLiteral("Beds")),
         ui::Answer::Ok, {overwrite("Beds"), Saved}, AQuery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.name);
        ReportWriter* w = c.loaded ? designerOnAlpha() : designerOnNew(name);
        checkQuery(w, AQuery);
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        pressSave(w, c.answer);
        EXPECT_EQ(ui::script::shown(), c.told);
        EXPECT_EQ(storedQuery(name), c.stored);
        EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T' and Name = ?"), {name}).toInt(), 1);
        if (c.told.last() == Saved) {
            EXPECT_TRUE(w->Frame1->isHidden());
        } else {
            // The designer stays open with the work as it was.
            EXPECT_TRUE(w->Frame1->isVisible());
            EXPECT_EQ(w->Frame1->Q1->toPlainText(), AQuery);
            EXPECT_EQ(w->Frame1->FreportName->text(), name);
            EXPECT_EQ(w->def.Q1, AQuery);
        }
        ui::forms().unloadAll();
        tst::exec(QStringLiteral("delete from ReportD where Name <> 'Alpha'"));
        tst::exec(QStringLiteral("delete from ReportM where Name <> 'Alpha'"));
        tst::exec(QStringLiteral("delete from ReportD where Name = 'Alpha' and Active <> 'T'"));
        tst::exec(QStringLiteral("delete from ReportM where Name = 'Alpha' and Active <> 'T'"));
        windowtest::save(windowtest::definition(QStringLiteral("Clinic"), QStringLiteral("Alpha"),
                                                QStringLiteral("select Name from DoctorM"), {QStringLiteral("Name")}));
    }
}

// A new name that another designer saves between the press and the
// writing: the save finds it taken and writes nothing, and the designer's
// save then asks the overwrite question as for any stored name.
TEST_P(TwoDesigners, ANewNameTakenWhileTheSaveWritesIsNotWrittenOverUnseen)
{
    tst::SecondDesk(connectionString()).run(savedOnB(QStringLiteral("Beds")));
    reports::SaveExpectation nameFree;
    nameFree.nameFree = true;
    const reports::ReportDefinition mine = windowtest::definition(
        QStringLiteral("Clinic"), QStringLiteral("Beds"), AQuery, {QStringLiteral("Name"), QStringLiteral("Specialist")});
    EXPECT_EQ(reports::writeDefinition(mine, nameFree), reports::SaveOutcome::NameTaken);
    EXPECT_EQ(storedQuery(QStringLiteral("Beds")), BQuery);
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Name = 'Beds'")).toInt(), 1);
}

// The designer's own save is the version it shows next: a second save needs no reload.
TEST_P(TwoDesigners, TheVersionJustSavedIsTheOneTheDesignerShows)
{
    ReportWriter* w = designerOnAlpha();
    checkQuery(w, AQuery);
    pressSave(w, ui::Answer::Ok);
    ASSERT_EQ(ui::script::last(), Saved);
    w->MBEdit->click();
    checkQuery(w, BQuery);
    pressSave(w, ui::Answer::Ok);
    EXPECT_EQ(ui::script::shown(), (QStringList{overwrite("Alpha"), Saved}));
    EXPECT_EQ(storedQuery(QStringLiteral("Alpha")), BQuery);
}

// Chosen again after a refusal, the report shows the version stored now and saves over it.
TEST_P(TwoDesigners, ChoosingTheReportAgainAfterARefusalSaves)
{
    ReportWriter* w = designerOnAlpha();
    checkQuery(w, AQuery);
    tst::SecondDesk(connectionString()).run(savedOnB(QStringLiteral("Alpha")));
    pressSave(w, ui::Answer::Ok);
    ASSERT_EQ(storedQuery(QStringLiteral("Alpha")), BQuery);

    choose(w->Section, QStringLiteral("Clinic"));
    choose(w->ReportName, QStringLiteral("Alpha"));
    EXPECT_EQ(w->Frame1->Q1->toPlainText(), BQuery);
    checkQuery(w, AQuery);
    pressSave(w, ui::Answer::Ok);
    EXPECT_EQ(ui::script::shown(), (QStringList{overwrite("Alpha"), Saved}));
    EXPECT_EQ(storedQuery(QStringLiteral("Alpha")), AQuery);
}

TEST_ON_BOTH_ENGINES(TwoDesigners);

}  // namespace
