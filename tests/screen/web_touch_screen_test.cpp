// Touches on a web page, as on a phone's: a drag scrolls the page as far as
// it runs instead of selecting its text, and a page that cannot move along it
// leaves it to the scroll view around it; a tap follows a link unless a view
// came over the press, and acts where it was pressed; a double click selects
// nothing, each page counting its own taps, and other buttons do nothing, no
// desktop menu included.

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/driver.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "platform/webview.h"
#include "screen/stepped_animations.h"
#include "screen/window_input.h"
#include "support/app_harness.h"
#include "support/fixture_file.h"

using platform::Value;
namespace driver = platform::driver;
using windowinput::mouseAt;

namespace {

// A main module whose page is one web view under the title bar, 375 x 600;
// every address the page would go to is recorded and cancelled.
class WebPageApp : public platform::Module {
public:
    WebPageApp() : Module("main") {
        sub("application_start", 1, [this](const platform::Call& call) {
            auto navigation = call.arg(0).as<platform::NavigationController>();
            page = platform::Page::create(this, "page");
            web = platform::WebView::create(this, "web");
            web->setTag("web");
            page->rootPanel()->addView(web, 0, 0, 375, 600);
            navigation->showPage(page);
            return Value();
        });
        sub("web_overrideurl", 1, [this](const platform::Call& call) {
            overrides.push_back(call.arg(0).toText());
            return Value(true);
        });
    }
    platform::PagePtr page;
    platform::WebViewPtr web;
    std::vector<std::string> overrides;
};

class WebTouch : public ::testing::Test {
protected:
    // Loads a page afresh (the long one unless named) and waits until it is
    // drawn. Each load reports under a folder of its own, so a late report of
    // the one before counts for nothing.
    void loadPage(const std::string& name = "long_page.html") {
        ++loads;
        app->web->loadHtml(testsupport::filledIn(testsupport::fixtureFile("drag", name),
                                                 {{"{{server}}", server.url(reports())}}));
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return !server.requestsFor(reports() + "/ready.png").empty(); },
                                                15000));
        ASSERT_TRUE(harness.waitIdle());
    }
    std::string reports() const { return "/load" + std::to_string(loads); }
    // How far down the page has said it is scrolled (its reports may arrive in
    // any order; here it only goes down); -1 before it said anything.
    int scrolledTo() const {
        int furthest = -1;
        for (const auto& said : server.requestsFor(reports() + "/scrolled"))
            furthest = std::max(furthest, std::stoi(said.target.substr(said.target.find('=') + 1)));
        return furthest;
    }
    std::vector<testsupport::TestServer::Request> selections() const {
        return server.requestsFor(reports() + "/selected");
    }
    // What the page said of each press it took: "button=B&count=N&selected=TEXT".
    std::vector<std::string> presses() const {
        std::vector<std::string> said;
        for (const auto& press : server.requestsFor(reports() + "/pressed")) {
            const std::string& target = press.target;
            const std::size_t from = target.find('?') + 1;
            said.push_back(target.substr(from, target.rfind("&n=") - from));
        }
        return said;
    }

    testsupport::TestServer server;
    std::shared_ptr<WebPageApp> app = std::make_shared<WebPageApp>();
    testsupport::AppHarness harness{server, app};
    int loads = 0;
};

}  // namespace

TEST_F(WebTouch, ADragScrollsThePageWithThePointerWithoutSelectingTextOrFollowingALink) {
    loadPage();
    // On the text (the page stands under the 44 high bar), up by 100 and let go still.
    ASSERT_TRUE(harness.drag(180, 194, 180, 94, 300));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return scrolledTo() == 100; }, 10000))
        << "the page is at " << scrolledTo();
    EXPECT_TRUE(selections().empty()) << selections().front().target;

    // From the link (150 high, 250 down the page): no tap on it.
    loadPage();
    ASSERT_TRUE(harness.drag(180, 44 + 300, 180, 44 + 150));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return scrolledTo() > 150; }, 10000))
        << "the page is at " << scrolledTo();
    EXPECT_TRUE(app->overrides.empty());

    // A tap on it still follows it.
    loadPage();
    ASSERT_TRUE(harness.drag(180, 44 + 300, 180, 44 + 304));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return !app->overrides.empty(); }, 10000));
    EXPECT_EQ(app->overrides, std::vector<std::string>{"https://www.example.org/notizia"});
    EXPECT_EQ(scrolledTo(), -1);
}

TEST_F(WebTouch, AViewThatCameOverAHeldPressGetsNoTapAndNeitherDoesThePage) {
    loadPage();
    int coverTaps = 0;
    app->sub("cover_click", 0, [&](const platform::Call&) {
        ++coverTaps;
        return Value();
    });
    // On the link (150 high, 250 down the page, under the 44 high bar), held.
    mouseAt(QEvent::MouseButtonPress, 180, 44 + 300);
    auto cover = platform::Panel::create(app.get(), "cover");
    app->page->rootPanel()->addView(cover, 0, 0, 375, 600);
    ASSERT_TRUE(harness.waitIdle());
    mouseAt(QEvent::MouseButtonRelease, 180, 44 + 300);
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_EQ(coverTaps, 0);
    EXPECT_TRUE(app->overrides.empty()) << app->overrides.front();
}

