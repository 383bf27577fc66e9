#include "inpatient/wardmedcells.h"

#include "common/runtime.h"
#include "common/ui/celltyping.h"

namespace inpatient {

QString qtyAfterKey(const QString& cell, QChar key)
{
    return ui::typeIntoNumber(cell, key, 8);
}

QString lineAmountText(const QString& qty, const QString& rate)
{
    return rt::formatNumber(rt::val(qty) * rt::val(rate), QStringLiteral("####0.00"));
}

}  // namespace inpatient
