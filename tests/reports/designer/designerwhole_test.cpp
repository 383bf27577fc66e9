// The report designer on the desktop the program is made for: 1280x1024,
// the main window's menu rows and status row taken, su logged in. Opened by
// F5 in the report window's password box, as by "Edit Report", every
// button and box of the designer lies inside the window and clear of the
// selection bar under it. The test command runs these cases at scale 1 and
// again at each scale a desktop is commonly set to (QT_SCALE_FACTOR).
#include "workbench_fixture.h"

#include "support/everyscreen.h"

#include "common/session.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>

using workbenchtest::DesignerFixture;
using reports::ReportWriter;

namespace {

class DesignerOnTheDesktop : public DesignerFixture<tst::SchemaTest> {
protected:
    void SetUp() override
    {
        DesignerFixture<tst::SchemaTest>::SetUp();
        if (IsSkipped())
            return;
        registerForms();
        ui::forms().show(QStringLiteral("Form1"));
        QApplication::processEvents();
        Session::login(QStringLiteral("su"), tst::everyRight());
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        Session::logout();
        DesignerFixture<tst::SchemaTest>::TearDown();
    }

    // The designer's buttons and boxes that lie, whole or in part, outside
    // `room` (in the window's coordinates), each as "name (x,y wxh)".
    static QStringList outside(ReportWriter* w, const QRect& room)
    {
        QStringList out;
        for (QWidget* c : w->Frame1->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w) || c->window() != w)
                continue;
            if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QLineEdit*>(c) &&
                !qobject_cast<QAbstractScrollArea*>(c))
                continue;
            if (c->objectName().isEmpty() || c->parentWidget() == w->Frame1->FFormatReport)
                continue;
            const QRect at(c->mapTo(w, QPoint()), c->size());
            if (!room.contains(at))
                out << QStringLiteral("%1 (%2,%3 %4x%5)")
                           .arg(c->objectName())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width())
                           .arg(at.height());
        }
        return out;
    }
};

TEST_F(DesignerOnTheDesktop, OpenedByF5OrEditReportEveryButtonAndBoxLiesInsideTheWindowAboveTheSelectionBar)
{
    const struct {
        const char* how;
        std::vector<Qt::Key> keys;
        bool edit;  // then "Edit Report" pressed
    } ways[] = {
        {"F5", {Qt::Key_F5}, false},
        {"F2, then Edit Report", {Qt::Key_F2}, true},
        {"F12, then Edit Report", {Qt::Key_F12}, true},
        {"F5 twice", {Qt::Key_F5, Qt::Key_F5}, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ReportWriter* w = window();
        w->show();
        w->activateWindow();
        w->UPassword->setText(workbenchtest::Master);
        for (const Qt::Key k : way.keys)
            QTest::keyClick(w->UPassword, k);
        if (way.edit)
            w->MBEdit->click();
        QApplication::processEvents();
        ASSERT_FALSE(w->Frame1->isHidden());

        // The window on the desktop's free area, the designer inside it.
        EXPECT_TRUE(ui::freeArea(w->screen()).contains(w->frameGeometry()));
        const QStringList offWindow = outside(w, w->rect());
        EXPECT_TRUE(offWindow.isEmpty()) << "off the window:\n  " << offWindow.join(QStringLiteral("\n  ")).toStdString();
        // Check, View report, Execute, Format report, Save report and Cancel,
        // and the definition's Section and Report Name, by name.
        for (QWidget* c : std::initializer_list<QWidget*>{w->Frame1->Check, w->Frame1->OK, w->Frame1->BExec,
                                                          w->Frame1->BRFormat, w->Frame1->BSave, w->Frame1->FBClose,
                                                          w->Frame1->FSection, w->Frame1->FreportName}) {
            EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w, QPoint()), c->size()))) << c->objectName().toStdString();
        }
        // Nothing of it over the selection bar ("Edit Report" stays in sight).
        const QStringList overBar = outside(w, w->designerRoom());
        EXPECT_TRUE(overBar.isEmpty()) << "below the designer's room:\n  "
                                       << overBar.join(QStringLiteral("\n  ")).toStdString();
        for (QWidget* bar : std::initializer_list<QWidget*>{w->UPassword, w->Section, w->ReportName, w->MBEdit,
                                                             w->MBView, w->MBExit}) {
            EXPECT_FALSE(w->Frame1->geometry().intersects(bar->geometry())) << bar->objectName().toStdString();
        }
        EXPECT_EQ(w->focusWidget(), w->Frame1->Q1);
        w->close();
        QApplication::processEvents();
        ASSERT_FALSE(ui::forms().find(QStringLiteral("ReportWriter")));
    }
}

}  // namespace
