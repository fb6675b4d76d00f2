/*
 * Turns measured rows into text: a Markdown table, a legend and a line about the machine. The
 * small helpers format one cell each, and table() joins them row by row. Throughout, a goal of 0
 * means no goal, an empty baseline name means no such baseline, and a non-empty failure means the
 * figures are not to be shown.
 */
#include "report.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

namespace {

// A printf format, checked against its values where it is written.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
    // Room for 63 bytes and the terminator; longer output is cut. Names of free length, such as
    // the item name, are therefore appended by the callers and not passed through here.
    char text[64];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    return text;
}

// Picks unit and precision by size: 1.5 gives "1.50 s", 0.0123 gives "12.3 ms" and 0.00123 gives
// "1.230 ms".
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

// Lists the goals that are set, joined by commas; a row without goals gives an empty cell. A limit
// of 5e-8 seconds per item reads "≤ 50 ns a " and the item name.
std::string goalOf(const Row& row) {
    std::vector<std::string> goals;
    if (row.goals.ratio > 0) {
        goals.push_back(formatted("ratio ≤ %g", row.goals.ratio));
    }
    if (row.goals.durableRatio > 0) {
        goals.push_back(formatted("durable ratio ≤ %g", row.goals.durableRatio));
    }
    if (row.goals.secondsPerItem > 0) {
        goals.push_back(formatted("≤ %g ns a ", row.goals.secondsPerItem * 1e9) + row.itemName);
    }
    if (row.goals.memoryKiB > 0) {
        goals.push_back(
            formatted("memory ≤ %.0f MiB", static_cast<double>(row.goals.memoryKiB) / 1024));
    }
    std::string text;
    for (const std::string& goal : goals) {
        text += (text.empty() ? "" : ", ") + goal;
    }
    return text;
}

// Empty for a baseline of 0, which avoids dividing by it.
std::string ratio(double ours, double baseline) {
    return baseline > 0 ? formatted("%.2f", ours / baseline) : "";
}

std::string oursCell(const Row& row) {
    std::string text = duration(row.oursSeconds);
    if (row.goals.secondsPerItem > 0 && row.items > 0) {
        text += formatted(" (%.1f ns a ", row.oursSeconds / static_cast<double>(row.items) * 1e9) +
                row.itemName + ")";
    }
    return text;
}

// The first value of `key` in a /proc file of "key: value" lines.
std::string procValue(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Matches the key as a prefix at the start of the line, so the padding before the colon
        // does not matter.
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            auto start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    // Also the result when the file cannot be opened, as the loop then reads no line.
    return "unknown";
}

}  // namespace

// Every goal that is set must hold; a failed row never passes, and a measured one without goals
// does. Limits are multiplied out, not divided: ratio 1.5 against a baseline of 2 s allows up to 3
// s, and a zero baseline causes no division.
bool Row::goalMet() const {
    return failure.empty() && (goals.ratio == 0 || oursSeconds <= goals.ratio * baselineSeconds) &&
           (goals.durableRatio == 0 || oursSeconds <= goals.durableRatio * durableSeconds) &&
           (goals.secondsPerItem == 0 ||
            oursSeconds <= goals.secondsPerItem * static_cast<double>(items)) &&
           (goals.memoryKiB == 0 || oursPeakKiB <= goals.memoryKiB);
}

std::string table(const std::vector<Row>& rows) {
    std::string text =
        "| case | ours | baseline | ratio | durable baseline | durable ratio | our peak memory "
        "| goal | met |\n"
        "|---|---:|---:|---:|---:|---:|---:|---|---|\n";
    for (const Row& row : rows) {
        if (!row.failure.empty()) {
            // Five blank cells stand for baseline to peak memory, keeping the nine columns of the
            // header.
            text += "| " + row.name + " | failed: " + row.failure + " | | | | | | " + goalOf(row) +
                    " | no |\n";
            continue;
        }
        // Tells a baseline that does not exist, shown blank, from one that was measured, by its
        // name and not by its time.
        auto optional = [](const std::string& what, double seconds) {
            return what.empty() ? std::string() : duration(seconds);
        };
        text += "| " + row.name + " | " + oursCell(row) + " | " +
                optional(row.baseline, row.baselineSeconds) + " | " +
                (row.baseline.empty() ? "" : ratio(row.oursSeconds, row.baselineSeconds)) + " | " +
                optional(row.durable, row.durableSeconds) + " | " +
                (row.durable.empty() ? "" : ratio(row.oursSeconds, row.durableSeconds)) + " | " +
                mebibytes(row.oursPeakKiB) + " | " + goalOf(row) + " | " +
                (row.goalMet() ? "yes" : "no") + " |\n";
    }
    return text;
}

std::string legend(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += "- " + row.name + ": " + row.ours;
        if (!row.baseline.empty()) {
            text += ", against " + row.baseline;
        }
        if (!row.durable.empty()) {
            text += ", and durably against " + row.durable;
        }
        text += "; median of " + std::to_string(row.rounds) + " rounds.\n";
    }
    return text;
}

std::string machine() {
    long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // atof stops at the unit after the number, so "16777216 kB" becomes 16.0 GiB; "unknown" yields
    // 0.
    double memoryKiB = std::atof(procValue("/proc/meminfo", "MemTotal").c_str());
    return std::to_string(processors) + " processors, " + procValue("/proc/cpuinfo", "model name") +
           ", " + formatted("%.1f GiB", memoryKiB / (1024 * 1024)) + " of memory";
}

}  // namespace bench
