#include "billing/billsave.h"

#include "registration/admission.h"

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

BillSave::BillSave(db::Connection& c, const QStringList& tables, const std::optional<ChargedAdmission>& admission)
    : tx_(c, locksOf(tables, admission.has_value())), series_(takeAfterCheck(c, admission))
{
}

}  // namespace billing
