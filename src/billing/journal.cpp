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

void post(db::Connection& c, const ReceiptSeries& series, const PostingSet& set, const JournalEntry& entry)
{
    const db::TableDef& ledger = schema::table(QStringLiteral("LedgerM"));
    // Checked before anything is written: whole cents on both sides.
    long long debits = 0, credits = 0;
    for (const PostingLine& l : set.lines) {
        if (l.amount < 0 || l.amount >= int(entry.amounts.size()))
            throw std::invalid_argument("posting line names an amount the document does not give");
        const long long cents = std::llround(toCents(entry.amounts[size_t(l.amount)]) * 100);
        (l.side == DrCr::Dr ? debits : credits) += cents;
    }
    if (debits != credits)
        throw std::invalid_argument("posting set does not balance");

    const QDate date = entry.postedAt.date();
    const QString time = rt::timeText(entry.postedAt.time());
    for (const PostingLine& l : set.lines) {
        const double amount = toCents(entry.amounts[size_t(l.amount)]);
        QString account = l.account.fixed;
        if (l.account.given >= 0)
            account = entry.accounts.value(l.account.given);
        const bool dr = l.side == DrCr::Dr;
        db::insertRow(c, ledger,
                      {QStringLiteral("T"), set.code, rt::toInt32(double(series.lastLine()) + l.offset), entry.patient,
                       dr ? QStringLiteral("Dr") : QStringLiteral("Cr"), entry.name, account, l.particulars,
                       l.narration, dr ? amount : 0.0, dr ? 0.0 : amount, series.receiptNo(), entry.company,
                       QStringLiteral("R"), entry.userId, date, time});
    }
}

}  // namespace billing
