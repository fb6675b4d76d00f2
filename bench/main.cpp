/*
 * Runs the benchmark program in one of three modes chosen by the first argument: a single
 * in-process case, a series at growing sizes, or the comparisons. The comparisons start this same
 * binary again in the single-case mode, so what that mode prints to standard output is an
 * interface between two processes. The comparison mode measures what was selected, prints the
 * table, and then writes it to the results file with the date, the machine and a legend.
 */
#include "cases.h"
#include "comparisons.h"
#include "measure.h"
#include "report.h"
#include "rounds.h"
#include "scale.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

constexpr const char* kUsage =
    "usage: fp_bench FOLDER RESULTS.md [CASE...]   the comparisons (all, or those whose names\n"
    "                                              begin with a CASE), inputs made in FOLDER\n"
    "       fp_bench --scale FOLDER DATA           each case at growing sizes, a table of\n"
    "                                              figures for each in the folder DATA\n"
    "       fp_bench --child NAME FOLDER           one in-process side, as the above runs it\n";

int runChildCase(int argc, char** argv, const std::string& name, const std::string& folder) {
    std::vector<bench::ChildCase> cases = bench::runtimeCases();
    for (const bench::ChildCase& programCase : bench::programCases()) {
        cases.push_back(programCase);
    }
    for (const bench::ChildCase& typingCase : bench::typingCases()) {
        cases.push_back(typingCase);
    }
    for (const bench::ChildCase& childCase : cases) {
        if (name != childCase.name) {
            continue;
        }
        // Declared outside the `if` so that the application lives until the case has run.
        // QApplication keeps referring to `argc` and `argv`, which outlive it here.
        std::unique_ptr<QApplication> application;
        if (childCase.needsWindows) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            application = std::make_unique<QApplication>(argc, argv);
        }
        double seconds = childCase.run(folder);
        // runChild reads these two numbers back, seconds first and then KiB, so the order and the
        // plain format must stay in step with it. The peak is taken after the run so that it
        // includes the case's own memory.
        std::printf("%.9f %ld\n", seconds, bench::peakMemoryKiB());
        return 0;
    }
    std::fprintf(stderr, "fp_bench: no case %s\n", name.c_str());
    return 2;
}

bool selected(const std::string& name, const std::vector<std::string>& wanted) {
    if (wanted.empty()) {
        return true;
    }
    for (const std::string& prefix : wanted) {
        // Searching from position 0 makes this a prefix test: "keys" selects both typing
        // comparisons, "window (h" just the one for helpedit.
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string today() {
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // This has to be tested before the comparison mode, which would take the same four arguments
    // as a folder, a results file and a case.
    if (argc == 4 && std::string(argv[1]) == "--child") {
        try {
            return runChildCase(argc, argv, argv[2], argv[3]);
        } catch (const std::exception& error) {
            // The message goes to stderr and the status is 1, so the parent's waitFor throws
            // instead of accepting figures from a failed case.
            std::fprintf(stderr, "fp_bench %s: %s\n", argv[2], error.what());
            return 1;
        }
    }
    if (argc == 4 && std::string(argv[1]) == "--scale") {
        return bench::runScale(argv[2], argv[3]) ? 0 : 1;
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // With exactly three arguments the range is empty, and `selected` then accepts every name.
    std::vector<std::string> wanted(argv + 3, argv + argc);
    std::vector<bench::Row> rows;
    for (const bench::Comparison& comparison : bench::comparisons(argv[1])) {
        if (selected(comparison.name, wanted)) {
            rows.push_back(bench::measure(comparison));
        }
    }
    std::string table = bench::table(rows);
    std::cout << '\n' << table;
    std::ofstream results(argv[2]);
    results << "# Benchmark results\n\n"
            << today() << ", " << bench::machine() << ". Release build. Each figure is the median "
            << "of its rounds; ours and the baselines ran alternately in the same run.\n\n"
            << table << '\n'
            << bench::legend(rows);
    bool allMeasured = std::all_of(rows.begin(), rows.end(),
                                   [](const bench::Row& row) { return row.failure.empty(); });
    // The status is 0 when the results stream is in good order and no row carries a failure.
    return results && allMeasured ? 0 : 1;
}
