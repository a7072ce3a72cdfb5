// The pauses of map tiles: a failed tile waits 5 s, twice as long after each
// further failure, up to 5 min, until it is answered; a server that refuses
// pauses every tile for as long as its Retry-After asks, within bounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tile_pauses.h"

namespace maptiles = platform::maptiles;

using maptiles::TileKey;

namespace {

constexpr TileKey tile{14, 8638, 5862};
constexpr TileKey other{14, 8639, 5862};

}  // namespace

// The pause is 5000 ms doubled once for each failure after the first. Seven failures would give
// 5000·2⁶ = 320000 ms, which the cap brings to 300000 ms, and every count above that stays at the
// cap.
TEST(TilePauses, APauseDoublesWithEachFailureInARowUpToFiveMinutes) {
    const struct {
        int failures;
        std::int64_t pauseMs;
    } cases[] = {{1, 5000},   {2, 10000},  {3, 20000},  {4, 40000},       {5, 80000},
                 {6, 160000}, {7, 300000}, {8, 300000}, {1000, 300000}};
    for (const auto& c : cases) EXPECT_EQ(maptiles::pauseAfter(c.failures), c.pauseMs) << c.failures;
}

TEST(TilePauses, AFailedTileWaitsItsPauseAloneAndAnAnswerForgetsItsFailures) {
    maptiles::TilePauses pauses;
    // A fresh TilePauses pauses nothing and has no end to wake for.
    EXPECT_FALSE(pauses.paused(tile, 0));
    EXPECT_EQ(pauses.nextEnd(0), std::nullopt);

    // The first failure at 1000 pauses the tile for 5000 ms until 6000. The end itself is no
    // longer paused, as 5999 and 6000 show.
    pauses.failed(tile, 1000);
    EXPECT_TRUE(pauses.paused(tile, 5999));
    EXPECT_FALSE(pauses.paused(tile, 6000));
    EXPECT_FALSE(pauses.paused(other, 1000)) << "only the tile that failed waits";
    EXPECT_EQ(pauses.nextEnd(1000), 6000);
    // nextEnd only reports ends that lie after the time it is given.
    EXPECT_EQ(pauses.nextEnd(6000), std::nullopt) << "an ended pause wakes nobody";

    // This is the second failure in a row, at 6000, so the pause is 10000 ms, until 16000.
    pauses.failed(tile, 6000);
    EXPECT_TRUE(pauses.paused(tile, 15999)) << "the second failure in a row waits twice as long";
    EXPECT_FALSE(pauses.paused(tile, 16000));
    pauses.failed(other, 7000);
    // Once "other" fails at 7000 its pause ends at 12000, before the tile's end at 16000, so
    // nextEnd gives 12000.
    EXPECT_EQ(pauses.nextEnd(7000), 12000) << "the first pause to end";

    pauses.answered(tile, 7000);
    EXPECT_FALSE(pauses.paused(tile, 7000));
    // The answer at 7000 reset the count, so this failure waits 5000 ms, until exactly 25000.
    pauses.failed(tile, 20000);
    EXPECT_FALSE(pauses.paused(tile, 25000)) << "after an answer a failure counts as the first again";

    // clear forgets every pause, including other's, which would otherwise run until 12000.
    pauses.clear();
    EXPECT_FALSE(pauses.paused(other, 7000));
}

TEST(TilePauses, HowManyFailedTilesAreRememberedIsBounded) {
    maptiles::TilePauses pauses;
    // Tile i fails at time i, so tile 0 holds the pause that ends first, at 5000.
    for (int i = 0; i < static_cast<int>(maptiles::rememberedFailures) + 10; ++i) pauses.failed({18, i, 0}, i);
    EXPECT_FALSE(pauses.paused({18, 0, 0}, 100)) << "the pause that ends first is forgotten";
    // The last tile failed at time rememberedFailures + 9. It is still expected as paused at 100,
    // which is earlier than that failure.
    EXPECT_TRUE(pauses.paused({18, static_cast<int>(maptiles::rememberedFailures) + 9, 0}, 100));
}

TEST(TilePauses, ARefusalPausesEveryTileForAsLongAsTheServerAsks) {
    struct Refusal {
        std::int64_t at;
        std::optional<std::int64_t> retryAfterMs;
    };
    const struct {
        const char* what;
        std::vector<Refusal> refusals;
        std::int64_t until;
    } cases[] = {
        {"as long as asked", {{1000, 2000}}, 3000},
        {"without a Retry-After, as a tile's first failure", {{1000, std::nullopt}}, 6000},
        {"a second refusal in a row, twice as long", {{1000, std::nullopt}, {6000, std::nullopt}}, 16000},
        {"a refusal while the pause runs does not lengthen it", {{1000, std::nullopt}, {2000, std::nullopt}}, 6000},
        {"unless it asks for more", {{1000, 2000}, {2000, 4000}}, 6000},
        {"or for less", {{1000, 4000}, {2000, 1000}}, 5000},
    };
    for (const auto& c : cases) {
        maptiles::TilePauses pauses;
        // Each refusal gives the later of the running end and its own. For "or for less",
        // 1000+4000 ends at 5000, and the second refusal's 2000+1000 = 3000 leaves 5000 in place.
        for (const Refusal& r : c.refusals) pauses.refused(r.at, r.retryAfterMs);
        // nextEnd is asked at the time of the last refusal, which is before every expected end.
        const std::int64_t last = c.refusals.back().at;
        EXPECT_TRUE(pauses.paused(tile, c.until - 1)) << c.what;
        EXPECT_TRUE(pauses.paused(other, c.until - 1)) << c.what;
        EXPECT_FALSE(pauses.paused(tile, c.until)) << c.what;
        EXPECT_EQ(pauses.nextEnd(last), c.until) << c.what;
    }

}

