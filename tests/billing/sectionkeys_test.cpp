// The voucher's section frame knows a section by its name without blanks
// around it, on either engine: "CASH " typed beside the stored CASH is that
// section, never a second one, and a new name is stored and offered without
// its blanks.
#include "support/schemadb.h"

#include "billing/collect.h"
#include "billing/payments.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/psearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::itemsOf;
using tst::rowsOf;

namespace {

class SectionKeys : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<billing::Payments>(QStringLiteral("Payments"));
        ui::forms().add<billing::Collect>(QStringLiteral("Collect"));
        ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Payments and Receipts")});
        f = dynamic_cast<billing::Payments*>(ui::forms().show(QStringLiteral("Payments")));
        QApplication::setActiveWindow(f);
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
    void addSection(const QString& name)
    {
        f->BAddSection->click();
        QTest::keyClicks(f->FsName, name);
        f->FsType->setCurrentIndex(f->FsType->findText(QStringLiteral("ALL")));
        ui::script::clearShown();
        f->FrBSave->click();
    }
    billing::Payments* f = nullptr;
};

TEST_P(SectionKeys, ASectionTypedWithBlanksIsTheStoredOne)
{
    for (const char* typed : {"CASH ", " CASH", "  CASH  "}) {
        SCOPED_TRACE(typed);
        addSection(QString::fromLatin1(typed));
        EXPECT_EQ(ui::script::shown(), QStringList{"Section Already Exists Cannot add"});
    }
    addSection(QStringLiteral(" Gifts "));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select '[' || Name || ']', Type from SectionM order by Name")),
              (QStringList{"[CASH]|ALL", "[Gifts]|ALL"}));
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH", "Gifts"}));
}

TEST_ON_BOTH_ENGINES(SectionKeys);

}  // namespace
