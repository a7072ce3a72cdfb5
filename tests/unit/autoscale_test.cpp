// The auto-scale of the layouts' scripts.

#include <gtest/gtest.h>

#include "platform/autoscale.h"

using platform::autoScaleFactor;
using platform::diagonalInches;

TEST(AutoScale, TheDefaultWindowIsAFourPointSevenInchPhone) { EXPECT_NEAR(diagonalInches(375, 667), 4.69, 0.01); }

TEST(AutoScale, ADampedRateGrowsViewsLessThanTheDiagonalsOnLargerScreens) {
    const double variant = diagonalInches(320, 480);
    double previous = 0;
    for (auto [w, h] : {std::pair{320, 480}, {375, 667}, {414, 896}, {768, 1024}}) {
        double device = diagonalInches(w, h);
        double factor = autoScaleFactor(0.3, device, variant);
        EXPECT_GT(factor, previous) << w << "x" << h;  // larger screens, larger views
        EXPECT_LT(factor, device / (variant - 0.3)) << w << "x" << h;
        previous = factor;
    }
    // At rate 1 the damping is gone: views follow the diagonals.
    EXPECT_NEAR(autoScaleFactor(1, 6, 4), 6.0 / 3.7, 1e-9);
    // At rate 0 nothing scales.
    EXPECT_EQ(autoScaleFactor(0, 6, 4), 1);
}
