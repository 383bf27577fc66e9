#include "ledger/receiptseries.h"

#include "common/db/dberror.h"
#include "common/runtime.h"

namespace ledger {

namespace {

// The highest number a receipt or a journal line can have (32 bits), and
// the number of the error that says so: the runtime's own for an overflow.
constexpr qint64 Highest = 2147483647;
const QString OverflowNumber = QStringLiteral("6");

db::DbError linesAtTheirEnd()
{
    return db::DbError(OverflowNumber, QStringLiteral("The journal's line numbers have reached %1, the highest a line "
                                                      "can have: no receipt can be saved. Ask the administrator.")
                                           .arg(Highest));
}

}  // namespace

ReceiptSeries ReceiptSeries::take(db::Connection& c)
{
    // Both maxima in one read, each its own subquery so that each is read
    // from its index rather than by a scan of the journal. The numbers are
    // 32-bit, and one that would not fit is an overflow, never a wrapped number.
    db::Recordset rs = c.execute(QStringLiteral("select coalesce((select max(ReceiptNo) from LedgerM), 0), "
                                                "coalesce((select max(Icode) from LedgerM), 0)"));
    // A series at its end says so in words, before anything is written:
    // every later save would otherwise fail with a bare "Overflow".
    if (rs.number(0) >= Highest)
        throw db::DbError(OverflowNumber,
                          QStringLiteral("The receipt numbers have reached %1, the highest a receipt can have: no "
                                         "receipt can be saved. Ask the administrator.")
                              .arg(Highest));
    if (rs.number(1) > Highest)
        throw linesAtTheirEnd();
    const int receiptNo = rt::toInt32(rs.number(0) + 1);
    const int lastLine = rt::toInt32(rs.number(1));
    c.noteNumber(QStringLiteral("Receipt No"), receiptNo);
    return ReceiptSeries(receiptNo, lastLine);
}

int ReceiptSeries::lineAfter(int offset) const
{
    if (double(lastLine_) + offset > Highest)
        throw linesAtTheirEnd();
    return rt::toInt32(double(lastLine_) + offset);
}

}  // namespace ledger
