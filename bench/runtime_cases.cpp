#include "cases.h"
#include "inputs.h"
#include "measure.h"

#include "rt/files.h"
#include "rt/sequential.h"

#include <array>
#include <stdexcept>

namespace bench {

namespace {

constexpr qint16 kFile = 1;
constexpr int kWarmups = 1;
constexpr int kIterations = 9;

QString rosterIn(const std::filesystem::path& folder) {
    return qtPath(folder / "roster" / "ГруппаЭкономистов");
}

// Reads the whole roster with `readLine`, which returns the characters it read; checks that every
// line came back whole.
template <class ReadLine>
double readRoster(const std::filesystem::path& folder, int charactersPerLine, ReadLine readLine) {
    QString path = rosterIn(folder);
    return medianOf(kWarmups, kIterations, [&] {
        qint64 characters = 0;
        double seconds = secondsOf([&] {
            rt::open(path, rt::Mode::Input, kFile);
            while (!rt::eof(kFile)) {
                characters += readLine();
            }
            rt::close(kFile);
        });
        if (characters != qint64{inputs::kRosterLines} * charactersPerLine) {
            throw std::runtime_error("the roster did not read back whole");
        }
        return seconds;
    });
}

double lines(const std::filesystem::path& folder) {
    return readRoster(folder, 28, [] { return rt::lineInput(kFile).size(); });
}

double items(const std::filesystem::path& folder) {
    std::array<QString, 2> student;
    return readRoster(folder, 23, [&student] {
        rt::inputItems(kFile, student);
        return student[0].size() + student[1].size();
    });
}

}  // namespace

std::vector<ChildCase> runtimeCases() {
    return {{"lines", false, &lines}, {"items", false, &items}};
}

}  // namespace bench
