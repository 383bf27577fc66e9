#pragma once

#include <array>
#include <optional>

// The main window's menu is laid out from the screen's size, in twips. The
// menu unit U is a twelfth of the screen width (halves to even), and every
// product k*U is taken in 16-bit arithmetic: a left edge that overflows is
// not set, and its control keeps where it was.
namespace layout {

constexpr int TopButtons = 12;
constexpr int SubMenuButtons = 70;
constexpr int SubMenuHeight = 375;
constexpr int StatusBarHeight = 465;
constexpr int MessageListWidth = 3375;

struct MainLayout {
    std::optional<int> unit;                                 // U; none when the screen is too wide for 16 bits
    std::array<std::optional<int>, TopButtons> topLeft;      // Left of each top button, in bar order
    std::optional<int> topSize;                              // width and height of the top buttons
    std::array<std::optional<int>, SubMenuButtons> subLeft;  // Left of BB(i)
    std::array<std::optional<int>, SubMenuButtons> subTop;   // Top of BB(i)
    std::optional<int> ruleY;                                // the line under the top bar, from x 10 to the screen width
    int statusTop = 0;                                       // the status bar
    int statusWidth = 0;
    int messagesLeft = 0;                                    // the quick-message list
    int messagesTop = 0;
};

MainLayout compute(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// A place on the window, in twips.
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool meets(const Area& o) const
    {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool operator==(const Area&) const = default;
};

// The heading with the hospital's name keeps this much room from the
// window's edge and from an open sub-menu column.
constexpr int HeadingMargin = 240;
constexpr int HeadingTop = 1800;

// Where the heading of `textWidth` x `height` stands in a window
// `windowWidth` wide: at the margin, or, where an open sub-menu column
// (`open`) would cover it there, beside the column on its right, else
// under it.
Area headingPlace(int textWidth, int height, int windowWidth, const std::optional<Area>& open);

}  // namespace layout
