#pragma once

#include "common/runtime.h"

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

}  // namespace masters
