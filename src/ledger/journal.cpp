/*
 * Turns a table of posting lines and one document's amounts into journal rows and inserts them.
 * post goes over the lines twice: the first pass adds up both sides and refuses a set that does
 * not balance, the second builds and inserts the rows. checkPosting builds its rows with the same
 * function, so the texts it checks are the texts post would write.
 */
#include "ledger/journal.h"

#include "common/db/namedrow.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <stdexcept>

namespace ledger {

namespace {

// One of the document's amounts; -1 names none.
Cents amountOf(const JournalEntry& entry, int index)
{
    if (index < 0)
        return {};
    if (index >= int(entry.amounts.size()))
        throw std::invalid_argument("posting line names an amount the document does not give");
    return entry.amounts[size_t(index)];
}

// The journal row of one line, as the poster writes it.
db::Row journalRow(const PostingSet& set, const PostingLine& l, const JournalEntry& entry, int line, int receiptNo)
{
    // A Dr line carrying 50.00 with no other amount gives DrAmount 50.00 and CrAmount 0; on a Cr
    // line the same pair lands the other way round.
    const double amount = amountOf(entry, l.amount).value();
    const double other = amountOf(entry, l.otherAmount).value();
    const QString account = l.account.given >= 0 ? entry.accounts.value(l.account.given) : l.account.fixed;
    const bool dr = l.side == DrCr::Dr;
    return {{QStringLiteral("Active"), QStringLiteral("T")},
            {QStringLiteral("Code"), set.code},
            {QStringLiteral("Icode"), line},
            {QStringLiteral("RFCode"), entry.patient},
            {QStringLiteral("DrCr"), dr ? QStringLiteral("Dr") : QStringLiteral("Cr")},
            {QStringLiteral("Name"), entry.name},
            {QStringLiteral("GLedger"), account},
            {QStringLiteral("Particulars"), l.particulars},
            {QStringLiteral("Narration"), l.narration},
            {QStringLiteral("DrAmount"), dr ? amount : other},
            {QStringLiteral("CrAmount"), dr ? other : amount},
            {QStringLiteral("ReceiptNo"), receiptNo},
            {QStringLiteral("Company"), entry.company},
            {QStringLiteral("Type"), QStringLiteral("R")},
            {QStringLiteral("UserID"), entry.userId},
            {QStringLiteral("Dateup"), entry.postedAt.date()},
            {QStringLiteral("TimeUp"), rt::timeText(entry.postedAt.time())}};
}

const db::TableDef& journal()
{
    return schema::table(QStringLiteral("LedgerM"));
}

}  // namespace

void post(db::Connection& c, const ReceiptSeries& series, const PostingSet& set, const JournalEntry& entry,
          LineNumbers numbers)
{
    // Checked before anything is written: whole cents on both sides.
    Cents debits, credits;
    for (const PostingLine& l : set.lines) {
        // amountOf would read a negative index as zero, so a line without a main amount has to be
        // refused here.
        if (l.amount < 0)
            throw std::invalid_argument("posting line names an amount the document does not give");
        // Sides are chosen as in journalRow, so the sums are those of the columns to be written: a
        // Cr line with 30.00 and other amount 5.00 adds 30.00 to credits and 5.00 to debits.
        const bool dr = l.side == DrCr::Dr;
        (dr ? debits : credits) += amountOf(entry, l.amount);
        (dr ? credits : debits) += amountOf(entry, l.otherAmount);
    }
    // Cents are whole numbers, so the comparison needs no tolerance. A set without lines balances
    // at zero and writes nothing.
    if (debits != credits)
        throw std::invalid_argument("posting set does not balance");

    for (const PostingLine& l : set.lines) {
        // With a last line of 100, offset 2 gives 102 after the journal and 2 as its own number.
        // lineAfter can throw once earlier rows are inserted, so the caller's transaction must
        // roll back.
        const int line = numbers == LineNumbers::Own ? l.offset : series.lineAfter(l.offset);
        db::insertRow(c, journal(), journalRow(set, l, entry, line, series.receiptNo()));
    }
}

void checkPosting(const PostingSet& set, const JournalEntry& entry)
{
    // No text in the row depends on the line or receipt number, so the offset and 0 will do before
    // a series is taken. An amount index out of range still throws here.
    for (const PostingLine& l : set.lines)
        db::checkRow(journal(), journalRow(set, l, entry, l.offset, 0));
}

void postNumberedLines(db::Connection& c, const ReceiptSeries& series, const PostingSet& set,
                       const JournalEntry& entry)
{
    post(c, series, set, entry, LineNumbers::Own);
}

}  // namespace ledger
