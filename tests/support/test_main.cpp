// The main of every test binary: creates the runtime (the Qt application)
// once per process, before any test runs, then runs the selected tests.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime.h"

int main(int argc, char** argv) {
    // Tests never open a window on a display, even when run by hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    platform::Runtime runtime(argc, argv);
    return RUN_ALL_TESTS();
}
