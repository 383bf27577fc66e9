#include "ledger/cents.h"

#include "common/runtime.h"

namespace ledger {

Cents Cents::of(double amount)
{
    return Cents(rt::wholeHundredths(amount));
}

Cents Cents::ofText(const QString& text)
{
    return of(rt::val(text));
}

QString Cents::text() const
{
    return rt::amountText(value());
}

}  // namespace ledger
