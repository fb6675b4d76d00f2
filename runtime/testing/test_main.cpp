#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs headless with one application object, as a program has.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
