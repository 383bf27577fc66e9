#pragma once

#include "common/runtime.h"
#include "common/typednumber.h"

#include <optional>

namespace masters {

// The number a box's text begins with (no number reads as 0), or nothing
// when it is too large to be a number at all ("1e999").
inline std::optional<double> numberIn(const QString& text)
{
    try {
        return rt::val(text);
    } catch (const rt::OverflowError&) {
        return std::nullopt;
    }
}

// A charge, fee, rate or price as the clerk typed it into the box or
// column captioned `caption`: its value (an empty text is 0), or nothing
// with `refusal` set when rt::typedValue, the one reading of a typed
// number, refuses it: not a number as typed, more digits than a number
// keeps, or below 0 where `AtLeastZero` asks for it. A master never stores
// "1,500" as 1, nor 12345678901234.56 as 12345678901234.6.
using Sign = rt::Sign;
inline std::optional<double> typedAmount(const QString& caption, const QString& text, Sign sign, QString& refusal)
{
    try {
        return rt::typedValue(caption, text, sign);
    } catch (const rt::TypedNumberRefused& e) {
        refusal = e.message();
        return std::nullopt;
    }
}

}  // namespace masters
