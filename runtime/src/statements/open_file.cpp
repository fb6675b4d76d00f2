/*
 * Opens a file in the way its mode demands and sees it through to closing. Output writes to a new
 * file held by a Replacement, while the other modes work on the named file itself. close() flushes
 * first, then either commits the replacement or hands an unsynced file back to the caller for a
 * later sync.
 */
#include "rt/detail/statements/open_file.h"

#include "rt/error.h"

namespace rt {

namespace {

BufferedFile openData(const QString& path, Mode mode, std::optional<Replacement>& replacement) {
    switch (mode) {
        case Mode::Input:
            return BufferedFile(RawFile::open(path, RawFile::Access::Read, RawFile::Create::No));
        case Mode::Output:
            // A file this user may not write is not theirs to replace either.
            replacement.emplace(Replacement::of(path, true));
            return BufferedFile(replacement->newFile());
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
    std::optional<Replacement> replacement;
    // A statement of its own, because openData() fills `replacement`, which must happen before it
    // is moved into the constructor call.
    BufferedFile data = openData(path, mode, replacement);
    return std::make_unique<OpenFile>(mode, path, std::move(data), recordLength,
                                      std::move(replacement));
}

OpenFile::OpenFile(Mode mode, QString path, BufferedFile data, qint64 recordLength,
                   std::optional<Replacement> replacement)
    : mode_(mode),
      path_(std::move(path)),
      data_(std::move(data)),
      recordLength_(recordLength),
      replacement_(std::move(replacement)) {
    // Appending starts at the present end of the file.
    if (mode_ == Mode::Append) {
        position_ = data_.size();
    }
}

OpenFile::~OpenFile() {
    // A replacement still held here was never committed, so the new file is thrown away.
    if (replacement_) {
        data_.raw().discard();
    }
}

std::optional<RawFile> OpenFile::close() {
    if (!replacement_) {
        data_.flush();
        if (data_.raw().hasUnsyncedWrites()) {
            // Another program may have the file now; this handle stays only for the sync.
            data_.raw().unlock();
            return std::move(data_.raw());
        }
        data_.close();
        return std::nullopt;
    }
    // Buffered bytes must reach the new file before it takes the target's place. If the flush or
    // the commit throws, replacement_ stays set and the destructor discards the file; the reset
    // after the commit prevents that.
    data_.flush();
    replacement_->commit(data_.raw());
    replacement_.reset();
    data_.close();
    return std::nullopt;
}

}  // namespace rt
