// The pauses before the messaging client connects again by itself: near a
// second at first, doubling with each attempt in a row up to half a minute,
// spread at random by a fifth either way; a steady connection, or letting the
// client go, starts the row again.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pauses.h"
#include "platform/reconnect_pauses.h"

using platform::ReconnectPauses;

namespace {

// The pauses of `count` attempts in a row, each drawn with `random`.
std::vector<std::int64_t> row(ReconnectPauses& pauses, int count, double random) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(pauses.next(random));
    return out;
}

}  // namespace

TEST(ReconnectPauses, APauseDoublesWithEachAttemptInARowUpToHalfAMinuteSpreadByAFifth) {
    const struct {
        double random;
        std::vector<std::int64_t> pauses;
    } cases[] = {
        {0.5, {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}},
        {0.0, {800, 1600, 3200, 6400, 12800, 24000, 24000, 24000}},
        {0.75, {1100, 2200, 4400, 8800, 17600, 30000, 30000, 30000}},
        {-1.0, {800, 1600, 3200, 6400, 12800, 24000, 24000, 24000}},  // out of range: the nearest end
        {7.0, {1200, 2400, 4800, 9600, 19200, 30000, 30000, 30000}},
    };
    for (const auto& c : cases) {
        ReconnectPauses pauses;
        EXPECT_EQ(row(pauses, 8, c.random), c.pauses) << c.random;
    }
}

TEST(ReconnectPauses, NoPauseIsShorterThanFourFifthsOfASecondOrLongerThanHalfAMinute) {
    ReconnectPauses pauses;
    for (int i = 0; i < 200; ++i) {
        const std::int64_t pause = pauses.next((i % 10) / 10.0);
        EXPECT_GE(pause, 800);
        EXPECT_LE(pause, platform::longestReconnectPauseMs);
    }
}

TEST(ReconnectPauses, OnlyASteadyConnectionOrLettingGoStartsTheRowAgain) {
    ReconnectPauses pauses;
    row(pauses, 3, 0.5);
    pauses.connectionEnded(platform::steadyConnectionMs - 1);
    EXPECT_EQ(pauses.next(0.5), 8000) << "a connection that broke off soon keeps the row growing";

    pauses.connectionEnded(platform::steadyConnectionMs);
    EXPECT_EQ(pauses.next(0.5), 1000) << "after a steady connection the first pause again";

    row(pauses, 4, 0.5);
    pauses.reset();
    EXPECT_EQ(pauses.next(0.5), 1000);
}

TEST(ReconnectPauses, TheRowDoublesAsOftenAsTheFirstPauseNeedsToReachTheLongest) {
    const std::int64_t longest = platform::longestReconnectPauseMs;
    for (const std::int64_t first : {1, 250, 500, 999, 1000, 1001, 7500, 29999, 30000, 45000}) {
        const int doublings = platform::doublingsToReach(first, longest);
        EXPECT_EQ(platform::doubledPause(first, longest, doublings), longest) << first;
        if (doublings > 0) {
            EXPECT_LT(platform::doubledPause(first, longest, doublings - 1), longest) << first << ": one too many";
        }
    }
}
