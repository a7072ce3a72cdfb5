#pragma once
// ContentLists: which side-menu feature filled each of main's content lists,
// so that a row keeps its meaning while its list is shown, whatever entry the
// side menu has chosen since (the store page, or a feature with a page of its
// own that was left again).

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/module.h"
#include "shell/customlistview.h"

namespace civora {

class ContentLists {
public:
    // The list's rows mean what the rows of `feature` (a side-menu value) mean.
    void bind(const customlistviewPtr& list, std::int32_t feature);
    // The feature that filled the list raising an event; none for a list never bound.
    std::optional<std::int32_t> featureOf(const platform::ObjectPtr& sender) const;

private:
    // Lists that are gone are dropped at the next bind, so the record stays as small as what is shown.
    std::vector<std::pair<std::weak_ptr<customlistview>, std::int32_t>> lists_;
};

}  // namespace civora
