/*
 * Turns doubles and text into amounts held as whole hundredths, with each conversion going through
 * of(), and formats them back as text.
 */
#include "ledger/cents.h"

#include "common/runtime.h"
#include "common/typednumber.h"

namespace ledger {

Cents Cents::of(double amount)
{
    return Cents(rt::wholeHundredths(amount));
}

Cents Cents::ofText(const QString& text)
{
    // Unlike in typed(), an overflow in of() reaches the caller as it is.
    return of(rt::val(text));
}

Cents Cents::typed(const QString& caption, const QString& text, rt::Sign sign)
{
    const double v = rt::typedValue(caption, text, sign);
    // An overflow must become a refusal here, since typedOrNothing() catches only that type.
    try {
        return of(v);
    } catch (const rt::OverflowError&) {
        throw rt::TypedNumberRefused(tooLargeMessage(caption, text));
    }
}

std::optional<Cents> Cents::typedOrNothing(const QString& text, rt::Sign sign)
{
    try {
        // The caption can be empty because the refusal's message is dropped below.
        return typed(QString(), text, sign);
    } catch (const rt::TypedNumberRefused&) {
        return std::nullopt;
    }
}

QString Cents::tooLargeMessage(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" is more than an amount can hold: \"") + text + QStringLiteral("\"");
}

QString Cents::text() const
{
    return rt::amountText(value());
}

}  // namespace ledger
