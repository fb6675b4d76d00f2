#include "rt/detail/statements/file_table.h"

#include "rt/detail/files/created_files.h"
#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/syscalls.h"
#include "rt/error.h"
#include "rt/paths.h"

#include <sys/stat.h>

namespace rt {

constinit FileTable fileTable;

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
    if (mode == Mode::Random && (recordLength <= 0 || recordLength > 32767)) {
        throw RuntimeError(ErrorCode::BadRecordLength, programPath);
    }
    auto& slot = slots_[static_cast<size_t>(number)];
    const QString path = hostPath(programPath);
    slot = OpenFile::open(mode, path, recordLength);
    if (const RawFile& made = slot->data().raw(); made.created()) {
        madeNames_.push_back({path, made.id()});
        createdFiles().note(path, made.id());
    }
    if (mode == Mode::Binary) {
        byteWindows_[static_cast<size_t>(number)] = &slot->data().byteWindow();
    }
}

void FileTable::close(qint16 number) {
    OpenFile& open = file(number, ~0);
    // The number is free again even when closing fails: the program ends with the report anyway.
    forgetByteWindow(number);
    std::unique_ptr<OpenFile> closing = std::move(slots_[static_cast<size_t>(number)]);
    if (std::optional<RawFile> unsynced = open.close()) {
        closedUnsynced_.push_back(std::move(*unsynced));
    }
}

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
    syncWritten();
}

void FileTable::abandonAll() {
    byteWindows_.fill(&noByteWindow);
    for (auto& slot : slots_) {
        slot.reset();
    }
    closedUnsynced_.clear();
    madeNames_.clear();
}

void FileTable::flushAll() {
    for (auto& slot : slots_) {
        if (slot) {
            slot->flush();
        }
    }
}

namespace {

// Whether `path` names the file `file`, not following a last symbolic link.
bool names(const QString& path, sys::FileId file) {
    struct stat info {};
    return ::lstat(sys::encodedName(path).constData(), &info) == 0 &&
           sys::FileId{info.st_dev, info.st_ino} == file;
}

}  // namespace

void FileTable::syncWritten() {
    flushAll();
    for (auto& slot : slots_) {
        if (slot && slot->writesInPlace() && slot->data().raw().hasUnsyncedWrites()) {
            slot->data().sync();
        }
    }
    std::vector<RawFile> closed = std::exchange(closedUnsynced_, {});
    for (RawFile& file : closed) {
        if (file.isNamed()) {
            file.sync();
        }
    }
    const std::vector<MadeName> made = std::exchange(madeNames_, {});
    QStringList syncedFolders;
    for (const MadeName& name : made) {
        const QString folder = folderOf(name.path);
        if (!syncedFolders.contains(folder) && names(name.path, name.file)) {
            sys::syncFolderOf(name.path);
            syncedFolders.append(folder);
        }
    }
}

void FileTable::throwNotUsable(qint16 number, const OpenFile* open) {
    if (open == nullptr) {
        throw RuntimeError(ErrorCode::BadFileNumber, QStringLiteral("#%1").arg(number));
    }
    throw RuntimeError(ErrorCode::BadFileMode, open->path());
}

}  // namespace rt
