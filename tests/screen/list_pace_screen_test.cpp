// A long news answer fills the content list at the display's pace: the
// window paints at most once per display frame however many rows each frame
// adds, and the first rows are painted while the fill still runs.

#include <algorithm>
#include <chrono>
#include <iterator>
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

// A frame the window painted: when its paint had ended, and the rows the
// content list held then.
struct Frame {
    std::chrono::steady_clock::time_point end;
    int rows;
};

// The frames the window painted while the news menu opened.
class ListPace : public NewsScreen {
protected:
    std::vector<Frame> framesWhileOpening() {
        server.on(newsPath, json(longNewsAnswer()));
        start();
        std::vector<Frame> frames;
        const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
        const int watch = platform::driver::watchFrames([&] {
            const auto& list = civora::Main::instance()->clv;
            frames.push_back({std::chrono::steady_clock::now(), list && list != earlier ? list->getsize() : 0});
        });
        const bool opened = app->openMenu("Comune di Orvenzo");
        platform::driver::stopWatchingFrames(watch);
        EXPECT_TRUE(opened) << app->lastError();
        EXPECT_EQ(app->rows().size(), static_cast<std::size_t>(itemCount));
        return frames;
    }
    static bool filling(const Frame& frame) { return frame.rows > 0 && frame.rows < itemCount; }
};

TEST_F(ListPace, TheWindowPaintsAtMostOncePerFrameWhileTheListFills) {
    const std::vector<Frame> frames = framesWhileOpening();
    const auto first = std::find_if(frames.begin(), frames.end(), filling);
    const auto last = std::find_if(frames.rbegin(), frames.rend(), filling);
    ASSERT_NE(first, frames.end()) << "no frame showed the list while it filled";
    ASSERT_NE(first, frames.begin()) << "no frame before the fill";
    // Each paint begins a display frame (1/60 s) or more after the one before
    // it began, and the fill's first paint began after the frame before it had
    // ended: n paints span n - 1 frames or more from that end. A slow machine
    // only paints fewer.
    const double spanMs = std::chrono::duration<double, std::milli>(last->end - std::prev(first)->end).count();
    const auto paints = std::count_if(frames.begin(), frames.end(), filling);
    EXPECT_LE(paints - 1, spanMs / (1000.0 / 60) + 0.01) << paints << " paints in " << spanMs << " ms";
}

TEST_F(ListPace, TheFirstRowsArePaintedBeforeTheFillEnds) {
    const std::vector<Frame> frames = framesWhileOpening();
    ASSERT_NE(std::find_if(frames.begin(), frames.end(), filling), frames.end())
        << "no frame showed the list before its last row";
}

}  // namespace

namespace {

TEST_F(ListPace, RowsFarDownTheListAreDrawnWhenScrolledTo) {
    framesWhileOpening();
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
