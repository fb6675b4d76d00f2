#pragma once

#include "comparisons.h"
#include "report.h"

namespace bench {

// Makes the comparison's inputs and runs its rounds: the medians, our peak memory, or the failure.
Row measure(const Comparison& comparison);

}  // namespace bench
