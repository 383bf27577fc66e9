#pragma once

#include <QString>

#include <array>

// The main window's menus as data: the twelve top-bar buttons and the 70
// sub-menu buttons BB(0)..BB(69). A sub-menu button's caption is also the
// name of the right that unlocks it; the index alone decides which form it
// opens. Slots without a caption open nothing.
namespace menus {

struct TopButton {
    const char* name;
    const char* caption;
    const char* tooltip;  // empty for none
    const char* picture;
};

struct SubMenu {
    const char* caption;  // empty: a free slot
    const char* tooltip;  // empty for none
    const char* form;     // the form it shows; empty for a free slot
};

const std::array<TopButton, 12>& topButtons();
const std::array<SubMenu, 70>& subMenus();

// The index of the first sub-menu button of a group g = 0..6 is 10*g; the
// group's top button is topButtons()[g + 1].
constexpr int groupCount = 7;

}  // namespace menus
