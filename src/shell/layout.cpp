#include "shell/layout.h"

#include "common/runtime.h"

#include <cstdint>

namespace layout {

namespace {

std::optional<int> product16(int k, int u)
{
    const int p = k * u;
    if (p < INT16_MIN || p > INT16_MAX)
        return std::nullopt;
    return p;
}

}  // namespace

MainLayout compute(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    MainLayout l;
    try {
        l.unit = rt::toInt16(screenWidth / 12.0);
    } catch (const rt::OverflowError&) {
    }
    if (l.unit) {
        const int u = *l.unit;
        l.ruleY = product16(1, u + 10);
        l.topSize = u;
        // MBLogin at 0; the seven group buttons at (g+1)*U with their columns;
        // then Reports, Help, Exit and Contact at 8U .. 11U.
        l.topLeft[0] = 0;
        for (int k = 1; k < TopButtons; ++k)
            l.topLeft[size_t(k)] = product16(k, u);
        for (int i = 0; i < SubMenuButtons; ++i) {
            const int g = i / 10, j = i % 10;
            l.subLeft[size_t(i)] = product16(g + 1, u);
            // Under the group's top button (Top 0, Height U), rows touching.
            l.subTop[size_t(i)] = int(0.0 + u + 80 + double(SubMenuHeight) * j);
        }
    }
    l.statusTop = windowHeight - (StatusBarHeight + 390);
    l.statusWidth = windowWidth - 100;
    l.messagesLeft = screenWidth - (MessageListWidth + 100);
    l.messagesTop = screenHeight - 2300;
    return l;
}

Area headingPlace(int textWidth, int height, int windowWidth, const std::optional<Area>& open)
{
    Area at{HeadingMargin, HeadingTop, textWidth, height};
    if (!open || !at.meets(*open))
        return at;
    if (open->right() + HeadingMargin + textWidth + HeadingMargin <= windowWidth) {
        at.left = open->right() + HeadingMargin;
        return at;
    }
    at.top = open->bottom() + HeadingMargin;
    return at;
}

}  // namespace layout
