// The web view keeps its document: every other address it would go to (a
// tapped link, a frame, a script's redirect, a new window) reaches the
// owner's `OverrideUrl` at once and, answered true, is opened outside
// instead. Documents read the asset folder and remote pictures, never other
// local files. A page acts alone only so far: one address outside per
// document without a tap, and its dialogs answered as dismissed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/application.h"
#include "platform/driver.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "platform/webview.h"
#include "support/app_harness.h"

using platform::Call;
using platform::Value;

namespace {

const std::string fixtures = CIVORA_SOURCE_DIR "/tests/data/webview";

// A main module with one page holding a web view; its OverrideUrl opens the
// address outside and answers `cancel`.
class WebApp : public platform::Module {
public:
    WebApp() : Module("main") {
        sub("application_start", 1, [this](const Call& call) {
            auto navigation = call.arg(0).as<platform::NavigationController>();
            page = platform::Page::create(this, "page");
            page->setTitle("Documento");
            web = platform::WebView::create(this, "web");
            web->setTag("web");
            page->rootPanel()->addView(web, 0, 0, 375, 600);
            navigation->showPage(page);
            for (const std::string& html : documentsAtStart) web->loadHtml(html);
            return Value();
        });
        sub("web_overrideurl", 1, [this](const Call& call) {
            overrides.push_back(call.arg(0).toText());
            app.openUrl(overrides.back());
            return Value(cancel);
        });
    }

    platform::Application app;
    platform::PagePtr page;
    platform::WebViewPtr web;
    std::vector<std::string> overrides;
    bool cancel = true;
    std::vector<std::string> documentsAtStart;  // given to the web view before the window first shows
};

// A fixture document with the server's and the fixtures' addresses filled in.
std::string document(const std::string& name, const testsupport::TestServer& server) {
    std::ifstream in(fixtures + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string html = text.str();
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{{server}}", server.url("")},
                                     {"{{fixtures}}", fixtures}})
        for (auto at = html.find(key); at != std::string::npos; at = html.find(key))
            html.replace(at, key.size(), value);
    return html;
}

class WebViewTest : public ::testing::Test {
protected:
    testsupport::TestServer server{fixtures};
    std::shared_ptr<WebApp> app = std::make_shared<WebApp>();
    testsupport::AppHarness harness{server, app};

    std::string document(const std::string& name) const { return ::document(name, server); }

    bool requested(const std::string& path) const { return !server.requestsFor(path).empty(); }

    bool waitFor(const std::function<bool()>& done) { return platform::Runtime::runUntil(done, 15000); }
};

}  // namespace

// The web engine comes up after the window's first frame: documents given
// to a web view before then load in order once its page exists.
class WebViewAtStartTest : public ::testing::Test {
protected:
    static testsupport::AppOptions lookRightAfterTheStart() {
        testsupport::AppOptions options;
        options.settleAfterStart = false;
        return options;
    }
    std::shared_ptr<WebApp> withDocuments(std::vector<std::string> documents) {
        auto module = std::make_shared<WebApp>();
        module->documentsAtStart = std::move(documents);
        return module;
    }
    bool requested(const std::string& path) const { return !server.requestsFor(path).empty(); }

    // Taken before this test's start: the engine comes up once per process.
    const bool engineWasUp = platform::driver::webEngineUp();
    testsupport::TestServer server{fixtures};
    std::shared_ptr<WebApp> app = withDocuments(
        {"<img src=\"" + server.url("/first.png") + "\">", document("link.html", server)});
    testsupport::AppHarness harness{server, app, lookRightAfterTheStart()};
};

TEST_F(WebViewAtStartTest, TwoDocumentsGivenBeforeThePageExistsEndWithTheSecondShown) {
    if (engineWasUp) GTEST_SKIP() << "the web engine came up for an earlier test of this process";
    EXPECT_EQ(harness.title(), "Documento") << "the window shows before the engine is up";
    EXPECT_FALSE(app->web->hasPage());

    ASSERT_TRUE(platform::Runtime::runUntil([&] { return requested("/ready.png"); }, 30000))
        << "the second document was not shown";
    EXPECT_TRUE(app->web->hasPage());
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_FALSE(requested("/first.png")) << "the first document was replaced before it loaded";
    EXPECT_TRUE(app->overrides.empty()) << "the documents' own loads are not navigations";
    // The rules hold from the first load on: its link still opens outside.
    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return app->overrides.size() == 1; }, 15000));
    EXPECT_EQ(harness.openedUrls(), std::vector<std::string>{"https://www.example.org/notizie?id=7&t=1"});
}

