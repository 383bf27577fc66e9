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
// with `refusal` set when the text is not a number as typed, or is below 0
// where `AtLeastZero` asks for it. A master never stores "1,500" as 1.
enum class Sign { Any, AtLeastZero };
inline std::optional<double> typedAmount(const QString& caption, const QString& text, Sign sign, QString& refusal)
{
    const std::optional<double> v = rt::typedNumber(text);
    if (!v) {
        refusal = rt::notANumberMessage(caption, text);
        return std::nullopt;
    }
    if (sign == Sign::AtLeastZero && *v < 0) {
        refusal = rt::negativeMessage(caption, text);
        return std::nullopt;
    }
    return *v == 0 ? 0.0 : *v;  // no "-0"
}

}  // namespace masters
