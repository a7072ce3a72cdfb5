// The version check at start: the published version, read by its leading
// number, against the application's own; a prompt offering the store page
// only when the published one is higher, and silence on every failure.

#include "platform/clock.h"
#include "platform/driver.h"
#include "platform/value.h"
#include "shell_fixtures.h"

namespace {

using namespace shelltest;

// What the repository publishes, and whether the application prompts.
struct Published {
    const char* name;
    int status;        // of the version file; 0: no server answers
    std::string body;  // "{own}" stands for the application's own version
    bool prompt;
};
void PrintTo(const Published& c, std::ostream* out) { *out << c.name; }

// The published body with the application's own version filled in.
std::string publishedBody(std::string body) {
    const std::string own = platform::Application().version();
    const std::string key = "{own}";
    if (auto at = body.find(key); at != std::string::npos) body.replace(at, key.size(), own);
    return body;
}

class VersionCheck : public ShellScreen, public ::testing::WithParamInterface<Published> {};

TEST_P(VersionCheck, PromptsOnlyForAHigherPublishedVersion) {
    const Published& c = GetParam();
    // The cases assume an own version between 1.1 and 2, read as 1.x.
    const double own = platform::parseLeadingNumber(ownVersion());
    ASSERT_GT(own, 1.1);
    ASSERT_LT(own, 2.0);
    testsupport::AppOptions options;
    if (c.status == 0) {
        options = withoutRepositoryServer();
    } else {
        server.on(versionPath, TestServer::Reply{c.status, publishedBody(c.body), "text/plain", 0});
    }
    start(options);
    const auto dialogs = app->dialogs();
    if (c.prompt) {
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs.get(0)["title"].toText(), "Civora");
        EXPECT_EQ(dialogs.get(0)["text"].toText(), "Nuova versione rilasciata!");
        EXPECT_EQ(dialogs.get(0)["buttons"].asList().size(), 1u);
        EXPECT_EQ(dialogs.get(0)["buttons"].asList().get(0).toText(), "OK");
    } else {
        EXPECT_EQ(dialogs.size(), 0u);
    }
    EXPECT_TRUE(app->openedUrls().empty());
    // A failed check says nothing; only the home page may report its own failure.
    const int expectedToasts = c.status == 0 ? 1 : 0;
    EXPECT_EQ(app->toasts().size(), static_cast<std::size_t>(expectedToasts));
    EXPECT_EQ(app->title(), "Civora");
}

INSTANTIATE_TEST_SUITE_P(
    ShellVersion, VersionCheck,
    ::testing::Values(Published{"Equal", 200, "{own}", false},
                      Published{"EqualWithTrailingLineBreak", 200, "{own}\n", false},
                      Published{"HigherWholeNumber", 200, "2", true},
                      Published{"HigherWithTrailingLineBreak", 200, "2.0\n", true},
                      Published{"OneDotTenReadsOneDotOne", 200, "1.10", false},
                      Published{"ComponentsAfterTheNumberAreIgnored", 200, "1.1.9", false},
                      Published{"ThirdComponentOfAHigherVersion", 200, "2.0.1", true},
                      Published{"Lower", 200, "0.9", false},
                      Published{"EmptyFile", 200, "", false},
                      Published{"LeadingLetter", 200, "v2", false},
                      Published{"Status500", 500, "2", false},
                      Published{"NoServer", 0, "", false}),
    [](const ::testing::TestParamInfo<Published>& info) { return std::string(info.param.name); });

class VersionPrompt : public ShellScreen {};

TEST_F(VersionPrompt, OkOpensTheStorePageAndTheApplicationStaysWhereItWas) {
    server.on(versionPath, text("9.5\n"));
    start();
    const std::string home = webHtml();
    ASSERT_EQ(app->dialogs().size(), 1u);
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{storeUrl()});
    EXPECT_EQ(app->dialogs().size(), 0u);
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_EQ(webHtml(), home);
    EXPECT_EQ(server.requestsFor(versionPath).size(), 1u);
}

TEST_F(VersionPrompt, IsAnsweredWhileTheHomePageStillLoads) {
    // The home document is held back until the prompt has been answered: the
    // prompt stands over the home page's indicator.
    const std::string home = fixture("home_ios.html", server);
    server.on(homePath, html(home));
    server.holdNext(homePath);
    server.on(versionPath, text("9.5\n"));
    // Looked at before the document arrives.
    testsupport::AppOptions options;
    options.settleAfterStart = false;
    start(options);

    ASSERT_TRUE(waitFor([] { return platform::driver::dump()["dialogs"].asList().size() == 1; }));
    ASSERT_TRUE(platform::driver::dump()["indicator"]["shown"].toBool());
    ASSERT_TRUE(platform::driver::tapDialogButton("OK")) << platform::driver::lastError();
    EXPECT_TRUE(platform::driver::dump()["dialogs"].asList().items().empty()) << "the tap did not reach the box";
    ASSERT_TRUE(waitFor([] { return !platform::openedUrls().empty(); }));
    EXPECT_EQ(platform::openedUrls(), std::vector<std::string>{storeUrl()});
    EXPECT_TRUE(platform::driver::dump()["indicator"]["shown"].toBool()) << "the home page was still loading";
    ASSERT_TRUE(waitFor([&] { return server.holding(homePath); }));
    server.release(homePath);

    ASSERT_TRUE(platform::driver::waitIdle(30000));
    const platform::Value screen = platform::driver::dump();
    EXPECT_EQ(screen["title"].toText(), "Civora");
    EXPECT_EQ(screen["web"]["html"].toText(), home);
}

}  // namespace
