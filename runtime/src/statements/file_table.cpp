/*
 * Holds the open files in slots indexed by file number and delays syncing to disk until an event
 * ends. While events_ is above zero, open() notes newly created files and close() keeps the
 * handles of files not yet synced. syncWritten() then flushes the buffers, syncs the contents and
 * finally the names. abandonAll() drops everything without that work.
 */
#include "rt/detail/statements/file_table.h"

#include "rt/error.h"
#include "rt/paths.h"

namespace rt {

constinit FileTable fileTable;

// The lowest empty slot is returned but not taken: two calls with no open() between them give the
// same number.
qint16 FileTable::freeNumber() const {
    for (int number = 1; number <= kHighestFreeNumber; ++number) {
        if (!slots_[static_cast<size_t>(number)]) {
            return static_cast<qint16>(number);
        }
    }
    throw RuntimeError(ErrorCode::TooManyFiles, QString());
}

void FileTable::open(const QString& programPath, Mode mode, qint16 number, qint64 recordLength) {
    if (number <= 0 || number > kHighestNumber) {
        throw RuntimeError(ErrorCode::BadFileNumber, programPath);
    }
    if (slots_[static_cast<size_t>(number)]) {
        throw RuntimeError(ErrorCode::FileAlreadyOpen, programPath);
    }
    // The length matters for Random alone; the other modes pass it on unchecked.
    if (mode == Mode::Random && (recordLength <= 0 || recordLength > 32767)) {
        throw RuntimeError(ErrorCode::BadRecordLength, programPath);
    }
    auto& slot = slots_[static_cast<size_t>(number)];
    // If opening throws, the assignment never happens and the number stays free.
    slot = OpenFile::open(mode, hostPath(programPath), recordLength);
    if (const RawFile& made = slot->data().raw(); made.createdAt() != nullptr && events_ > 0) {
        created_.note(*made.createdAt(), made.id());
    }
    if (mode == Mode::Binary) {
        byteWindows_[static_cast<size_t>(number)] = &slot->data().byteWindow();
    }
}

void FileTable::close(qint16 number) {
    OpenFile& open = file(number, ~0);
    // The number is free again even when closing fails: the program ends with the report anyway.
    forgetByteWindow(number);
    // `closing` owns the file until the function returns, which keeps the reference `open` valid
    // after the slot is emptied.
    std::unique_ptr<OpenFile> closing = std::move(slots_[static_cast<size_t>(number)]);
    std::optional<RawFile> unsynced = open.close();
    if (unsynced && events_ > 0) {
        closedUnsynced_.push_back(std::move(*unsynced));
    }
}

void FileTable::closeAll() {
    std::exception_ptr first;
    // On disk first: outside an event no file closed waits for an event's end. A failure here
    // leaves the files to close all the same.
    try {
        syncWritten();
    } catch (...) {
        first = std::current_exception();
    }
    for (int number = 1; number <= kHighestNumber; ++number) {
        if (slots_[static_cast<size_t>(number)]) {
            try {
                close(static_cast<qint16>(number));
            } catch (...) {
                if (!first) {
                    first = std::current_exception();
                }
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

// The byte windows point into the files' buffers, so they are redirected before the slots are
// destroyed. The files go without OpenFile::close(), so a replacement still pending is discarded,
// not committed.
void FileTable::abandonAll() {
    byteWindows_.fill(&noByteWindow);
    for (auto& slot : slots_) {
        slot.reset();
    }
    closedUnsynced_.clear();
    created_.removeAll();
    events_ = 0;
}

void FileTable::endEvent() {
    syncWritten();
    // Events may nest: with a count of 2, the inner end syncs and leaves 1, and the created names
    // are forgotten at the outer end.
    if (--events_ == 0) {
        created_.forget();
    }
}

void FileTable::flushAll() {
    for (auto& slot : slots_) {
        if (slot) {
            slot->flush();
        }
    }
}

void FileTable::syncWritten() {
    flushAll();
    for (auto& slot : slots_) {
        if (slot && slot->writesInPlace() && slot->data().raw().hasUnsyncedWrites()) {
            slot->data().sync();
        }
    }
    // The list is emptied before the loop, so a sync that throws leaves no handles behind for the
    // next call.
    std::vector<RawFile> closed = std::exchange(closedUnsynced_, {});
    for (RawFile& file : closed) {
        if (file.isNamed()) {
            file.sync();
        }
    }
    created_.syncNames();
}

// With no file there is no path to report, so number 7 appears in the error as "#7".
void FileTable::throwNotUsable(qint16 number, const OpenFile* open) {
    if (open == nullptr) {
        throw RuntimeError(ErrorCode::BadFileNumber, QStringLiteral("#%1").arg(number));
    }
    throw RuntimeError(ErrorCode::BadFileMode, open->path());
}

}  // namespace rt
