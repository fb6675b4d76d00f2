#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

// The inputs the benchmarks make for themselves, the same on every run.
namespace bench::inputs {

constexpr long long kSpacedTextBytes = 256LL << 20;
constexpr int kManyRecords = 1'000'000;
constexpr int kRecordLength = 23;
constexpr int kRosterLines = 200'000;
constexpr long long kLongLineBytes = 3'000'000;
constexpr int kCutLineBytes = 80;
constexpr long long kManyLinesBytes = 20'000'000;

// The surname of record `record` (from 1) in every generated record file; no two are alike.
QString surnameOf(int record);

// Words of Russian letters between runs of 1 to 8 spaces, a CR LF now and then.
void writeSpacedText(const std::filesystem::path& path, long long bytes);
// `count` records of 23 bytes, record n holding surnameOf(n).
void writeRecords(const std::filesystem::path& path, int count);
// `lines` roster lines of 30 bytes: surname and grade quoted at full width, CR LF.
void writeRoster(const std::filesystem::path& path, int lines);
// A help text of a few dozen Russian lines.
void writeHelpText(const std::filesystem::path& path);
// Words of Russian letters and single spaces, `bytes` of them, with no line end at all.
void writeOneLineText(const std::filesystem::path& path, long long bytes);
// The bytes of `source` cut into lines of `lineBytes` bytes, CR LF included.
void writeCutText(const std::filesystem::path& source, const std::filesystem::path& path,
                  int lineBytes);
// Russian lines of 40 to 100 bytes, CR LF included, `bytes` in all.
void writeManyLinesText(const std::filesystem::path& path, long long bytes);

}  // namespace bench::inputs
