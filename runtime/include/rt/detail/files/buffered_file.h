#pragma once

#include "rt/detail/files/byte_window.h"
#include "rt/detail/files/raw_file.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <string_view>

namespace rt {

// A RawFile seen through one buffer window, so that reading or writing a byte at a time costs a
// memory access, not a system call. Bytes are addressed by offset from 0. Writes stay in the
// buffer until flush(), a move of the window, or close(). The window leaves its bytes in one
// place only, emptyWindowAt(), which writes what is dirty first: whatever moves the window, reads
// or writes past it, truncates or closes the file goes through it.
class BufferedFile {
  public:
    static constexpr qint64 kBufferSize = qint64{64} * 1024;

    explicit BufferedFile(RawFile file);
    BufferedFile(BufferedFile&&) noexcept = default;
    BufferedFile& operator=(BufferedFile&&) = delete;
    ~BufferedFile();

    [[nodiscard]] const QString& path() const { return file_.path(); }
    RawFile& raw() { return file_; }

    // The byte at `offset`, or -1 past the end of the file.
    int byteAt(qint64 offset) {
        int byte = window_.byteAt(static_cast<quint64>(offset));
        return byte >= 0 ? byte : byteAtSlow(offset);
    }
    void putByte(qint64 offset, char value) {
        if (!window_.putByte(static_cast<quint64>(offset), static_cast<unsigned char>(value))) {
            putByteSlow(offset, value);
        }
    }
    // What the byte statements use directly; valid as long as this file.
    ByteWindow& byteWindow() { return window_; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    qint64 read(qint64 offset, char* into, qint64 count) {
        if (count >= 0 &&
            window_.copyOut(static_cast<quint64>(offset), into, static_cast<quint64>(count))) {
            return count;
        }
        return readSlow(offset, into, count);
    }
    void write(qint64 offset, const char* from, qint64 count) {
        if (count < 0 ||
            !window_.copyIn(static_cast<quint64>(offset), from, static_cast<quint64>(count))) {
            writeSlow(offset, from, count);
        }
    }

    // The bytes buffered from `offset` on, refilling the window there when needed; empty only at
    // the end of the file. Valid until the next call on this file.
    std::string_view window(qint64 offset);

    [[nodiscard]] qint64 size() const {
        return std::max(diskSize_, window_.start + window_.length);
    }

    void flush();
    // flush() and then make the file's data durable on disk.
    void sync();
    void close();

  private:
    int byteAtSlow(qint64 offset);
    qint64 readSlow(qint64 offset, char* into, qint64 count);
    void writeSlow(qint64 offset, const char* from, qint64 count);
    void putByteSlow(qint64 offset, char value);
    // Writes what is dirty, and leaves the window empty at `offset`.
    void emptyWindowAt(qint64 offset);
    // The same, and then the window holds the file's bytes from `offset` on.
    void moveWindow(qint64 offset);
    // Writes to the file; a write that fails is taken back, so that the file ends at the length
    // it had before, and what the window held is given up, never written again.
    void writeThrough(qint64 offset, const char* from, qint64 count);
    void takeBackTo(qint64 length);
    [[nodiscard]] const char* buffer() const {
        return reinterpret_cast<const char*>(window_.bytes);
    }
    char* buffer() { return reinterpret_cast<char*>(window_.bytes); }

    RawFile file_;
    std::unique_ptr<char8_t[]> storage_;
    ByteWindow window_;
    qint64 diskSize_ = 0;
};

}  // namespace rt
