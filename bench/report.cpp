#include "report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

namespace {

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string duration(double seconds) {
    if (seconds >= 1) {
        return formatted("%.2f s", seconds);
    }
    if (seconds >= 0.01) {
        return formatted("%.1f ms", seconds * 1e3);
    }
    return formatted("%.3f ms", seconds * 1e3);
}

std::string mebibytes(long kib) {
    return formatted("%.1f MiB", static_cast<double>(kib) / 1024);
}

std::string goalOf(const Row& row) {
    std::string goal = formatted("ratio ≤ %g", row.ratioGoal);
    if (row.memoryGoalKiB > 0) {
        goal +=
            ", memory ≤ " + formatted("%.0f MiB", static_cast<double>(row.memoryGoalKiB) / 1024);
    }
    return goal;
}

// The first value of `key` in a /proc file of "key: value" lines.
std::string procValue(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            auto start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return "unknown";
}

}  // namespace

bool Row::goalMet() const {
    return failure.empty() && oursSeconds <= ratioGoal * baselineSeconds &&
           (memoryGoalKiB == 0 || oursPeakKiB <= memoryGoalKiB);
}

std::string table(const std::vector<Row>& rows) {
    std::string text =
        "| case | ours | baseline | ratio | our peak memory | goal | met |\n"
        "|---|---:|---:|---:|---:|---|---|\n";
    for (const Row& row : rows) {
        if (!row.failure.empty()) {
            text += "| " + row.name + " | failed: " + row.failure + " | | | | " + goalOf(row) +
                    " | no |\n";
            continue;
        }
        text += "| " + row.name + " | " + duration(row.oursSeconds) + " | " +
                duration(row.baselineSeconds) + " | " +
                formatted("%.2f", row.oursSeconds / row.baselineSeconds) + " | " +
                mebibytes(row.oursPeakKiB) + " | " + goalOf(row) + " | " +
                (row.goalMet() ? "yes" : "no") + " |\n";
    }
    return text;
}

std::string legend(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += "- " + row.name + ": " + row.ours + ", against " + row.baseline + "; median of " +
                std::to_string(row.rounds) + " rounds.\n";
    }
    return text;
}

std::string machine() {
    long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    double memoryKiB = std::atof(procValue("/proc/meminfo", "MemTotal").c_str());
    return std::to_string(processors) + " processors, " + procValue("/proc/cpuinfo", "model name") +
           ", " + formatted("%.1f GiB", memoryKiB / (1024 * 1024)) + " of memory";
}

}  // namespace bench
