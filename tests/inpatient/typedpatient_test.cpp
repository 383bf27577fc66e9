// A typed patient number on every screen that looks a patient up by it: a
// whole number and nothing else (blanks around it allowed) loads the
// patient; anything else, such as a number followed by text or a fraction,
// gets the screen's own not-found reaction and loads nobody. On both engines.
#include "iptransfer_fixture.h"

#include "billing/payments.h"
#include "common/ui/flexgrid.h"
#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/iptransfer.h"
#include "support/dropdown.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TypedPatientNumber : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"),
                           QStringLiteral("IP Discharge"), QStringLiteral("Doctors Module"),
                           QStringLiteral("Payments and Receipts"), QStringLiteral("Lab Report")}))
            return;
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("1"), 300, 50);
        transfertest::patient(1002, QStringLiteral("Asha Rao"));
        transfertest::patient(1003, QStringLiteral("Ravi Kumar"));
        transfertest::admit(1003, 1, 1, QStringLiteral("Ward A"), QStringLiteral("1"));
    }
};

TEST_P(TypedPatientNumber, OnlyAWholeNumberLoadsAPatient)
{
    const struct {
        const char* form;
        const char* box;
        const char* typed;
        const char* messages;  // shown in turn, "|" between two; nullptr: nothing is shown
        const char* name;     // the name box afterwards
        const char* before = nullptr;  // a button pressed first
    } cases[] = {
        {"IPReg", "FRegno", "1002' or '1'='1", "Wrong Registration Number/ Patient Already Admitted", ""},
        {"IPReg", "FRegno", "1002abc", "Wrong Registration Number/ Patient Already Admitted", ""},
        {"IPReg", "FRegno", " 1002 ", nullptr, "Asha Rao"},
        {"IPTransfer", "FICode", "1003.7", "Invalid Patient ID", ""},
        {"IPTransfer", "FICode", "1003' or '1'='1", "Invalid Patient ID", ""},
        {"IPTransfer", "FICode", " 1003 ", nullptr, "Ravi Kumar"},
        {"IPDischarge", "FICode", "1003.7", "Invalid Patient ID", ""},
        {"IPDischarge", "FICode", "1003abc", "Invalid Patient ID", ""},
        {"IPDischarge", "FICode", " 1003 ", nullptr, "Ravi Kumar"},
        {"DocMod", "FRegno", "1002abc", "Patient Not Found|Enter the Reg No", ""},
        {"DocMod", "FRegno", " 1002 ", nullptr, "Asha Rao"},
        {"Payments", "FRegno", "1003abc", "Invalid Patient ID", "", "BInPatient"},
        {"Payments", "FRegno", " 1003 ", nullptr, "Ravi Kumar", "BInPatient"},
        {"LabRep", "FRFCode", "1002abc", nullptr, ""},
        {"LabRep", "FRFCode", " 1002 ", nullptr, "Asha Rao"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.form) + " \"" + c.typed + "\"";
        ui::forms().unloadAll();
        ui::Form* f = ui::forms().show(QString::fromLatin1(c.form));
        ASSERT_TRUE(f) << what;
        QApplication::setActiveWindow(f);
        if (c.before)
            f->find<QPushButton>(QString::fromLatin1(c.before))->click();
        ui::script::clearShown();
        auto* box = f->find<QLineEdit>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box) << what;
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(ui::script::shown(), c.messages ? QString::fromLatin1(c.messages).split(QLatin1Char('|')) : QStringList{})
            << what;
        EXPECT_EQ(f->find<QLineEdit>(QStringLiteral("FName"))->text(), QString::fromLatin1(c.name)) << what;
    }
}

