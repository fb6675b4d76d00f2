#pragma once

#include "rt/detail/files/byte_window.h"
#include "rt/detail/files/created_files.h"
#include "rt/detail/statements/open_file.h"
#include "rt/files.h"

#include <QString>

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
    // Closes the file; what it wrote in place is synced at the end of the event (syncWritten).
    // Outside events (a fuzzer's loop, a benchmark) nothing waits for an end that does not come:
    // no file made is noted, and a file closed is let go of at once.
    void close(qint16 number);
    // Makes what every file wrote durable (see syncWritten) and closes them all.
    void closeAll();
    // Drops every file after a failure: output files are abandoned, so the files they would have
    // replaced keep their old content, and the files that opens made in the event that failed (a
    // program's scratch files, such as a temporary copy) are removed again, where they are still
    // the files made, to give back their space.
    void abandonAll();
    // An event of the program's window (its start-up, a click) begins: the files that opens make
    // while it lasts are its own (see abandonAll). Events may nest: the outermost one counts.
    void beginEvent() { ++events_; }
    // The event ends well: what it did is on disk (syncWritten), and the files it made stay.
    void endEvent();
    // Writes every buffered byte to its file.
    void flushAll();
    // What an event handler has done is on disk once it returns: every buffered byte is written,
    // the data of every file written in place since the last call is synced (one open, or one
    // closed since while it still has a name: a scratch file removed meanwhile needs none), and
    // so is the folder of every name made since (while it still names the file made). A call
    // after nothing was written syncs nothing.
    void syncWritten();
    // The files the event under way made (for the handler of a signal that ends the run).
    [[nodiscard]] const CreatedFiles& created() const { return created_; }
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
    // Closed files whose last writes wait for syncWritten.
    std::vector<RawFile> closedUnsynced_;
    CreatedFiles created_;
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
