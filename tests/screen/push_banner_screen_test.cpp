// A fired notification's banner shows the sender's text as it is: markup in
// a message is text to read, never pictures or links drawn over the window.

#include "platform/application.h"
#include "shell_fixtures.h"

namespace {

using namespace shelltest;

class PushBanner : public ShellScreen {};

TEST_F(PushBanner, TheAlertIsShownAsPlainText) {
    start();
    const std::string alert = "<b>Strada chiusa</b><img src=\"" + std::string(CIVORA_SOURCE_DIR) +
                              "/tests/data/platform/tall.jpg\" width=\"600\" height=\"600\">";
    platform::Map message;
    message.put("alert", alert);
    platform::deliverRemoteNotification(message);
    ASSERT_TRUE(waitFor([&] { return app->dump()["banner"].isMap(); })) << "no banner";
    const platform::Value banner = app->dump()["banner"];
    EXPECT_EQ(banner["text"].toText(), alert);
    // The markup as text wraps over a few lines; drawn as markup, the picture would fill the window.
    EXPECT_LT(banner["height"].toNumber(), 150);
}

}  // namespace
