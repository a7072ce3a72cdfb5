// main's DownloadImage against the test server: each download fills its own
// view, whatever order they finish in; failures leave their view alone.

#include <string>

#include "news_fixtures.h"
#include "platform/bitmap.h"
#include "platform/view.h"
#include "shell/main.h"

namespace {

using namespace newstest;

// Builds replies for the test server: picture serves a fixture's bytes with status 200 as
// image/png, held back delayMs ms. main reaches the Main instance whose DownloadImage is under
// test.
class DownloadImage : public NewsScreen {
protected:
    TestServer::Reply picture(const std::string& name, int delayMs = 0) {
        return TestServer::Reply{200, fixture(name), "image/png", delayMs};
    }
    civora::Main& main() { return *civora::Main::instance(); }
};

// Red is held back 400 ms, so blue can finish first. The distinct sizes, 4 x 3 and 2 x 5, show
// that each bitmap landed in its own view.
TEST_F(DownloadImage, TwoDownloadsEachFillTheirOwnViewInEitherOrder) {
    server.on("/pictures/red.png", picture("red_4x3.png", 400));
    server.on("/pictures/blue.png", picture("blue_2x5.png"));
    start();
    auto red = platform::ImageView::create();
    auto blue = platform::ImageView::create();
    main().DownloadImage(server.url("/pictures/red.png"), red);
    main().DownloadImage(server.url("/pictures/blue.png"), blue);
    EXPECT_TRUE(red->bitmap().isNull());  // the caller goes on before the pictures arrive
    ASSERT_TRUE(app->waitIdle());
    ASSERT_FALSE(red->bitmap().isNull());
    ASSERT_FALSE(blue->bitmap().isNull());
    EXPECT_EQ(red->bitmap().width(), 4);
    EXPECT_EQ(red->bitmap().height(), 3);
    EXPECT_EQ(blue->bitmap().width(), 2);
    EXPECT_EQ(blue->bitmap().height(), 5);
    EXPECT_TRUE(app->toasts().empty());
}

// Three downloads fail in different ways: a local file address, bytes that are no picture, and a
// 404. kept starts with the 4 x 3 red picture, so its width still being 4 shows the 404 left it
// unchanged.
TEST_F(DownloadImage, FailuresLeaveTheirViewAsItWasAndTheOthersUnaffected) {
    server.on("/pictures/blue.png", picture("blue_2x5.png"));
    server.on("/pictures/missing.png", status(404));
    server.on("/pictures/not-a-picture.jpg",
              TestServer::Reply{200, fixture("not_a_picture.jpg"), "image/jpeg", 0});
    start();
    auto empty = platform::ImageView::create();
    auto kept = platform::ImageView::create();
    kept->setBitmap(platform::Bitmap::fromBytes(fixture("red_4x3.png")));
    auto blue = platform::ImageView::create();
    auto local = platform::ImageView::create();
    // A picture address from a remote answer never reads a local file.
    main().DownloadImage("file://" + std::string(CIVORA_SOURCE_DIR) + "/tests/data/news/red_4x3.png", local);
    main().DownloadImage(server.url("/pictures/not-a-picture.jpg"), empty);
    main().DownloadImage(server.url("/pictures/missing.png"), kept);
    main().DownloadImage(server.url("/pictures/blue.png"), blue);
    ASSERT_TRUE(app->waitIdle());

    EXPECT_TRUE(empty->bitmap().isNull());
    EXPECT_TRUE(local->bitmap().isNull());
    EXPECT_EQ(kept->bitmap().width(), 4);
    EXPECT_EQ(blue->bitmap().width(), 2);
    // Failures show no toast; the log gets the error line instead.
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_TRUE(app->logHas("Error loading image."));
}

}  // namespace
