#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Timing, peak memory and the processes a comparison runs.
namespace bench {

struct Sample {
    double seconds = 0;
    long peakKiB = 0;
};

double median(std::vector<double> values);

template <class Work>
double secondsOf(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of `iterations` samples taken after `warmups` untimed ones; `sample()` times itself
// and returns seconds.
template <class Work>
double medianOf(int warmups, int iterations, Work&& sample) {
    for (int i = 0; i < warmups; ++i) {
        sample();
    }
    std::vector<double> seconds;
    seconds.reserve(static_cast<size_t>(iterations));
    for (int i = 0; i < iterations; ++i) {
        seconds.push_back(sample());
    }
    return median(seconds);
}

// The high-water mark of this process's resident memory (VmHWM).
long peakMemoryKiB();

// A plain tool run the way a shell runs `argv < input > output`; an empty path leaves that stream
// as it is.
struct Command {
    std::vector<std::string> argv;
    std::filesystem::path input;
    std::filesystem::path output;
};

// Wall time from start to exit, and the child's ru_maxrss.
Sample runCommand(const Command& command);

// This binary again, in a fresh process, running the in-process case `name` on `folder`: the
// time the case measured itself and that process's own peak memory, so that no other case counts.
Sample runChild(const std::string& name, const std::filesystem::path& folder);

}  // namespace bench
