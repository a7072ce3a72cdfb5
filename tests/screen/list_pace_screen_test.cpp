// A long news answer fills the content list at the display's pace: the
// window paints at most once per display frame however many rows each frame
// adds, and the first rows are painted while the fill still runs.
//
// The answer is made long for the machine that runs the test: its rows are
// as many as this machine builds, in one go, in several display frames, so
// that a fill that did not give the loop a turn between rows would outlast
// those frames without painting, however fast or slow the machine.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "news/news_row.h"
#include "news_fixtures.h"
#include "platform/driver.h"
#include "platform/json.h"
#include "platform/module.h"
#include "screen/shot_ink.h"
#include "shell/main.h"
#include "support/list_probe.h"

namespace {

using namespace newstest;
using Clock = std::chrono::steady_clock;

// One display frame, in ms.
constexpr double frameMs = 1000.0 / 60;
// The frames that building the answer's rows in one go lasts on this machine.
constexpr int fillFrames = 20;
// The least a fill may last, from the last frame before its first row to
// the first frame with its last row, for the test to judge its pace.
constexpr int judgedFrames = 3;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string newsAnswer(int count) {
    std::string body = R"({"NewDataSet": {"Table": [)";
    for (int i = 0; i < count; ++i) {
        if (i) body += ",";
        body += R"({"Titolo": "Avviso )" + std::to_string(i) + R"(", "DescrizioneBreve": "Lavori in via Roma."})";
    }
    return body + "]}}";
}

// How many of the answer's rows this machine builds in `ms`, now: rows
// built into a list outside the window in one go, as a fill without turns
// would build them, timed over a few rounds. The fastest round counts, so
// that a busy moment makes the answer longer, never shorter.
int rowsBuiltIn(double ms) {
    constexpr int sample = 100;
    constexpr int most = 100000;
    const platform::List items = platform::parseJson(newsAnswer(sample))["NewDataSet"]["Table"].asList();
    const auto owner = std::make_shared<platform::Module>("pace");
    listprobe::ListSettings settings;
    settings.width = 375;
    settings.height = 623;
    double fastest = std::numeric_limits<double>::max();
    for (int round = 0; round < 5; ++round) {
        const listprobe::ProbeList probe = listprobe::makeList(*owner, "clv", settings);
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < items.size(); ++i)
            probe.list->addtextitemcs(civora::newsRow(items.get(i).asMap()), items.get(i));
        fastest = std::min(fastest, msBetween(start, Clock::now()));
    }
    const double rows = std::ceil(ms / std::max(fastest, 0.001) * sample);
    return static_cast<int>(std::clamp(rows, static_cast<double>(sample), static_cast<double>(most)));
}

// A frame the window painted: when its paint had ended, and the rows the
// content list held then.
struct Frame {
    Clock::time_point end;
    int rows;
};

// The frames the window painted while the news menu opened on an answer
// long enough for this machine.
class ListPace : public NewsScreen {
protected:
    std::vector<Frame> framesWhileOpening() {
        start();
        itemCount = rowsBuiltIn(fillFrames * frameMs);
        server.on(newsPath, json(newsAnswer(itemCount)));
        std::vector<Frame> frames;
        const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
        const int watch = platform::driver::watchFrames([&] {
            const auto& list = civora::Main::instance()->clv;
            frames.push_back({Clock::now(), list && list != earlier ? list->getsize() : 0});
        });
        const bool opened = app->openMenu("Comune di Orvenzo");
        platform::driver::stopWatchingFrames(watch);
        EXPECT_TRUE(opened) << app->lastError();
        EXPECT_EQ(app->rows().size(), static_cast<std::size_t>(itemCount));
        return frames;
    }
    bool filling(const Frame& frame) const { return frame.rows > 0 && frame.rows < itemCount; }
    // From the last frame before the list's first row to the first frame with
    // its last row: the fill lasted this long at most, and it must have lasted
    // several frames for the test to judge its pace.
    void expectFillOutlastedFrames(const std::vector<Frame>& frames) const {
        const auto before = std::find_if(frames.rbegin(), frames.rend(), [](const Frame& f) { return f.rows == 0; });
        const auto full =
            std::find_if(frames.begin(), frames.end(), [this](const Frame& f) { return f.rows == itemCount; });
        ASSERT_NE(before, frames.rend()) << "no frame before the fill";
        ASSERT_NE(full, frames.end()) << "no frame showed the whole list";
        EXPECT_GE(msBetween(before->end, full->end), judgedFrames * frameMs)
            << "a fill of " << itemCount << " rows was too short to judge its pace";
    }

    int itemCount = 0;
};

TEST_F(ListPace, TheWindowPaintsAtMostOncePerFrameWhileTheListFills) {
    const std::vector<Frame> frames = framesWhileOpening();
    expectFillOutlastedFrames(frames);
    const auto isFilling = [this](const Frame& frame) { return filling(frame); };
    const auto first = std::find_if(frames.begin(), frames.end(), isFilling);
    const auto last = std::find_if(frames.rbegin(), frames.rend(), isFilling);
    ASSERT_NE(first, frames.end()) << "no frame showed the list while it filled";
    ASSERT_NE(first, frames.begin()) << "no frame before the fill";
    // Each paint begins a display frame (1/60 s) or more after the one before
    // it began, and the fill's first paint began after the frame before it had
    // ended: n paints span n - 1 frames or more from that end. A slow machine
    // only paints fewer.
    const double spanMs = msBetween(std::prev(first)->end, last->end);
    const auto paints = std::count_if(frames.begin(), frames.end(), isFilling);
    EXPECT_LE(paints - 1, spanMs / frameMs + 0.01) << paints << " paints in " << spanMs << " ms";
}

TEST_F(ListPace, TheFirstRowsArePaintedBeforeTheFillEnds) {
    const std::vector<Frame> frames = framesWhileOpening();
    expectFillOutlastedFrames(frames);
    EXPECT_NE(std::find_if(frames.begin(), frames.end(), [this](const Frame& frame) { return filling(frame); }),
              frames.end())
        << "no frame showed the list before its last row";
}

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
