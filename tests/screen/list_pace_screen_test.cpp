// A long news answer fills the content list at the display's pace: the
// window paints far fewer times than rows are added, and the first rows are
// painted while the fill still runs.

#include <string>
#include <vector>

#include "news_fixtures.h"
#include "platform/driver.h"
#include "screen/shot_ink.h"
#include "shell/main.h"

namespace {

using namespace newstest;

constexpr int itemCount = 500;

std::string longNewsAnswer() {
    std::string body = R"({"NewDataSet": {"Table": [)";
    for (int i = 0; i < itemCount; ++i) {
        if (i) body += ",";
        body += R"({"Titolo": "Avviso )" + std::to_string(i) + R"(", "DescrizioneBreve": "Lavori in via Roma."})";
    }
    return body + "]}}";
}

// The rows the content list held at each frame the window painted while the news menu opened.
class ListPace : public NewsScreen {
protected:
    std::vector<int> rowsAtEachFrame() {
        server.on(newsPath, json(longNewsAnswer()));
        start();
        std::vector<int> rows;
        const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
        const int watch = platform::driver::watchFrames([&] {
            const auto& list = civora::Main::instance()->clv;
            rows.push_back(list && list != earlier ? list->getsize() : 0);
        });
        const bool opened = app->openMenu("Comune di Orvenzo");
        platform::driver::stopWatchingFrames(watch);
        EXPECT_TRUE(opened) << app->lastError();
        EXPECT_EQ(app->rows().size(), static_cast<std::size_t>(itemCount));
        return rows;
    }
};

TEST_F(ListPace, TheWindowPaintsFarFewerTimesThanRowsAreAdded) {
    const std::vector<int> rows = rowsAtEachFrame();
    int framesWhileFilling = 0;
    for (int n : rows) framesWhileFilling += n > 0 && n < itemCount;
    // One paint per added row would be 500; at 60 frames a second this allows a fill of 1.6 s.
    EXPECT_LT(framesWhileFilling, itemCount / 5);
}

TEST_F(ListPace, TheFirstRowsArePaintedBeforeTheFillEnds) {
    const std::vector<int> rows = rowsAtEachFrame();
    const auto partial = std::find_if(rows.begin(), rows.end(), [](int n) { return n > 0 && n < itemCount; });
    ASSERT_NE(partial, rows.end()) << "no frame showed the list before its last row";
}

}  // namespace

namespace {

TEST_F(ListPace, RowsFarDownTheListAreDrawnWhenScrolledTo) {
    rowsAtEachFrame();
    const civora::customlistviewPtr list = civora::Main::instance()->clv;
    ASSERT_EQ(list->getsize(), itemCount);
    // The list fills the window under the 44 high bar.
    const QRect listArea(0, 44, 375, 623);
    const int atTop = shotink::inkIn(listArea);
    list->jumptoitem(itemCount - 20);
    ASSERT_TRUE(app->waitIdle());
    const int farDown = shotink::inkIn(listArea);
    EXPECT_GT(farDown, atTop / 2) << "the rows scrolled to are not drawn";
    EXPECT_EQ(app->rows().size(), static_cast<std::size_t>(itemCount));
}

}  // namespace
