// Layout anchors: a view keeps its distances to the edges it follows when
// its parent is resized, and scaling multiplies every distance and size.

#include <gtest/gtest.h>

#include "platform/anchors.h"

using platform::Anchor;
using platform::Frame;

TEST(Anchors, EachEdgeChoiceKeepsItsDistancesInALargerParent) {
    // Designed at 10, 20, 100 x 50 inside a 320 x 480 parent; placed in 375 x 667.
    const Frame designed{10, 20, 100, 50};
    struct Case {
        Anchor::Horizontal h;
        Anchor::Vertical v;
        Frame placed;
    } cases[] = {
        {Anchor::Horizontal::Left, Anchor::Vertical::Top, {10, 20, 100, 50}},
        {Anchor::Horizontal::Right, Anchor::Vertical::Bottom, {65, 207, 100, 50}},
        {Anchor::Horizontal::Both, Anchor::Vertical::Both, {10, 20, 155, 237}},
    };
    for (const Case& c : cases) {
        Anchor anchor = Anchor::of(c.h, c.v, designed, 320, 480);
        EXPECT_EQ(anchor.place(320, 480), designed);
        EXPECT_EQ(anchor.place(375, 667), c.placed);
    }
}

TEST(Anchors, AViewFollowingBothEdgesNeverGetsANegativeSize) {
    Anchor anchor = Anchor::of(Anchor::Horizontal::Both, Anchor::Vertical::Both, {10, 60, 300, 320}, 320, 480);
    EXPECT_EQ(anchor.place(0, 0), (Frame{10, 60, 0, 0}));
}

TEST(Anchors, ScalingMultipliesDistancesAndSizes) {
    Anchor anchor = Anchor::of(Anchor::Horizontal::Right, Anchor::Vertical::Top, {200, 10, 100, 40}, 320, 480);
    EXPECT_EQ(anchor.scaled(1.5).place(480, 720), (Frame{300, 15, 150, 60}));
}
