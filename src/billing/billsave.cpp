/*
 * Decides whether a bill's terms are in order, and opens the transaction in which the bill is
 * saved. checkBillTerms() needs no connection and throws BillRefused, so a save can run it before
 * any lock is taken. Constructing a BillSave then takes the locks, checks a charged admission and
 * takes the receipt number, in that order; the caller writes its rows and calls commit().
 */
#include "billing/billsave.h"

#include "registration/admission.h"

#include <algorithm>

namespace billing {

namespace {

QStringList locksOf(const QStringList& tables, bool admission)
{
    QStringList locks{ledger::ReceiptSeries::table()};
    locks << tables;
    if (admission)
        locks << registration::admissionsTable();
    return locks;
}

// The check comes before the number is taken: a refused bill takes none.
ledger::ReceiptSeries takeAfterCheck(db::Connection& c, const std::optional<ChargedAdmission>& admission)
{
    if (admission)
        registration::checkStillAdmitted(c, admission->patient, admission->stay, admission->episode);
    return ledger::ReceiptSeries::take(c);
}

}  // namespace

ledger::Cents automaticConcession(ledger::Cents total)
{
    return total - total.wholeHalfEven();
}

bool concessionAllowed(ledger::Cents total, ledger::Cents concession)
{
    // The larger of two limits holds. A total of 12.70 allows up to 12.70, as its rounding is only
    // -0.30; a total of -12.70 allows up to 0.30, which brings the net to -13.
    return concession <= std::max(total, automaticConcession(total));
}

void checkBillTerms(const BillTerms& terms)
{
    if (terms.credit && !terms.outside && terms.patient <= 0)
        throw BillRefused(QStringLiteral("A bill on credit must be owed by a patient: press Enter in the patient "
                                         "number to load the patient, or tick Outside Patient."),
                          BillRefused::Correct::Patient);
    if (!concessionAllowed(terms.total, terms.concession)) {
        // What the bill would pay out beyond the least its net may be: 0 for
        // a sale, the returns rounded for a return.
        const ledger::Cents least = std::min(ledger::Cents(), terms.total.wholeHalfEven());
        const ledger::Cents net = terms.total - terms.concession;
        throw BillRefused(QStringLiteral("The Concession of %1 is more than the bill's Total of %2 allows: the bill "
                                         "would pay out %3%4. Correct the Concession.")
                              .arg(terms.concession.text(), terms.total.text(), (least - net).text(),
                                   terms.total < ledger::Cents() ? QStringLiteral(" more than its returns")
                                                                 : QString()),
                          BillRefused::Correct::Concession);
    }
}

// tx_ is declared before series_, so the locks are held before the admission is checked and the
// number taken. If that check throws, tx_ is already built and its destructor ends the
// transaction.
BillSave::BillSave(db::Connection& c, const QStringList& tables, const std::optional<ChargedAdmission>& admission)
    : tx_(c, locksOf(tables, admission.has_value())), series_(takeAfterCheck(c, admission))
{
}

}  // namespace billing
