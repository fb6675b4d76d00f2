#include "cases.h"
#include "inputs.h"
#include "measure.h"

#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "students/student.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace bench {

namespace {

constexpr qint16 kFile = 1;
constexpr int kWarmups = 1;
constexpr int kIterations = 9;
constexpr qint64 kRosterLineBytes = 30;

QString rosterIn(const std::filesystem::path& folder) {
    return qtPath(folder / "roster" / "ГруппаЭкономистов");
}

// Reads the whole roster with `readLine`, which returns the characters it read; checks that every
// line came back whole.
template <class ReadLine>
double readRoster(const std::filesystem::path& folder, int charactersPerLine, ReadLine readLine) {
    QString path = rosterIn(folder);
    const qint64 lineCount = rt::fileLength(path) / kRosterLineBytes;
    return medianOf(kWarmups, kIterations, [&] {
        qint64 characters = 0;
        double seconds = secondsOf([&] {
            rt::open(path, rt::Mode::Input, kFile);
            while (!rt::eof(kFile)) {
                characters += readLine();
            }
            rt::close(kFile);
        });
        if (characters != lineCount * charactersPerLine) {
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

// The copy loop of a deletion alone: every record of the record file but the middle one, through
// the record type, into a second file; the closes, the sync and the rename are not timed.
double copyRecords(const std::filesystem::path& folder) {
    using students::Студент;
    QString records = qtPath(folder / "ГруппаМенежмент");
    QString copy = records + ".tmp";
    const qint64 count = rt::fileLength(records) / Студент::kRecordLength;
    const qint64 skipped = (count + 1) / 2;
    rt::open(records, rt::Mode::Random, kFile, Студент::kRecordLength);
    rt::open(copy, rt::Mode::Random, kFile + 1, Студент::kRecordLength);
    Студент student;
    double seconds = secondsOf([&] {
        qint64 written = 1;
        for (qint64 i = 1; i <= count; ++i) {
            if (i != skipped) {
                rt::get(kFile, i, student);
                rt::put(kFile + 1, written, student);
                ++written;
            }
        }
    });
    rt::close(kFile + 1);
    rt::close(kFile);
    if (rt::fileLength(copy) != (count - 1) * Студент::kRecordLength) {
        throw std::runtime_error("the copy has not every other record");
    }
    rt::remove(copy);
    return seconds;
}

// One 4 KiB write to a file beside the record file and its fdatasync, again and again, each time
// other bytes: the least that puts a change on disk, the storing click's baseline.
double syncOneBlock(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "one-block";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot make " + path.string());
    }
    std::array<char, 4096> block{};
    int writes = 0;
    const double seconds = medianOf(3, 25, [&] {
        block.fill(static_cast<char>('a' + ++writes % 26));
        return secondsOf([&] {
            if (::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) ||
                ::fdatasync(fd) != 0) {
                throw std::runtime_error("cannot write " + path.string());
            }
        });
    });
    ::close(fd);
    std::filesystem::remove(path);
    return seconds;
}

}  // namespace

std::vector<ChildCase> runtimeCases() {
    return {{"lines", false, &lines},
            {"items", false, &items},
            {"copy", false, &copyRecords},
            {"sync-block", false, &syncOneBlock}};
}

}  // namespace bench
