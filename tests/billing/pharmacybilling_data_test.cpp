// The pharmacy bill's save without a window, on both engines: the "PHA"
// journal lines, the header and line rows, the issued quantities, the cents
// rule, and a failing save that keeps nothing.
#include "pharmacybilling_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/runtime.h"

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// The 'PHA' filter leaves out the journal row that is seeded beforehand, and ordering by receipt
// and line number fixes the order of the rows for the comparison.
const QString LedgerColumns = QStringLiteral(
    "select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, DrAmount, CrAmount, ReceiptNo, "
    "Company, Type, UserID, Dateup, TimeUp from LedgerM where Code = 'PHA' order by ReceiptNo, Icode");

// Each test starts from the freshly seeded worked example, passes a bill to savePharmacyBill()
// through save(), and reads the tables back as text.
class PharmacySave : public phatest::WorkedExampleTest {
protected:
    // The scope lives for one call, so a second save in the same test opens its own. The fixed
    // savedAt() makes the stored date and time predictable.
    int save(const billing::PharmacyBill& b)
    {
        db::OpenScope r(R());
        return billing::savePharmacyBill(*r, b, phatest::savedAt());
    }
    static QString issues()
    {
        return rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")).join(QLatin1Char(';'));
    }
};

// 2 x 3.25 + 7 x 1.00 = 13.50, and the concession of -0.50 raises the net to 14.00. The journal
// balances because the debits, -0.50 + 14.00, equal the credit of 13.50.
TEST_P(PharmacySave, CashBillPostsLinesThreeToFiveAndWritesHeaderLinesAndIssues)
{
    EXPECT_EQ(save(phatest::workedBill(false)), 10002);
    const QString time = rt::timeText(phatest::savedAt().time());
    const QString tail = QStringLiteral("|10002|General|R|clerk1|14/12/2026|") + time;
    EXPECT_EQ(rowsOf(LedgerColumns),
              (QStringList{
                  "T|PHA|3|1002|Dr|Anita Rao|CONCESSION|Pharmacy|Being Concession in Pharmacy Sale|-0.5|0" + tail,
                  "T|PHA|4|1002|Dr|Anita Rao|CASH|Pharmacy|Being Amt received for Pharmacy Sale|14|0" + tail,
                  "T|PHA|5|1002|Cr|Anita Rao|PHARMACY|Pharmacy|Being Amt received for Pharmacy Sale|0|13.5" + tail}));
    // The two narrations begin with one blank (the rows above show texts trimmed).
    for (int line : {3, 4, 5})
        EXPECT_TRUE(scalar(QStringLiteral("select Narration from LedgerM where Code = 'PHA' and Icode = ?"), {line})
                        .toString()
                        .startsWith(QStringLiteral(" Being ")))
            << line;
    // Reading with "select *" pins the column order of the table as well as the values. The second
    // value is the time of the save.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from PharmacyM")),
              QStringList{"T|" + time + "|1|Pharmacy|10002|0|OUT Patient|1002|0|Anita Rao|36|F||General|13.5|-0.5||14|clerk1|14/12/2026"});
    // The ORS line has neither batch nor expiry: the batch is stored as empty text, the expiry as
    // null.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from PharmacyD order by slno")),
              (QStringList{"T|" + time + "|1|10002|1002|1|Paracetamol 500|3.25|2|6.5|PB12|31/12/2026|clerk1|14/12/2026",
                           "T|" + time + "|1|10002|1002|2|ORS Sachet|1|7|7||<null>|clerk1|14/12/2026"}));
    EXPECT_EQ(issues(), QStringLiteral("ORS Sachet|12;Paracetamol 500|2"));
}

TEST_P(PharmacySave, CreditBillPostsLinesOneTwoAndFiveToTheDebtors)
{
    EXPECT_EQ(save(phatest::workedBill(true)), 10002);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, DrAmount, CrAmount from LedgerM where Code = 'PHA' "
                                    "order by Icode")),
              (QStringList{"1|Dr|CONCESSION|-0.5|0", "2|Dr|Sundary Debtors|14|0", "5|Cr|PHARMACY|0|13.5"}));
}

// A skipped line leaves a gap: the rows keep serial numbers 1 and 3. The return of one syrup takes
// its issue from 4 to 3 and counts as -10.00, so the total is 6.50 - 10.00 = -3.50.
TEST_P(PharmacySave, LinesWithoutAQuantityAreSkippedAndReturnsLowerTheIssue)
{
    billing::PharmacyBill b = phatest::workedBill(false);
    phatest::item(QStringLiteral("Cough Syrup"), 10, QStringLiteral("CS1"), QDate(2027, 3, 1), 4);
    b.lines = {phatest::line(1, QStringLiteral("Paracetamol 500"), 2, 3.25),
               phatest::line(2, QStringLiteral("ORS Sachet"), 0, 1.00),
               phatest::line(3, QStringLiteral("Cough Syrup"), -1, 10)};
    b.concession = ledger::Cents();
    save(b);
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, itemname, qty, amount from PharmacyD order by slno")),
              (QStringList{"1|Paracetamol 500|2|6.5", "3|Cough Syrup|-1|-10"}));
    EXPECT_EQ(issues(), QStringLiteral("Cough Syrup|3;ORS Sachet|5;Paracetamol 500|2"));
    // A concession of 0 is written too; the lines still balance.
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrAmount, CrAmount from LedgerM where Code = 'PHA' order by Icode")),
              (QStringList{"3|0|0", "4|-3.5|0", "5|0|-3.5"}));
}

