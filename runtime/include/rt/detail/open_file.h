#pragma once

#include "rt/detail/buffered_file.h"
#include "rt/detail/byte_window.h"
#include "rt/files.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace rt {

// One file open under a number.
class OpenFile {
  public:
    // Output goes into a new file that is to replace `replaces`, which is `held` (when there is
    // one) until it does.
    OpenFile(Mode mode, QString path, BufferedFile data, qint64 recordLength, QString replaces,
             std::optional<RawFile> held);
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Without close(), an output file is abandoned and the named file keeps its old content.
    ~OpenFile();

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] const QString& path() const { return path_; }
    BufferedFile& data() { return data_; }
    [[nodiscard]] qint64 recordLength() const { return recordLength_; }

    // The next byte of sequential input or output, from 0.
    [[nodiscard]] qint64 position() const { return position_; }
    void moveTo(qint64 position) { position_ = position; }
    void advance(qint64 count) { position_ += count; }
    // The print column of sequential output, from 1.
    [[nodiscard]] qint64 column() const { return column_; }
    void setColumn(qint64 column) { column_ = column; }
    // Whether the last record or byte read lay beyond the end of the file.
    [[nodiscard]] bool readPastEnd() const { return readPastEnd_; }
    void setReadPastEnd(bool past) { readPastEnd_ = past; }

    void flush() { data_.flush(); }
    // All output is in the named file afterwards.
    void close();

  private:
    Mode mode_;
    QString path_;
    BufferedFile data_;
    qint64 recordLength_;
    QString replaces_;
    std::optional<RawFile> held_;
    qint64 position_ = 0;
    qint64 column_ = 1;
    bool readPastEnd_ = false;
};

// The window of every number that has no file open in binary mode: it holds nothing, so each byte
// statement on such a number goes the slow way, through every check.
inline constinit ByteWindow noByteWindow;

// The process's files by number.
class FileTable {
  public:
    static constexpr int kHighestNumber = 511;
    static constexpr int kHighestFreeNumber = 255;

    [[nodiscard]] qint16 freeNumber() const;
    void open(const QString& programPath, Mode mode, qint16 number, qint64 recordLength);
    void close(qint16 number);
    void closeAll();
    // Drops every file after a failure: output files are abandoned, so the files they would have
    // replaced keep their old content.
    void abandonAll();
    // Writes every buffered byte to its file.
    void flushAll();
    [[nodiscard]] bool isOpen(qint16 number) const { return find(number) != nullptr; }
    // The file open under `number`, or null.
    [[nodiscard]] OpenFile* find(qint16 number) const {
        return number > 0 && number <= kHighestNumber ? slots_[static_cast<size_t>(number)].get()
                                                      : nullptr;
    }

    // The file open under `number` (error 52 when none is), in one of the modes of `allowed`
    // (a mask of Mode values; error 54 otherwise).
    OpenFile& file(qint16 number, int allowed) {
        OpenFile* open = find(number);
        if (open != nullptr && (static_cast<int>(open->mode()) & allowed) != 0) {
            return *open;
        }
        throwNotUsable(number, open);
    }

    // The byte window of the file open in binary mode under `number`, or noByteWindow: the byte
    // statements' fast path, one index away.
    [[nodiscard]] ByteWindow& byteWindow(qint16 number) const {
        auto index = static_cast<quint16>(number);
        return index <= kHighestNumber ? *byteWindows_[index] : noByteWindow;
    }

  private:
    [[noreturn]] static void throwNotUsable(qint16 number, const OpenFile* open);

    void forgetByteWindow(qint16 number) {
        byteWindows_[static_cast<size_t>(number)] = &noByteWindow;
    }

    std::array<std::unique_ptr<OpenFile>, kHighestNumber + 1> slots_;
    std::array<ByteWindow*, kHighestNumber + 1> byteWindows_ = [] {
        std::array<ByteWindow*, kHighestNumber + 1> none{};
        none.fill(&noByteWindow);
        return none;
    }();
};

// The files of this process. Initialized at compile time, so that every byte and record
// statement reaches it without a guard.
extern constinit FileTable fileTable;
inline FileTable& files() {
    return fileTable;
}

inline int modes(Mode mode) {
    return static_cast<int>(mode);
}
template <class... More>
int modes(Mode mode, More... more) {
    return static_cast<int>(mode) | modes(more...);
}

}  // namespace rt
