/*
 * Keeps files open under program-chosen numbers and carries each from open to close.
 * FileTable::open checks the number and record length, turns the path into a host path and has
 * openData open it by mode. An Output file is written beside the one it replaces and takes that
 * name only in OpenFile::close; an OpenFile destroyed before that discards the new file. The free
 * functions at the end pass their calls on to the table that files() returns.
 */
#include "rt/files.h"

#include "rt/detail/open_file.h"
#include "rt/detail/syscalls.h"
#include "rt/error.h"
#include "rt/paths.h"

#include <QFileInfo>

#include <unistd.h>
#include <cerrno>

namespace rt {

namespace {

// Sets `replaces` and `held` for Output alone. In the other modes they stay empty as the caller
// made them, and an empty `replaces` later tells OpenFile that there is nothing to swap in or
// discard.
BufferedFile openData(const QString& path, Mode mode, QString& replaces,
                      std::optional<RawFile>& held) {
    switch (mode) {
        case Mode::Input:
            return BufferedFile(RawFile::open(path, RawFile::Access::Read, RawFile::Create::No));
        case Mode::Output: {
            replaces = replacedFile(path);
            QFileInfo target(replaces);
            if (target.isDir()) {
                throwSystemError(EISDIR, path);
            }
            // Making a file beside the target needs write permission on the folder, not on the
            // target, so without this check a read-only file would be replaced.
            if (target.exists() && ::access(sys::encodedName(replaces).constData(), W_OK) != 0) {
                throwSystemError(errno, path);
            }
            // The old file stays held until the new one has taken its place.
            if (std::optional<RawFile> old = RawFile::hold(replaces)) {
                held.emplace(std::move(*old));
            }
            RawFile beside = RawFile::createBeside(replaces);
            if (held) {
                beside.takeAttributesOf(*held, true);
            } else {
                beside.takeCreateMode();
            }
            return BufferedFile(std::move(beside));
        }
        case Mode::Append:
            return BufferedFile(
                RawFile::open(path, RawFile::Access::Append, RawFile::Create::IfMissing));
        case Mode::Random:
        case Mode::Binary:
            return BufferedFile(
                RawFile::open(path, RawFile::Access::Write, RawFile::Create::IfMissing));
    }
    throw RuntimeError(ErrorCode::BadFileMode, path);
}

}  // namespace

OpenFile::OpenFile(Mode mode, QString path, BufferedFile data, qint64 recordLength,
                   QString replaces, std::optional<RawFile> held)
    : mode_(mode),
      path_(std::move(path)),
      data_(std::move(data)),
      recordLength_(recordLength),
      replaces_(std::move(replaces)),
      held_(std::move(held)) {
    // Appending starts at the end: a file of 120 bytes gives position 120.
    if (mode_ == Mode::Append) {
        position_ = data_.size();
    }
}

OpenFile::~OpenFile() {
    // close() empties replaces_ once the swap is done, so this discards only a file that was
    // abandoned or whose close failed before then.
    if (!replaces_.isEmpty()) {
        data_.raw().discard();
    }
}

void OpenFile::close() {
    if (replaces_.isEmpty()) {
        data_.close();
        return;
    }
    // Flushed, on disk, and only then in place of the old file; one made under its name since
    // the open is held as well.
    data_.sync();
    // Looked for only when the open found no old file to hold. The local keeps it until this
    // function returns, past the replace.
    std::optional<RawFile> madeSince = held_ ? std::nullopt : RawFile::hold(replaces_);
    data_.raw().replace(replaces_);
    // Cleared straight after the swap: if data_.close() throws, the destructor must not discard a
    // file that already has its final name.
    replaces_.clear();
    data_.close();
    held_.reset();
}

constinit FileTable fileTable;

// Scans upward from 1, so with 1 and 2 open it gives 3. Nothing is reserved: a second call without
// an open in between gives the same number.
qint16 FileTable::freeNumber() const {
    for (int number = 1; number <= kHighestFreeNumber; ++number) {
        if (!slots_[static_cast<size_t>(number)]) {
            return static_cast<qint16>(number);
        }
    }
    throw RuntimeError(ErrorCode::TooManyFiles, QString());
}

// The checks come before openData, so a bad argument leaves the disk untouched, and the slot is
// filled last, so a failed open leaves the number free.
void FileTable::open(const QString& programPath, Mode mode, qint16 number, qint64 recordLength) {
    if (number <= 0 || number > kHighestNumber) {
        throw RuntimeError(ErrorCode::BadFileNumber, programPath);
    }
    if (slots_[static_cast<size_t>(number)]) {
        throw RuntimeError(ErrorCode::FileAlreadyOpen, programPath);
    }
    if (mode == Mode::Random && (recordLength <= 0 || recordLength > 32767)) {
        throw RuntimeError(ErrorCode::BadRecordLength, programPath);
    }
    QString path = hostPath(programPath);
    QString replaces;
    std::optional<RawFile> held;
    BufferedFile data = openData(path, mode, replaces, held);
    auto& slot = slots_[static_cast<size_t>(number)];
    slot = std::make_unique<OpenFile>(mode, std::move(path), std::move(data), recordLength,
                                      std::move(replaces), std::move(held));
    if (mode == Mode::Binary) {
        // This points into the OpenFile that the slot owns, so it must be dropped before that
        // object is destroyed.
        byteWindows_[static_cast<size_t>(number)] = &slot->data().byteWindow();
    }
}

void FileTable::close(qint16 number) {
    OpenFile& open = file(number, ~0);
    // The number is free again even when closing fails: the program ends with the report anyway.
    forgetByteWindow(number);
    // `open` stays valid although the slot is now empty, because `closing` owns the same object
    // until the function returns.
    std::unique_ptr<OpenFile> closing = std::move(slots_[static_cast<size_t>(number)]);
    open.close();
}

// One failure does not keep the other files from being closed: the first exception is rethrown
// after the loop and later ones are dropped.
void FileTable::closeAll() {
    std::exception_ptr first;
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

// Destroys the files without close(), so unfinished Output files are discarded and the old ones
// keep their place.
void FileTable::abandonAll() {
    byteWindows_.fill(&noByteWindow);
    for (auto& slot : slots_) {
        slot.reset();
    }
}

void FileTable::flushAll() {
    for (auto& slot : slots_) {
        if (slot) {
            slot->flush();
        }
    }
}

// A null `open` means that no file has this number, reported as "#5" for 5; otherwise the file is
// open in a mode that does not fit.
void FileTable::throwNotUsable(qint16 number, const OpenFile* open) {
    if (open == nullptr) {
        throw RuntimeError(ErrorCode::BadFileNumber, QStringLiteral("#%1").arg(number));
    }
    throw RuntimeError(ErrorCode::BadFileMode, open->path());
}

qint16 freeFile() {
    return files().freeNumber();
}

void open(const QString& path, Mode mode, qint16 number, qint64 recordLength) {
    files().open(path, mode, number, recordLength);
}

void close(qint16 number) {
    files().close(number);
}

void closeAll() {
    files().closeAll();
}

bool isOpen(qint16 number) {
    return files().isOpen(number);
}

}  // namespace rt
