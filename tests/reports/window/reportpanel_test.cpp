// The parameter panel and the designer frame moved with the mouse, and the
// "?" buttons of the lookup rows, driven with real mouse and key events.
#include "reportwindow_fixture.h"

#include "common/ui/twips.h"

#include <cstdlib>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;
using ui::px;
using ui::twips;

namespace reportpanel_test {

class ReportPanel : public WindowFixture<tst::SchemaTest> {
protected:
    // Opens the panel of a saved report as a user does: password, section,
    // report, "&Report".
    ReportWriter* panelOf(const reports::ReportDefinition& d)
    {
        save(d);
        ReportWriter* w = window();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        w->UPassword->setText(QStringLiteral("Master9"));
        w->Section->setCurrentIndex(w->Section->findText(d.FSection));
        emit w->Section->activated(w->Section->currentIndex());
        w->ReportName->setCurrentIndex(w->ReportName->findText(d.FreportName));
        emit w->ReportName->activated(w->ReportName->currentIndex());
        QTest::mouseClick(w->MBView, Qt::LeftButton);
        return w;
    }
    ReportWriter* twoRows()
    {
        return panelOf(definition(QStringLiteral("Accounts"), QStringLiteral("Two"),
                                  QStringLiteral("select Name from Receipts where Name = '[A]' or Name = '[B]'"),
                                  {QStringLiteral("Name")}, {{QStringLiteral("A")}, {QStringLiteral("B")}}));
    }
    static QPoint twipsPos(const QWidget* w) { return QPoint(twips(w->x()), twips(w->y())); }
    // Press at `from`, move through `via`, release at `to` (pixels in the frame).
    static void drag(QWidget* frame, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(frame, button, {}, from);
        QTest::mouseMove(frame, (from + to) / 2);
        QTest::mouseMove(frame, to);
        QTest::mouseRelease(frame, button, {}, to);
    }
};

TEST_F(ReportPanel, ThePanelMovesByTheMouseTravelInTwipsWhenTheButtonIsReleased)
{
    ReportWriter* w = twoRows();
    ASSERT_EQ(w->FPara->pos(), QPoint(0, 0));
    // Let the window be larger than the panel, as in the viewer.
    w->resize(px(12000), px(8000));
    w->FPara->move(0, 0);

    // Left of the labels is the frame's free area.
    const QPoint from(px(105), px(150));
    QTest::mousePress(w->FPara, Qt::LeftButton, {}, from);
    QTest::mouseMove(w->FPara, from + QPoint(px(900), px(450)));
    EXPECT_EQ(w->FPara->pos(), QPoint(0, 0)) << "the panel moves only at the release";
    QTest::mouseRelease(w->FPara, Qt::LeftButton, {}, from + QPoint(px(900), px(450)));
    EXPECT_EQ(twipsPos(w->FPara), QPoint(900, 450));

    // Back up and to the left; the right button drags too.
    drag(w->FPara, from, from - QPoint(px(300), px(150)), Qt::RightButton);
    EXPECT_EQ(twipsPos(w->FPara), QPoint(600, 300));

    // A release without a press of its own moves nothing.
    QTest::mouseRelease(w->FPara, Qt::LeftButton, {}, from + QPoint(px(600), 0));
    EXPECT_EQ(twipsPos(w->FPara), QPoint(600, 300));
    // The rows and buttons went with the panel.
    EXPECT_EQ(w->TA[0]->mapTo(w, QPoint(0, 0)), QPoint(px(600) + px(2160), px(300) + px(270)));
}

TEST_F(ReportPanel, PressesOnTheRowsAndButtonsAreNoDrag)
{
    ReportWriter* w = twoRows();
    w->resize(px(12000), px(8000));
    w->FPara->move(0, 0);
    const QPoint travel(px(600), px(300));
    struct Grip {
        const char* what;
        QWidget* on;
    };
    for (const Grip& g : {Grip{"label", w->LA[0]}, Grip{"value box", w->TA[1]}, Grip{"View", w->BView}}) {
        const QPoint from = g.on->geometry().center();
        drag(w->FPara, from, from + travel);
        EXPECT_EQ(w->FPara->pos(), QPoint(0, 0)) << g.what;
    }
    EXPECT_EQ(w->LA[0]->text(), QStringLiteral("A"));
    // The place of a row that serves no parameter is free area.
    const QPoint hidden = w->TA[2]->geometry().center();
    ASSERT_TRUE(w->TA[2]->isHidden());
    ASSERT_LT(w->TA[2]->geometry().bottom(), w->BView->y());
    drag(w->FPara, hidden, hidden + travel);
    EXPECT_EQ(twipsPos(w->FPara), QPoint(600, 300));
}

TEST_F(ReportPanel, ReleasedOutsideTheWindowThePanelStaysWithinReach)
{
    ReportWriter* w = twoRows();
    const QPoint from(px(60), px(60));
    // Far past the right and lower edges, then far past the upper left corner.
    drag(w->FPara, from, from + QPoint(w->width() * 3, w->height() * 3));
    EXPECT_EQ(w->FPara->mapTo(w, from), QPoint(w->width() - 1, w->height() - 1));
    const QPoint grabbed = from;
    drag(w->FPara, grabbed, grabbed - QPoint(w->width() * 5, w->height() * 5));
    EXPECT_EQ(w->FPara->mapTo(w, grabbed), QPoint(0, 0));
    // Still reachable: it can be dragged back home.
    drag(w->FPara, grabbed, grabbed + QPoint(px(60), px(60)) - w->FPara->mapTo(w, grabbed));
    EXPECT_EQ(w->FPara->pos(), QPoint(0, 0));
}

TEST_F(ReportPanel, TheDesignerFrameDragsTheSameWay)
{
    ReportWriter* w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->UPassword->setText(QStringLiteral("Master9"));
    QTest::keyClick(w->UPassword, Qt::Key_F2);
    QTest::mouseClick(w->MBEdit, Qt::LeftButton);
    ASSERT_FALSE(w->Frame1->isHidden());
    w->Frame1->move(px(1500), px(1500));
    // A free point of the frame: its left edge, under the caption.
    QPoint from;
    for (int y = 20; y < w->Frame1->height() && from.isNull(); ++y)
        if (!w->Frame1->childAt(QPoint(2, y)))
            from = QPoint(2, y);
    ASSERT_FALSE(from.isNull());
    QTest::mousePress(w->Frame1, Qt::LeftButton, {}, from);
    QTest::mouseMove(w->Frame1, from - QPoint(px(450), px(750)));
    EXPECT_EQ(twipsPos(w->Frame1), QPoint(1500, 1500));
    QTest::mouseRelease(w->Frame1, Qt::LeftButton, {}, from - QPoint(px(450), px(750)));
    EXPECT_EQ(twipsPos(w->Frame1), QPoint(1050, 750));
    // A press on one of its controls is no drag.
    const QPoint onQuery = w->Frame1->Q1->mapTo(w->Frame1, w->Frame1->Q1->rect().center());
    drag(w->Frame1, onQuery, onQuery + QPoint(px(600), px(600)));
    EXPECT_EQ(twipsPos(w->Frame1), QPoint(1050, 750));
}

TEST_F(ReportPanel, QuestionMarkShowsTheLookupListOverTheValue)
{
    const QString names = QStringLiteral("select Name from Receipts order by No");
    ReportWriter* w = panelOf(definition(
        QStringLiteral("Accounts"), QStringLiteral("Looked"), QStringLiteral("select Name from Receipts where Name = '[A]'"),
        {QStringLiteral("Name")},
        {{QStringLiteral("A"), QStringLiteral("String"), names, QStringLiteral("N")},
         {QStringLiteral("B"), QStringLiteral("String"), names, QStringLiteral("Y")},
         {QStringLiteral("C")}}));
    EXPECT_TRUE(w->TC[0]->isHidden());
    EXPECT_FALSE(w->HA[0]->isHidden());
    EXPECT_FALSE(w->HA[1]->isHidden());
    EXPECT_TRUE(w->HA[2]->isHidden());
    EXPECT_EQ(w->HA[0]->text(), QStringLiteral("?"));
    // The row's name is readable on the panel.
    const QColor ink = w->LA[0]->palette().color(QPalette::WindowText);
    const QColor ground = w->FPara->palette().color(QPalette::Window);
    EXPECT_GT(std::abs(ink.lightness() - ground.lightness()), 60) << ink.name().toStdString();
    EXPECT_EQ(w->HA[0]->geometry(), ui::twipsRect(4440, 270, 375, 375));
    EXPECT_EQ(w->HA[1]->geometry(), ui::twipsRect(4440, 270 + 408, 375, 375));

    QTest::mouseClick(w->HA[0], Qt::LeftButton);
    ASSERT_FALSE(w->TC[0]->isHidden());
    // The list stands where the value box is and is the one seen there.
    EXPECT_EQ(w->TC[0]->geometry().topLeft(), w->TA[0]->geometry().topLeft());
    QWidget* seen = w->FPara->childAt(w->TA[0]->geometry().center());
    EXPECT_TRUE(seen == w->TC[0] || w->TC[0]->isAncestorOf(seen));
    EXPECT_EQ(tst::itemsOf(w->TC[0]), (QStringList{"Asha", "Ravi"}));
    EXPECT_TRUE(w->TA[0]->text().isEmpty()) << "\"?\" alone chooses nothing";
    EXPECT_FALSE(w->BView->isHidden());

    // A pick with the keyboard fills the value, and a display "N" list hides.
    w->activateWindow();
    w->TC[0]->setFocus();
    QTest::keyClick(w->TC[0], Qt::Key_Down);
    QTest::qWait(20);
    EXPECT_EQ(w->TA[0]->text(), QStringLiteral("Asha"));
    EXPECT_TRUE(w->TC[0]->isHidden());
    // "?" again shows the list once more, with the pick in it.
    QTest::mouseClick(w->HA[0], Qt::LeftButton);
    EXPECT_FALSE(w->TC[0]->isHidden());
    EXPECT_EQ(w->TC[0]->currentText(), QStringLiteral("Asha"));

    // On a display "Y" row the list is there already; "?" keeps it.
    QTest::mouseClick(w->HA[1], Qt::LeftButton);
    EXPECT_FALSE(w->TC[1]->isHidden());
    EXPECT_TRUE(w->TA[1]->text().isEmpty());
    EXPECT_TRUE(ui::script::shown().isEmpty());

    QTest::mouseClick(w->BView, Qt::LeftButton);
    EXPECT_EQ(w->def.Q1, QStringLiteral("select Name from Receipts where Name = 'Asha'"));
}

TEST_F(ReportPanel, QuestionMarkAfterARebuildShowsTheNewList)
{
    ReportWriter* w = panelOf(definition(
        QStringLiteral("Accounts"), QStringLiteral("First"), QStringLiteral("select Name from Receipts where Name = '[A]'"),
        {QStringLiteral("Name")},
        {{QStringLiteral("A"), QStringLiteral("String"), QStringLiteral("select Name from Receipts where No = 10002"),
          QStringLiteral("N")}}));
    QTest::mouseClick(w->HA[0], Qt::LeftButton);
    EXPECT_EQ(tst::itemsOf(w->TC[0]), QStringList{"Ravi"});
    QTest::mouseClick(w->RBExit, Qt::LeftButton);

    // The next report's row 0 has a list of its own; its "?" is hidden
    // again until pressed and shows only the new names.
    save(definition(QStringLiteral("Accounts"), QStringLiteral("Second"),
                    QStringLiteral("select Name from Receipts where Name = '[A]'"), {QStringLiteral("Name")},
                    {{QStringLiteral("A"), QStringLiteral("String"),
                      QStringLiteral("select Name from Receipts where No = 10001"), QStringLiteral("N")}}));
    w->ReportName->clear();
    emit w->Section->activated(w->Section->currentIndex());
    w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Second")));
    emit w->ReportName->activated(w->ReportName->currentIndex());
    QTest::mouseClick(w->MBView, Qt::LeftButton);
    EXPECT_TRUE(w->TC[0]->isHidden());
    QTest::mouseClick(w->HA[0], Qt::LeftButton);
    EXPECT_FALSE(w->TC[0]->isHidden());
    EXPECT_EQ(tst::itemsOf(w->TC[0]), QStringList{"Asha"});
}

}  // namespace reportpanel_test
