/*
 * Works out the quantity text after a key and the amount text of a line, from strings alone.
 */
#include "inpatient/wardmedlines.h"

#include "common/runtime.h"

namespace inpatient {

QString qtyAfterKey(const QString& cell, QChar key)
{
    const char16_t k = key.unicode();
    if (k == 8)
        return cell.isEmpty() ? cell : cell.left(cell.size() - 1);
    if (k == 27)
        return {};
    if (k == u'-')
        return cell.isEmpty() ? QStringLiteral("-") : cell;
    if (k == u'.')
        return cell + key;
    // The limit counts every character, so "-1234.56" is full and takes no further digit.
    if (k >= u'0' && k <= u'9')
        return cell.size() < 8 ? cell + key : cell;
    return cell;
}

QString lineAmountText(const QString& qty, const QString& rate)
{
    return rt::formatNumber(rt::val(qty) * rt::val(rate), QStringLiteral("####0.00"));
}

}  // namespace inpatient