TEST_F(WebViewTest, ATappedLinkOpensOutsideAndTheDocumentStays) {
    const std::string html = document("link.html");
    app->web->loadHtml(html);
    ASSERT_TRUE(waitFor([&] { return requested("/ready.png"); })) << "the document was not shown";

    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 1; }));
    const std::string link = "https://www.example.org/notizie?id=7&t=1";
    EXPECT_EQ(app->overrides[0], link);

    // The same link again: the document is still there to be tapped.
    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 2; }));
    EXPECT_EQ(harness.openedUrls(), (std::vector<std::string>{link, link}));
    EXPECT_EQ(harness.dump()["web"]["html"].toText(), html);
    EXPECT_EQ(harness.dump()["web"]["base"].toText(), "civora-asset://app/");
    EXPECT_EQ(harness.title(), "Documento");
}

TEST_F(WebViewTest, ADocumentLoadedRightAfterAnotherIsShownWithoutAsking) {
    app->web->loadHtml("<p>Primo documento</p>");
    app->web->loadHtml(document("link.html"));
    ASSERT_TRUE(waitFor([&] { return requested("/ready.png"); })) << "the second document was not shown";
    EXPECT_TRUE(app->overrides.empty());
    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 1; })) << "its link takes taps";
}

TEST_F(WebViewTest, FramesRedirectsAndNewWindowsAskFirstAndAreCancelled) {
    struct Case {
        std::string document;
        std::string address;  // what the document would load
        std::string path;     // its path on the test server, when it is served there
    };
    const Case cases[] = {
        {"frame.html", server.url("/frame-content.html"), "/frame-content.html"},
        {"redirect.html", server.url("/moved.html"), "/moved.html"},
        {"new_window.html", "https://www.example.org/finestra", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const std::size_t before = app->overrides.size();
        app->web->loadHtml(document(c.document));
        ASSERT_TRUE(waitFor([&] { return app->overrides.size() == before + 1; }));
        EXPECT_EQ(app->overrides.back(), c.address);
        EXPECT_EQ(harness.openedUrls().back(), c.address);
        harness.wait(300);
        EXPECT_EQ(app->overrides.size(), before + 1) << "asked once";
        if (!c.path.empty()) {
            EXPECT_FALSE(requested(c.path)) << "a cancelled address is never loaded";
        }
    }
}

TEST_F(WebViewTest, AnAnswerOfFalseLetsTheNavigationGoOn) {
    app->cancel = false;
    app->web->loadHtml(document("redirect.html"));
    ASSERT_TRUE(waitFor([&] { return requested("/moved.html"); }));
    EXPECT_EQ(app->overrides, std::vector<std::string>{server.url("/moved.html")});
}

TEST_F(WebViewTest, DocumentsReadAssetsAndRemotePicturesButNoOtherLocalFile) {
    app->web->loadHtml(document("local_files.html"));
    auto outcome = [&](const std::string& name) -> std::string {
        for (const auto& request : server.requestsFor("/report")) {
            const std::string prefix = "/report?" + name + "=";
            if (request.target.rfind(prefix, 0) == 0) return request.target.substr(prefix.size());
        }
        return "";
    };
    const char* names[] = {"asset", "remote", "file", "encoded", "dots"};
    ASSERT_TRUE(waitFor([&] {
        for (const char* name : names)
            if (outcome(name).empty()) return false;
        return true;
    })) << "not every picture reported";
    EXPECT_EQ(outcome("asset"), "loaded");
    EXPECT_EQ(outcome("remote"), "loaded");
    EXPECT_EQ(outcome("file"), "blocked");
    EXPECT_EQ(outcome("encoded"), "blocked");
    EXPECT_EQ(outcome("dots"), "blocked");
    EXPECT_TRUE(app->overrides.empty()) << "pictures are not navigations";
}

TEST_F(WebViewTest, UntappedAPageSendsOneAddressOutsideAndEachTapOneMore) {
    const std::size_t opened = harness.openedUrls().size();
    app->web->loadHtml(document("hostile.html"));
    // The frame and twelve scripted addresses: each still asks and is cancelled.
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 13; }));
    auto openedSince = [&] {
        const auto all = harness.openedUrls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(opened), all.end());
    };
    EXPECT_EQ(openedSince(), std::vector<std::string>{app->overrides.front()});
    int refused = 0;
    for (const auto& line : harness.log())
        refused += line.rfind("Not opened outside without a tap on the page: ", 0) == 0;
    EXPECT_EQ(refused, 12);
    for (int n = 2; n <= 12; n += 2) EXPECT_FALSE(requested("/giro" + std::to_string(n))) << "cancelled";

    // The resident's tap on the link takes it outside.
    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 14; }));
    EXPECT_EQ(app->overrides.back(), "https://www.example.org/tappato");
    EXPECT_EQ(openedSince(), (std::vector<std::string>{app->overrides.front(), "https://www.example.org/tappato"}));

    // A new document has its own untapped address again.
    app->web->loadHtml(document("frame.html"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 15; }));
    EXPECT_EQ(openedSince().back(), server.url("/frame-content.html"));
}

