#pragma once
// A fixture shared by the benchmarks of one process (an application started
// once). It ends in main, while the runtime still exists: ended with the
// process's statics, its window would be torn down after the application.

#include <functional>

namespace benchsupport {

// Called by main after the benchmarks ran, before the runtime goes.
void endSharedFixtures();
void endAtFinish(std::function<void()> end);

template <class Fixture>
Fixture& sharedFixture() {
    static Fixture* fixture = [] {
        auto* made = new Fixture;
        endAtFinish([made] { delete made; });
        return made;
    }();
    return *fixture;
}

}  // namespace benchsupport
