#pragma once

#include "measure.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One way of doing the work: what runs, and what puts its input back in place first (untimed).
struct Side {
    std::string what;
    std::function<void()> prepare;
    std::function<Sample()> run;
};

// Ours against a baseline, A, B, A, B ... for `rounds` rounds.
struct Comparison {
    std::string name;
    double ratioGoal = 0;
    long memoryGoalKiB = 0;  // 0: no memory goal
    int rounds = 5;
    std::function<void()> makeInputs;
    Side ours;
    Side baseline;
    // After the first round: throws when either side's output is wrong.
    std::function<void()> check;
};

// Every comparison, on inputs made under `folder`.
std::vector<Comparison> comparisons(const std::filesystem::path& folder);

}  // namespace bench