// Rounding happens per line: 6.13 + 0.33 = 6.46, less 0.46 gives 6.00. The rate is the one on the
// bill line, 12.25, although the item itself is seeded at 3.25.
TEST_P(PharmacySave, AmountsArePostedInWholeCentsFromTheLinesNotFromTheBoxes)
{
    billing::PharmacyBill b = phatest::workedBill(false);
    b.lines = {phatest::line(1, QStringLiteral("Paracetamol 500"), 0.5, 12.25),   // 6.125 shows 6.13
               phatest::line(2, QStringLiteral("ORS Sachet"), 0.333, 1.00)};      // 0.333 shows 0.33
    b.concession = ledger::Cents::of(0.4649);  // typed; posted as 0.46
    save(b);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrAmount, CrAmount from LedgerM where Code = 'PHA' order by Icode")),
              (QStringList{"3|0.46|0", "4|6|0", "5|0|6.46"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select TAmount, concess, netamt from PharmacyM")), QStringList{"6.46|0.46|6"});
    EXPECT_EQ(rowsOf(QStringLiteral("select amount from PharmacyD order by slno")), (QStringList{"6.13", "0.33"}));
}

// The quantity of 7 is added in full to both current rows, 1 to 8 and 5 to 12, not shared between
// them. The row with Active 'F' stays at 100.
TEST_P(PharmacySave, AnItemHeldByTwoCurrentRowsRaisesBothAndASupersededRowIsLeft)
{
    phatest::item(QStringLiteral("ORS Sachet"), 1.00, QStringLiteral("B2"), QVariant(), 1);
    phatest::item(QStringLiteral("ORS Sachet"), 1.00, QStringLiteral("OLD"), QVariant(), 100, "F");
    save(phatest::workedBill(false));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Issue from ItemsM where Name = 'ORS Sachet' order by Issue")),
              (QStringList{"T|8", "T|12", "F|100"}));
}

// Two nulls are expected: the unreadable "soon" and the blank expiry of the ORS line.
TEST_P(PharmacySave, ABadExpiryIsStoredAsNullAndTheLineIsKept)
{
    billing::PharmacyBill b = phatest::workedBill(false);
    b.lines[0].expiry = QStringLiteral("soon");
    save(b);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyD where expirydate is null")).toInt(), 2);
}

// The first save must succeed, so that the failing second one has something to leave untouched.
// Had the second bill counted, the issues would read 19 and 4.
TEST_P(PharmacySave, TextsAreStoredAsTypedAndATooLongDoctorKeepsNothing)
{
    billing::PharmacyBill b = phatest::workedBill(false);
    b.name = QStringLiteral("O'Brien -- ; ' or '1'='1");
    save(b);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Name = ?"), {b.name}).toInt(), 3);
    EXPECT_EQ(rowsOf(QStringLiteral("select name from PharmacyM")), QStringList{b.name});

    b.doctor = QString(41, QLatin1Char('D'));
    EXPECT_THROW(save(b), db::DbError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 4);  // the seed and the first bill
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 1);
    EXPECT_EQ(issues(), QStringLiteral("ORS Sachet|12;Paracetamol 500|2"));
}

// With the table renamed, writing the bill's lines fails. The journal must be back to its one
// seeded row and the issues to 5 and 0.
TEST_P(PharmacySave, AMissingLineTableRollsBackTheJournalHeaderAndIssues)
{
    exec(QStringLiteral("alter table PharmacyD rename to PharmacyDOld"));
    EXPECT_THROW(save(phatest::workedBill(false)), db::DbError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 0);
    EXPECT_EQ(issues(), QStringLiteral("ORS Sachet|5;Paracetamol 500|0"));
}

// Numbering follows the highest ReceiptNo in the journal whatever its Code, here an 'OPREG' row at
// 40000. The second bill adds its quantities again: 5 + 7 + 7 = 19.
TEST_P(PharmacySave, TheNextBillTakesTheNextNumberAboveAnyDocument)
{
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('T', 'OPREG', 9, 40000)"));
    EXPECT_EQ(save(phatest::workedBill(false)), 40001);
    EXPECT_EQ(save(phatest::workedBill(false)), 40002);
    EXPECT_EQ(issues(), QStringLiteral("ORS Sachet|19;Paracetamol 500|4"));
}

// The TEST_P bodies above run only through this instantiation.
TEST_ON_BOTH_ENGINES(PharmacySave);

TEST(PharmacyTotals, AutomaticConcessionMakesTheNetWhole)
{
    struct Case {
        double total, concession, net;
    };
    const Case cases[] = {{12.50, 0.50, 12.00}, {13.50, -0.50, 14.00}, {7.25, 0.25, 7.00}, {7.75, -0.25, 8.00},
                          {0, 0, 0}, {-3.5, 0.5, -4}};
    for (const Case& c : cases) {
        const double concession = billing::automaticConcession(ledger::Cents::of(c.total)).value();
        EXPECT_EQ(rt::amountText(concession), rt::amountText(c.concession)) << c.total;
        EXPECT_EQ(rt::amountText(c.total - concession), rt::amountText(c.net)) << c.total;
    }
}

}  // namespace
