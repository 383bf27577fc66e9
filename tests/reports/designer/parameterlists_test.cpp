// The parameter lists: rebuilt from the placeholders of the template, with
// their types, lookup queries and auto flags.
#include "workbench_fixture.h"

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

// Row i of Lpara, LparaFmt, LparaState and LparaDisp describes one parameter: its name, type,
// lookup query and auto flag. The tests read the widgets and the matching lists in w->def side by
// side, because an edit has to reach both.
class ParameterLists : public DesignerFixture<tst::SchemaTest> {
protected:
    ReportWriter* withTemplate(const QString& text)
    {
        ReportWriter* w = openDesigner();
        typeInto(w->Frame1->Q2, text);
        // This separate key press rebuilds the lists with the whole text in place. A text such as
        // "[x]" holds no space of its own, and a placeholder at the very end comes after the last
        // one typed.
        QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
        return w;
    }
    // The expected lengths come from names, so an empty list demands that all four widgets are
    // empty, and a repeated name needs a row for each occurrence.
    void expectFresh(ReportWriter* w, const QStringList& names)
    {
        EXPECT_EQ(tst::itemsOf(w->Frame1->Lpara), names);
        EXPECT_EQ(tst::itemsOf(w->Frame1->LparaFmt), QStringList(names.size(), QStringLiteral("String")));
        EXPECT_EQ(tst::itemsOf(w->Frame1->LparaState), QStringList(names.size(), QString()));
        EXPECT_EQ(tst::itemsOf(w->Frame1->LparaDisp), QStringList(names.size(), QStringLiteral("N")));
        EXPECT_EQ(w->def.Lpara, names);
        EXPECT_EQ(w->def.LparaDisp, tst::itemsOf(w->Frame1->LparaDisp));
    }
};

TEST_F(ParameterLists, SpaceInTheTemplateRebuildsFromThePlaceholdersBeforeItGoesIn)
{
    ReportWriter* w = withTemplate(QStringLiteral("select * from RegM where Name = '[Name :]' and Sex = '[Sex :]'"));
    expectFresh(w, {"Name :", "Sex :"});
    for (QListWidget* l : {w->Frame1->Lpara, w->Frame1->LparaFmt, w->Frame1->LparaState, w->Frame1->LparaDisp})
        EXPECT_EQ(l->currentRow(), 0) << l->objectName().toStdString();
    // The trailing blank shows that the key press still reaches the editor after the rebuild, and
    // the next check that def.Q2 includes it.
    EXPECT_TRUE(w->Frame1->Q2->toPlainText().endsWith(QStringLiteral("'[Sex :]' ")));
    EXPECT_EQ(w->def.Q2, w->Frame1->Q2->toPlainText());
}

TEST_F(ParameterLists, ScanRules)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    // A name runs from "[" to the next "]". In "[a[b]" the second "[" is therefore part of the
    // name, giving "a[b". Repeated and empty names keep their rows, while a bracket that is never
    // closed yields none.
    const Case cases[] = {
        {"[x] and [x]", {"x", "x"}},
        {"[a[b] then [c]", {"a[b", "c"}},
        {"[] and [d]", {"", "d"}},
        {"[e] and [never closed", {"e"}},
        {"no brackets", {}},
    };
    for (const Case& c : cases) {
        ReportWriter* w = withTemplate(QString::fromLatin1(c.text));
        expectFresh(w, c.names);
        if (c.names.isEmpty()) {
            // With no rows there is nothing to select, which Qt reports as -1 rather than 0.
            EXPECT_EQ(w->Frame1->Lpara->currentRow(), -1);
        }
        // The next case opens the designer anew, so w must not be used past this point.
        ui::forms().unloadAll();
    }
}

TEST_F(ParameterLists, TypeLookupAndAutoAreSetAndASpaceInTheTemplateResetsThem)
{
    ReportWriter* w = withTemplate(QStringLiteral("select * from DoctorM where Name = '[Name :]' and Code = '[Code]'"));
    doubleClickRow(w->Frame1->LparaFmt, 1);
    EXPECT_EQ(w->def.LparaFmt, (QStringList{"String", "Date"}));
    doubleClickRow(w->Frame1->LparaFmt, 1);
    EXPECT_EQ(w->def.LparaFmt, (QStringList{"String", "String"}));
    // The third double click leaves row 1 on "Date", so the closing Space has a type other than
    // the default to reset.
    doubleClickRow(w->Frame1->LparaFmt, 1);

    // Auto with no lookup: refused.
    doubleClickRow(w->Frame1->LparaDisp, 1);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Enter the Query first"));
    EXPECT_EQ(w->def.LparaDisp, (QStringList{"N", "N"}));

    clickRow(w->Frame1->LparaState, 1);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->Frame1->Tpara);
    QTest::keyClicks(w->Frame1->Tpara, QStringLiteral("select Code from DoctorM"));
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    EXPECT_EQ(w->def.LparaState, (QStringList{"", "select Code from DoctorM"}));
    EXPECT_EQ(w->Frame1->Tpara->text(), QString());
    EXPECT_EQ(w->focusWidget(), w->Frame1->Tpara);
    // The refusal above is still in the record and would fail the check that nothing was shown.
    ui::script::clearShown();
    doubleClickRow(w->Frame1->LparaDisp, 1);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(w->def.LparaDisp, (QStringList{"N", "Y"}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LparaDisp), w->def.LparaDisp);

    // Enter in the lookup editor on a row whose flag is "Y" turns it "N".
    clickRow(w->Frame1->LparaState, 1);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    EXPECT_EQ(w->Frame1->Tpara->text(), QStringLiteral("select Code from DoctorM"));
    // The keys are added to the text already there, so the editor must open with the cursor at its
    // end and nothing selected.
    QTest::keyClicks(w->Frame1->Tpara, QStringLiteral(" order by Code"));
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    EXPECT_EQ(w->def.LparaState.at(1), QStringLiteral("select Code from DoctorM order by Code"));
    EXPECT_EQ(w->def.LparaDisp, (QStringList{"N", "N"}));

    // One more Space in the template: every parameter starts afresh.
    w->Frame1->Q2->moveCursor(QTextCursor::End);
    QTest::keyClick(w->Frame1->Q2, Qt::Key_Space);
    expectFresh(w, {"Name :", "Code"});
}

