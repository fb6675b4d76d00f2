#include "rt/detail/files/buffered_file.h"

#include "rt/error.h"

#include <cstring>

namespace rt {

BufferedFile::BufferedFile(RawFile file)
    : file_(std::move(file)),
      storage_(std::make_unique_for_overwrite<char8_t[]>(kBufferSize)),
      diskSize_(file_.size()) {
    window_.bytes = storage_.get();
    window_.capacity = kBufferSize;
    window_.markClean();
}

BufferedFile::~BufferedFile() {
    if (storage_ && file_.isOpen()) {
        try {
            flush();
        } catch (...) {
            // An explicit close() reports the failure; a destructor can only try.
        }
    }
}

void BufferedFile::flush() {
    if (!window_.isDirty()) {
        return;
    }
    qint64 begin = window_.firstDirty();
    qint64 end = window_.endOfDirty();
    writeThrough(window_.start + begin, buffer() + begin, end - begin);
    window_.markClean();
}

void BufferedFile::writeThrough(qint64 offset, const char* from, qint64 count) {
    // Only a write past the end can leave a piece of itself that a reader would take for data.
    const qint64 lengthBefore = offset + count > diskSize_ ? file_.size() : -1;
    try {
        file_.writeAt(offset, from, count);
    } catch (...) {
        // Given up: a file whose write failed is let go without trying it again.
        window_.length = 0;
        window_.markClean();
        if (lengthBefore >= 0) {
            takeBackTo(lengthBefore);
        }
        throw;
    }
    diskSize_ = std::max(diskSize_, offset + count);
}

void BufferedFile::takeBackTo(qint64 length) {
    try {
        emptyWindowAt(length);
        if (file_.size() > length) {
            file_.truncate(length);
        }
        diskSize_ = length;
    } catch (const RuntimeError&) {
        // The write's own failure is the one to report.
    }
}

void BufferedFile::sync() {
    flush();
    file_.sync();
}

void BufferedFile::close() {
    emptyWindowAt(0);
    file_.close();
}

void BufferedFile::emptyWindowAt(qint64 offset) {
    flush();
    window_.start = offset;
    window_.length = 0;
    window_.markClean();
}

void BufferedFile::moveWindow(qint64 offset) {
    emptyWindowAt(offset);
    if (offset < diskSize_) {
        window_.length = file_.readAt(offset, buffer(), kBufferSize);
        window_.markClean();
    }
}

int BufferedFile::byteAtSlow(qint64 offset) {
    if (offset < 0 || offset >= size()) {
        return -1;
    }
    moveWindow(offset);
    return window_.byteAt(static_cast<quint64>(offset));
}

void BufferedFile::putByteSlow(qint64 offset, char value) {
    moveWindow(offset);
    window_.putByte(static_cast<quint64>(offset), static_cast<unsigned char>(value));
}

qint64 BufferedFile::readSlow(qint64 offset, char* into, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        std::string_view available = window(offset + done);
        if (available.empty()) {
            break;
        }
        auto take = std::min<qint64>(count - done, static_cast<qint64>(available.size()));
        std::memcpy(into + done, available.data(), static_cast<size_t>(take));
        done += take;
    }
    return done;
}

void BufferedFile::writeSlow(qint64 offset, const char* from, qint64 count) {
    if (count <= 0) {
        return;
    }
    if (count >= kBufferSize) {
        // Straight to the file, after what the window has that is dirty: these bytes are the
        // later ones where the two overlap.
        emptyWindowAt(offset + count);
        writeThrough(offset, from, count);
        return;
    }
    for (qint64 i = 0; i < count; ++i) {
        putByte(offset + i, from[i]);
    }
}

std::string_view BufferedFile::window(qint64 offset) {
    auto inWindow = static_cast<quint64>(offset - window_.start);
    if (inWindow >= static_cast<quint64>(window_.length)) {
        if (offset < 0 || offset >= size()) {
            return {};
        }
        moveWindow(offset);
        inWindow = 0;
    }
    return {buffer() + inWindow,
            static_cast<size_t>(window_.length - static_cast<qint64>(inWindow))};
}

}  // namespace rt
