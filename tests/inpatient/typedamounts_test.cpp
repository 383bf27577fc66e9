// Every document that posts to the journal, driven as its clerk would: an
// amount typed as 10.125 into the screen reaches the journal as 10.13, the
// cents it has always posted (halves away from zero), and the document's
// other lines follow from it in whole cents; on both engines.
#include "documents_fixture.h"

#include <functional>

namespace {

using namespace documentstest;

// The out-patient visit: the registration fee typed over the doctor's tariff.
void opVisit()
{
    auto* f = open<registration::OPReg>("OPReg");
    typeOver(f->FICode, QStringLiteral("1002"));
    QTest::keyClick(f->FICode, Qt::Key_Return);
    choose(f->FDoctor, QStringLiteral("Rao"));
    ASSERT_EQ(f->FRegFee->text(), QStringLiteral("50.00"));
    typeOver(f->FRegFee, QStringLiteral("10.125"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("210.13"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

// The pharmacy bill of a walk-in: 10 tablets at 2.50, the concession typed.
void pharmacyBill()
{
    auto* f = open<billing::PharmacyBilling>("PharmacyBilling");
    QTest::mouseClick(f->BClear, Qt::LeftButton);  // Clear leaves the bill to a walk-in
    ASSERT_TRUE(f->FOUT->isChecked());
    QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
    pick(f->LItems, QStringLiteral("Paracetamol"));
    QTest::keyClicks(f->Fgrid, QStringLiteral("10"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("25.00"));
    typeOver(f->FConcess, QStringLiteral("10.125"));
    EXPECT_EQ(f->FNetAmt->text(), QStringLiteral("14.87"));  // as the journal's cash line below
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

// The services and laboratory bill of a walk-in: CBC and two dressings, the
// concession typed over the automatic one.
void serviceBill()
{
    auto* f = open<billing::SerNlab>("SerNlab");
    QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
    choose(f->FCompany, QStringLiteral("General"));
    choose(f->FWard, QStringLiteral("General Ward"));
    pick(f->LLab, QStringLiteral("CBC"));
    QTest::keyClicks(f->Fgrid, QStringLiteral("1"));
    pick(f->LService, QStringLiteral("Dressing"));
    QTest::keyClicks(f->Fgrid, QStringLiteral("2"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("185.00"));
    typeOver(f->FConcess, QStringLiteral("10.125"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

// The doctors' visits bill: one first visit of Dr Rao, his rate typed over the fee.
void doctorsVisits()
{
    auto* f = open<inpatient::DocVisit>("DocVisit");
    typeOver(f->FRFICode, QStringLiteral("1005"));
    QTest::keyClick(f->FRFICode, Qt::Key_Return);
    pick(f->LDoctor, QStringLiteral("Dr Rao"));
    at(f->Fgrid, 1, 3);
    QTest::keyClick(f->Fgrid, Qt::Key_Space);  // a key in "Visit Type" opens its list
    pick(f->LVisitType, QStringLiteral("First Visit"));
    ASSERT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("150"));
    at(f->Fgrid, 1, 4);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    QTest::keyClicks(f->Fgrid, QStringLiteral("10.125"));
    at(f->Fgrid, 1, 2);
    QTest::keyClicks(f->Fgrid, QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 5), QStringLiteral("10.13"));  // to the cent the journal holds
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

// The ward's issue: 10.125 units of an item of rate 1.
void wardIssue()
{
    auto* f = open<inpatient::WardMed>("WardMed");
    f->FromWard->setCurrentIndex(f->FromWard->findText(QStringLiteral("Ward A")));
    typeOver(f->FRFICode, QStringLiteral("1005"));
    QTest::keyClick(f->FRFICode, Qt::Key_Return);
    pick(f->LItems, QStringLiteral("ORS Sachet"));
    QTest::keyClicks(f->Fgrid, QStringLiteral("10.125"));
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

// The journal voucher: cash received as a donation, each cell typed.
void voucher()
{
    auto* f = open<billing::Payments>("Payments");
    QTest::keyClicks(f->FName, QStringLiteral("Lions Club"));
    const auto line = [f](const QString& section, const QString& debit, const QString& credit) {
        f->Fgrid->setFocus();
        f->Fgrid->setCol(0);
        QTest::keyClick(f->Fgrid, Qt::Key_Space);  // a key in column 0 opens the section picker
        f->FLoad->setCurrentIndex(f->FLoad->findText(section));
        QTest::keyClick(f->FLoad, Qt::Key_Return);
        QTest::keyClicks(f->Fgrid, debit);
        QTest::keyClick(f->Fgrid, Qt::Key_Return);
        QTest::keyClicks(f->Fgrid, credit);
        QTest::keyClick(f->Fgrid, Qt::Key_Return);
    };
    line(QStringLiteral("CASH"), QStringLiteral("10.125"), QString());
    line(QStringLiteral("Donations"), QString(), QStringLiteral("10.125"));
    EXPECT_EQ(f->LDr->text(), QStringLiteral("10.13"));
    EXPECT_EQ(f->LBalance->text(), QStringLiteral("0"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
}

struct Document {
    const char* name;
    const char* code;  // its journal lines' source tag
    std::function<void()> enter;
    QStringList journal;  // DrCr, ledger, particulars, debit, credit of its lines
};

class TypedAmountReachesTheJournal : public documentstest::Documents {};

TEST_P(TypedAmountReachesTheJournal, OnEveryDocument)
{
    const Document documents[] = {
        {"out-patient visit", "OPREG", opVisit,
         {"Cr|OP|Registraion Fee|0|10.13", "Cr|Rao|Consultation|0|200", "Dr|CASH|Registraion Fee|10.13|0",
          "Dr|CASH|Consultation|200|0"}},
        {"pharmacy bill", "PHA", pharmacyBill,
         {"Dr|CONCESSION|Pharmacy|10.13|0", "Dr|CASH|Pharmacy|14.87|0", "Cr|PHARMACY|Pharmacy|0|25"}},
        {"services and laboratory bill", "LABSC", serviceBill,
         {"Dr|CASH|Lab and Service|174.87|0", "Dr|CONCESSION|Concession for Lab and Service|10.13|0",
          "Cr|LAB|Laboratory Service for General Ward|0|150", "Cr|SERVICE|Service for General Ward|0|35"}},
        {"doctors' visits bill", "DOCVISIT", doctorsVisits,
         {"Dr|Sundary Debtors|DocVisit|10.13|0", "Cr|DOCVISIT|DocVisit|0|10.13"}},
        {"ward medicine issue", "WMed", wardIssue,
         {"Dr|Sundary Debtors|Pharmacy|10.13|0", "Cr|WARD|Ward A|0|10.13"}},
        {"journal voucher", "SPECIAL", voucher, {"Dr|ALL|CASH|10.13|0", "Cr|ALL|Donations|0|10.13"}},
    };
    for (const Document& d : documents) {
        SCOPED_TRACE(d.name);
        ui::script::clearShown();
        d.enter();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("select DrCr, GLedger, Particulars, DrAmount, CrAmount from LedgerM "
                                        "where Active = 'T' and Code = ? order by Icode, DrCr desc, GLedger"),
                         {QString::fromLatin1(d.code)}),
                  d.journal);
        ui::forms().unloadAll();
    }
}

TEST_ON_BOTH_ENGINES(TypedAmountReachesTheJournal);

}  // namespace
