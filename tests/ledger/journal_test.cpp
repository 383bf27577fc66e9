// The receipt series and the poster that every money document uses, on
// both engines: numbers taken inside the save transaction, lines written
// from a posting set declared as data, amounts in whole cents.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "ledger/journal.h"
#include "ledger/receiptseries.h"

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

using ledger::Account;
using ledger::DrCr;

// A small document of its own: a fee to an income account and to a person,
// against cash, with a concession line.
const ledger::PostingSet Sample{QStringLiteral("TEST"),
                                 {{1, DrCr::Cr, Account::named(QStringLiteral("Income")), QStringLiteral("Fee"),
                                   QStringLiteral("Being fee"), 0},
                                  {2, DrCr::Cr, Account::ofDocument(0), QStringLiteral("Share"),
                                   QStringLiteral("Being share"), 1},
                                  {3, DrCr::Dr, Account::named(QStringLiteral("CASH")), QStringLiteral("Total"),
                                   QStringLiteral("Being received"), 2}}};

// The document's amounts as it computed them, each made cents as a document makes them.
ledger::JournalEntry entry(const std::vector<double>& amounts)
{
    ledger::JournalEntry e;
    e.patient = 1002;
    e.name = QStringLiteral("Asha Rao");
    e.company = QStringLiteral("General");
    e.userId = QStringLiteral("clerk1");
    for (double a : amounts)
        e.amounts.push_back(ledger::Cents::of(a));
    e.accounts = {QStringLiteral("Dr. Rao")};
    e.postedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30));
    return e;
}

class ReceiptSeriesTest : public tst::SchemaDbTest {
protected:
    // Posts one document in its own save transaction; its receipt number.
    int postOne(const ledger::PostingSet& set, const ledger::JournalEntry& e,
                ledger::LineNumbers numbers = ledger::LineNumbers::AfterJournal)
    {
        db::OpenScope r(R());
        db::SaveTransaction tx(*r, {ledger::ReceiptSeries::table()});
        const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(*r);
        ledger::post(*r, series, set, e, numbers);
        tx.commit();
        return series.receiptNo();
    }
};

TEST_P(ReceiptSeriesTest, FirstDocumentTakesOneAboveTheSeedAndLinesFollowTheHighestIcode)
{
    EXPECT_EQ(postOne(Sample, entry({50, 20.5, 70.5})), 10002);
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, "
                                    "DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, TimeUp from LedgerM "
                                    "where Active = 'T' order by Icode")),
              (QStringList{"T|TEST|1|1002|Cr|Asha Rao|Income|Fee|Being fee|0|50|10002|General|R|clerk1|14/12/2026|09:15:30",
                           "T|TEST|2|1002|Cr|Asha Rao|Dr. Rao|Share|Being share|0|20.5|10002|General|R|clerk1|14/12/2026|09:15:30",
                           "T|TEST|3|1002|Dr|Asha Rao|CASH|Total|Being received|70.5|0|10002|General|R|clerk1|14/12/2026|09:15:30"}));
    // Every row counts for both maxima, whatever its flag.
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', 40, 40000)"));
    EXPECT_EQ(postOne(Sample, entry({1, 1, 2})), 40001);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode from LedgerM where ReceiptNo = 40001 order by Icode")),
              (QStringList{"41", "42", "43"}));
}

TEST_P(ReceiptSeriesTest, OwnLineNumbersAreTheOffsetsWhateverTheJournalHolds)
{
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', 40, 40000)"));
    EXPECT_EQ(postOne(Sample, entry({1, 1, 2}), ledger::LineNumbers::Own), 40001);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr from LedgerM where ReceiptNo = 40001 order by Icode")),
              (QStringList{"1|Cr", "2|Cr", "3|Dr"}));
    // The checks are the same: an unbalanced set writes nothing.
    EXPECT_THROW(postOne(Sample, entry({1, 1, 3}), ledger::LineNumbers::Own), std::invalid_argument);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Active = 'T'")).toInt(), 3);
}

TEST_P(ReceiptSeriesTest, AmountsArePostedInWholeCentsAndMustBalance)
{
    EXPECT_EQ(postOne(Sample, entry({10.125, 5.004, 15.13})), 10002);
    EXPECT_EQ(rowsOf(QStringLiteral("select DrAmount + CrAmount from LedgerM where Active = 'T' order by Icode")),
              (QStringList{"10.13", "5", "15.13"}));
    // Debits that differ from the credits by a cent: nothing is written.
    EXPECT_THROW(postOne(Sample, entry({10, 5, 15.01})), std::invalid_argument);
    EXPECT_THROW(postOne(Sample, entry({10, 5})), std::invalid_argument);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Active = 'T'")).toInt(), 3);
}

TEST_P(ReceiptSeriesTest, AFailingLineTakesTheWholeDocumentBack)
{
    ledger::JournalEntry e = entry({1, 2, 3});
    e.accounts = {QString(41, QLatin1Char('x'))};  // longer than GLedger holds
    EXPECT_THROW(postOne(Sample, e), db::DbError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Active = 'T'")).toInt(), 0);
    EXPECT_EQ(postOne(Sample, entry({1, 2, 3})), 10002);  // the number was never held
}

TEST(JournalCheck, ARowTooLongForItsColumnIsRefusedBeforeAnyStatement)
{
    // No connection at all: the check reads only the set and the entry.
    EXPECT_NO_THROW(ledger::checkPosting(Sample, entry({1, 2, 3})));
    ledger::JournalEntry e = entry({1, 2, 3});
    e.accounts = {QString(41, QLatin1Char('x'))};
    EXPECT_THROW(ledger::checkPosting(Sample, e), db::DbError);
    e = entry({1, 2, 3});
    e.name = QString(41, QLatin1Char('n'));
    EXPECT_THROW(ledger::checkPosting(Sample, e), db::DbError);
}

TEST_P(ReceiptSeriesTest, NumbersAbove32767AreKept)
{
    exec(QStringLiteral("update LedgerM set ReceiptNo = 99999, Icode = 70000 where Active = 'S'"));
    EXPECT_EQ(postOne(Sample, entry({1, 2, 3})), 100000);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, ReceiptNo from LedgerM where Active = 'T' order by Icode")),
              (QStringList{"70001|100000", "70002|100000", "70003|100000"}));
}

TEST_P(ReceiptSeriesTest, ALineMayCarryAnAmountOnBothSides)
{
    // The first line is a credit that keeps a debit too, as a voucher line
    // with both of its cells filled does; both columns count in the balance.
    const ledger::PostingSet both{QStringLiteral("TEST"),
                                  {{1, DrCr::Cr, Account::named(QStringLiteral("Bank")), QStringLiteral("Bank"),
                                    QStringLiteral("Being moved"), 1, 0},
                                   {1, DrCr::Dr, Account::named(QStringLiteral("CASH")), QStringLiteral("Cash"),
                                    QStringLiteral("Being moved"), 2}}};
    EXPECT_EQ(postOne(both, entry({2, 5.004, 3})), 10002);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, DrAmount, CrAmount from LedgerM where Active = 'T' "
                                    "order by GLedger")),
              (QStringList{"1|Cr|Bank|2|5", "1|Dr|CASH|3|0"}));
    EXPECT_THROW(postOne(both, entry({2.01, 5, 3})), std::invalid_argument);
    ledger::PostingSet beyond = both;
    beyond.lines[0].otherAmount = 3;
    EXPECT_THROW(postOne(beyond, entry({2, 5, 3})), std::invalid_argument);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Active = 'T'")).toInt(), 2);
}

TEST_ON_BOTH_ENGINES(ReceiptSeriesTest);

}  // namespace
