// The setup screen's starting numbers go into whole-number columns, and the
// first document takes the number after its seed: a number the columns
// cannot hold, or a fraction, is refused before Update in words naming its
// box, and nothing is made, the same on both engines.
#include "support/schemadb.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/initialsetup.h"
#include "schema/maintenance.h"
#include "shell/formlist.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class StartingNumbers : public tst::DbTest {
protected:
    void TearDown() override
    {
        Session::logout();
        tst::DbTest::TearDown();
    }
};

bool anyTableMade()
{
    db::OpenScope r(db::D().R());
    return schema::tableExists(*r, QStringLiteral("HospitalM")) || schema::tableExists(*r, QStringLiteral("LedgerM"));
}

TEST_P(StartingNumbers, ANumberTheColumnsCannotHoldIsRefusedBeforeUpdate)
{
    const struct {
        const char* receipt;
        const char* patient;
        const char* refusal;
    } cases[] = {
        {"3000000000", "1001",
         "The Receipt No must be a whole number from 1 to 2147483646: the database keeps it in a column of whole "
         "numbers, and the first number it gives is the one after it. 3000000000 is not one. Nothing was changed."},
        {"10001", "1.5",
         "The Patient ID No must be a whole number from 1 to 2147483646: the database keeps it in a column of whole "
         "numbers, and the first number it gives is the one after it. 1.5 is not one. Nothing was changed."},
        {"0", "1001",
         "The Receipt No must be a whole number from 1 to 2147483646: the database keeps it in a column of whole "
         "numbers, and the first number it gives is the one after it. 0 is not one. Nothing was changed."},
    };
    registerForms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receipt + std::string(" ") + c.patient);
        ui::forms().unloadAll();
        auto* f = dynamic_cast<schema::F_InitialSetup*>(ui::forms().show(QStringLiteral("F_InitialSetup")));
        ASSERT_NE(f, nullptr);
        f->FReceiptNo->setText(QString::fromLatin1(c.receipt));
        f->FRFCode->setText(QString::fromLatin1(c.patient));
        ui::script::input(QStringLiteral("Su#First1"));
        ui::script::input(QStringLiteral("Su#First1"));
        ui::script::clearShown();
        f->TestTables->click();
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_FALSE(anyTableMade());
    }
}

TEST_P(StartingNumbers, TheHighestThatLeavesANumberIsTaken)
{
    registerForms();
    auto* f = dynamic_cast<schema::F_InitialSetup*>(ui::forms().show(QStringLiteral("F_InitialSetup")));
    ASSERT_NE(f, nullptr);
    f->FReceiptNo->setText(QStringLiteral("2147483646"));
    f->FRFCode->setText(QStringLiteral("1"));
    ui::script::input(QStringLiteral("Su#First1"));
    ui::script::input(QStringLiteral("Su#First1"));
    f->TestTables->click();
    EXPECT_TRUE(anyTableMade()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tst::scalar(QStringLiteral("select ReceiptNo from LedgerM where Active = 'S'")).toLongLong(), 2147483646);
    EXPECT_EQ(tst::scalar(QStringLiteral("select Icode from RegM where Active = 'S'")).toLongLong(), 1);
}

TEST_ON_BOTH_ENGINES(StartingNumbers);

}  // namespace
