// A fuzz target run without libFuzzer, as the normal test suite runs it: every seed of its corpus,
// then a few thousand mutations of them, all with the target's own properties checked.
//
//   <target>_smoke CORPUS_FOLDER
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Defined by the fuzz target that is linked with this main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kMutations = 2000;

// The result is not looked at: a broken property aborts the process, so coming back means that all
// held.
void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// One of libFuzzer's simpler mutations: a byte changed, inserted or dropped, or a piece repeated.
std::string mutated(std::string input, std::mt19937& random) {
    // The bound is included: pick(3) gives 0 to 3. An index of an existing byte therefore needs
    // size() - 1, which would wrap around on an empty input, hence the empty() checks below.
    auto pick = [&random](size_t bound) {
        return std::uniform_int_distribution<size_t>(0, bound)(random);
    };
    // Drawn as int because the standard distribution does not take character types.
    auto anyByte = [&random] {
        return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    };
    for (size_t edits = 1 + pick(3); edits > 0; --edits) {
        switch (pick(3)) {
            case 0:
                if (!input.empty()) {
                    input[pick(input.size() - 1)] = anyByte();
                }
                break;
            case 1:
                // The position may equal the size, which appends, so this works on an empty input
                // too.
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size())),
                             anyByte());
                break;
            case 2:
                if (!input.empty()) {
                    input.erase(pick(input.size() - 1), 1);
                }
                break;
            default: {
                // Starting at the very end is allowed and gives an empty piece. In "abcd", from 1
                // with length 2 takes "bc"; inserted at 4 it makes "abcdbc".
                size_t from = pick(input.size());
                std::string piece = input.substr(from, pick(16));
                input.insert(pick(input.size()), piece);
                break;
            }
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::string seed(std::filesystem::file_size(entry.path()), '\0');
        std::ifstream(entry.path(), std::ios::binary)
            .read(seed.data(), static_cast<std::streamsize>(seed.size()));
        seeds.push_back(std::move(seed));
    }
    // Also keeps the remainder by seeds.size() below from dividing by zero.
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 1;
    }
    // A directory is listed in no particular order; sorting by content makes the order of runs
    // repeatable.
    std::sort(seeds.begin(), seeds.end());
    for (const std::string& seed : seeds) {
        run(seed);
    }
    // A fixed seed, so that a failing mutation comes up again when the same build runs on the same
    // corpus.
    std::mt19937 random(1);
    for (int i = 0; i < kMutations; ++i) {
        // Takes the seeds in turn, each time from the unchanged seed, since mutated() works on a
        // copy. The generator moves on, so later rounds draw new edits.
        run(mutated(seeds[static_cast<size_t>(i) % seeds.size()], random));
    }
    std::printf("%zu seeds and %d mutations, every property held\n", seeds.size(), kMutations);
    return 0;
}
