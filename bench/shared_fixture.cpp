/*
 * Collects the deleters that sharedFixture registers and runs them when main calls
 * endSharedFixtures, before the runtime goes.
 */
#include "shared_fixture.h"

#include <utility>
#include <vector>

namespace benchsupport {

namespace {

std::vector<std::function<void()>>& ends() {
    static std::vector<std::function<void()>> list;
    return list;
}

}  // namespace

void endAtFinish(std::function<void()> end) { ends().push_back(std::move(end)); }

void endSharedFixtures() {
    // The latest first, as statics would.
    auto list = std::exchange(ends(), {});
    // The list was emptied first, so a second call ends nothing twice.
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

}  // namespace benchsupport
