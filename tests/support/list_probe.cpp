/*
 * Builds a customlistview as a loaded layout holds it: a base panel sized and coloured from
 * ListSettings, a designer label and a property map, then initialize and designerCreateView in
 * that order. shownItems reads back the children of the panel of the list's sv, measured along the
 * list's axis and sorted by leading edge. Tests call settle between steps so that posted work has
 * run before they read.
 */
#include "support/list_probe.h"

#include <algorithm>

#include "platform/driver.h"

namespace listprobe {

ProbeList makeList(platform::Module& callback, const std::string& eventName, const ListSettings& settings) {
    ProbeList probe;
    probe.base = platform::Panel::create();
    probe.base->setLayout(0, 0, settings.width, settings.height);
    probe.base->setColor(settings.backgroundColour);
    probe.designerLabel = platform::Label::create();
    probe.designerLabel->setTextColor(settings.textColour);

    platform::Map props;
    props.put("ListOrientation", settings.orientation);
    // The colours go into the map as long long, not as the unsigned 32-bit settings.
    props.put("DividerColor", static_cast<long long>(settings.dividerColour));
    props.put("DividerHeight", settings.divider);
    props.put("PressedColor", static_cast<long long>(settings.pressedColour));

    probe.list = std::make_shared<civora::customlistview>();
    probe.list->initialize(callback, eventName);
    probe.list->designerCreateView(probe.base, probe.designerLabel, props);
    // The base panel's events go to the list under the name "base".
    probe.base->setEvents(probe.list.get(), "base");
    return probe;
}

platform::PanelPtr itemPanel(double size, std::uint32_t colour, bool horizontal) {
    auto panel = platform::Panel::create();
    // The cross-axis size is a fixed 10; only the extent along the list's axis is set by the
    // caller.
    if (horizontal)
        panel->setLayout(0, 0, size, 10);
    else
        panel->setLayout(0, 0, 10, size);
    panel->setColor(colour);
    return panel;
}

std::vector<ShownItem> shownItems(const civora::customlistview& list) {
    const bool horizontal = list.horizontal;
    std::vector<ShownItem> shown;
    for (const auto& view : list.sv->panel()->children())
        shown.push_back({horizontal ? view->left() : view->top(), horizontal ? view->width() : view->height(),
                         view->tag()});
    // Sorted by leading edge, so the result is in display order whatever order the panel keeps its
    // children in.
    std::sort(shown.begin(), shown.end(),
              [](const ShownItem& a, const ShownItem& b) { return a.leading < b.leading; });
    return shown;
}

// waitIdle is given a limit of 5000, so a loop that never goes idle does not hang the test.
void settle() { platform::driver::waitIdle(5000); }

}  // namespace listprobe