// A save reads a typed number as the lookup does: the voucher refuses a text
// that its lookup refuses rather than post the number it begins with, and
// the transfer offers occupied beds exactly when its save writes the
// mother's number.
TEST_P(TypedPatientNumber, SavesReadTheNumberAsTheLookupDoes)
{
    auto* v = dynamic_cast<billing::Payments*>(ui::forms().show(QStringLiteral("Payments")));
    ASSERT_NE(v, nullptr);
    QApplication::setActiveWindow(v);
    v->BOutPatient->click();
    v->BAddSection->click();
    QTest::keyClicks(v->FsName, QStringLiteral("Refunds"));
    v->FsType->setCurrentIndex(v->FsType->findText(QStringLiteral("Out Patient")));
    v->FrBSave->click();
    const auto voucher = [&](const QString& regno) {
        v->FRegno->clear();
        v->FRegno->setFocus();
        QTest::keyClicks(v->FRegno, regno);
        QTest::keyClick(v->FRegno, Qt::Key_Return);  // a patient's voucher is for the patient looked up
        v->Fgrid->setFocus();
        v->Fgrid->setRow(1);
        v->Fgrid->setCol(0);
        QTest::keyClick(v->Fgrid, Qt::Key_Space);  // a key in column 0 opens the section picker
        v->FLoad->setCurrentIndex(v->FLoad->findText(QStringLiteral("Refunds")));
        QTest::keyClick(v->FLoad, Qt::Key_Return);
        for (const char* amount : {"5", "5"}) {
            QTest::keyClicks(v->Fgrid, QString::fromLatin1(amount));
            QTest::keyClick(v->Fgrid, Qt::Key_Return);
        }
        ui::script::clearShown();
        v->BSave->click();
    };
    voucher(QStringLiteral("1003abc"));
    EXPECT_EQ(ui::script::shown(), QStringList{"Invalid Patient ID"});
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from PaymentD")).toInt(), 0);
    EXPECT_EQ(v->Fgrid->textMatrix(1, 0), QStringLiteral("Refunds"));  // the voucher stays on the form
    v->BOutPatient->click();
    voucher(QStringLiteral(" 1003 "));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select distinct RFCode from LedgerM where Code = 'SPECIAL'")), QStringList{"1003"});
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Regno from PaymentD")), QStringList{"1003"});

    // Bed 1 is taken by the patient himself, bed 2 is free.
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 300, 50);
    auto* t = dynamic_cast<inpatient::IPTransfer*>(ui::forms().show(QStringLiteral("IPTransfer")));
    ASSERT_NE(t, nullptr);
    QApplication::setActiveWindow(t);
    const auto bedsFor = [&](const QString& mother) {
        t->FICode->setFocus();
        QTest::keyClicks(t->FICode, QStringLiteral("1003"));
        QTest::keyClick(t->FICode, Qt::Key_Return);
        t->FBaby->clear();
        t->FBaby->setFocus();
        QTest::keyClicks(t->FBaby, mother);
        tst::clickEntry(t->FWard, QStringLiteral("Ward A"));
    };
    bedsFor(QStringLiteral("1002abc"));
    EXPECT_FALSE(t->BA[0]->isEnabled());  // bed 1, occupied: no mother's number
    QTest::mouseClick(t->BA[1], Qt::LeftButton);
    t->BTransfer->click();
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Bedno, MotherICode from IPPatientD where Status = 'ADMITTED'")),
              QStringList{"2|0"});

    // Only a patient's own mother opens a bed beside her: Ravi is registered as Asha's baby.
    tst::exec(QStringLiteral("update RegM set MotherID = 1002 where Icode = 1003"));
    ui::forms().unloadAll();
    t = dynamic_cast<inpatient::IPTransfer*>(ui::forms().show(QStringLiteral("IPTransfer")));
    QApplication::setActiveWindow(t);
    bedsFor(QStringLiteral("1002"));
    EXPECT_TRUE(t->BA[0]->isEnabled());  // a baby may lie beside its mother
    QTest::mouseClick(t->BA[0], Qt::LeftButton);
    t->BTransfer->click();
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Bedno, MotherICode from IPPatientD where Status = 'ADMITTED'")),
              QStringList{"1|1002"});
}

TEST_ON_BOTH_ENGINES(TypedPatientNumber);

}  // namespace
