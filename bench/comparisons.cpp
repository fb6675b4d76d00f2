#include "comparisons.h"

#include "inputs.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr long kMiB = 1024;

// The page cache holds no dirty data from an earlier run when a measured run starts.
void settle() {
    ::sync();
}

void restore(const fs::path& pristine, const fs::path& target) {
    fs::copy_file(pristine, target, fs::copy_options::overwrite_existing);
    settle();
}

void removeAndSettle(const fs::path& path) {
    fs::remove(path);
    settle();
}

Side child(std::string what, std::string name, fs::path folder,
           std::function<void()> prepare = settle) {
    return {
        std::move(what), std::move(prepare),
        [name = std::move(name), folder = std::move(folder)] { return runChild(name, folder); }};
}

Side command(std::string what, Command tool, std::function<void()> prepare = settle) {
    return {std::move(what), std::move(prepare),
            [tool = std::move(tool)] { return runCommand(tool); }};
}

// Whether `count` bytes of `a` from `offsetA` equal those of `b` from `offsetB`.
bool sameBytes(const fs::path& a, long long offsetA, const fs::path& b, long long offsetB,
               long long count) {
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    inA.seekg(offsetA);
    inB.seekg(offsetB);
    std::vector<char> blockA(1 << 20);
    std::vector<char> blockB(1 << 20);
    while (count > 0) {
        auto take = static_cast<std::streamsize>(std::min<long long>(count, 1 << 20));
        inA.read(blockA.data(), take);
        inB.read(blockB.data(), take);
        if (inA.gcount() != take || inB.gcount() != take ||
            !std::equal(blockA.begin(), blockA.begin() + take, blockB.begin())) {
            return false;
        }
        count -= take;
    }
    return true;
}

