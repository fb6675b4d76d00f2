/*
 * Builds the descriptions of the comparisons: what runs on our side, what it is held against, what
 * puts the inputs back and which goals apply. Building one runs nothing. The work sits in closures
 * that the measuring code calls later, so they hold their paths and counts by value. Inputs have
 * to be made before a side is prepared, since the preparation may copy from them, and a check has
 * to follow a round that left its outputs behind. Sides that start a process come from three
 * helpers: this binary on a named case, a plain tool, or a tool whose output is then synced and
 * renamed.
 */
#include "comparisons.h"

#include "inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Memory goals are counted in KiB, so a MiB is 1024 of them: `32 * kMiB` is 32768 KiB.
constexpr long kMiB = 1024;

// The page cache holds no dirty data from an earlier run when a measured run starts.
void settle() {
    ::sync();
}

// Gives a side its original input again after an earlier round rewrote it. The folder of `target`
// must exist already, since copy_file does not create it. The sync comes after the copy so that
// writing the copy back to disk does not fall into the timed run.
void restore(const fs::path& pristine, const fs::path& target) {
    fs::copy_file(pristine, target, fs::copy_options::overwrite_existing);
    settle();
}

// A missing file makes remove return false rather than throw, so this also works before the first
// round, when there is no output yet.
void removeAndSettle(const fs::path& path) {
    fs::remove(path);
    settle();
}

// `name` has to match the name of a ChildCase: the new process looks it up there and exits with an
// error when it finds none. Without a `prepare` of its own, a side just starts from a sync.
Side child(std::string what, std::string name, fs::path folder,
           std::function<void()> prepare = settle) {
    return {
        std::move(what), std::move(prepare),
        [name = std::move(name), folder = std::move(folder)] { return runChild(name, folder); }};
}

// The closure owns the command, so it can be run again in later rounds, long after this function
// has returned.
Side command(std::string what, Command tool, std::function<void()> prepare = settle) {
    return {std::move(what), std::move(prepare),
            [tool = std::move(tool)] { return runCommand(tool); }};
}

// Opening without O_TRUNC leaves the contents alone. fdatasync acts on the file and not just on
// this descriptor, so it flushes what the finished tool wrote through a descriptor of its own.
void syncData(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        throw std::runtime_error("cannot sync " + path.string());
    }
    ::close(fd);
}

// `tool` writes `temporary`, whose data is then made durable and which then takes the place of
// `target`: what `tool && sync -d temporary && mv temporary target` does, without starting the
// other two programs.
Side durableCommand(std::string what, Command tool, fs::path temporary, fs::path target,
                    std::function<void()> prepare) {
    return {std::move(what), std::move(prepare),
            [tool = std::move(tool), temporary = std::move(temporary), target = std::move(target)] {
                Sample sample;
                // The time spans the tool, the sync and the rename, while the peak memory is that
                // of the tool alone. The sync must come before the rename: otherwise a crash could
                // leave `target` naming a file whose data never reached the disk.
                sample.seconds = secondsOf([&] {
                    sample.peakKiB = runCommand(tool).peakKiB;
                    syncData(temporary);
                    fs::rename(temporary, target);
                });
                return sample;
            }};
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
        // The last block may be shorter: 2.5 MiB are compared as 1 MiB, 1 MiB and 512 KiB.
        auto take = static_cast<std::streamsize>(std::min<long long>(count, 1 << 20));
        inA.read(blockA.data(), take);
        inB.read(blockB.data(), take);
        // A short read on either side counts as a difference, so a file that ends early or cannot
        // be opened gives false. A `count` of 0 skips the loop and gives true.
        if (inA.gcount() != take || inB.gcount() != take ||
            !std::equal(blockA.begin(), blockA.begin() + take, blockB.begin())) {
            return false;
        }
        count -= take;
    }
    return true;
}

