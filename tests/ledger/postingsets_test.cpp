// Every money document's posting set as a table: line numbers, sides,
// ledgers, particulars, narrations with their exact blanks, and which of the
// document's amounts each line carries.
#include "ledger/postingsets.h"

#include <gtest/gtest.h>

namespace {

using ledger::DrCr;

// One line of a set as it must read.
struct Expected {
    int offset;
    DrCr side;
    const char* ledger;
    const char* particulars;
    const char* narration;
    int amount;
    int otherAmount;
    int given = -1;  // the document's own account the line names, -1 for the fixed ledger
};

void expectLines(const ledger::PostingSet& set, const char* code, const std::vector<Expected>& lines)
{
    EXPECT_EQ(set.code, code);
    ASSERT_EQ(set.lines.size(), lines.size()) << code;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ledger::PostingLine& l = set.lines[i];
        const Expected& e = lines[i];
        EXPECT_EQ(l.offset, e.offset) << code << " line " << i;
        EXPECT_EQ(l.side, e.side) << code << " line " << i;
        EXPECT_EQ(l.account.given, e.given) << code << " line " << i;
        EXPECT_EQ(l.account.fixed, e.ledger) << code << " line " << i;
        EXPECT_EQ(l.particulars, e.particulars) << code << " line " << i;
        EXPECT_EQ(l.narration, e.narration) << code << " line " << i;
        EXPECT_EQ(l.amount, e.amount) << code << " line " << i;
        EXPECT_EQ(l.otherAmount, e.otherAmount) << code << " line " << i;
    }
}

TEST(PostingSets, OutPatientVisitCreditsTheFeesAgainstCashOrTheDebtors)
{
    const char* reg = "Being Amount collected towards OP Registration";
    const char* visit = "Being Amount collected towards OP Visit";
    expectLines(ledger::opCashPostings(), "OPREG",
                {{2, DrCr::Cr, "OP", "Registraion Fee", reg, 0, -1},
                 {3, DrCr::Cr, "", "Consultation", visit, 1, -1, 0},
                 {4, DrCr::Dr, "CASH", "Registraion Fee", reg, 0, -1},
                 {5, DrCr::Dr, "CASH", "Consultation", visit, 1, -1}});
    expectLines(ledger::opCreditPostings(), "OPREG",
                {{2, DrCr::Cr, "OP", "Registraion Fee", reg, 0, -1},
                 {3, DrCr::Cr, "", "Consultation", visit, 1, -1, 0},
                 {6, DrCr::Dr, "Sundary Debtors", "Registraion Fee", reg, 0, -1},
                 {7, DrCr::Dr, "Sundary Debtors", "Consultation", visit, 1, -1}});
}

TEST(PostingSets, ServiceBillLinesCarryTheReceiptNumber)
{
    const QString ward = QStringLiteral("Ward with a name long enough to be cut");
    const QString authorised = QString(60, QLatin1Char('a'));
    const std::string byWhom = "Being concession patient by " + std::string(50, 'a');
    for (const bool credit : {false, true})
        expectLines(ledger::labscPostings(40007, credit, ward, authorised), "LABSC",
                    {{40007, DrCr::Cr, "LAB", "Laboratory Service for Ward with a name ", "Being Lab Services provided",
                      0, -1},
                     {40007, DrCr::Cr, "SERVICE", "Service for Ward with a name long enough", "Being Services provided",
                      1, -1},
                     {40007, DrCr::Dr, "CONCESSION", "Concession for Lab and Service", byWhom.c_str(), 2, -1},
                     {40007, DrCr::Dr, credit ? "Sundary Debtors" : "CASH", "Lab and Service",
                      "Being Lab and Services provided", 3, -1}});
}

TEST(PostingSets, PharmacyBalanceAndNameTheirLines)
{
    for (const ledger::PostingSet* set : {&ledger::pharmacyCashPostings(), &ledger::pharmacyCreditPostings()}) {
        EXPECT_EQ(set->code, QStringLiteral("PHA"));
        ASSERT_EQ(set->lines.size(), 3u);
        EXPECT_EQ(set->lines[2].offset, 5);
        EXPECT_EQ(set->lines[2].account.fixed, QStringLiteral("PHARMACY"));
    }
    EXPECT_EQ(ledger::pharmacyCashPostings().lines[1].account.fixed, QStringLiteral("CASH"));
    EXPECT_EQ(ledger::pharmacyCreditPostings().lines[1].account.fixed, QStringLiteral("Sundary Debtors"));
    EXPECT_EQ(ledger::pharmacyCreditPostings().lines[0].offset, 1);
    EXPECT_EQ(ledger::pharmacyCashPostings().lines[0].offset, 3);
}

