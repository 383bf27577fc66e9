#include "ledger/receiptseries.h"

#include "common/runtime.h"

namespace ledger {

ReceiptSeries ReceiptSeries::take(db::Connection& c)
{
    // Both maxima in one read, each its own subquery so that each is read
    // from its index rather than by a scan of the journal. The numbers are
    // 32-bit, and one that would not fit is an overflow, never a wrapped number.
    db::Recordset rs = c.execute(QStringLiteral("select coalesce((select max(ReceiptNo) from LedgerM), 0), "
                                                "coalesce((select max(Icode) from LedgerM), 0)"));
    const int receiptNo = rt::toInt32(rs.number(0) + 1);
    const int lastLine = rt::toInt32(rs.number(1));
    c.noteNumber(QStringLiteral("Receipt No"), receiptNo);
    return ReceiptSeries(receiptNo, lastLine);
}

int ReceiptSeries::lineAfter(int offset) const
{
    return rt::toInt32(double(lastLine_) + offset);
}

}  // namespace ledger
