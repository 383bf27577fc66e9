#pragma once

#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "ledger/receiptseries.h"

#include <QStringList>

#include <optional>

namespace billing {

// The admission a bill is charged to, as its form loaded it.
struct ChargedAdmission {
    int patient = 0;
    int stay = 0;
    int episode = 0;
};

// How the services and pharmacy bills' saves begin: one transaction that locks the receipt
// series first, then the bill's own `tables` and, for a bill charged to an
// admission, the stays; inside it, the admission must still be the one the
// form loaded, and the bill takes its receipt number. Once the stay is
// closed its final bill may be printed already: a charge booked to it then
// would never be billed, so the save is refused with
// registration::AdmissionChanged and nothing written. Destroyed without
// commit(), everything is rolled back.
class BillSave {
public:
    BillSave(db::Connection& c, const QStringList& tables, const std::optional<ChargedAdmission>& admission);

    const ledger::ReceiptSeries& series() const { return series_; }
    void commit() { tx_.commit(); }

private:
    db::SaveTransaction tx_;
    ledger::ReceiptSeries series_;
};

}  // namespace billing