TEST_F(WebViewTest, OneTapLetsExactlyOneAddressOut) {
    app->web->loadHtml(document("two_on_tap.html"));
    // The frame takes the document's own untapped address.
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 1 && requested("/ready.png"); }));
    ASSERT_TRUE(harness.tapTag("web"));
    ASSERT_TRUE(waitFor([&] { return app->overrides.size() == 3; }));
    EXPECT_EQ(harness.openedUrls(),
              (std::vector<std::string>{server.url("/frame-content.html"), "https://www.example.org/primo"}));
    EXPECT_TRUE(harness.logHas("Not opened outside without a tap on the page: https://www.example.org/secondo"));
}

TEST_F(WebViewTest, ADocumentThatBlanksItselfIsShownAgain) {
    app->web->loadHtml(document("blanking.html"));
    ASSERT_TRUE(waitFor([&] { return requested("/restored.png"); })) << "the document was not given back";
    EXPECT_TRUE(harness.logHas("Web page: went to about:blank, its document is shown again"));
    EXPECT_TRUE(app->overrides.empty()) << "giving the document back is no navigation";
}

TEST_F(WebViewTest, AlertConfirmAndPromptAreLoggedAndAnsweredAsDismissed) {
    app->web->loadHtml(document("dialogs.html"));
    // The page asks for both at once: they may arrive in either order.
    ASSERT_TRUE(waitFor([&] { return requested("/report") && requested("/done.png"); }))
        << "the page's dialogs held it up";
    const auto reports = server.requestsFor("/report");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].target, "/report?confirm=false&prompt=null");
    for (const char* line : {"Web page alert: Avviso 0", "Web page alert: Avviso 2", "Web page confirm: Vuoi uscire?",
                             "Web page prompt: Il tuo nome?"})
        EXPECT_TRUE(harness.logHas(line)) << line;
    int pageLines = 0;
    for (const auto& line : harness.log()) pageLines += line.rfind("Web page", 0) == 0;
    EXPECT_EQ(pageLines, 20);
    EXPECT_TRUE(harness.logHas("Web page: further lines of this document are not logged"));
    EXPECT_TRUE(harness.dialogs().items().empty());
}

TEST_F(WebViewTest, APageLineIsCutToItsByteCapBetweenCharacters) {
    // "Web page alert: " and 283 letters make 299 bytes: the two bytes of the
    // "è" that follows stand across the cap of 300.
    const std::string letters(283, 'a');
    app->web->loadHtml("<meta charset=\"utf-8\"><script>alert('" + letters + "è" + std::string(40, 'b') +
                       "')</script>");
    const auto alertLine = [&] {
        for (const auto& line : harness.log())
            if (line.rfind("Web page alert: ", 0) == 0) return line;
        return std::string();
    };
    ASSERT_TRUE(waitFor([&] { return !alertLine().empty(); }));
    EXPECT_EQ(alertLine(), "Web page alert: " + letters + "...");
}
