/*
 * Checks that trimming a space-padded string leaves its text bare.
 */
#include "rt/fixed_string.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_EQ(rt::trim(u" a "), QStringLiteral("a")); }
