/*
 * Keeps a weak-referenced record of which side-menu feature filled each content list: bind adds or
 * replaces a list's entry, and featureOf looks an event sender up in it.
 */
#include "shell/content_lists.h"

#include <algorithm>

namespace civora {

void ContentLists::bind(const customlistviewPtr& list, std::int32_t feature) {
    // Also drops the list's own earlier entry, so a list bound again keeps exactly one entry, the
    // newest feature.
    std::erase_if(lists_, [&](const auto& entry) {
        const customlistviewPtr bound = entry.first.lock();
        return !bound || bound == list;
    });
    lists_.emplace_back(list, feature);
}

std::optional<std::int32_t> ContentLists::featureOf(const platform::ObjectPtr& sender) const {
    const auto list = std::dynamic_pointer_cast<customlistview>(sender);
    if (!list) return std::nullopt;
    const auto it = std::find_if(lists_.begin(), lists_.end(),
                                 [&](const auto& entry) { return entry.first.lock() == list; });
    if (it == lists_.end()) return std::nullopt;
    return it->second;
}

}  // namespace civora
