#pragma once
// A screen test that reads toasts from its own start on: the runtime keeps
// every toast of the process, so tests that share one process (a shuffled
// run of the whole binary) count only the ones shown since their start.

#include <string>
#include <vector>

#include "news_fixtures.h"

namespace screentest {

class SinceStartScreen : public newstest::NewsScreen {
protected:
    void start(testsupport::AppOptions options = {}) {
        app = testsupport::startCivora(server, std::move(options));
        toastsBefore = app->dump()["toasts"].asList().size();
    }
    // The toasts shown since the start: {text, long}.
    std::vector<platform::Value> newToasts() const {
        const platform::List all = app->dump()["toasts"].asList();
        return {all.items().begin() + static_cast<std::ptrdiff_t>(toastsBefore), all.items().end()};
    }
    int newToastCount(const std::string& text) const {
        int n = 0;
        for (const auto& t : newToasts()) n += t["text"].toText() == text;
        return n;
    }
    bool newToastsAreShort() const {
        for (const auto& t : newToasts())
            if (t["long"].toBool()) return false;
        return true;
    }

    std::size_t toastsBefore = 0;
};

}  // namespace screentest
