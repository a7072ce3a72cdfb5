#pragma once
// list_probe: builds a list view the way the layout loader does (initialize,
// then designerCreateView inside a base panel) and reads back what it shows,
// for the list view's own tests and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/value.h"
#include "platform/view.h"
#include "shell/customlistview.h"

namespace listprobe {

// The layout settings every list of the application carries.
struct ListSettings {
    std::string orientation = "Vertical";
    int divider = 1;
    std::uint32_t dividerColour = 0xFFD0D0D0;
    std::uint32_t pressedColour = 0xFF3399FF;
    std::uint32_t backgroundColour = 0xFFFFFFFF;
    std::uint32_t textColour = 0xFF202020;
    double width = 320;
    double height = 100;
};

// A list and the views around it, as a loaded layout holds them.
struct ProbeList {
    platform::PanelPtr base;
    platform::LabelPtr designerLabel;
    civora::customlistviewPtr list;
};

// Builds a list raising its events on `callback` under `eventName`; the base
// panel's resize events reach the list under "base", as the loader binds them.
ProbeList makeList(platform::Module& callback, const std::string& eventName, const ListSettings& settings = {});

// A content panel of the given extent along the list's axis.
platform::PanelPtr itemPanel(double size, std::uint32_t colour = 0xFFFFFFFF, bool horizontal = false);

// What the list shows, read from its views in display order.
struct ShownItem {
    double leading = 0;  // top (vertical) or left (horizontal) of the item panel
    double extent = 0;   // height (vertical) or width (horizontal)
    platform::Value tag;
};
std::vector<ShownItem> shownItems(const civora::customlistview& list);

// Runs the loop until no posted call, sleep or animation is pending.
void settle();

}  // namespace listprobe
