#pragma once

#include "common/db/connection.h"

#include <QString>

namespace ledger {

// The one receipt series that numbers every money document, and the line
// numbers of the journal. Both are read inside the document's save
// transaction, which must lock LedgerM first (LedgerM heads the global lock
// order), so that two workstations never take the same number.
//
// The next receipt number is one more than the highest ReceiptNo of every
// LedgerM row, whatever its Active flag, the seed row included; the lines
// of a document are numbered from the highest Icode of every row.
class ReceiptSeries {
public:
    // The table a money document's save transaction locks first.
    static QString table() { return QStringLiteral("LedgerM"); }

    // Reads the series on an open connection, inside the save transaction.
    // A series whose highest number is already the highest a receipt can
    // have (2147483647) is refused with a db::DbError that says so in words.
    static ReceiptSeries take(db::Connection& c);

    int receiptNo() const { return receiptNo_; }  // this document's number
    int lastLine() const { return lastLine_; }    // the highest line number before it
    // The line number `offset` places after the highest; one that would not
    // fit in 32 bits is refused in words (a db::DbError), never wrapped.
    int lineAfter(int offset) const;

private:
    ReceiptSeries(int receiptNo, int lastLine) : receiptNo_(receiptNo), lastLine_(lastLine) {}
    int receiptNo_;
    int lastLine_;
};

}  // namespace ledger
