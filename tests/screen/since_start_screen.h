#pragma once
// A screen test that reads the toasts shown since its application started.

#include <string>
#include <vector>

#include "news_fixtures.h"

namespace screentest {

class SinceStartScreen : public newstest::NewsScreen {
protected:
    void start(testsupport::AppOptions options = {}) {
        app = testsupport::startCivora(server, std::move(options));
    }
    // The toasts shown since the start: {text, long}.
    std::vector<platform::Value> newToasts() const { return app->dump()["toasts"].asList().items(); }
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
};

}  // namespace screentest
