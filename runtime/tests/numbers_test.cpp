#include "rt/numbers.h"
#include "rt/error.h"
#include "rt/test_support.h"

#include <cmath>
#include <limits>

namespace {

TEST(ToInt32, RoundsToTheNearestAndHalvesToEven) {
    struct Case {
        double value;
        qint32 whole;
    };
    const Case cases[] = {
        {0.0, 0},
        {1.52, 2},
        {1.48, 1},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-1.6, -2},
        {2147483647.0, 2147483647},
        {2147483647.4, 2147483647},
        {-2147483648.0, -2147483648},
        {-2147483648.4, -2147483648},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::toInt32(c.value), c.whole) << c.value;
    }
}

TEST(ToInt32, WhatDoesNotFitIsAnOverflow) {
    for (double value : {2147483647.5, 2147483658.0, 4294967299.0, -2147483648.6, 1e300,
                         std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_EQ(rt::testing::errorOf([value] { rt::toInt32(value); }), 6) << value;
    }
    EXPECT_EQ(rt::RuntimeError(rt::ErrorCode::Overflow, QString()).message(),
              QStringLiteral("Ошибка 6: Переполнение"));
}

}  // namespace