TEST_F(ParameterLists, AutoOnAOneCharacterQueryIsRefused)
{
    ReportWriter* w = withTemplate(QStringLiteral("[x]"));
    clickRow(w->Frame1->LparaState, 0);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    // A single character counts as no query, so the refusal covers more than an empty text.
    QTest::keyClicks(w->Frame1->Tpara, QStringLiteral("s"));
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    ui::script::clearShown();
    doubleClickRow(w->Frame1->LparaDisp, 0);
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Enter the Query first")});
    EXPECT_EQ(w->def.LparaDisp, QStringList{"N"});
}

// A stored lookup query may be longer than the 250 characters the editor
// lets a user type (the store keeps 254): Enter in the list and Enter in
// the editor give it back whole, and a new query is still typed to 250.
TEST_F(ParameterLists, ALookupLongerThanTheTypingLimitIsEditedWhole)
{
    ReportWriter* w = withTemplate(QStringLiteral("[x] [y]"));
    QString stored = QStringLiteral("select Name from DoctorM where Name <> '");
    // The opening text has 40 characters, so 213 letters and the closing quote bring it to 254.
    stored += QString(253 - stored.size(), QLatin1Char('a')) + QLatin1Char('\'');
    ASSERT_EQ(stored.size(), 254);
    // As a load leaves a stored definition.
    w->def.LparaState = {stored, QString()};
    w->def.LparaDisp = {QStringLiteral("Y"), QStringLiteral("N")};
    // The lists in def were set directly, so the widgets have to be brought in line with them
    // before a row is clicked.
    w->Frame1->definitionLoaded();

    clickRow(w->Frame1->LparaState, 0);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    EXPECT_EQ(w->Frame1->Tpara->text(), stored);
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    EXPECT_EQ(w->def.LparaState, (QStringList{stored, QString()}));
    EXPECT_EQ(tst::itemsOf(w->Frame1->LparaState), w->def.LparaState);
    // Enter turns the flag back to "N" even though the query was not changed.
    EXPECT_EQ(w->def.LparaDisp, (QStringList{"N", "N"}));

    // Typing is still held to 250 characters.
    clickRow(w->Frame1->LparaState, 1);
    QTest::keyClick(w->Frame1->LparaState, Qt::Key_Return);
    // Of the 260 keys the last ten are dropped.
    QTest::keyClicks(w->Frame1->Tpara, QString(260, QLatin1Char('s')));
    QTest::keyClick(w->Frame1->Tpara, Qt::Key_Return);
    EXPECT_EQ(w->def.LparaState.at(1), QString(250, QLatin1Char('s')));
}

TEST_F(ParameterLists, ClickingARowSelectsItInAllFour)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("[p%1] ").arg(i);
    ReportWriter* w = withTemplate(text);
    ASSERT_EQ(w->Frame1->Lpara->count(), 12);
    // A scroll bar limits setValue to its current range, so the pending layout of the twelve new
    // rows has to be done first.
    QApplication::processEvents();
    w->Frame1->LparaState->verticalScrollBar()->setValue(5);
    clickRow(w->Frame1->LparaState, 7);
    for (QListWidget* l : {w->Frame1->Lpara, w->Frame1->LparaFmt, w->Frame1->LparaDisp}) {
        EXPECT_EQ(l->currentRow(), 7) << l->objectName().toStdString();
        // The comparison is with the clicked list's own position, not with 5, since the click
        // itself may scroll.
        EXPECT_EQ(l->verticalScrollBar()->value(), w->Frame1->LparaState->verticalScrollBar()->value()) << l->objectName().toStdString();
    }
}

TEST_F(ParameterLists, ACheckEmptiesNameTypeAndQueryButKeepsAuto)
{
    ReportWriter* w = withTemplate(QStringLiteral("[x] [y]"));
    checkQuery(w, QStringLiteral("select Name from DoctorM"));
    EXPECT_EQ(w->Frame1->Lpara->count(), 0);
    EXPECT_EQ(w->Frame1->LparaFmt->count(), 0);
    EXPECT_EQ(w->Frame1->LparaState->count(), 0);
    // After a check the flags still have two rows while the other three lists have none, so code
    // that walks the lists together cannot count on equal lengths here.
    EXPECT_EQ(tst::itemsOf(w->Frame1->LparaDisp), (QStringList{"N", "N"}));
}

}  // namespace
