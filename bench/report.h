#pragma once

#include "comparisons.h"

#include <string>
#include <vector>

namespace bench {

// One measured comparison, as the table shows it.
struct Row {
    std::string name;
    std::string ours;
    std::string baseline;  // empty: none
    std::string durable;   // empty: none
    double oursSeconds = 0;
    double baselineSeconds = 0;
    double durableSeconds = 0;
    long oursPeakKiB = 0;
    long baselinePeakKiB = 0;  // of either baseline
    Goals goals;
    long long items = 0;
    std::string itemName;
    int rounds = 0;
    std::string failure;  // empty when measured

    [[nodiscard]] bool goalMet() const;
};

// The table of every row, in Markdown.
std::string table(const std::vector<Row>& rows);
// What each row compared, one line each.
std::string legend(const std::vector<Row>& rows);
// Processors, CPU model and memory of this machine.
std::string machine();

}  // namespace bench