TEST(TilePauses, ARefusalHoldsWhateverAnswersComeInWhileItRuns) {
    maptiles::TilePauses pauses;
    // The failure of "other" alone would pause it until 5000, and the refusal pauses every tile
    // until 60000.
    pauses.failed(other, 0);
    pauses.refused(0, 60000);
    // Answers to tiles asked for before the refusal.
    for (std::int64_t at : {100, 300, 2000, 30000, 59999}) pauses.answered(tile, at);
    EXPECT_TRUE(pauses.paused(tile, 59999));
    EXPECT_EQ(pauses.nextEnd(59999), 60000);
    EXPECT_FALSE(pauses.paused(tile, 60000));

    // Repeating the answer to the tile at 100 must not clear other's failure.
    pauses.answered(tile, 100);
    EXPECT_TRUE(pauses.paused(other, 4999)) << "an answer forgets only its own tile's failures";

    // An answer after the pause forgets the refusals in a row: the next one without a
    // Retry-After waits as a first one.
    maptiles::TilePauses again;
    // A refusal without Retry-After at 0 pauses until 5000, and the answer at 1000 comes while
    // that pause runs.
    again.refused(0, std::nullopt);
    again.answered(tile, 1000);
    // Since the answer came during the pause, this counts as the second refusal in a row: 10000
    // ms, until 15000.
    again.refused(5000, std::nullopt);
    EXPECT_TRUE(again.paused(tile, 14999)) << "an answer during the pause does not end the refusals in a row";
    again.answered(tile, 15000);
    // The answer at 15000 came after the pause, so this is a first refusal again: 5000 ms, ending
    // exactly at 25000.
    again.refused(20000, std::nullopt);
    EXPECT_FALSE(again.paused(tile, 25000));
}

TEST(TilePauses, RetryAfterGivesDelaySecondsOrAnHttpDateWithinBounds) {
    const std::int64_t sent = 784111777000;  // Sun, 06 Nov 1994 08:49:37 GMT
    const struct {
        std::string value;
        std::optional<std::int64_t> waitMs;
    } cases[] = {
        {"2", 2000},
        {" 120 ", 120000},
        {"0", 1000},  // never less than a second
        {"301", 300000},
        {"99999999999999999999", 300000},  // a hostile server stalls the map no longer than 5 min
        {"Sun, 06 Nov 1994 08:49:40 GMT", 3000},
        {"Sunday, 06-Nov-94 08:50:37 GMT", 60000},
        {"Sun Nov  6 08:49:47 1994", 10000},
        {"Sun, 06 Nov 1994 07:00:00 GMT", 1000},  // in the past
        {"Fri, 31 Dec 9999 23:59:59 GMT", 300000},
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"2 3", std::nullopt},
        {"Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 GMT", std::nullopt},
        {"Sun, 06 Nov Dec 1994 08:49:37 GMT", std::nullopt},
        // A date read whole, in GMT: words around it, an offset or another zone make it no date.
        {"x 06 Nov 1994 08:49:37 y", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:40 GMT later", std::nullopt},
        {"on Sun, 06 Nov 1994 08:49:40 GMT", std::nullopt},
        {"06 Nov 1994 08:49:37 +0900", std::nullopt},
        {"Sun, 06 Nov 1994 17:49:37 +0900", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:40 UTC", std::nullopt},
        // Leading zeros do not lengthen a number.
        {"0000000005", 5000},
        {"00", 1000},
        {"000000000000000000000000120", 120000},
        {"1000000000", 300000},
        {"+5", std::nullopt},
        {"5s", std::nullopt},
    };
    // Every case is measured from the same sent time. Seconds are multiplied by 1000, and both
    // forms are bounded to at least 1000 and at most 300000 ms. A date 3 s after sent gives 3000,
    // and the three date forms HTTP allows are all accepted. Anything else, such as a sign, a
    // fraction, a unit, extra words or a zone other than GMT, gives no value.
    for (const auto& c : cases) EXPECT_EQ(maptiles::retryAfterMs(c.value, sent), c.waitMs) << '"' << c.value << '"';
}
