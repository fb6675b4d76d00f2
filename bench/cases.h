#pragma once

#include <QString>

#include <filesystem>
#include <vector>

namespace bench {

// One side of a comparison that runs inside this binary, in a process of its own: it makes its
// measurement and returns the seconds it took.
struct ChildCase {
    const char* name;
    bool needsWindows;
    double (*run)(const std::filesystem::path& folder);
};

std::vector<ChildCase> runtimeCases();
std::vector<ChildCase> programCases();
std::vector<ChildCase> typingCases();

inline QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace bench
