/*
 * Runs one comparison and condenses it into a row. The sides take turns within a round, ours
 * first, then the baseline and the durable one. Times are reduced to medians, peak memory to the
 * maximum over the rounds. A standard exception from any step ends the comparison and is recorded
 * in the row.
 */
#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace bench {

Row measure(const Comparison& comparison) {
    Row row;
    // Filled in before anything can throw, so a failed row still carries its name and goals.
    row.name = comparison.name;
    row.ours = comparison.ours.what;
    row.baseline = comparison.baseline.what;
    row.durable = comparison.durable.what;
    row.goals = comparison.goals;
    row.items = comparison.items;
    row.itemName = comparison.itemName;
    row.rounds = comparison.rounds;
    try {
        comparison.makeInputs();
        std::vector<double> ours;
        std::vector<double> baseline;
        std::vector<double> durable;
        auto take = [&row](const Side& side, std::vector<double>& seconds) {
            // A side without a run function is absent: it logs 0 and adds no sample, so its median
            // is taken over an empty list.
            if (!side.run) {
                return 0.0;
            }
            side.prepare();
            Sample sample = side.run();
            seconds.push_back(sample.seconds);
            // Shared by both baselines, so the larger of the two peaks remains.
            row.baselinePeakKiB = std::max(row.baselinePeakKiB, sample.peakKiB);
            return sample.seconds;
        };
        for (int round = 1; round <= comparison.rounds; ++round) {
            comparison.ours.prepare();
            Sample a = comparison.ours.run();
            ours.push_back(a.seconds);
            row.oursPeakKiB = std::max(row.oursPeakKiB, a.peakKiB);
            double b = take(comparison.baseline, baseline);
            double c = take(comparison.durable, durable);
            // Checked once, after all sides have run in the first round, so a wrong result stops
            // the comparison before further rounds.
            if (round == 1 && comparison.check) {
                comparison.check();
            }
            std::fprintf(
                stderr, "bench: %s, round %d of %d: ours %.6f s, baseline %.6f s, durable %.6f s\n",
                comparison.name.c_str(), round, comparison.rounds, a.seconds, b, c);
        }
        row.oursSeconds = median(ours);
        row.baselineSeconds = median(baseline);
        row.durableSeconds = median(durable);
    } catch (const std::exception& error) {
        row.failure = error.what();
        std::fprintf(stderr, "bench: %s failed: %s\n", comparison.name.c_str(), error.what());
    }
    return row;
}

}  // namespace bench
