#include "billing/receiptseries.h"

#include "common/runtime.h"

namespace billing {

ReceiptSeries ReceiptSeries::take(db::Connection& c)
{
    // Both maxima in one read; the numbers are 32-bit, and one that would
    // not fit is an overflow, never a wrapped number.
    db::Recordset rs = c.execute(
        QStringLiteral("select coalesce(max(ReceiptNo), 0), coalesce(max(Icode), 0) from LedgerM"));
    const int receiptNo = rt::toInt32(rs.number(0) + 1);
    const int lastLine = rt::toInt32(rs.number(1));
    return ReceiptSeries(receiptNo, lastLine);
}

}  // namespace billing
