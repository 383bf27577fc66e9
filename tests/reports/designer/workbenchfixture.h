#pragma once

// The report window with two active doctors and one inactive, the
// installation's master password, an output folder of the test's own, and
// the designer opened as an administrator opens it.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "reports/engine/reportwriter.h"
#include "reports/store/outputfile.h"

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

inline const QString Master = QStringLiteral("Master9");

// Double-clicks a row of a list as a user does.
inline void doubleClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_TRUE(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Clicks a row of a list.
inline void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_TRUE(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Puts a text into a multi-line box as typed, the cursor at its end.
inline void typeInto(QTextEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->insertPlainText(text);
}

template <class Base>
class DesignerFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        reports::setOutputFolder(out_.path());
        master_ = InstallSettings::value(QStringLiteral("MasterReportPassword"));
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), Master);
        if (!ui::forms().has(QStringLiteral("ReportWriter")))
            ui::forms().add<reports::ReportWriter>(QStringLiteral("ReportWriter"));
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('T', 'D1', 1, 'Dr Asha', 'Cardiology')"));
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('T', 'D2', 2, 'Dr Ravi', 'Orthopaedics')"));
        tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) "
                                 "values ('F', 'D3', 3, 'Dr Old', 'General')"));
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        reports::setOutputFolder({});
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), master_);
        Base::TearDown();
    }

    reports::ReportWriter* window()
    {
        return ui::forms().access<reports::ReportWriter>(QStringLiteral("ReportWriter"));
    }

    // The window shown, the master password typed and F5 pressed.
    reports::ReportWriter* openDesigner()
    {
        reports::ReportWriter* w = window();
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
        typeInto(w->Q1, sql);
        w->Check->click();
    }

    QTemporaryDir out_;
    QVariant master_;
};

}  // namespace workbenchtest
