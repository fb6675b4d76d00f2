/*
 * Repeats a few comparisons at growing input sizes and writes one data file per series. The series
 * table pairs sizes with a function that builds the comparison for one size; runScale() measures
 * them in order. A size that fails is left out of the data and turns the result false, while the
 * remaining sizes and series still run.
 */
#include "scale.h"

#include "comparisons.h"
#include "rounds.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

namespace {

struct Series {
    std::string name;
    // In the unit the series counts in: bytes for squeeze, where 16LL << 20 is 16 MiB, and records
    // or lines for the others.
    std::vector<long long> sizes;
    std::function<Comparison(const fs::path&, long long)> comparison;
};

// Few rounds, as the largest inputs reach 1 GiB or ten million records.
constexpr int kRounds = 3;

std::vector<Series> series() {
    return {
        {"squeeze",
         {16LL << 20, 64LL << 20, 256LL << 20, 1024LL << 20},
         [](const fs::path& folder, long long bytes) { return squeeze(folder, bytes, kRounds); }},
        {"delete",
         {10'000, 100'000, 1'000'000, 10'000'000},
         [](const fs::path& folder, long long records) {
             // The cast loses nothing while the sizes above stay within int; 10,000,000 does.
             return deleteRecord(folder, static_cast<int>(records), kRounds);
         }},
        {"startup",
         {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000},
         [](const fs::path& folder, long long records) {
             return startUp(folder, static_cast<int>(records), kRounds);
         }},
        {"lines",
         {20'000, 200'000, 2'000'000},
         [](const fs::path& folder, long long count) {
             return lines(folder, static_cast<int>(count), kRounds);
         }},
    };
}

double mebibytes(long kib) {
    return static_cast<double>(kib) / 1024;
}

}  // namespace

bool runScale(const fs::path& folder, const fs::path& data) {
    fs::create_directories(data);
    bool allMeasured = true;
    for (const Series& each : series()) {
        // Opening truncates, so figures of an earlier run are replaced.
        std::ofstream out(data / (each.name + ".dat"));
        out << "# size, seconds: ours, baseline, durable baseline (0: none); peak MiB: ours, "
               "baselines\n";
        for (long long size : each.sizes) {
            fs::path inputs = folder / ("scale-" + each.name);
            fs::create_directories(inputs);
            Row row = measure(each.comparison(inputs, size));
            // Removed before the next size is made, also after a failure, so inputs of different
            // sizes never share the disk.
            fs::remove_all(inputs);
            if (!row.failure.empty()) {
                allMeasured = false;
                continue;
            }
            char line[256];
            std::snprintf(line, sizeof line, "%lld %.9f %.9f %.9f %.1f %.1f\n", size,
                          row.oursSeconds, row.baselineSeconds, row.durableSeconds,
                          mebibytes(row.oursPeakKiB), mebibytes(row.baselinePeakKiB));
            // Flushed at once, so finished sizes stay on disk if a later, larger one ends the
            // process.
            out << line << std::flush;
            std::fprintf(stderr, "bench: %s at %lld: %s", each.name.c_str(), size, line);
        }
    }
    return allMeasured;
}

}  // namespace bench
