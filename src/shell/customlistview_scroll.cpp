// customlistview: taps on items, scroll events, the visible range and jumps.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

#include "platform/clock.h"
#include "shell/customlistview.h"

namespace civora {

namespace {

// The end-of-list check falls silent this long when nobody handles ReachEnd.
constexpr std::int64_t reachEndSilence = 1000 * platform::clock::ticksPerDay;

}  // namespace

// Waits 200 ms between the flash to the pressed colour and the fade back.
platform::Sub customlistview::PanelClickHandler(platform::PanelPtr itemPanel) {
    // The list stays alive until the fade, even when its layout is loaded anew meanwhile.
    const auto self = shared_from_this();
    const int index = static_cast<int>(itemPanel->tag().toInt());
    const std::uint32_t colour = items[index].Color;
    itemPanel->setColor(colour);
    itemPanel->setColorAnimated(50, pressedcolor);

    // A failing handler must not leave the item in the pressed colour: its error
    // is passed on only after the fade.
    std::exception_ptr handlerError;
    const std::string name = eventname + "_ItemClick";
    if (callback && callback->hasSub(name, 2)) {
        try {
            callback->callSub(name, {index, items[index].Value}, self);
        } catch (...) {
            handlerError = std::current_exception();
        }
    }

    co_await platform::sleep(200);
    // The flash has long ended: the fade starts from the pressed colour.
    itemPanel->setColorAnimated(200, colour);
    if (handlerError) std::rethrow_exception(handlerError);
}

void customlistview::scrollhandler() {
    const int position = static_cast<int>(getscrollviewoffset());
    const std::int64_t now = platform::clock::now();
    if (position + getscrollviewvisiblesize() >= getscrollviewcontentsize() - 5 && now > lastreachendevent + 100) {
        const std::string name = eventname + "_ReachEnd";
        if (callback && callback->hasSub(name, 0)) {
            lastreachendevent = now;
            callback->callSubDelayed(name, {}, shared_from_this());
        } else {
            lastreachendevent = now + reachEndSilence;
        }
    }
    updatevisiblerange();
    if (firescrollchanged) callback->callSub(eventname + "_ScrollChanged", {position}, shared_from_this());
}

void customlistview::updatevisiblerange() {
    if (!monitorvisiblerange) return;
    const int first = getfirstvisibleindex();
    const int last = getlastvisibleindex();
    if (first == firstvisibleindex && last == lastvisibleindex) return;
    firstvisibleindex = first;
    lastvisibleindex = last;
    callback->callSubDelayed(eventname + "_VisibleRangeChanged", {firstvisibleindex, lastvisibleindex},
                             shared_from_this());
}

int customlistview::getfirstvisibleindex() const {
    // One divider further on: an item of which only the gap after it shows is not visible.
    return findindexfromoffset(static_cast<int>(getscrollviewoffset() + dividersize));
}

int customlistview::getlastvisibleindex() const {
    return findindexfromoffset(static_cast<int>(getscrollviewoffset() + getscrollviewvisiblesize()));
}

int customlistview::findindexfromoffset(int offset) const {
    const int n = getsize();
    if (n == 0) return -1;  // no item holds any offset: an empty list reports the range (-1, -1)
    // Halving steps from the middle; an item owns the offsets from its own up to the next item's.
    // Counts are never negative, so whole-number halving (rounded up for the
    // step) gives the same steps as halving in floating point.
    int position = n / 2;
    int step = (position + 1) / 2;
    for (;;) {
        const std::int32_t upper = position < n - 1 ? items[position + 1].Offset - 1 : INT32_MAX;
        const std::int32_t lower = position > 0 ? items[position].Offset : INT32_MIN;
        if (offset > upper)
            position = std::min(position + step, n - 1);
        else if (offset < lower)
            position = std::max(position - step, 0);
        else
            return position;
        step = (step + 1) / 2;
    }
}

void customlistview::jumptoitem(int index) { setscrollviewoffset(items[index].Offset); }

void customlistview::scrolltoitem(int index) { jumptoitem(index); }

}  // namespace civora
