/*
 * Writes one ledger row for each line of a posting set, with amounts and patient details taken
 * from the document's entry. post() goes through the lines twice: first to check the amount
 * indexes and that debits equal credits, then to insert. A bad set therefore throws before any row
 * is written.
 */
#include "billing/journal.h"

#include "common/db/rows.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <cmath>
#include <stdexcept>

namespace billing {

double toCents(double amount)
{
    return rt::val(rt::amountText(amount));
}

long long wholeCents(double amount)
{
    // Rounded, not cut off: 0.29 * 100 is 28.999999999999996 in a double, which a plain cast would
    // make 28.
    return std::llround(toCents(amount) * 100);
}

void post(db::Connection& c, const ReceiptSeries& series, const PostingSet& set, const JournalEntry& entry,
          LineNumbers numbers)
{
    const db::TableDef& ledger = schema::table(QStringLiteral("LedgerM"));
    // Checked before anything is written: whole cents on both sides.
    long long debits = 0, credits = 0;
    for (const PostingLine& l : set.lines) {
        if (l.amount < 0 || l.amount >= int(entry.amounts.size()))
            throw std::invalid_argument("posting line names an amount the document does not give");
        (l.side == DrCr::Dr ? debits : credits) += wholeCents(entry.amounts[size_t(l.amount)]);
    }
    if (debits != credits)
        throw std::invalid_argument("posting set does not balance");

    const QDate date = entry.postedAt.date();
    const QString time = rt::timeText(entry.postedAt.time());
    for (const PostingLine& l : set.lines) {
        const double amount = toCents(entry.amounts[size_t(l.amount)]);
        const QString account = l.account.given >= 0 ? entry.accounts.value(l.account.given) : l.account.fixed;
        const bool dr = l.side == DrCr::Dr;
        // With LineNumbers::Own the offset is the line number; otherwise a last line of 40 and an
        // offset of 2 give 42. Adding in double keeps the sum from overflowing int before
        // rt::toInt32 gets it.
        const int line =
            numbers == LineNumbers::Own ? l.offset : rt::toInt32(double(series.lastLine()) + l.offset);
        db::insertRow(c, ledger,
                      {QStringLiteral("T"), set.code, line, entry.patient,
                       dr ? QStringLiteral("Dr") : QStringLiteral("Cr"), entry.name, account, l.particulars,
                       l.narration, dr ? amount : 0.0, dr ? 0.0 : amount, series.receiptNo(), entry.company,
                       QStringLiteral("R"), entry.userId, date, time});
    }
}

}  // namespace billing
