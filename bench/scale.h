#pragma once

#include <filesystem>

namespace bench {

// Squeeze, deletion, the record book's start-up and line reading, each at growing sizes, ours and
// the baselines: one table of figures per case in `data` (NAME.dat: size, seconds of ours, of the
// baseline and of the durable one, peak memory), which bench/scale.gp draws. Inputs are made in
// `folder`, and removed after each size. False when a measurement failed.
bool runScale(const std::filesystem::path& folder, const std::filesystem::path& data);

}  // namespace bench
