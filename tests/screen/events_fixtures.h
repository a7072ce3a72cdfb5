#pragma once
// Shared set-up of the page-events and sports-events screen tests: the
// fixture answers of tests/data/events, the graph paths of the test
// deployment, and readers for the cards of main's content list.

#include <string>
#include <vector>

#include "news_fixtures.h"
#include "since_start_screen.h"
#include "platform/view.h"
#include "shell/main.h"
#include "support/fixture_file.h"

namespace eventstest {

using newstest::json;
using newstest::status;
using testsupport::TestServer;

// A fixture file of tests/data/events, as text.
inline std::string fixture(const std::string& name) { return testsupport::fixtureFile("events", name); }

// The decoded path of a page's events request in the test deployment.
inline std::string eventsPath(const std::string& page) { return "/graph/v2.9/" + page + "/events"; }

inline const std::string sportFilePath = "/raw/Civora/config/master/sport.json";

// The views of card `index` of main's content list.
struct Card {
    platform::PanelPtr panel;
    platform::LabelPtr label;
    platform::ImageViewPtr cover;
};

inline Card card(int index) {
    Card c;
    c.panel = civora::Main::instance()->clv->getpanel(index);
    for (const auto& view : c.panel->children()) {
        if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) c.label = label;
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view)) c.cover = image;
    }
    return c;
}

// The font of the rich-text run of a card holding `part`; none for the label's own font.
inline std::optional<platform::Font> fontOf(const Card& c, const std::string& part) {
    for (const auto& run : c.label->richText()->runs)
        if (run.text.find(part) != std::string::npos) return run.font;
    ADD_FAILURE() << "no run with \"" << part << "\"";
    return std::nullopt;
}

class EventsScreen : public screentest::SinceStartScreen {
protected:
    // No line of the log so far carries the access token.
    bool tokenLogged() const {
        for (const auto& line : app->log())
            if (line.find(platform::deployment().graphToken) != std::string::npos) return true;
        return false;
    }
};

}  // namespace eventstest