// Reports a wrong output by throwing, which is how Comparison::check is meant to signal one.
void expect(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

bool sameFiles(const fs::path& a, const fs::path& b) {
    // The sizes have to be compared as well, because sameBytes looks at `count` bytes and would
    // not notice that `b` goes on after them.
    return fs::file_size(a) == fs::file_size(b) &&
           sameBytes(a, 0, b, 0, static_cast<long long>(fs::file_size(a)));
}

}  // namespace

// The spaced text is written once as `source` and stays untouched. Load and the durable tr work on
// copies restored from it before a run, while the plain tr reads it directly and writes elsewhere.
Comparison squeeze(const fs::path& folder, long long bytes, int rounds) {
    fs::path source = folder / "squeeze-source.txt";
    fs::path game = folder / "squeeze" / "Game.txt";
    fs::path squeezed = folder / "squeeze-tr.txt";
    fs::path durableGame = folder / "squeeze-durable" / "Game.txt";
    fs::path durableTemporary = folder / "squeeze-durable" / "tmp";
    // The shift divides by 1,048,576 and rounds down, so 256 << 20 bytes are labelled "256 MiB".
    std::string size = std::to_string(bytes >> 20) + " MiB";
    return {
        "squeeze",
        {.ratio = 0.9, .durableRatio = 0.75, .memoryKiB = 32 * kMiB},
        rounds,
        [=] {
            // Creating these subfolders also creates `folder` itself, which `source` needs, as it
            // lies directly in it.
            fs::create_directories(game.parent_path());
            fs::create_directories(durableGame.parent_path());
            inputs::writeSpacedText(source, bytes);
        },
        child("spacesqueeze's Load on a " + size + " Game.txt", "squeeze", game.parent_path(),
              [=] { restore(source, game); }),
        command("tr -s ' ' < in > out", {{"tr", "-s", " "}, source, squeezed},
                [=] { removeAndSettle(squeezed); }),
        durableCommand("tr -s ' ' < Game.txt > tmp && sync -d tmp && mv tmp Game.txt",
                       {{"tr", "-s", " "}, durableGame, durableTemporary}, durableTemporary,
                       durableGame, [=] { restore(source, durableGame); }),
        [=] {
            // The output of the plain tr is the reference for the other two. `game` and
            // `durableGame` hold results here and no longer the restored input, so this must run
            // after the sides and before the next restore.
            expect(sameFiles(game, squeezed), "spacesqueeze and tr squeezed differently");
            expect(sameFiles(durableGame, squeezed), "the durable tr squeezed differently");
        },
        bytes,
        "byte",
    };
}

// The goal is set against the durable copy; the plain cp is measured without a goal of its own.
Comparison deleteRecord(const fs::path& folder, int records, int rounds) {
    std::string count = std::to_string(records);
    fs::path pristine = folder / ("records-" + count);
    fs::path file = folder / "delete" / "ГруппаМенежмент";
    fs::path copy = folder / "delete" / "copy-of-records";
    fs::path durableFile = folder / "delete-durable" / "ГруппаМенежмент";
    fs::path durableTemporary = folder / "delete-durable" / "ГруппаМенежмент.tmp";
    // Records count from 1, so this is record 500,000 of 1,000,000. The "delete" case has to
    // remove this same record, or the check below throws.
    const int deleted = records / 2;
    return {
        "delete",
        {.durableRatio = 1.3},
        rounds,
        [=] {
            fs::create_directories(file.parent_path());
            fs::create_directories(durableFile.parent_path());
            inputs::writeRecords(pristine, records);
        },
        child("УдалитьЗапись of record " + std::to_string(deleted) + " of " + count, "delete",
              file.parent_path(), [=] { restore(pristine, file); }),
        command("cp of the record file", {{"cp", pristine.string(), copy.string()}, {}, {}},
                [=] { removeAndSettle(copy); }),
        durableCommand("cp file tmp && sync -d tmp && mv tmp file",
                       {{"cp", durableFile.string(), durableTemporary.string()}, {}, {}},
                       durableTemporary, durableFile, [=] { restore(pristine, durableFile); }),
        [=] {
            constexpr long long kLength = inputs::kRecordLength;
            // Bytes in front of the deleted record and behind it. With 1,000,000 records, 499,999
            // stay in front (11,499,977 bytes) and 500,000 behind (11,500,000 bytes), so the
            // result must be 22,999,977 bytes long. At least 2 records are needed: with 1,
            // `deleted` is 0 and `before` is negative.
            const long long before = (deleted - 1) * kLength;
            const long long after = static_cast<long long>(records - deleted) * kLength;
            // The part behind the gap is found at `before` in the result but one record later in
            // the pristine file, which is how the comparison steps over the deleted record.
            expect(fs::file_size(file) == static_cast<uintmax_t>(before + after) &&
                       sameBytes(file, 0, pristine, 0, before) &&
                       sameBytes(file, before, pristine, before + kLength, after),
                   "the deletion did not keep every other record in order");
            expect(sameFiles(copy, pristine), "cp copied differently");
            expect(sameFiles(durableFile, pristine), "the durable cp copied differently");
        },
        records,
        "record",
    };
}

