#pragma once

// The report window with two active doctors and one inactive, the
// installation's master password, an output folder of the test's own, and
// the designer opened as an administrator opens it.
#include "reports/window/reportwindow_fixture.h"

#include "common/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace workbenchtest {

using windowtest::clickRow;
using windowtest::doubleClickRow;
using windowtest::Master;

// Puts a text into a multi-line box as typed, the cursor at its end.
inline void typeInto(QTextEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->insertPlainText(text);
}

template <class Base>
class DesignerFixture : public windowtest::ReportWindowFixture<Base> {
protected:
    void SetUp() override
    {
        windowtest::ReportWindowFixture<Base>::SetUp();
        if (this->IsSkipped())
            return;
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('T', 'D1', 1, 'Dr Asha', 'Cardiology')"));
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('T', 'D2', 2, 'Dr Ravi', 'Orthopaedics')"));
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('F', 'D3', 3, 'Dr Old', 'General')"));
    }

    // The window shown, the master password typed and F5 pressed.
    reports::ReportWriter* openDesigner()
    {
        reports::ReportWriter* w = this->window();
        w->show();
        w->activateWindow();
        w->UPassword->setText(Master);
        QTest::keyClick(w->UPassword, Qt::Key_F5);
        // Placed at the top, so that every list lies on the screen.
        w->Frame1->move(w->Frame1->x(), 0);
        return w;
    }

    // Types a query into Q1 and presses "Ch&eck".
    void checkQuery(reports::ReportWriter* w, const QString& sql)
    {
        typeInto(w->Frame1->Q1, sql);
        w->Frame1->Check->click();
    }
};

}  // namespace workbenchtest
