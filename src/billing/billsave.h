#pragma once

#include "common/db/asshown.h"
#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "ledger/cents.h"
#include "ledger/receiptseries.h"

#include <QStringList>

#include <optional>

namespace billing {

// A bill refused before anything is written; message() is what the clerk
// is shown, and says what to correct, and correct() where the form puts
// the focus for it.
class BillRefused : public db::SaveRefused {
public:
    enum class Correct { Lines, Patient, Concession };
    explicit BillRefused(const QString& message, Correct correct = Correct::Lines)
        : db::SaveRefused(message), correct_(correct)
    {
    }
    Correct correct() const { return correct_; }

private:
    Correct correct_;
};

// The concession that makes the net amount whole: the total less the total
// rounded to a whole number, halves to even (12.50 gives 0.50, 13.50 -0.50).
ledger::Cents automaticConcession(ledger::Cents total);

// Whether a concession may stand on a bill of `total`. A sale gives no money
// back through its concession: it may take the net amount down to 0, no
// further. A return (a total below 0) pays back what was returned, and its
// concession may not add to that. The rounding concession of the total is
// always allowed, so a total of 0.20 may be rounded to 0, and one of
// -12.70 to -13.
bool concessionAllowed(ledger::Cents total, ledger::Cents concession);

// What the services and pharmacy bills' saves require of a bill before
// they lock or write anything.
struct BillTerms {
    bool credit = false;
    bool outside = false;
    int patient = 0;  // the patient loaded by number; 0 for none
    ledger::Cents total;
    ledger::Cents concession;
};
// Refused with BillRefused: a bill on credit for nobody (in number mode with
// no patient loaded: the debt would be owed by patient 0, which is no one),
// and a concession that concessionAllowed refuses. A cash bill with no
// patient, and an outside patient's bill on credit, owed by the name typed,
// are in order.
void checkBillTerms(const BillTerms& terms);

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
