#include "rt/program.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs headless with one application object, as a program has. Listing the
// tests, as the build does to discover them, needs none: it makes none, so that Qt says nothing
// about the session (a missing XDG_RUNTIME_DIR under su, in a chroot or in CI) into the build.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
