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
#include <QTest>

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

// Types `text` over what the box holds, as the user does.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

void typeAndUpdate(schema::F_InitialSetup* f, const QString& receipt, const QString& patient)
{
    typeInto(f->FReceiptNo, receipt);
    typeInto(f->FRFCode, patient);
    ui::script::input(QStringLiteral("Su#First1"));
    ui::script::input(QStringLiteral("Su#First1"));
    QTest::mouseClick(f->TestTables, Qt::LeftButton);
}

TEST_P(StartingNumbers, ANumberTheColumnsCannotHoldIsRefusedBeforeUpdate)
{
    const struct {
        const char* receipt;
        const char* patient;
        const char* box;
        const char* shown;
    } cases[] = {
        {"3000000000", "1001", "Receipt No", "3000000000"},
        {"10001", "1.5", "Patient ID No", "1.5"},
        {"1e20", "1001", "Receipt No", "100000000000000000000"},
        {"10001", "-7", "Patient ID No", "-7"},
        {"2147483647", "1001", "Receipt No", "2147483647"},
    };
    registerForms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receipt + std::string(" ") + c.patient);
        ui::forms().unloadAll();
        auto* f = dynamic_cast<schema::F_InitialSetup*>(ui::forms().show(QStringLiteral("F_InitialSetup")));
        ASSERT_NE(f, nullptr);
        ui::script::clearShown();
        typeAndUpdate(f, QString::fromLatin1(c.receipt), QString::fromLatin1(c.patient));
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QStringLiteral("The %1 must be a whole number from 0 to 2147483646: the database keeps it "
                                             "in a column of whole numbers, and the first number it gives is the one "
                                             "after it. %2 is not one. Nothing was changed.")
                                  .arg(QLatin1String(c.box), QLatin1String(c.shown))});
        EXPECT_FALSE(anyTableMade());
    }
}

// The highest seed whose next number still fits, and 0 (numbering starts
// at 1, as an empty box gives), are taken.
TEST_P(StartingNumbers, TheHighestThatLeavesANumberAndZeroAreTaken)
{
    registerForms();
    auto* f = dynamic_cast<schema::F_InitialSetup*>(ui::forms().show(QStringLiteral("F_InitialSetup")));
    ASSERT_NE(f, nullptr);
    typeAndUpdate(f, QStringLiteral("2147483646"), QStringLiteral("0"));
    EXPECT_TRUE(anyTableMade()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tst::scalar(QStringLiteral("select ReceiptNo from LedgerM where Active = 'S'")).toLongLong(), 2147483646);
    EXPECT_EQ(tst::scalar(QStringLiteral("select Icode from RegM where Active = 'S'")).toLongLong(), 0);
}

TEST_ON_BOTH_ENGINES(StartingNumbers);

}  // namespace
