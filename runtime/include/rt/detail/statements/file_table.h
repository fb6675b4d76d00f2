#pragma once

#include "rt/detail/files/byte_window.h"
#include "rt/detail/statements/open_file.h"
#include "rt/files.h"

#include <QString>

#include <sys/types.h>

#include <array>
#include <memory>
#include <vector>

namespace rt {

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
    // replaced keep their old content, and the files that opens made in the event that failed (a
    // program's scratch files, such as a temporary copy) are removed again, where they are still
    // the files made, to give back their space.
    void abandonAll();
    // An event of the program's window (its start-up, a click) begins, or ends well: the files
    // that opens make while it lasts are its own, and stay once it is over. Outside events no
    // file is an event's own.
    void beginEvent() {
        if (events_++ == 0) {
            made_.clear();
        }
    }
    void endEvent() {
        if (--events_ == 0) {
            made_.clear();
        }
    }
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

    // A file that an open made, and which file it was.
    struct Made {
        FolderEntry entry;
        dev_t device;
        ino_t inode;
    };
    void removeMadeFiles();

    std::array<std::unique_ptr<OpenFile>, kHighestNumber + 1> slots_;
    std::vector<Made> made_;
    int events_ = 0;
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
