#include "rt/numbers.h"

#include "rt/error.h"

#include <cmath>
#include <limits>

namespace rt {

qint32 toInt32(double value) {
    // The default rounding of the floating-point unit: to nearest, halves to even.
    double whole = std::nearbyint(value);
    // Written so that NaN fails too.
    if (!(whole >= std::numeric_limits<qint32>::min() &&
          whole <= std::numeric_limits<qint32>::max())) {
        throw RuntimeError(ErrorCode::Overflow, QString());
    }
    return static_cast<qint32>(whole);
}

qint32 add(qint32 a, qint32 b) {
    qint32 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        throw RuntimeError(ErrorCode::Overflow, QString());
    }
    return sum;
}

}  // namespace rt