TEST_F(WebTouch, AFlickAtThePagesEndStopsAtOnce) {
    loadPage("short_page.html");
    // To the end, 100 down, and a little past it: the page stops there.
    ASSERT_TRUE(harness.drag(180, 400, 180, 250, 300));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return scrolledTo() == 100; }, 10000))
        << "the page is at " << scrolledTo();
    // Once the runtime has heard from the page where it is.
    auto webScrolled = [] {
        const platform::List views = driver::dump()["views"].asList();
        for (const Value& view : views.items())
            if (view["type"].toText() == "web") return view["scrollY"].toNumber();
        return -1.0;
    };
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return webScrolled() == 100; }, 10000)) << webScrolled();

    stepped::SteppedAnimations frames;
    ASSERT_TRUE(driver::drag(180, 400, 180, 300));
    frames.advance(3 * 16);
    EXPECT_TRUE(platform::Runtime::runUntil(driver::isIdle, 5000)) << "the page still glides at its end";
}

TEST_F(WebTouch, APageThatCannotMoveAlongADragLeavesItToTheScrollViewAroundIt) {
    // The web view, 800 high, in a scroll view of 600 over a content of 1200;
    // the page, 700 high, fits the web view.
    auto around = platform::ScrollView::create(app.get(), "around", 375, 1200);
    app->page->rootPanel()->addView(around, 0, 0, 375, 600);
    app->web->removeFromParent();
    around->panel()->addView(app->web, 0, 0, 375, 800);
    loadPage("short_page.html");
    ASSERT_TRUE(harness.drag(180, 400, 180, 300, 300));
    EXPECT_EQ(around->offsetY(), 100);
    EXPECT_EQ(scrolledTo(), -1);
}

TEST_F(WebTouch, ADoubleTapSelectsNoTextNorFollowsALinkTwiceAndOtherButtonsDoNothing) {
    loadPage();
    // On the text (under the 44 high bar): a double tap, a right and a middle
    // click; a double tap on the link (150 high, 250 down the page); then a
    // tap on the text, whose press tells what the page holds selected.
    windowinput::doubleClickAt(180, 100, 10000);
    windowinput::clickAt(180, 120, Qt::RightButton, 11000);
    windowinput::clickAt(180, 120, Qt::MiddleButton, 12000);
    windowinput::doubleClickAt(180, 44 + 300, 20000);
    windowinput::clickAt(180, 140, Qt::LeftButton, 30000);
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return presses().size() >= 3 && !app->overrides.empty(); }, 10000))
        << testing::PrintToString(presses());
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_EQ(presses(), std::vector<std::string>(3, "button=0&count=1&selected="));
    EXPECT_TRUE(selections().empty()) << selections().front().target;
    EXPECT_EQ(app->overrides, std::vector<std::string>{"https://www.example.org/notizia"});
    EXPECT_TRUE(server.requestsFor(reports() + "/contextmenu").empty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu pops up";
}

TEST_F(WebTouch, ATapOnAPageActsWhereItWasPressedWhereverItDriftsWithinTheSlop) {
    // The link is 150 high, 250 down the page, under the 44 high bar: from the window's 294 to 444.
    const struct {
        const char* what;
        double y1, y2;
        bool follows;
    } cases[] = {
        {"pressed on the link near its foot, let go 6 dip below it", 440, 446, true},
        {"pressed below the link, let go on it", 448, 442, false},
    };
    ulong time = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadPage();
        app->overrides.clear();
        mouseAt(QEvent::MouseButtonPress, 180, c.y1, Qt::LeftButton, time += 10000);
        mouseAt(QEvent::MouseMove, 180, c.y2, Qt::LeftButton, time + 16);
        mouseAt(QEvent::MouseButtonRelease, 180, c.y2, Qt::LeftButton, time + 32);
        // The link asks to go to its address at once after the tap; a page
        // that does not go has at least reported the press.
        ASSERT_TRUE(platform::Runtime::runUntil(
            [&] { return c.follows ? !app->overrides.empty() : !presses().empty(); }, 10000));
        ASSERT_TRUE(harness.waitIdle());
        EXPECT_EQ(app->overrides.size(), c.follows ? 1u : 0u);
    }
}

TEST_F(WebTouch, ATapOnAPageJustShownIsNeverTheSecondOfADoubleTapOnAnother) {
    // A tap on the link (150 high, 250 down the page, under the 44 high bar),
    // then another page shown over the first and a tap at the same point soon
    // after: each page follows its link.
    loadPage();
    windowinput::clickAt(180, 44 + 300, Qt::LeftButton, 10000);
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return app->overrides.size() == 1; }, 10000));
    app->web = platform::WebView::create(app.get(), "web");
    app->page->rootPanel()->addView(app->web, 0, 0, 375, 600);
    loadPage();
    windowinput::clickAt(180, 44 + 300, Qt::LeftButton, 10200);
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return app->overrides.size() == 2; }, 10000))
        << "the new page did not follow its link";
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return !presses().empty(); }, 10000));
    EXPECT_EQ(presses(), std::vector<std::string>{"button=0&count=1&selected="}) << "a double click";
}
