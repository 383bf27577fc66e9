/*
 * Builds the next Qty text and the Amount text without touching the grid, so gridKey can compute
 * both before writing either.
 */
#include "inpatient/wardmedcells.h"

#include "common/runtime.h"
#include "common/ui/celltyping.h"
#include "ledger/cents.h"

namespace inpatient {

QString qtyAfterKey(const QString& cell, QChar key)
{
    return ui::typeIntoNumber(cell, key, 8);
}

QString lineAmountText(const QString& qty, const QString& rate)
{
    return ledger::Cents::of(rt::val(qty) * rt::val(rate)).text();
}

}  // namespace inpatient
