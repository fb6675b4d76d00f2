#include "rt/detail/statements/open_file.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <unistd.h>
#include <cerrno>

namespace rt {

namespace {

BufferedFile openData(const QString& path, Mode mode, QString& replaces,
                      std::optional<RawFile>& held) {
    switch (mode) {
        case Mode::Input:
            return BufferedFile(RawFile::open(path, RawFile::Access::Read, RawFile::Create::No));
        case Mode::Output: {
            replaces = replacedFile(path);
            const NameKind target = kindOf(replaces);
            if (target == NameKind::Folder) {
                throwSystemError(EISDIR, path);
            }
            if (target == NameKind::File &&
                ::access(sys::encodedName(replaces).constData(), W_OK) != 0) {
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

std::unique_ptr<OpenFile> OpenFile::open(Mode mode, const QString& path, qint64 recordLength) {
    QString replaces;
    std::optional<RawFile> held;
    BufferedFile data = openData(path, mode, replaces, held);
    return std::make_unique<OpenFile>(mode, path, std::move(data), recordLength,
                                      std::move(replaces), std::move(held));
}

OpenFile::OpenFile(Mode mode, QString path, BufferedFile data, qint64 recordLength,
                   QString replaces, std::optional<RawFile> held)
    : mode_(mode),
      path_(std::move(path)),
      data_(std::move(data)),
      recordLength_(recordLength),
      replaces_(std::move(replaces)),
      held_(std::move(held)) {
    if (mode_ == Mode::Append) {
        position_ = data_.size();
    }
}

OpenFile::~OpenFile() {
    if (!replaces_.isEmpty()) {
        data_.raw().discard();
    }
}

std::optional<RawFile> OpenFile::close() {
    if (replaces_.isEmpty()) {
        data_.flush();
        if (data_.raw().hasUnsyncedWrites()) {
            // Another program may have the file now; this handle stays only for the sync.
            data_.raw().unlock();
            return std::move(data_.raw());
        }
        data_.close();
        return std::nullopt;
    }
    // Flushed, on disk, and only then in place of the old file; one made under its name since
    // the open is held as well.
    data_.sync();
    std::optional<RawFile> madeSince = held_ ? std::nullopt : RawFile::hold(replaces_);
    data_.raw().replace(replaces_);
    replaces_.clear();
    data_.close();
    held_.reset();
    return std::nullopt;
}

}  // namespace rt
