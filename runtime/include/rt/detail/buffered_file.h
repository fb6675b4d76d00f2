#pragma once

#include "rt/detail/raw_file.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <string_view>

namespace rt {

// A RawFile seen through one buffer window, so that reading or writing a byte at a time costs a
// memory access, not a system call. Bytes are addressed by offset from 0. Writes stay in the
// buffer until flush(), a move of the window, or close().
class BufferedFile {
  public:
    static constexpr qint64 kBufferSize = 64 * 1024;

    explicit BufferedFile(RawFile file);
    BufferedFile(BufferedFile&&) noexcept = default;
    BufferedFile& operator=(BufferedFile&&) = delete;
    ~BufferedFile();

    const QString& path() const { return file_.path(); }
    RawFile& raw() { return file_; }

    // The byte at `offset`, or -1 past the end of the file.
    int byteAt(qint64 offset) {
        auto inWindow = static_cast<quint64>(offset - windowStart_);
        if (inWindow < static_cast<quint64>(windowLength_)) {
            return static_cast<unsigned char>(buffer_[inWindow]);
        }
        return byteAtSlow(offset);
    }

    void putByte(qint64 offset, char value) {
        // The bookkeeping comes before the store: a char store may alias every member.
        qint64 at = offset - windowStart_;
        if (static_cast<quint64>(at) < static_cast<quint64>(windowLength_)) {
            if (at < dirtyBegin_) {
                dirtyBegin_ = at;
            }
            if (at >= dirtyEnd_) {
                dirtyEnd_ = at + 1;
            }
            buffer_[at] = value;
            return;
        }
        // Appending at the end of the window, as a sequential pass does.
        if (at == windowLength_ && at < kBufferSize) {
            windowLength_ = at + 1;
            dirtyEnd_ = at + 1;
            if (at < dirtyBegin_) {
                dirtyBegin_ = at;
            }
            buffer_[at] = value;
            return;
        }
        putByteSlow(offset, value);
    }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    qint64 read(qint64 offset, char* into, qint64 count);
    void write(qint64 offset, const char* from, qint64 count);

    // The bytes buffered from `offset` on, refilling the window there when needed; empty only at
    // the end of the file. Valid until the next call on this file.
    std::string_view window(qint64 offset);

    qint64 size() const { return std::max(diskSize_, windowStart_ + windowLength_); }

    void flush();
    // flush() and then make the file's data durable on disk.
    void sync();
    void close();

  private:
    int byteAtSlow(qint64 offset);
    void putByteSlow(qint64 offset, char value);
    void moveWindow(qint64 offset);
    bool isDirty() const { return dirtyEnd_ > dirtyBegin_; }

    RawFile file_;
    std::unique_ptr<char[]> buffer_;
    qint64 windowStart_ = 0;
    qint64 windowLength_ = 0;
    qint64 dirtyBegin_ = kBufferSize;
    qint64 dirtyEnd_ = 0;
    qint64 diskSize_ = 0;
};

}  // namespace rt
