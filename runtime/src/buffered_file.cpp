/*
 * Reads and writes a RawFile through one buffer that mirrors a stretch of it, the window. A read
 * or write the window cannot serve moves it, and each move first writes out the changed bytes,
 * which are tracked as one range inside the buffer. diskSize_ follows what has reached the file,
 * so that places past its end are not read from disk. Unwritten bytes reach the file through
 * flush(), which sync(), close() and the destructor also call.
 */
#include "rt/detail/buffered_file.h"

#include <cstring>

namespace rt {

BufferedFile::BufferedFile(RawFile file)
    : file_(std::move(file)), buffer_(new char[kBufferSize]), diskSize_(file_.size()) {}

BufferedFile::~BufferedFile() {
    if (buffer_ && file_.isOpen()) {
        try {
            flush();
        } catch (...) {
            // An explicit close() reports the failure; a destructor can only try.
        }
    }
}

// If writeAt throws, the dirty range stays as it was, so the bytes still count as unwritten. The
// empty range is kBufferSize to 0, so that the min and max in write() need no special case for the
// first change.
void BufferedFile::flush() {
    if (!isDirty()) {
        return;
    }
    file_.writeAt(windowStart_ + dirtyBegin_, buffer_.get() + dirtyBegin_, dirtyEnd_ - dirtyBegin_);
    diskSize_ = std::max(diskSize_, windowStart_ + dirtyEnd_);
    dirtyBegin_ = kBufferSize;
    dirtyEnd_ = 0;
}

void BufferedFile::sync() {
    flush();
    file_.sync();
}

void BufferedFile::close() {
    flush();
    file_.close();
}

// The flush comes first because the dirty range counts from the old windowStart_. At or past the
// end of the file the window starts empty at `offset`, ready for appending.
void BufferedFile::moveWindow(qint64 offset) {
    flush();
    windowStart_ = offset;
    windowLength_ = offset < diskSize_ ? file_.readAt(offset, buffer_.get(), kBufferSize) : 0;
}

int BufferedFile::byteAtSlow(qint64 offset) {
    if (offset < 0 || offset >= size()) {
        return -1;
    }
    moveWindow(offset);
    return windowLength_ > 0 ? static_cast<unsigned char>(buffer_[0]) : -1;
}

void BufferedFile::putByteSlow(qint64 offset, char value) {
    moveWindow(offset);
    putByte(offset, value);
}

// Returns fewer than `count` bytes only where the data ends; each turn copies what one window
// offers.
qint64 BufferedFile::read(qint64 offset, char* into, qint64 count) {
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

void BufferedFile::write(qint64 offset, const char* from, qint64 count) {
    if (count <= 0) {
        return;
    }
    if (count >= kBufferSize) {
        // Older buffered bytes go out first; flushed later, they could overwrite this newer data.
        // The window is then left empty just behind the written block, so it holds nothing
        // outdated.
        flush();
        file_.writeAt(offset, from, count);
        diskSize_ = std::max(diskSize_, offset + count);
        windowStart_ = offset + count;
        windowLength_ = 0;
        return;
    }
    // For example, with windowStart_ 1000 and windowLength_ 200, 50 bytes at offset 1180 give `at`
    // 180: the window grows to 230 and the dirty range takes in 180 to 230.
    qint64 at = offset - windowStart_;
    // Inside the window or on at its end, and room for all of it: one copy.
    if (at >= 0 && at <= windowLength_ && at + count <= kBufferSize) {
        std::memcpy(buffer_.get() + at, from, static_cast<size_t>(count));
        windowLength_ = std::max(windowLength_, at + count);
        dirtyBegin_ = std::min(dirtyBegin_, at);
        dirtyEnd_ = std::max(dirtyEnd_, at + count);
        return;
    }
    for (qint64 i = 0; i < count; ++i) {
        putByte(offset + i, from[i]);
    }
}

std::string_view BufferedFile::window(qint64 offset) {
    // An offset before the window wraps to a huge unsigned value, so one comparison catches both
    // sides. The returned view points into the buffer and holds only until the window next moves.
    auto inWindow = static_cast<quint64>(offset - windowStart_);
    if (inWindow >= static_cast<quint64>(windowLength_)) {
        if (offset < 0 || offset >= size()) {
            return {};
        }
        moveWindow(offset);
        inWindow = 0;
    }
    return {buffer_.get() + inWindow,
            static_cast<size_t>(windowLength_ - static_cast<qint64>(inWindow))};
}

}  // namespace rt