void expect(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

Comparison squeeze(const fs::path& folder) {
    fs::path source = folder / "squeeze-source.txt";
    fs::path game = folder / "squeeze" / "Game.txt";
    fs::path squeezed = folder / "squeeze-tr.txt";
    return {
        "squeeze",
        1.2,
        32 * kMiB,
        7,
        [=] {
            fs::create_directories(game.parent_path());
            inputs::writeSpacedText(source, inputs::kSpacedTextBytes);
        },
        child("spacesqueeze's Load on a 256 MiB Game.txt", "squeeze", game.parent_path(),
              [=] { restore(source, game); }),
        command("tr -s ' ' < in > out", {{"tr", "-s", " "}, source, squeezed},
                [=] { removeAndSettle(squeezed); }),
        [=] {
            expect(fs::file_size(game) == fs::file_size(squeezed) &&
                       sameBytes(game, 0, squeezed, 0, static_cast<long long>(fs::file_size(game))),
                   "spacesqueeze and tr squeezed differently");
        },
    };
}

Comparison deleteRecord(const fs::path& folder) {
    fs::path pristine = folder / "records-1m";
    fs::path records = folder / "delete" / "ГруппаМенежмент";
    fs::path copy = folder / "delete" / "copy-of-records";
    return {
        "delete",
        3,
        0,
        5,
        [=] {
            fs::create_directories(records.parent_path());
            inputs::writeRecords(pristine, inputs::kManyRecords);
        },
        child("УдалитьЗапись of record 500,000 of 1,000,000", "delete", records.parent_path(),
              [=] { restore(pristine, records); }),
        command("cp of the 23 MB file", {{"cp", pristine.string(), copy.string()}, {}, {}},
                [=] { removeAndSettle(copy); }),
        [=] {
            constexpr long long kLength = inputs::kRecordLength;
            constexpr long long kBefore = (inputs::kDeletedRecord - 1) * kLength;
            constexpr long long kAfter = (inputs::kManyRecords - inputs::kDeletedRecord) * kLength;
            expect(sameBytes(records, 0, pristine, 0, kBefore) &&
                       sameBytes(records, kBefore, pristine, kBefore + kLength, kAfter),
                   "the deletion did not keep every other record in order");
            expect(fs::file_size(copy) == fs::file_size(pristine), "cp copied differently");
        },
    };
}

Comparison open(const fs::path& folder) {
    fs::path many = folder / "open-many";
    fs::path one = folder / "open-one";
    return {
        "open",
        1.1,
        0,
        7,
        [=] {
            fs::create_directories(many);
            fs::create_directories(one);
            inputs::writeRecords(many / "ГруппаМенежмент", inputs::kManyRecords);
            inputs::writeRecords(one / "ГруппаМенежмент", 1);
        },
        child("recordbook start-up, 1,000,000 records", "open", many),
        child("the same, 1 record", "open", one),
        {},
    };
}

Comparison lines(const fs::path& folder) {
    fs::path roster = folder / "roster" / "ГруппаЭкономистов";
    return {
        "lines",
        2,
        0,
        9,
        [=] {
            fs::create_directories(roster.parent_path());
            inputs::writeRoster(roster, inputs::kRosterLines);
        },
        child("lineInput of 200,000 roster lines", "lines", folder),
        command("iconv -f WINDOWS-1251 -t UTF-8 file > /dev/null",
                {{"iconv", "-f", "WINDOWS-1251", "-t", "UTF-8", roster.string()}, {}, "/dev/null"}),
        {},
    };
}

Comparison items(const fs::path& folder) {
    fs::path roster = folder / "roster" / "ГруппаЭкономистов";
    return {
        "items",
        1.5,
        0,
        9,
        [=] {
            fs::create_directories(roster.parent_path());
            inputs::writeRoster(roster, inputs::kRosterLines);
        },
        child("inputItems, two a line, same roster", "items", folder),
        child("lineInput of the same roster", "lines", folder),
        {},
    };
}

Comparison window(const fs::path& folder, const std::string& program) {
    fs::path files = folder / "window";
    return {
        "window (" + program + ")",
        1.2,
        0,
        7,
        [=] {
            fs::create_directories(files);
            inputs::writeRecords(files / "ГруппаМенежмент", 3);
            inputs::writeHelpText(files / "help.txt");
        },
        child(program + "'s Form1 to its first paint", "window-" + program, files),
        child("the same window in plain Qt widgets", "window-" + program + "-plain", files),
        {},
    };
}

// A key typed in the middle of a help text, from its press to its repaint.
Comparison keys(std::string name, double goal, std::string ours, const fs::path& oursFolder,
                std::string baseline, std::string baselineCase, const fs::path& baselineFolder,
                std::function<void()> makeInputs) {
    return {
        std::move(name),
        goal,
        0,
        5,
        [=] {
            fs::create_directories(oursFolder);
            fs::create_directories(baselineFolder);
            makeInputs();
        },
        child(std::move(ours), "keys-helpedit", oursFolder),
        child(std::move(baseline), std::move(baselineCase), baselineFolder),
        {},
    };
}

Comparison keysInOneLine(const fs::path& folder) {
    fs::path line = folder / "keys-one-line";
    fs::path cut = folder / "keys-cut";
    return keys(
        "keys (one 3 MB line)", 2, "helpedit, a key in the middle of a 3 MB text on one line", line,
        "the same text in lines of 80 bytes", "keys-helpedit", cut, [=] {
            inputs::writeOneLineText(line / "help.txt", inputs::kLongLineBytes);
            inputs::writeCutText(line / "help.txt", cut / "help.txt", inputs::kCutLineBytes);
        });
}

Comparison keysInManyLines(const fs::path& folder) {
    fs::path lines = folder / "keys-lines";
    return keys("keys (20 MB of lines)", 1.2, "helpedit, a key in the middle of 20 MB of lines",
                lines, "the same text in a plain QTextEdit", "keys-plain", lines,
                [=] { inputs::writeManyLinesText(lines / "help.txt", inputs::kManyLinesBytes); });
}

Comparison idleAfterTyping(const fs::path& folder) {
    fs::path line = folder / "idle-one-line";
    return {
        "idle (one 3 MB line)",
        0.01,
        0,
        5,
        [=] {
            fs::create_directories(line);
            inputs::writeOneLineText(line / "help.txt", inputs::kLongLineBytes);
        },
        child("helpedit's processor time in the 2 s after the last key, cursor in a 3 MB line",
              "idle-helpedit", line),
        {"those 2 s", [] {},
         [] {
             return Sample{2.0, 0};
         }},
        {},
    };
}

}  // namespace

std::vector<Comparison> comparisons(const fs::path& folder) {
    return {squeeze(folder),
            deleteRecord(folder),
            open(folder),
            lines(folder),
            items(folder),
            window(folder, "recordbook"),
            window(folder, "helpedit"),
            keysInOneLine(folder),
            keysInManyLines(folder),
            idleAfterTyping(folder)};
}

}  // namespace bench
