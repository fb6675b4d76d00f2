#include "rt/program.h"
#include "rt/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Every test binary runs headless with one application object, as a program has. Listing the
// tests, as the build does to discover them, needs none: it makes none, so that Qt says nothing
// about the session (a missing XDG_RUNTIME_DIR under su, in a chroot or in CI) into the build.
// With --as-nobody the tests run as the user nobody (see rt::testing::becomeNobody), or the
// binary says why they cannot in the words by which ctest knows a skipped test.
int main(int argc, char** argv) {
    char** asNobody = std::find(argv + 1, argv + argc, std::string_view("--as-nobody"));
    if (asNobody != argv + argc) {
        std::copy(asNobody + 1, argv + argc + 1, asNobody);
        --argc;
        if (const std::string whyNot = rt::testing::becomeNobody(); !whyNot.empty()) {
            std::printf("[  SKIPPED ] as the user nobody: %s\n", whyNot.c_str());
            return 0;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