// "Записать" in a large record file against the least a store can cost: one 4 KiB write and
// its fdatasync, in a file of the same folder, in the same run.
Comparison storeRecord(const fs::path& folder) {
    // Neither side restores this file between rounds. Their preparation is a plain sync, so a
    // round starts from whatever the round before left in the folder.
    fs::path file = folder / "store" / "ГруппаМенежмент";
    return {
        "store",
        {.ratio = 1.3},
        7,
        [=] {
            fs::create_directories(file.parent_path());
            inputs::writeRecords(file, inputs::kManyRecords);
        },
        child("\"Записать\" in a file of 1,000,000 records, click to return", "store",
              file.parent_path()),
        child("a 4 KiB write and its fdatasync, beside it", "sync-block", file.parent_path()),
        {},  // the baseline is durable itself
        {},
        0,
        {},
    };
}

// There is no baseline here, so the goal is an absolute time per record: 999,999 records at 15 ns
// each come to about 15 ms.
Comparison copyRecords(const fs::path& folder) {
    fs::path file = folder / "copy" / "ГруппаМенежмент";
    return {
        "record copy",
        {.secondsPerItem = 15e-9},
        7,
        [=] {
            fs::create_directories(file.parent_path());
            inputs::writeRecords(file, inputs::kManyRecords);
        },
        child("УдалитьЗапись's loop alone, 999,999 records through Студент", "copy",
              file.parent_path()),
        {},
        {},
        {},
        inputs::kManyRecords - 1,
        "record",
    };
}

// Both sides run the same "open" case and differ just in their folder. The ratio of 1.1 therefore
// says that start-up may take at most a tenth longer with many records than with one.
Comparison startUp(const fs::path& folder, int records, int rounds) {
    fs::path many = folder / "open-many";
    fs::path one = folder / "open-one";
    return {
        "open",
        {.ratio = 1.1},
        rounds,
        [=] {
            fs::create_directories(many);
            fs::create_directories(one);
            inputs::writeRecords(many / "ГруппаМенежмент", records);
            inputs::writeRecords(one / "ГруппаМенежмент", 1);
        },
        child("recordbook start-up, " + std::to_string(records) + " records", "open", many),
        child("the same, 1 record", "open", one),
        {},  // no durable baseline
        {},
        records,
        "record",
    };
}

Comparison lines(const fs::path& folder, int count, int rounds) {
    // The case is handed `folder`, one level above the roster's own, while iconv gets the full
    // path. items() uses the same path, and comparisons() has both write the same number of lines,
    // so either can run without the other.
    fs::path roster = folder / "roster" / "ГруппаЭкономистов";
    return {
        "lines",
        {.ratio = 2},
        rounds,
        [=] {
            fs::create_directories(roster.parent_path());
            inputs::writeRoster(roster, count);
        },
        child("lineInput of " + std::to_string(count) + " roster lines", "lines", folder),
        command("iconv -f WINDOWS-1251 -t UTF-8 file > /dev/null",
                {{"iconv", "-f", "WINDOWS-1251", "-t", "UTF-8", roster.string()}, {}, "/dev/null"}),
        {},  // no durable baseline
        {},
        count,
        "line",
    };
}

