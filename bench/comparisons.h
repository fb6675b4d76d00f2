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

// The goals of a comparison; 0 is no goal.
struct Goals {
    double ratio = 0;         // ours / the baseline
    double durableRatio = 0;  // ours / the durable baseline
    long memoryKiB = 0;       // our peak memory
    double secondsPerItem = 0;
};

// Ours against a baseline, and against a durable one where there is one (a baseline that also
// makes its output durable and puts it in place, as ours does): A, B, C, A, B, C ... for `rounds`
// rounds. A side with no `run` is not measured.
struct Comparison {
    std::string name;
    Goals goals;
    int rounds = 5;
    std::function<void()> makeInputs;
    Side ours;
    Side baseline;
    Side durable;
    // After the first round: throws when any side's output is wrong.
    std::function<void()> check;
    // The records, bytes or lines ours works through, for a time per item; 0: none.
    long long items = 0;
    std::string itemName;
};

// Every comparison, on inputs made under `folder`.
std::vector<Comparison> comparisons(const std::filesystem::path& folder);
// The squeeze of a Game.txt of `bytes`, and the deletion of the middle one of `records`.
Comparison squeeze(const std::filesystem::path& folder, long long bytes, int rounds);
Comparison deleteRecord(const std::filesystem::path& folder, int records, int rounds);
// The record book's start-up on `records` records; lineInput of a roster of `count` lines.
Comparison startUp(const std::filesystem::path& folder, int records, int rounds);
Comparison lines(const std::filesystem::path& folder, int count, int rounds);

}  // namespace bench
