/*
 * Generates the benchmark's input files as Windows-1251 bytes: numbered records and roster lines,
 * a help text, and long texts of pseudo-random Russian words. The writers open their file through
 * create, gather bytes in memory before writing them, and end with finish, which turns a failed
 * write into an exception. Repeated runs give the same bytes because the random texts start a new
 * generator from a fixed seed and the names and grades follow from the record number.
 */
#include "inputs.h"

#include "rt/codepage.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench::inputs {

namespace {

const std::array<const char*, 12> kSurnames = {
    "Иванов",   "Петрова",  "Сидоров",  "Кузнецова", "Смирнов", "Попова",
    "Васильев", "Соколова", "Михайлов", "Новикова",  "Фёдоров", "Морозова",
};

// A small fixed-seed generator: the same text on every run.
class Random {
  public:
    // A state of zero would stay zero for good. The seed is not zero, and these shift and xor
    // steps cannot turn a nonzero state into zero.
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // `bound` must be positive; the result lies between 0 and `bound - 1`.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::ofstream create(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot create " + path.string());
    }
    return out;
}

void finish(std::ofstream& out, const std::filesystem::path& path) {
    // Closing flushes what is still buffered, so the test has to come after it to catch a disk
    // that fills up at the very end. Errors of earlier writes are still set in the stream and are
    // caught here too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The last argument cuts longer text, so the result has a fixed width. Windows-1251 uses one byte
// per character, which makes fields of 20 and 3 characters a record of 23 bytes.
QByteArray padded(const QString& text, int width) {
    return rt::cp1251::encode(text.leftJustified(width, u' ', true));
}

// Words of 1 to 10 letters (а to я in Windows-1251) and single spaces.
std::string wordsOf(Random& random, long long bytes) {
    std::string text;
    text.reserve(static_cast<size_t>(bytes));
    while (static_cast<long long>(text.size()) < bytes) {
        int letters = 1 + random.below(10);
        for (int i = 0; i < letters; ++i) {
            text += static_cast<char>(0xE0 + random.below(32));
        }
        text += ' ';
    }
    // The loop can overshoot by up to 10 bytes, so the text is cut to the exact size and its last
    // word may be incomplete.
    text.resize(static_cast<size_t>(bytes));
    return text;
}

// Grades run from 2 to 5: record 1 gets 3, record 3 gets 5 and record 4 gets 2.
QString gradeOf(int record) {
    return QString::number(2 + record % 4);
}

}  // namespace

QString surnameOf(int record) {
    // The names repeat after twelve records, and the number keeps them apart: record 2 is Сидоров2
    // and record 14 is Сидоров14.
    return QString::fromUtf8(kSurnames[static_cast<size_t>(record) % kSurnames.size()]) +
           QString::number(record);
}

void writeSpacedText(const std::filesystem::path& path, long long bytes) {
    std::ofstream out = create(path);
    Random random;
    std::string chunk;
    constexpr size_t kChunk = 1 << 20;
    chunk.reserve(kChunk + 64);
    for (long long written = 0; written < bytes;) {
        int letters = 1 + random.below(10);
        for (int i = 0; i < letters; ++i) {
            chunk += static_cast<char>(0xE0 + random.below(32));  // а to я in Windows-1251
        }
        if (random.below(12) == 0) {
            chunk += "\r\n";
        } else {
            chunk.append(1 + static_cast<size_t>(random.below(8)), ' ');
        }
        // Flushes a full chunk, or the last one once it reaches the wanted size. `take` trims that
        // last chunk so that the file has exactly `bytes` bytes.
        if (chunk.size() >= kChunk || written + static_cast<long long>(chunk.size()) >= bytes) {
            auto take = std::min<long long>(static_cast<long long>(chunk.size()), bytes - written);
            out.write(chunk.data(), take);
            written += take;
            chunk.clear();
        }
    }
    finish(out, path);
}

void writeRecords(const std::filesystem::path& path, int count) {
    std::ofstream out = create(path);
    QByteArray block;
    for (int record = 1; record <= count; ++record) {
        block += padded(surnameOf(record), 20) + padded(gradeOf(record), 3);
        // Records go out in blocks of about 1 MiB, here 45,591 records or 1,048,593 bytes. The
        // second condition writes the remainder after the last record.
        if (block.size() >= (1 << 20) || record == count) {
            out.write(block.constData(), block.size());
            block.clear();
        }
    }
    finish(out, path);
}

void writeRoster(const std::filesystem::path& path, int lines) {
    std::ofstream out = create(path);
    QByteArray block;
    for (int line = 1; line <= lines; ++line) {
        // The quotes, separators and line end make this 1 + 20 + 3 + 3 + 3 = 30 bytes.
        block += '"' + padded(surnameOf(line), 20) + "\",\"" + padded(gradeOf(line), 3) + "\"\r\n";
        if (block.size() >= (1 << 20) || line == lines) {
            out.write(block.constData(), block.size());
            block.clear();
        }
    }
    finish(out, path);
}

void writeHelpText(const std::filesystem::path& path) {
    std::ofstream out = create(path);
    QByteArray text;
    for (int line = 1; line <= 40; ++line) {
        text += rt::cp1251::encode(QStringLiteral("Строка %1 справки: кнопка «Сохранить» "
                                                  "записывает текст обратно в файл.\r\n")
                                       .arg(line));
    }
    out.write(text.constData(), text.size());
    finish(out, path);
}

void writeOneLineText(const std::filesystem::path& path, long long bytes) {
    std::ofstream out = create(path);
    Random random;
    std::string text = wordsOf(random, bytes);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    finish(out, path);
}

void writeCutText(const std::filesystem::path& source, const std::filesystem::path& path,
                  int lineBytes) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out = create(path);
    std::string line(static_cast<size_t>(lineBytes - 2), '\0');
    // The last read usually comes up short and fails, yet its bytes still count, hence the test of
    // gcount. `lineBytes` must be above 2: an empty buffer would read successfully forever.
    while (in.read(line.data(), static_cast<std::streamsize>(line.size())) || in.gcount() > 0) {
        out.write(line.data(), in.gcount());
        out.write("\r\n", 2);
    }
    finish(out, path);
}

void writeManyLinesText(const std::filesystem::path& path, long long bytes) {
    std::ofstream out = create(path);
    Random random;
    std::string text;
    text.reserve(static_cast<size_t>(bytes));
    while (static_cast<long long>(text.size()) < bytes) {
        // The text is 38 to 98 bytes long, and CR LF brings the line to 40 to 100.
        std::string line = wordsOf(random, 38 + random.below(61));
        text += line + "\r\n";
    }
    text.resize(static_cast<size_t>(bytes));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    finish(out, path);
}

}  // namespace bench::inputs