namespace {

// Both sides go through the same roster inside this binary, so the ratio shows what inputItems
// costs on top of lineInput: at most half as much again.
Comparison items(const fs::path& folder) {
    fs::path roster = folder / "roster" / "ГруппаЭкономистов";
    return {
        "items",
        {.ratio = 1.5},
        9,
        [=] {
            fs::create_directories(roster.parent_path());
            inputs::writeRoster(roster, inputs::kRosterLines);
        },
        child("inputItems, two a line, same roster", "items", folder),
        child("lineInput of the same roster", "lines", folder),
        {},  // no durable baseline
        {},
        0,
        {},
    };
}

// `program` selects the cases by name: "recordbook" runs "window-recordbook" against
// "window-recordbook-plain".
Comparison window(const fs::path& folder, const std::string& program) {
    fs::path files = folder / "window";
    return {
        "window (" + program + ")",
        {.ratio = 1.2},
        7,
        [=] {
            // Both the record file and the help text are written whichever program is measured, so
            // one folder serves both window comparisons.
            fs::create_directories(files);
            inputs::writeRecords(files / "ГруппаМенежмент", 3);
            inputs::writeHelpText(files / "help.txt");
        },
        child(program + "'s Form1 to its first paint", "window-" + program, files),
        child("the same window in plain Qt widgets", "window-" + program + "-plain", files),
        {},  // no durable baseline
        {},
        0,
        {},
    };
}

// A key typed in the middle of a help text, from its press to its repaint.
Comparison keys(std::string name, double goal, std::string ours, const fs::path& oursFolder,
                std::string baseline, std::string baselineCase, const fs::path& baselineFolder,
                const std::function<void()>& makeInputs) {
    return {
        std::move(name),
        {.ratio = goal},
        5,
        [=] {
            // The folders come first because the input writers do not create them. The two may be
            // the same folder, in which case the second call changes nothing.
            fs::create_directories(oursFolder);
            fs::create_directories(baselineFolder);
            makeInputs();
        },
        child(std::move(ours), "keys-helpedit", oursFolder),
        child(std::move(baseline), std::move(baselineCase), baselineFolder),
        {},  // no durable baseline
        {},
        0,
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
            // This reads the file written just above, so the order matters. Lines of 80 bytes hold
            // 78 bytes of text and a CR LF, so 3,000,000 bytes become 38,462 lines, the last with
            // 42 bytes of text.
            inputs::writeCutText(line / "help.txt", cut / "help.txt", inputs::kCutLineBytes);
        });
}

// Both sides open the same file in the same folder, so what differs is the case that types into
// it.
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
        {.ratio = 0.01},
        5,
        [=] {
            fs::create_directories(line);
            inputs::writeOneLineText(line / "help.txt", inputs::kLongLineBytes);
        },
        child("helpedit's processor time in the 2 s after the last key, cursor in a 3 MB line",
              "idle-helpedit", line),
        {"those 2 s", [] {},
         [] {
             // A constant stands in for a measured baseline, with no process started. Against 2 s,
             // the ratio of 0.01 allows 0.02 s of processor time.
             return Sample{2.0, 0};
         }},
        {},  // no durable baseline
        {},
        0,
        {},
    };
}

}  // namespace

// The order here is the order in which main measures and reports them. The list can be built in
// full even when few are wanted, since the inputs are made later by makeInputs.
std::vector<Comparison> comparisons(const fs::path& folder) {
    return {squeeze(folder, inputs::kSpacedTextBytes, 7),
            deleteRecord(folder, inputs::kManyRecords, 5),
            storeRecord(folder),
            copyRecords(folder),
            startUp(folder, inputs::kManyRecords, 7),
            lines(folder, inputs::kRosterLines, 9),
            items(folder),
            window(folder, "recordbook"),
            window(folder, "helpedit"),
            keysInOneLine(folder),
            keysInManyLines(folder),
            idleAfterTyping(folder)};
}

}  // namespace bench