TEST(PostingSets, DoctorsVisitsAreTheBillsJournalLines)
{
    const ledger::PostingSet& credit = ledger::docVisitCreditPostings();
    const ledger::PostingSet& cash = ledger::docVisitCashPostings();
    EXPECT_EQ(credit.code, "DOCVISIT");
    EXPECT_EQ(cash.code, "DOCVISIT");
    ASSERT_EQ(credit.lines.size(), 2u);
    ASSERT_EQ(cash.lines.size(), 2u);
    struct Expected {
        const ledger::PostingLine& line;
        int icode;
        ledger::DrCr side;
        const char* ledger;
        const char* narration;
    };
    const Expected table[] = {
        {credit.lines[0], 1, ledger::DrCr::Dr, "Sundary Debtors", "Being Amt received for Doctor Visit"},
        {credit.lines[1], 3, ledger::DrCr::Cr, "DOCVISIT", " Being Amt received for Doctor Visit"},
        {cash.lines[0], 2, ledger::DrCr::Dr, "CASH", " Being Amt received for Doctor Visit"},
        {cash.lines[1], 3, ledger::DrCr::Cr, "DOCVISIT", " Being Amt received for Doctor Visit"},
    };
    for (const Expected& e : table) {
        EXPECT_EQ(e.line.offset, e.icode);
        EXPECT_EQ(e.line.side, e.side) << e.icode;
        EXPECT_EQ(e.line.account.fixed, e.ledger) << e.icode;
        EXPECT_EQ(e.line.particulars, "DocVisit") << e.icode;
        EXPECT_EQ(e.line.narration, e.narration) << e.icode;
        EXPECT_EQ(e.line.amount, 0) << e.icode;
    }
}

TEST(PostingSets, WardIssueDebitsTheDebtorsAndCreditsTheIssuingWard)
{
    expectLines(ledger::wardIssuePostings(QStringLiteral("Ward 'A'")), "WMed",
                {{2, DrCr::Dr, "Sundary Debtors", "Pharmacy", " Being Amt received for Pharmacy Sale", 0, -1},
                 {5, DrCr::Cr, "WARD", "Ward 'A'", " Being Amt debited for Ward Issue", 0, -1}});
}

TEST(PostingSets, VoucherLinesAreBuiltPerVoucher)
{
    const auto cents = [](long long n) { return ledger::Cents::fromCount(n); };
    const std::vector<ledger::VoucherLeg> legs = {{QStringLiteral(" Rent "), cents(0), cents(0)},
                                                  {QStringLiteral("CASH"), cents(700), cents(700)},
                                                  {QStringLiteral("Donations"), cents(1), cents(-200)},
                                                  {QStringLiteral("Bank"), cents(-200), cents(1)}};
    // A leg is a credit line only when its credit is above 0; either way it
    // keeps both of its cells, its debit at 2i and its credit at 2i + 1.
    expectLines(ledger::voucherPostings(QStringLiteral("In Patient"), QStringLiteral("Being adjusted"), legs), "SPECIAL",
                {{2, DrCr::Dr, "In Patient", "Rent", "Being adjusted", 0, 1},
                 {2, DrCr::Cr, "In Patient", "CASH", "Being adjusted", 3, 2},
                 {2, DrCr::Dr, "In Patient", "Donations", "Being adjusted", 4, 5},
                 {2, DrCr::Cr, "In Patient", "Bank", "Being adjusted", 7, 6}});
    std::vector<double> amounts;
    for (ledger::Cents c : ledger::voucherAmounts(legs))
        amounts.push_back(c.value());
    EXPECT_EQ(amounts, (std::vector<double>{0, 0, 7, 7, 0.01, -2, -2, 0.01}));
    EXPECT_TRUE(ledger::voucherPostings(QStringLiteral("ALL"), QString(), {}).lines.empty());
}

}  // namespace
